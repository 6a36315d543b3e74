/*
 * Handles drawing and input for the kick button and the on/off switch, both drawn from one bitmap
 * by shifting the source offset down by one image height. The kick button opens an edit gesture on
 * a left press or a Return, Enter or Space key down. It follows the pointer between maximum and
 * minimum while editing, then reports and falls back to the minimum on release. The on/off switch
 * changes its value only through toggle(), which wraps one listener report in its own begin/end
 * edit. In press mode the switch also tracks the pointer only to choose the frame, not the value.
 */
#include "vstgui/CButtons.h"

#include "vstgui/CBitmap.h"

namespace VSTGUI {
namespace {

constexpr uint32_t kKeyReturn = 0xff0d;
constexpr uint32_t kKeyEnter = 0xff8d;
constexpr uint32_t kKeySpace = 0x20;

bool isPressKey(const VstKeyCode& key)
{
    return key.virt == kKeyReturn || key.virt == kKeyEnter || key.virt == kKeySpace;
}

} // namespace

CKickButton::CKickButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                         const CPoint& offset)
    : CControl(size, listener, tag, background)
    , offset(offset)
{
    // One image per control height by default, so the pressed image starts exactly one control
    // height below the offset.
    heightOfOneImage = size.getHeight();
    setWantsFocus(true);
}

CKickButton::CKickButton(const CRect& size, CControlListener* listener, int32_t tag, CCoord heightOfOneImage,
                         CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background)
    , offset(offset)
{
    this->heightOfOneImage = heightOfOneImage;
    setWantsFocus(true);
}

void CKickButton::autoComputeHeightOfOneImage()
{
    // With no background the height stays as it was; a 60-pixel strip gives 30.
    if (CBitmap* bitmap = getBackground())
        heightOfOneImage = bitmap->getHeight() / 2.;
}

void CKickButton::draw(CDrawContext* context)
{
    CPoint where(offset.x, offset.y);
    // Clamps a value left outside [min, max] by a range change, so the maximum test below sees the
    // stored value.
    bounceValue();
    // Only the exact maximum picks the lower image; any other value shows the upper one.
    if (value == getMax())
        where.y += heightOfOneImage;
    if (CBitmap* bitmap = getDrawBackground())
        bitmap->draw(context, size, where);
    // Clearing makes the old value equal the value, so isDirty() stays false until the value moves
    // again.
    setDirty(false);
}

CMouseEventResult CKickButton::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // Only a left press starts a gesture; other buttons are left for other handlers.
    if ((buttons & kLButton) == 0)
        return kMouseEventNotHandled;
    entryValue = value;
    beginEdit();
    // The press is handled as a first move, so the value is the maximum at once when the press
    // lands inside.
    return onMouseMoved(where, buttons);
}

CMouseEventResult CKickButton::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    (void)buttons;
    if (isEditing())
    {
        // All four edges count as inside.
        value = size.pointInsideInclusive(where) ? getMax() : getMin();
        // Redraws only when the value differs from the one last drawn, so moves that stay on one
        // side cost nothing.
        if (isDirty())
            invalid();
    }
    return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    (void)where;
    (void)buttons;
    // With the default minimum of 0, a release over the button tells the listener twice: first the
    // maximum, then the minimum. A release outside tells it once.
    if (value != 0.f)
        valueChanged();
    value = getMin();
    valueChanged();
    if (isDirty())
        invalid();
    endEdit();
    return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseCancel()
{
    // A cancelled gesture drops back to the minimum without telling the listener, then still
    // closes the gesture.
    value = getMin();
    if (isDirty())
        invalid();
    endEdit();
    return kMouseEventHandled;
}

int32_t CKickButton::onKeyDown(VstKeyCode& key)
{
    // Modified keys and other keys return -1, handing the key on; 1 means it was taken.
    if (key.modifier != 0 || !isPressKey(key))
        return -1;
    // A repeated key down while already at the maximum opens no second gesture, so the single key
    // up below balances it.
    if (value != getMax())
    {
        beginEdit();
        value = getMax();
        invalid();
        valueChanged();
    }
    return 1;
}

int32_t CKickButton::onKeyUp(VstKeyCode& key)
{
    // Any modifier is accepted on release, so a release after a modifier was pressed still closes
    // the gesture.
    if (!isPressKey(key))
        return -1;
    // A release without a recorded press changes nothing and calls no endEdit.
    if (value != getMin())
    {
        value = getMin();
        invalid();
        valueChanged();
        endEdit();
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
COnOffButton::COnOffButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                           int32_t style)
    : CControl(size, listener, tag, background)
    , style(style)
{
    setWantsFocus(true);
}

void COnOffButton::draw(CDrawContext* context)
{
    if (CBitmap* bitmap = getDrawBackground())
    {
        // Two frames of equal height: off above on, or rest above pressed.
        const CCoord frameHeight = bitmap->getHeight() / 2.;
        // In press mode the value is ignored and only the tracked press chooses the frame.
        // Example: a 40-pixel bitmap has 20-pixel frames, so the lower frame starts at y 20.
        const bool lower = frameFollows == FrameFollows::Press ? pressed : value >= getMax();
        const CPoint where(0, lower ? frameHeight : 0.);
        bitmap->draw(context, size, where);
    }
    setDirty(false);
}

void COnOffButton::toggle()
{
    beginEdit();
    // Anything at or above the maximum goes to the minimum, anything below to the maximum; 0.5 in
    // [0, 1] becomes 1.
    value = (value >= getMax()) ? getMin() : getMax();
    valueChanged();
    if (isDirty())
        invalid();
    endEdit();
}

void COnOffButton::setFrameFollows(FrameFollows value)
{
    frameFollows = value;
    // A press tracked under the old mode is dropped and its lower frame cleared, so no release is
    // awaited.
    tracking = false;
    showPressed(false);
    invalid();
}

void COnOffButton::showPressed(bool value)
{
    // Only a real change redraws.
    if (value == pressed)
        return;
    pressed = value;
    invalid();
}

CMouseEventResult COnOffButton::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    (void)where;
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    toggle();
    // Value mode asks for no moved or up events, since the frame already shows the new value.
    if (frameFollows == FrameFollows::Value)
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    tracking = true;
    showPressed(true);
    return kMouseEventHandled;
}

CMouseEventResult COnOffButton::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    // Without a tracked press the base control handles the event.
    if (!tracking)
        return CControl::onMouseMoved(where, buttons);
    // All four edges count as inside, as for a kick button.
    showPressed(size.pointInsideInclusive(where));
    return kMouseEventHandled;
}

CMouseEventResult COnOffButton::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    if (!tracking)
        return CControl::onMouseUp(where, buttons);
    tracking = false;
    showPressed(false);
    return kMouseEventHandled;
}

CMouseEventResult COnOffButton::onMouseCancel()
{
    if (!tracking)
        return CControl::onMouseCancel();
    tracking = false;
    showPressed(false);
    return kMouseEventHandled;
}

int32_t COnOffButton::onKeyDown(VstKeyCode& key)
{
    if (key.modifier != 0 || !isPressKey(key))
        return -1;
    // Each accepted key down toggles once; there is no key-up override, so keys never show the
    // pressed frame.
    toggle();
    return 1;
}

} // namespace VSTGUI
