/*
 * Implements the XY pad's pointer handling and drawing over the xypad geometry helpers. A tracking
 * flag separates values coming from a drag, which are stored as given, from values set from
 * outside, which pass through valueFromOutside and may be dropped. In joystick mode the point is
 * held inside a diamond, and the diamond with a crosshair is drawn under the puck.
 */
#include "editor/CXYPadVyk.h"

#include "editor/XYPadGeometry.h"
#include "vstgui/CDrawContext.h"

#include <vector>

namespace VSTGUI {

namespace xy = zarn::xypad;

namespace {

xy::Rect toPadRect(const CRect& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

} // namespace

CXYPadVyk::CXYPadVyk(const CRect& size) : CXYPad(size) {}

float CXYPadVyk::packXY(float x, float y)
{
    return xy::packXY(x, y);
}

int CXYPadVyk::isInsidePolygon(int count, const float* xs, const float* ys, float px, float py)
{
    return xy::isInsidePolygon(count, xs, ys, px, py);
}

void CXYPadVyk::setValue(float newValue)
{
    // During a drag the packed value goes straight in; otherwise valueFromOutside may rewrite it,
    // or return nothing and leave the stored value unchanged.
    if (tracking)
    {
        CXYPad::setValue(newValue);
        return;
    }
    if (const auto stored = xy::valueFromOutside(newValue, joystickMode))
        CXYPad::setValue(*stored);
}

CMouseEventResult CXYPadVyk::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    tracking = true;
    // The point jumps to the pointer; its report comes before the gesture opens.
    onMouseMoved(where, buttons);
    // Opens an edit only when none is open, so a press inside a running gesture does not nest it.
    if (getEditCount() <= 0)
        beginEdit();
    return kMouseEventHandled;
}

CMouseEventResult CXYPadVyk::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
    {
        // A move with the left button up ends the drag without a report.
        tracking = false;
        return kMouseEventNotHandled;
    }
    if (getStopTrackingOnMouseExit() && !hitTest(where, buttons))
    {
        // Leaving the pad closes the edit but leaves tracking set.
        endEdit();
        return kMouseMoveEventHandledButDontNeedMoreEvents;
    }
    xy::Point p = xy::pointerToNormalized(where.x, where.y, toPadRect(getViewSize()), getRoundRectRadius());
    if (joystickMode)
    {
        // A pointer outside the four-corner polygon reuses the last point that was inside, so the
        // puck stays where it left the diamond.
        if (xy::isInsidePolygon(4, diamondX, diamondY, p.x, p.y))
        {
            xy::boundValues(p.x, p.y);
            lastInsideX = p.x;
            lastInsideY = p.y;
        }
        else
        {
            p.x = lastInsideX;
            p.y = lastInsideY;
        }
    }
    else
    {
        xy::boundValues(p.x, p.y);
    }
    if (tracking)
    {
        // The listener reads y from the bottom; the stored value keeps it from the top.
        float y = xy::flipY(p.y);
        setValue(xy::packXY(p.x, y));
        // The listener is called only when isDirty reports a change after the flipped value is
        // set.
        if (getListener() && isDirty())
            getListener()->valueChanged(this);
        y = xy::flipY(y);
        setValue(xy::packXY(p.x, y));
    }
    invalid();
    // Set after the report, so a move that arrives while not tracking is drawn, but reported only
    // from the next move on.
    tracking = true;
    return kMouseEventHandled;
}

CMouseEventResult CXYPadVyk::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    CXYPad::onMouseUp(where, buttons);
    tracking = false;
    return kMouseEventHandled;
}

void CXYPadVyk::draw(CDrawContext* context)
{
    const CRect& view = getViewSize();
    const CCoord w = view.getWidth();
    const CCoord h = view.getHeight();
    // Plain mode draws the framework's background; joystick mode draws its own diamond and
    // crosshair instead.
    if (!joystickMode)
    {
        drawBack(context);
    }
    else
    {
        const float halfWidth = static_cast<float>(w) / 2.0f;
        const float halfHeight = static_cast<float>(h) / 2.0f;
        const std::vector<CPoint> diamond = {
            CPoint(view.left, view.top + halfHeight),  CPoint(view.left + halfWidth, view.top),
            CPoint(view.right, view.top + halfHeight), CPoint(view.left + halfWidth, view.bottom),
            CPoint(view.left, view.top + halfHeight),
        };
        context->setLineWidth(2);
        // Alpha 0, so the diamond's inside stays see-through and only its outline shows.
        context->setFillColor(CColor(255, 0, 0, 0));
        context->setFrameColor(getFrameColor());
        context->drawPolygon(diamond, kDrawFilledAndStroked);

        context->setLineWidth(1);
        const float cx = static_cast<float>(view.left + w / 2.0);
        const float cy = static_cast<float>(view.top + h / 2.0);
        context->moveTo(CPoint(cx, view.top));
        context->lineTo(CPoint(cx, view.bottom));
        context->moveTo(CPoint(view.left, cy));
        context->lineTo(CPoint(view.right, cy));
    }
    // The puck is placed from the packed value and drawn last, over the background or the diamond.
    const xy::Rect puck = xy::puckRect(getValue(), toPadRect(view), getRoundRectRadius());
    context->setFillColor(getFontColor());
    context->setDrawMode(kAntiAliasing);
    context->drawEllipse(CRect(puck.left, puck.top, puck.right, puck.bottom), kDrawFilled);
    setDirty(false);
}

} // namespace VSTGUI
