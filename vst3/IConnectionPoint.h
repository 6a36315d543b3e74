/*
 * Links two plug-in objects, such as component and controller, to each other so they can pass
 * IMessage objects through notify.
 */
#pragma once

#include "vst3/IMessage.h"

namespace Steinberg::Vst {

class IConnectionPoint : public FUnknown
{
public:
    virtual tresult connect(IConnectionPoint* other) = 0;
    virtual tresult disconnect(IConnectionPoint* other) = 0;
    virtual tresult notify(IMessage* message) = 0;

    static constexpr InterfaceID iid = makeIID(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);
};

} // namespace Steinberg::Vst
