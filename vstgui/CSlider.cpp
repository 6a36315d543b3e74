/*
 * Maps a control value to the position of a handle along one axis and maps pointer positions back.
 * updateTravel derives the travel start (minPos) and length (rangeHandle) from the view size, the
 * handle bitmap size and the handle offset, and it runs again whenever any of them changes.
 * getHandleRect and normalizedFromPoint use that travel as inverse mappings, and the kBottom or
 * kRight style flips the direction. A press records the value at entry and opens an edit. Moves
 * change the value, either absolutely or by the dragged distance. Release ends the edit, and
 * cancel hands the entry value back.
 */
#include "vstgui/CSlider.h"

#include "vstgui/CBitmap.h"
#include "vstgui/CDrawContext.h"

#include <cmath>

namespace VSTGUI {

CSlider::CSlider(const CRect& size, CControlListener* listener, int32_t tag, int32_t minPos, int32_t maxPos,
                 CBitmap* handleBitmap, CBitmap* background, const CPoint& offset, int32_t style)
    : CControl(size, listener, tag, background)
    , offset(offset)
    , style(style)
    , minPos(minPos)
    , rangeHandle(maxPos - minPos)
{
    setHandle(handleBitmap);
    updateTravel();
}

CSlider::CSlider(const CSlider& other)
    : CControl(other)
    , handle(other.handle)
    , offset(other.offset)
    , offsetHandle(other.offsetHandle)
    , style(other.style)
    , mode(other.mode)
    , zoomFactor(other.zoomFactor)
    , drawStyle(other.drawStyle)
    , transparentHandle(other.transparentHandle)
    , frameColor(other.frameColor)
    , backColor(other.backColor)
    , valueColor(other.valueColor)
    , minPos(other.minPos)
    , rangeHandle(other.rangeHandle)
    , handleWidth(other.handleWidth)
    , handleHeight(other.handleHeight)
{
    if (handle != nullptr)
        handle->remember();
}

CSlider::~CSlider()
{
    if (handle != nullptr)
        handle->forget();
}

void CSlider::setHandle(CBitmap* bitmap)
{
    // The handle's pixel size is read after the exchange, so a null bitmap gives a 0 by 0 handle
    // and the full view length becomes travel.
    zarn::toolkit::exchangeReference(handle, bitmap);
    // With no bitmap the handle is 0 by 0.
    handleWidth = handle != nullptr ? handle->getWidth() : 0.;
    handleHeight = handle != nullptr ? handle->getHeight() : 0.;
    // Travel depends on the handle length, so it must be recomputed before the next draw or hit
    // test.
    updateTravel();
    setDirty(true);
}

void CSlider::setOffsetHandle(const CPoint& value)
{
    offsetHandle = value;
    updateTravel();
    setDirty(true);
}

void CSlider::setStyle(int32_t value)
{
    style = value;
    updateTravel();
    setDirty(true);
}

void CSlider::setViewSize(const CRect& rect, bool invalidate)
{
    CControl::setViewSize(rect, invalidate);
    updateTravel();
}

void CSlider::updateTravel()
{
    // The handle travels over the whole view minus its own length, from the handle offset on.
    if (isVertical())
    {
        minPos = offsetHandle.y;
        // Example: height 100, handle 20, offsetHandle.y 5 gives minPos 5 and rangeHandle 100 - 20
        // - 10 = 70.
        rangeHandle = size.getHeight() - handleHeight - 2. * offsetHandle.y;
    }
    else
    {
        minPos = offsetHandle.x;
        rangeHandle = size.getWidth() - handleWidth - 2. * offsetHandle.x;
    }
    // Clamped so that a handle larger than the view gives no travel instead of a negative one;
    // normalizedFromPoint and relative drags then leave the value alone.
    if (rangeHandle < 0.)
        rangeHandle = 0.;
}

CRect CSlider::getHandleRect() const
{
    float normalized = getValueNormalized();
    // Written as a negated comparison so that NaN also becomes 0.
    if (!(normalized >= 0.f))
        normalized = 0.f;
    if (normalized > 1.f)
        normalized = 1.f;
    // With kBottom or kRight set, the minimum sits at the far end, so the fraction is inverted.
    const bool minAtEnd = isVertical() ? (style & kBottom) != 0 : (style & kRight) != 0;
    // Example with the travel above and kBottom: normalized 0.2 gives (1 - 0.2) * 70 + 5 = 61
    // pixels from the view top.
    const double along = (minAtEnd ? 1. - normalized : normalized) * rangeHandle + minPos;
    CRect r;
    if (isVertical())
    {
        r.left = size.left + offsetHandle.x;
        r.top = size.top + along;
        // With no bitmap, the handle spans the view's full cross-axis width.
        r.setWidth(handleWidth > 0 ? handleWidth : size.getWidth());
        r.setHeight(handleHeight);
    }
    else
    {
        r.left = size.left + along;
        r.top = size.top + offsetHandle.y;
        r.setWidth(handleWidth);
        r.setHeight(handleHeight > 0 ? handleHeight : size.getHeight());
    }
    return r;
}

void CSlider::draw(CDrawContext* context)
{
    if (CBitmap* bitmap = getDrawBackground())
        bitmap->draw(context, size, offset);
    else if ((drawStyle & kDrawBack) != 0)
        context->fillRect(size, backColor);
    if ((drawStyle & kDrawFrame) != 0)
    {
        context->setFrameColor(frameColor);
        context->setLineWidth(1);
        context->drawRect(size, kDrawStroked);
    }
    if (handle != nullptr)
        handle->draw(context, getHandleRect()); // the image's own alpha makes it transparent
    else if ((drawStyle & kDrawValue) != 0)
        context->fillRect(getHandleRect(), valueColor);
    setDirty(false);
}

float CSlider::normalizedFromPoint(const CPoint& where) const
{
    // With no travel there is no mapping, so the current value stands.
    if (rangeHandle <= 0.)
        return getValueNormalized();
    double along =
        isVertical() ? where.y - size.top - handleHeight / 2. : where.x - size.left - handleWidth / 2.;
    double normalized = (along - minPos) / rangeHandle;
    const bool minAtEnd = isVertical() ? (style & kBottom) != 0 : (style & kRight) != 0;
    if (minAtEnd)
        normalized = 1. - normalized;
    if (normalized < 0.)
        normalized = 0.;
    if (normalized > 1.)
        normalized = 1.;
    return static_cast<float>(normalized);
}

CMouseEventResult CSlider::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    entryValue = value;
    dragStart = where;
    // Shift at the press selects fine dragging from the start.
    fineDrag = (buttons & kShift) != 0;
    // In touch mode, a press off the handle is taken but begins no edit and no drag, so onMouseUp
    // will not end one.
    if (mode == kTouchMode && !getHandleRect().pointInsideInclusive(where))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    dragging = true;
    beginEdit();
    if (mode == kFreeClickMode)
    {
        const float before = value;
        setValueNormalized(normalizedFromPoint(where));
        if (value != before)
        {
            valueChanged();
            if (isDirty())
                invalid();
        }
    }
    // Relative moves measure from here, after any free-click jump.
    dragStartValue = getValueNormalized();
    return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!dragging || (buttons & kLButton) == 0)
        return kMouseEventNotHandled;
    const float before = value;
    const bool fine = (buttons & kShift) != 0;
    // When Shift toggles mid-drag, the drag is rebased at the current point and value so that the
    // handle does not jump.
    if (fine != fineDrag)
    {
        fineDrag = fine;
        dragStart = where;
        dragStartValue = getValueNormalized();
    }
    // Free-click follows the pointer absolutely unless Shift asks for fine steps; touch modes and
    // fine drags move by the dragged distance.
    if (mode == kFreeClickMode && !fine)
        setValueNormalized(normalizedFromPoint(where));
    else if (rangeHandle > 0.)
    {
        double delta = isVertical() ? where.y - dragStart.y : where.x - dragStart.x;
        const bool minAtEnd = isVertical() ? (style & kBottom) != 0 : (style & kRight) != 0;
        if (minAtEnd)
            delta = -delta;
        double normalized =
            dragStartValue + delta / rangeHandle / (fine && zoomFactor > 0.f ? zoomFactor : 1.f);
        setValueNormalized(static_cast<float>(normalized));
    }
    if (value != before)
    {
        valueChanged();
        if (isDirty())
            invalid();
    }
    return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    (void)where;
    (void)buttons;
    // An edit is ended only if onMouseDown began one.
    if (dragging)
    {
        dragging = false;
        endEdit();
    }
    return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseCancel()
{
    if (!dragging)
        return kMouseEventNotHandled;
    dragging = false;
    // The value from before the press is handed to cancelEdit.
    cancelEdit(entryValue);
    return kMouseEventHandled;
}

