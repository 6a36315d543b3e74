// A two-bitmap LED meter: the on bitmap shows the level (quantised to the LED count), the off
// bitmap the rest. The old value holds the falling level: each draw lowers it by the decrease step
// until it meets the value, and the meter asks for a redraw at every idle tick until then.
// Threads: UI thread only.
#pragma once

#include "vstgui/CControl.h"

namespace VSTGUI {

class CVuMeter : public CControl
{
public:
    // Takes its own reference to each bitmap; the on bitmap is also the view's background.
    CVuMeter(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, int32_t nbLed,
             int32_t style = kVertical);
    CVuMeter(const CVuMeter& other);
    ~CVuMeter() override;

    void draw(CDrawContext* context) override;
    void onIdle() override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    // Only the view's dirty mark: the old value is the falling level and stays.
    void setDirty(bool state = true) override { CView::setDirty(state); }

    CBitmap* getOnBitmap() const { return getBackground(); }
    CBitmap* getOffBitmap() const { return offBitmap; }
    void setOnBitmap(CBitmap* bitmap) { setBackground(bitmap); }
    void setOffBitmap(CBitmap* bitmap);
    int32_t getNbLed() const { return nbLed; }
    void setNbLed(int32_t value) { nbLed = value; }
    int32_t getStyle() const { return style; }
    void setStyle(int32_t value) { style = value; }
    float getDecreaseStepValue() const { return decreaseValue; }
    void setDecreaseStepValue(float value) { decreaseValue = value; }

    CView* newCopy() const override { return new CVuMeter(*this); }
    bool isTypeOf(IdStringPtr name) const override
    {
        return zarn::toolkit::namesEqual(name, "CVuMeter") || CControl::isTypeOf(name);
    }

protected:
    CBitmap* offBitmap = nullptr;
    int32_t nbLed;
    int32_t style;
    float decreaseValue = 0.1f;
    CRect rectOn;
    CRect rectOff;
};

} // namespace VSTGUI
