/*
 * A message passed between connection points: an id string plus an attribute list that carries its
 * data.
 */
#pragma once

#include "vst3/IAttributeList.h"

namespace Steinberg::Vst {

class IMessage : public FUnknown
{
public:
    virtual FIDString getMessageID() = 0;
    virtual void setMessageID(FIDString id) = 0;
    virtual IAttributeList* getAttributes() = 0;

    static constexpr InterfaceID iid = makeIID(0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613);
};

} // namespace Steinberg::Vst