bool CSlider::onWheel(const CPoint& where, const float& distance, const CButtonState& buttons)
{
    (void)where;
    if (!getMouseEnabled())
        return false;
    // Each wheel unit moves wheelInc of the full range, divided by zoomFactor when Shift is held.
    float step = wheelInc * getRange();
    if ((buttons & kShift) != 0 && zoomFactor > 0.f)
        step /= zoomFactor;
    const float before = value;
    float next = value + distance * step;
    next = next < vmin ? vmin : (next > vmax ? vmax : next);
    // A wheel step that changes nothing, for example at a clamped end, is still reported as used
    // but sends no edit.
    if (next == before)
        return true;
    value = next;
    // The change is set first and then reported as one complete begin, change, end edit.
    beginEdit();
    valueChanged();
    endEdit();
    if (isDirty())
        invalid();
    return true;
}

CHorizontalSlider::CHorizontalSlider(const CRect& size, CControlListener* listener, int32_t tag,
                                     int32_t minPos, int32_t maxPos, CBitmap* handle, CBitmap* background,
                                     const CPoint& offset, int32_t style)
    : CSlider(size, listener, tag, minPos, maxPos, handle, background, offset,
              (style & ~kVertical) | kHorizontal)
{}

CVerticalSlider::CVerticalSlider(const CRect& size, CControlListener* listener, int32_t tag, int32_t minPos,
                                 int32_t maxPos, CBitmap* handle, CBitmap* background, const CPoint& offset,
                                 int32_t style)
    : CSlider(size, listener, tag, minPos, maxPos, handle, background, offset,
              (style & ~kHorizontal) | kVertical)
{}

} // namespace VSTGUI
