/*
 * Packs a pad point into one float and back, draws the point as a filled circle, and turns
 * left-button drags into edits. A press opens the edit and places the point. Each move repacks the
 * pointer position into the value. Release or cancel closes the edit.
 */
#include "vstgui/CXYPad.h"

#include <cmath>

namespace VSTGUI {

CXYPad::CXYPad(const CRect& size) : CParamDisplay(size)
{
    vmin = 0.f;
    vmax = 2.f;
}

float CXYPad::calculateValue(float x, float y)
{
    // Truncated thousandths, each scaled back in single precision.
    const float fx = x * 1000.f;
    const float fy = y * 1000.f;
    const int32_t kx = (fx >= -2147483648.f && fx < 2147483648.f) ? static_cast<int32_t>(fx) : 0;
    const int32_t ky = (fy >= -2147483648.f && fy < 2147483648.f) ? static_cast<int32_t>(fy) : 0;
    // Example: x 0.5 and y 0.25 give kx 500 and ky 250, so the value is 0.5 + 0.000025 = 0.500025.
    // Inputs beyond the int32 range count as 0.
    const float px = std::floor(static_cast<float>(kx)) * 0.001f;
    const float py = std::floor(static_cast<float>(ky)) * 0.0000001f;
    return px + py;
}

void CXYPad::calculateXY(float value, float& x, float& y)
{
    // Reverses the packing: 0.500025 gives x = floor(500.025) * 0.001 = 0.5, and y of about
    // 0.000025 * 10000 = 0.25, within float rounding.
    x = std::floor(value * 1000.f) * 0.001f;
    y = (value - x) * 10000.f;
}

void CXYPad::boundValues(float& x, float& y)
{
    if (x < 0.f)
        x = 0.f;
    else if (x > 1.f)
        x = 1.f;
    if (y < 0.f)
        y = 0.f;
    else if (y > 1.f)
        y = 1.f;
}

void CXYPad::draw(CDrawContext* context)
{
    drawBack(context);
    float x = 0.f, y = 0.f;
    calculateXY(value, x, y);
    boundValues(x, y);
    const CCoord r = roundRectRadius;
    // roundRectRadius serves as the circle's diameter. Subtracting it keeps the whole circle
    // inside the pad, with its centre moving from r/2 inside one edge to r/2 inside the other.
    const CCoord w = size.getWidth() - r, h = size.getHeight() - r;
    if (w > 0. && h > 0. && r > 0.)
    {
        // y in the value runs from the bottom.
        const CCoord cx = size.left + r / 2. + x * w;
        const CCoord cy = size.top + r / 2. + (1. - y) * h;
        context->setFillColor(fontColor);
        context->drawEllipse(CRect(cx - r / 2., cy - r / 2., cx + r / 2., cy + r / 2.), kDrawFilled);
    }
    setDirty(false);
}

CMouseEventResult CXYPad::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    beginEdit();
    // Places the point under the press at once. Returning Handled makes the pad the container's
    // mouse-down view for the drag.
    onMouseMoved(where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult CXYPad::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    // Leaving the pad closes the edit, and this answer ends the container's capture of the mouse.
    if (stopTrackingOnMouseExit && !hitTest(where, buttons))
    {
        endEdit();
        return kMouseMoveEventHandledButDontNeedMoreEvents;
    }
    const CCoord r = roundRectRadius;
    const CCoord w = size.getWidth() - r, h = size.getHeight() - r;
    // A pad no larger than its puck has no travel: the point stays at the origin.
    float x = w > 0. ? static_cast<float>(((-size.left - r * 0.5) + where.x) / w) : 0.f;
    float y = h > 0. ? static_cast<float>(((-size.top - r * 0.5) + where.y) / h) : 0.f;
    boundValues(x, y);
    const float before = value;
    // Screen y grows downward, so it is flipped before packing. Example: left 0, width 110 and
    // radius 10 give w 100, so where.x 60 maps to x 0.55.
    setValue(calculateValue(x, 1.f - y));
    if (value != before)
    {
        valueChanged();
        if (isDirty())
            invalid();
    }
    return kMouseEventHandled;
}

CMouseEventResult CXYPad::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    (void)where;
    if (buttons.isLeftButton())
    {
        endEdit();
        return kMouseEventHandled;
    }
    return kMouseEventNotHandled;
}

CMouseEventResult CXYPad::onMouseCancel()
{
    // Closes the edit only when one is open, so each endEdit pairs with a beginEdit.
    if (!isEditing())
        return kMouseEventNotHandled;
    endEdit();
    return kMouseEventHandled;
}

} // namespace VSTGUI
