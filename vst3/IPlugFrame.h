/*
 * The host's frame around a plug-in view; the view calls resizeView to ask it for a new size.
 */
#pragma once

#include "vst3/IPlugView.h"

namespace Steinberg {

class IPlugFrame : public FUnknown
{
public:
    virtual tresult resizeView(IPlugView* view, ViewRect* newSize) = 0;

    static constexpr InterfaceID iid = makeIID(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);
};

} // namespace Steinberg
