// Buttons drawn from two-image strips: the kick button (pressed while held) and the on/off switch.
// Threads: UI thread only.
#pragma once

#include "vstgui/CControl.h"

namespace VSTGUI {

// Shows the upper image at its minimum and the lower one while pressed over it. The value is the
// maximum while the pointer is over the button (all four edges inside), the minimum otherwise.
class CKickButton : public CControl, public IMultiBitmapControl
{
public:
    CKickButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                const CPoint& offset = CPoint(0, 0));
    CKickButton(const CRect& size, CControlListener* listener, int32_t tag, CCoord heightOfOneImage,
                CBitmap* background, const CPoint& offset = CPoint(0, 0));
    CKickButton(const CKickButton& other) = default;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;
    int32_t onKeyDown(VstKeyCode& key) override;
    int32_t onKeyUp(VstKeyCode& key) override;
    void autoComputeHeightOfOneImage() override;
    void setOffset(const CPoint& value) { offset = value; }
    const CPoint& getOffset() const { return offset; }

    CView* newCopy() const override { return new CKickButton(*this); }
    bool isTypeOf(IdStringPtr name) const override
    {
        return zarn::toolkit::namesEqual(name, "CKickButton") || CControl::isTypeOf(name);
    }

protected:
    CPoint offset;
    float entryValue = 0.f;
};

// Toggles between minimum and maximum on a left press; the image holds two frames of equal height,
// so one frame is half the image's height. The frame follows the value (off above on), or, for a
// switch whose every change is an action and which latches nothing, the press: the upper frame at
// rest whatever the value, the lower one while the left button holds it down over the button, as
// a kick button shows.
class COnOffButton : public CControl
{
public:
    enum class FrameFollows
    {
        Value,
        Press
    };

    COnOffButton(const CRect& size, CControlListener* listener = nullptr, int32_t tag = -1,
                 CBitmap* background = nullptr, int32_t style = 0);
    COnOffButton(const COnOffButton& other) = default;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;
    int32_t onKeyDown(VstKeyCode& key) override;
    int32_t getStyle() const { return style; }
    void setStyle(int32_t value) { style = value; }
    FrameFollows getFrameFollows() const { return frameFollows; }
    void setFrameFollows(FrameFollows value);

    CView* newCopy() const override { return new COnOffButton(*this); }
    bool isTypeOf(IdStringPtr name) const override
    {
        return zarn::toolkit::namesEqual(name, "COnOffButton") || CControl::isTypeOf(name);
    }

protected:
    void toggle();
    void showPressed(bool value);
    int32_t style;
    FrameFollows frameFollows = FrameFollows::Value;
    bool tracking = false; // between a left press and its release, when the frame follows the press
    bool pressed = false;  // the lower frame shows
};

} // namespace VSTGUI
