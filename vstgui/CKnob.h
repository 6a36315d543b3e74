// Knobs. A drag follows the editor's knob mode (VSTGUIEditorInterface::getKnobMode):
// circular (the value jumps to the pointer's angle), relative circular (the value moves by the
// angle turned) or linear (up or right raises the value; a press alone changes nothing).
// Threads: UI thread only.
#pragma once

#include "vstgui/CControl.h"

namespace VSTGUI {

class CKnob : public CControl
{
public:
    CKnob(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background, CBitmap* handle,
          const CPoint& offset = CPoint(0, 0));
    CKnob(const CKnob& other);
    ~CKnob() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;
    bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;
    int32_t onKeyDown(VstKeyCode& key) override;

    // Angles in degrees, clockwise from 3 o'clock (the description's "angle-start", "angle-range").
    void setStartAngle(float degrees);
    float getStartAngle() const { return startAngle; }
    void setRangeAngle(float degrees);
    float getRangeAngle() const { return rangeAngle; }
    // Divides the linear-mode speed while Shift is held.
    void setZoomFactor(float factor) { zoomFactor = factor; }
    float getZoomFactor() const { return zoomFactor; }
    void setColorHandle(const CColor& color) { colorHandle = color; }
    const CColor& getColorHandle() const { return colorHandle; }
    void setColorShadowHandle(const CColor& color) { colorShadowHandle = color; }
    const CColor& getColorShadowHandle() const { return colorShadowHandle; }
    void setHandleBitmap(CBitmap* bitmap);
    CBitmap* getHandleBitmap() const { return handleBitmap; }
    void setOffset(const CPoint& value) { offset = value; }
    const CPoint& getOffset() const { return offset; }

    // The value the pointer at `where` (parent coordinates) points to, in circular mode.
    float valueFromPoint(const CPoint& where) const;
    // Pixels of linear travel for the whole range.
    static constexpr CCoord kLinearRange = 200.;

    CView* newCopy() const override { return new CKnob(*this); }
    bool isTypeOf(IdStringPtr name) const override
    {
        return zarn::toolkit::namesEqual(name, "CKnob") || CControl::isTypeOf(name);
    }

protected:
    int32_t currentKnobMode() const;

    CBitmap* handleBitmap = nullptr;
    CPoint offset;
    float startAngle = 135.f;
    float rangeAngle = 270.f;
    float zoomFactor = 1.5f;
    CColor colorHandle = kWhiteCColor;
    CColor colorShadowHandle = kGreyCColor;

    // Drag state.
    int32_t dragMode = kLinearMode;
    CPoint firstPoint;
    CPoint lastPoint;
    float entryValue = 0.f;
    float anchorValue = 0.f;
    bool fineDrag = false;
};

// A knob drawn from a vertical strip of `subPixmaps` images of `heightOfOneImage` pixels.
class CAnimKnob : public CKnob, public IMultiBitmapControl
{
public:
    CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
              CCoord heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint(0, 0));
    CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
              const CPoint& offset = CPoint(0, 0));
    CAnimKnob(const CAnimKnob& other) = default;

    void draw(CDrawContext* context) override;
    void setInverseBitmap(bool state) { inverseBitmap = state; }
    bool getInverseBitmap() const { return inverseBitmap; }
    void autoComputeHeightOfOneImage() override;

    // The strip offset that shows `value` (exactly as draw computes it).
    CPoint frameOffsetFor(float value) const;

    CView* newCopy() const override { return new CAnimKnob(*this); }
    bool isTypeOf(IdStringPtr name) const override
    {
        return zarn::toolkit::namesEqual(name, "CAnimKnob") || CKnob::isTypeOf(name);
    }

protected:
    bool inverseBitmap = false;
};

} // namespace VSTGUI
