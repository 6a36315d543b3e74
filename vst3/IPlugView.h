/*
 * A plug-in editor view the host embeds: it checks and attaches to a native parent window of a
 * named platform type, receives key, wheel, focus and size events, and settles its size with the
 * host frame handed over through setFrame.
 */
#pragma once

#include "vst3/FUnknown.h"

namespace Steinberg {

class IPlugFrame;

class IPlugView : public FUnknown
{
public:
    virtual tresult isPlatformTypeSupported(FIDString type) = 0;
    virtual tresult attached(void* parent, FIDString type) = 0;
    virtual tresult removed() = 0;
    virtual tresult onWheel(float distance) = 0;
    virtual tresult onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult getSize(ViewRect* size) = 0;
    virtual tresult onSize(ViewRect* newSize) = 0;
    virtual tresult onFocus(TBool state) = 0;
    virtual tresult setFrame(IPlugFrame* frame) = 0;
    virtual tresult canResize() = 0;
    virtual tresult checkSizeConstraint(ViewRect* rect) = 0;

    static constexpr InterfaceID iid = makeIID(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
};

} // namespace Steinberg
