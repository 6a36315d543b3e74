/*
 * The module-level factory a host queries first: it describes the vendor, lists the exported
 * classes, and creates an instance of a class id with the requested interface.
 */
#pragma once

#include "vst3/FUnknown.h"

namespace Steinberg {

class IPluginFactory : public FUnknown
{
public:
    virtual tresult getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32 countClasses() = 0;
    virtual tresult getClassInfo(int32 index, PClassInfo* info) = 0;
    virtual tresult createInstance(FIDString cid, FIDString _iid, void** obj) = 0;

    static constexpr InterfaceID iid = makeIID(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
};

} // namespace Steinberg
