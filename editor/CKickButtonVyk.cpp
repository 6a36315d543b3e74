/*
 * Handles the momentary button's mouse edges: a left press sets the value to 1.0 and opens an
 * edit, the release sets the minimum and closes it, and the send mode chooses which of the two
 * edges calls valueChanged.
 */
#include "editor/CKickButtonVyk.h"

namespace VSTGUI {

CKickButtonVyk::CKickButtonVyk(const CRect& size, CControlListener* listener, int32_t tag,
                               CBitmap* background, const CPoint& offset)
    : CKickButton(size, listener, tag, background, offset)
{}

CMouseEventResult CKickButtonVyk::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    // 1.0 itself, not the maximum, and unclamped: the listener hears exactly 1.0.
    value = 1.0f;
    beginEdit();
    if (zarn::kick::notifiesOnPress(sendMode))
    {
        if (getValue() != 0.0f)
            valueChanged();
        if (isDirty())
            invalid();
    }
    return onMouseMoved(where, buttons);
}

CMouseEventResult CKickButtonVyk::onMouseUp(CPoint&, const CButtonState&)
{
    value = getMin();
    if (zarn::kick::notifiesOnRelease(sendMode))
        valueChanged();
    if (isDirty())
        invalid();
    // The edit closes only after the release has been reported, so the listener hears the minimum
    // inside the gesture.
    endEdit();
    return kMouseEventHandled;
}

} // namespace VSTGUI
