// The framework's XY pad: a trackpad, or a joystick whose point stays inside the diamond through
// the midpoints of the travel area's edges. The stored value has y from the top; every value
// exchanged with the outside (setValue outside a drag, the listener during one) has y from the
// bottom. The arithmetic lives in XYPadGeometry.
// Threads: UI thread only.
#pragma once

#include "vstgui/CXYPad.h"

namespace VSTGUI {

class CXYPadVyk : public CXYPad
{
public:
    explicit CXYPadVyk(const CRect& size);

    static float packXY(float x, float y);
    static int isInsidePolygon(int count, const float* xs, const float* ys, float px, float py);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    void setValue(float value) override;

    bool tracking = false;
    // Written once by the creator.
    bool joystickMode = false;
    float diamondX[4] = {0.0f, 0.5f, 1.0f, 0.5f};
    float diamondY[4] = {0.5f, 0.0f, 0.5f, 1.0f};
    // The last point a joystick move accepted inside the diamond; (0, 0), outside it, until then.
    float lastInsideX = 0.0f;
    float lastInsideY = 0.0f;
};

} // namespace VSTGUI
