/*
 * Constructors for the two slider subclasses, each passing every argument unchanged to the library
 * slider it extends; type queries and copying live in the header.
 */
#include "editor/CSliderVyk.h"

namespace VSTGUI {

CHorizontalSliderVyk::CHorizontalSliderVyk(const CRect& size, CControlListener* listener, int32_t tag,
                                           int32_t minPos, int32_t maxPos, CBitmap* handle,
                                           CBitmap* background, const CPoint& offset, int32_t style)
    : CHorizontalSlider(size, listener, tag, minPos, maxPos, handle, background, offset, style)
{}

// The vertical slider takes the same arguments in the same order as the horizontal one.
CVerticalSliderVyk::CVerticalSliderVyk(const CRect& size, CControlListener* listener, int32_t tag,
                                       int32_t minPos, int32_t maxPos, CBitmap* handle, CBitmap* background,
                                       const CPoint& offset, int32_t style)
    : CVerticalSlider(size, listener, tag, minPos, maxPos, handle, background, offset, style)
{}

} // namespace VSTGUI
