#pragma once

#include "vst3/FUnknown.h"

namespace Steinberg {

// Receives the change messages of objects it was added to as a dependent.
class IDependent : public FUnknown
{
public:
    enum ChangeMessage : int32
    {
        kWillChange,
        kChanged,
        kDestroyed,
        kWillDestroy,
        kStdChangeMessageLast = kWillDestroy
    };

    virtual void update(FUnknown* changedUnknown, int32 message) = 0;

    static constexpr InterfaceID iid = makeIID(0xF52B7AAE, 0xDE72416D, 0x8AF18ACE, 0x9DD7BD5E);
};

} // namespace Steinberg
