// The framework's slider switches: the library's sliders under names of their own, which answer
// to their own name and to the control's names only (not "CSlider"), and copy as themselves.
// Threads: UI thread only.
#pragma once

#include "vstgui/CSlider.h"

namespace VSTGUI {

class CHorizontalSliderVyk : public CHorizontalSlider
{
public:
    CHorizontalSliderVyk(const CRect& size, CControlListener* listener, int32_t tag, int32_t minPos,
                         int32_t maxPos, CBitmap* handle, CBitmap* background, const CPoint& offset,
                         int32_t style);
    CHorizontalSliderVyk(const CHorizontalSliderVyk& other) = default;

    bool isTypeOf(IdStringPtr name) const override
    {
        return zarn::toolkit::namesEqual(name, "CHorizontalSliderVyk") || CControl::isTypeOf(name);
    }
    CView* newCopy() const override { return new CHorizontalSliderVyk(*this); }
};

class CVerticalSliderVyk : public CVerticalSlider
{
public:
    CVerticalSliderVyk(const CRect& size, CControlListener* listener, int32_t tag, int32_t minPos,
                       int32_t maxPos, CBitmap* handle, CBitmap* background, const CPoint& offset,
                       int32_t style);
    CVerticalSliderVyk(const CVerticalSliderVyk& other) = default;

    bool isTypeOf(IdStringPtr name) const override
    {
        return zarn::toolkit::namesEqual(name, "CVerticalSliderVyk") || CControl::isTypeOf(name);
    }
    CView* newCopy() const override { return new CVerticalSliderVyk(*this); }
};

} // namespace VSTGUI
