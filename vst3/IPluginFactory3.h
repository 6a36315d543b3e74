/*
 * Extends the factory further with UTF-16 class info and a way for the host to hand over its
 * context.
 */
#pragma once

#include "vst3/IPluginFactory2.h"

namespace Steinberg {

class IPluginFactory3 : public IPluginFactory2
{
public:
    virtual tresult getClassInfoUnicode(int32 index, PClassInfoW* info) = 0;
    virtual tresult setHostContext(FUnknown* context) = 0;

    static constexpr InterfaceID iid = makeIID(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
};

} // namespace Steinberg
