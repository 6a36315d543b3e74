// A pad whose single float value packs a normalized point: x in the first three decimals and y,
// scaled down by 10000, in the next four (value = kx * 0.001 + ky * 0.0000001, kx and ky the
// truncated thousandths). Its range is 0..2. y in the value runs from the bottom (0) to the top (1).
// Threads: UI thread only.
#pragma once

#include "vstgui/CParamDisplay.h"

namespace VSTGUI {

class CXYPad : public CParamDisplay
{
public:
    explicit CXYPad(const CRect& size = CRect(0, 0, 0, 0));
    CXYPad(const CXYPad& other) = default;

    // Single-precision packing and unpacking, step by step.
    static float calculateValue(float x, float y);
    static void calculateXY(float value, float& x, float& y);
    // Clamps each coordinate into 0..1.
    static void boundValues(float& x, float& y);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    // Ends an open gesture.
    CMouseEventResult onMouseCancel() override;

    void setStopTrackingOnMouseExit(bool state) { stopTrackingOnMouseExit = state; }
    bool getStopTrackingOnMouseExit() const { return stopTrackingOnMouseExit; }

    CView* newCopy() const override { return new CXYPad(*this); }
    bool isTypeOf(IdStringPtr name) const override
    {
        return zarn::toolkit::namesEqual(name, "CXYPad") || CParamDisplay::isTypeOf(name);
    }

protected:
    bool stopTrackingOnMouseExit = false;
};

} // namespace VSTGUI
