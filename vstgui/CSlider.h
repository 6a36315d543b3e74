// Sliders: a handle bitmap moving over a background along one axis.
// Threads: UI thread only.
#pragma once

#include "vstgui/CControl.h"

namespace VSTGUI {

class CSlider : public CControl
{
public:
    enum Mode
    {
        kTouchMode,         // drag only when pressed on the handle
        kRelativeTouchMode, // the value moves by the distance dragged
        kFreeClickMode,     // the handle jumps to the press, then follows
    };
    enum DrawStyle
    {
        kDrawFrame = 1 << 0,
        kDrawBack = 1 << 1,
        kDrawValue = 1 << 2,
        kDrawValueFromCenter = 1 << 3,
        kDrawInverted = 1 << 4,
    };

    // `minPos` and `maxPos` bound the handle's travel (pixels from the view's left or top); the
    // style holds kHorizontal or kVertical and kLeft/kRight or kTop/kBottom (where the minimum is).
    CSlider(const CRect& size, CControlListener* listener, int32_t tag, int32_t minPos, int32_t maxPos,
            CBitmap* handle, CBitmap* background, const CPoint& offset = CPoint(0, 0),
            int32_t style = kLeft | kHorizontal);
    CSlider(const CSlider& other);
    ~CSlider() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;
    bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;

    void setHandle(CBitmap* bitmap);
    CBitmap* getHandle() const { return handle; }
    void setOffset(const CPoint& value) { offset = value; }
    const CPoint& getOffset() const { return offset; }
    void setOffsetHandle(const CPoint& value);
    const CPoint& getOffsetHandle() const { return offsetHandle; }
    void setStyle(int32_t value);
    int32_t getStyle() const { return style; }
    void setMode(Mode value) { mode = value; }
    Mode getMode() const { return mode; }
    void setZoomFactor(float value) { zoomFactor = value; }
    float getZoomFactor() const { return zoomFactor; }
    void setDrawStyle(int32_t value) { drawStyle = value; }
    int32_t getDrawStyle() const { return drawStyle; }
    void setDrawTransparentHandle(bool state) { transparentHandle = state; }
    bool getDrawTransparentHandle() const { return transparentHandle; }
    void setFrameColor(const CColor& color) { frameColor = color; }
    void setBackColor(const CColor& color) { backColor = color; }
    void setValueColor(const CColor& color) { valueColor = color; }

    // The handle's rectangle for the current value (parent coordinates).
    CRect getHandleRect() const;

    CView* newCopy() const override { return new CSlider(*this); }
    bool isTypeOf(IdStringPtr name) const override
    {
        return zarn::toolkit::namesEqual(name, "CSlider") || CControl::isTypeOf(name);
    }

protected:
    bool isVertical() const { return (style & kVertical) != 0; }
    // The normalized value the pointer at `where` stands for (handle centred on it).
    float normalizedFromPoint(const CPoint& where) const;
    void updateTravel();

    CBitmap* handle = nullptr;
    CPoint offset;
    CPoint offsetHandle;
    int32_t style;
    Mode mode = kFreeClickMode;
    float zoomFactor = 10.f;
    int32_t drawStyle = 0;
    bool transparentHandle = true;
    CColor frameColor = kGreyCColor;
    CColor backColor = kBlackCColor;
    CColor valueColor = kWhiteCColor;
    CCoord minPos = 0.;
    CCoord rangeHandle = 0.;
    CCoord handleWidth = 0.;
    CCoord handleHeight = 0.;

    // Drag state.
    CPoint dragStart;
    float dragStartValue = 0.f;
    float entryValue = 0.f;
    bool dragging = false;
    bool fineDrag = false;
};

class CHorizontalSlider : public CSlider
{
public:
    CHorizontalSlider(const CRect& size, CControlListener* listener, int32_t tag, int32_t minPos,
                      int32_t maxPos, CBitmap* handle, CBitmap* background,
                      const CPoint& offset = CPoint(0, 0), int32_t style = kLeft);
    CHorizontalSlider(const CHorizontalSlider& other) = default;

    CView* newCopy() const override { return new CHorizontalSlider(*this); }
    bool isTypeOf(IdStringPtr name) const override
    {
        return zarn::toolkit::namesEqual(name, "CHorizontalSlider") || CSlider::isTypeOf(name);
    }
};

class CVerticalSlider : public CSlider
{
public:
    CVerticalSlider(const CRect& size, CControlListener* listener, int32_t tag, int32_t minPos,
                    int32_t maxPos, CBitmap* handle, CBitmap* background, const CPoint& offset = CPoint(0, 0),
                    int32_t style = kBottom);
    CVerticalSlider(const CVerticalSlider& other) = default;

    CView* newCopy() const override { return new CVerticalSlider(*this); }
    bool isTypeOf(IdStringPtr name) const override
    {
        return zarn::toolkit::namesEqual(name, "CVerticalSlider") || CSlider::isTypeOf(name);
    }
};

} // namespace VSTGUI
