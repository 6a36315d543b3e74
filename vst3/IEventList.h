/*
 * A list of note and other events for one block, read by index or added to.
 */
#pragma once

#include "vst3/FUnknown.h"

namespace Steinberg::Vst {

class IEventList : public FUnknown
{
public:
    virtual int32 getEventCount() = 0;
    virtual tresult getEvent(int32 index, Event& e) = 0;
    virtual tresult addEvent(Event& e) = 0;

    static constexpr InterfaceID iid = makeIID(0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44);
};

} // namespace Steinberg::Vst
