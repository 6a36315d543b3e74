/*
 * Implements the level meter's two drawing paths. Construction and setViewSize derive the on and
 * off rectangles through the meter geometry helpers. draw then shows either the strip frame that
 * the value picks, or LEDs whose level falls by the decrease step per draw, is kept as the old
 * value for the next draw, and passes through the detector before the layout is computed.
 */
#include "editor/CVuMeterVyk.h"

#include "editor/MeterGeometry.h"
#include "vstgui/CBitmap.h"

namespace VSTGUI {

namespace {

zarn::meter::Rect toMeterRect(const CRect& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

CRect toCRect(const zarn::meter::Rect& r)
{
    return CRect(r.left, r.top, r.right, r.bottom);
}

CCoord widthOf(const CBitmap* bitmap)
{
    return bitmap ? bitmap->getWidth() : 0.0;
}

CCoord heightOf(const CBitmap* bitmap)
{
    return bitmap ? bitmap->getHeight() : 0.0;
}

} // namespace

CVuMeterVyk::CVuMeterVyk(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, int32_t nbLed,
                         bool inverted, bool imageStripMode, int32_t style)
    : CVuMeter(size, onBitmap, offBitmap, nbLed, style)
    , inverted(inverted)
    , imageStripMode(imageStripMode)
{
    zarn::meter::Rect on, off;
    zarn::meter::rectsForBitmaps(toMeterRect(size), style, widthOf(onBitmap), heightOf(onBitmap),
                                 widthOf(offBitmap), heightOf(offBitmap), on, off);
    rectOn = toCRect(on);
    rectOff = toCRect(off);
    // A control starts at old value 1: a new LED meter falls from full scale on its first draws
    // (giving the control its background marks it dirty, which moves the old value).
    setOldValue(1.0f);
}

void CVuMeterVyk::setViewSize(const CRect& rect, bool invalidate)
{
    // Calls CView's version, skipping CVuMeter's, then recomputes both areas from the new view
    // size.
    CView::setViewSize(rect, invalidate);
    zarn::meter::Rect on, off;
    // After a resize the areas follow the view alone, no longer the bitmap sizes used at
    // construction.
    zarn::meter::rectsForView(toMeterRect(getViewSize()), style, on, off);
    rectOn = toCRect(on);
    rectOff = toCRect(off);
}

void CVuMeterVyk::configureDetector(float rate, float attackMs, float releaseMs, bool analogTimeConstant,
                                    int32_t mode, bool logOutput)
{
    detector.configure(rate, attackMs, releaseMs, analogTimeConstant, mode,
                       imageStripMode ? true : logOutput);
    // Every reconfiguration is followed by a reset, even when only one setting changed.
    detector.reset();
}

void CVuMeterVyk::draw(CDrawContext* context)
{
    CBitmap* onBitmap = getOnBitmap();
    // Without an on bitmap neither mode draws and the dirty flag stays set.
    if (!onBitmap)
        return;
    if (imageStripMode)
        drawImageStrip(context);
    else
        drawLeds(context, onBitmap);
    // The view's own flag only: the old value is the falling level and must stay.
    CView::setDirty(false);
}

void CVuMeterVyk::drawImageStrip(CDrawContext* context)
{
    CBitmap* bitmap = getDrawBackground();
    if (!bitmap)
        return;
    const zarn::meter::ImageStrip strip{zeroFrame, frameHeight, frameCount};
    // Zero frame, frame height and frame count come from the public fields: 52, 65 and 80 unless
    // the creator changes them.
    const double offsetY = zarn::meter::imageStripOffset(getValue(), strip, inverted);
    bitmap->draw(context, getViewSize(), CPoint(0.0, offsetY), 1.0f);
}

void CVuMeterVyk::drawLeds(CDrawContext* context, CBitmap* onBitmap)
{
    // Order matters: after bounceValue the value falls off from the previous draw's level, and
    // that result is stored as the old value before the detector sees it.
    bounceValue();
    const float level = zarn::meter::fallOffLevel(getValue(), getOldValue(), getDecreaseStepValue());
    setOldValue(level);
    const float shown = detector.process(level);
    const zarn::meter::LedLayout layout =
        zarn::meter::ledLayout(toMeterRect(rectOn), toMeterRect(rectOff), getStyle(), inverted, shown,
                               getMin(), getMax(), getNbLed(), onBitmap->getWidth(), onBitmap->getHeight());
    // The off bitmap is drawn first and the on bitmap over it; with no off bitmap only the lit
    // part appears.
    if (CBitmap* offBitmap = getOffBitmap())
        offBitmap->draw(context, toCRect(layout.off), CPoint(layout.offOffset.x, layout.offOffset.y), 1.0f);
    onBitmap->draw(context, toCRect(layout.on), CPoint(layout.onOffset.x, layout.onOffset.y), 1.0f);
}

} // namespace VSTGUI
