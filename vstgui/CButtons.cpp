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
    if (CBitmap* bitmap = getBackground())
        heightOfOneImage = bitmap->getHeight() / 2.;
}

void CKickButton::draw(CDrawContext* context)
{
    CPoint where(offset.x, offset.y);
    bounceValue();
    if (value == getMax())
        where.y += heightOfOneImage;
    if (CBitmap* bitmap = getDrawBackground())
        bitmap->draw(context, size, where);
    setDirty(false);
}

CMouseEventResult CKickButton::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if ((buttons & kLButton) == 0)
        return kMouseEventNotHandled;
    entryValue = value;
    beginEdit();
    return onMouseMoved(where, buttons);
}

CMouseEventResult CKickButton::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    (void)buttons;
    if (isEditing())
    {
        // All four edges count as inside.
        value = size.pointInsideInclusive(where) ? getMax() : getMin();
        if (isDirty())
            invalid();
    }
    return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    (void)where;
    (void)buttons;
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
    value = getMin();
    if (isDirty())
        invalid();
    endEdit();
    return kMouseEventHandled;
}

int32_t CKickButton::onKeyDown(VstKeyCode& key)
{
    if (key.modifier != 0 || !isPressKey(key))
        return -1;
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
    if (!isPressKey(key))
        return -1;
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
        // Two frames of equal height: off above on.
        const CCoord frameHeight = bitmap->getHeight() / 2.;
        const CPoint where(0, value >= getMax() ? frameHeight : 0.);
        bitmap->draw(context, size, where);
    }
    setDirty(false);
}

void COnOffButton::toggle()
{
    beginEdit();
    value = (value >= getMax()) ? getMin() : getMax();
    valueChanged();
    if (isDirty())
        invalid();
    endEdit();
}

CMouseEventResult COnOffButton::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    (void)where;
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    toggle();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

int32_t COnOffButton::onKeyDown(VstKeyCode& key)
{
    if (key.modifier != 0 || !isPressKey(key))
        return -1;
    toggle();
    return 1;
}

} // namespace VSTGUI
