/*
 * Draws an LED meter by splitting its rectangle at the shown level: the on bitmap covers the lit
 * part and the off bitmap the rest. Each draw lowers the old value by the decrease step, but never
 * below the value, and stores it back. The idle hook redraws while the old value and the value
 * differ, so the level falls one step per frame tick.
 */
#include "vstgui/CVuMeter.h"

#include "vstgui/CBitmap.h"

namespace VSTGUI {

CVuMeter::CVuMeter(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, int32_t nbLed, int32_t style)
    : CControl(size, nullptr, 0, onBitmap)
    , nbLed(nbLed)
    , style(style)
    , rectOn(size)
    , rectOff(size)
{
    setOffBitmap(offBitmap);
    setWantsIdle(true);
}

CVuMeter::CVuMeter(const CVuMeter& other)
    : CControl(other)
    , offBitmap(other.offBitmap)
    , nbLed(other.nbLed)
    , style(other.style)
    , decreaseValue(other.decreaseValue)
    , rectOn(other.rectOn)
    , rectOff(other.rectOff)
{
    // The copy shares the off bitmap pointer, so it takes its own reference for its destructor to
    // release.
    if (offBitmap != nullptr)
        offBitmap->remember();
}

CVuMeter::~CVuMeter()
{
    if (offBitmap != nullptr)
        offBitmap->forget();
}

void CVuMeter::setOffBitmap(CBitmap* bitmap)
{
    if (zarn::toolkit::exchangeReference(offBitmap, bitmap))
        setDirty(true);
}

void CVuMeter::setViewSize(const CRect& rect, bool invalidate)
{
    CControl::setViewSize(rect, invalidate);
    // The split rectangles restart from the full new rectangle; draw only narrows local copies of
    // them.
    rectOn = rect;
    rectOff = rect;
}

void CVuMeter::onIdle()
{
    if (oldValue != value)
        invalid();
}

void CVuMeter::draw(CDrawContext* context)
{
    CBitmap* onBitmap = getOnBitmap();
    if (onBitmap == nullptr)
        return;
    CRect on = rectOn, off = rectOff;
    CPoint onOffset, offOffset;
    bounceValue();
    float level = oldValue - decreaseValue;
    if (value > level)
        level = value;
    setOldValue(level);

    const bool horizontal = (style & kHorizontal) != 0;
    const float n = static_cast<float>(nbLed);
    const double extent = horizontal ? onBitmap->getWidth() : onBitmap->getHeight();
    const float u = horizontal ? level - vmin : vmax - level;
    double s = 0.;
    if (n > 0.f)
    {
        // Example, vertical with vmax 1, level 0.62 and 10 LEDs: u is 0.38, lit is 4.3 and whole
        // is 4. So s is 0.4 of the bitmap height, which is 80 for a 200-pixel bitmap.
        const float lit = u * n + 0.5f;
        const float whole =
            (lit > -2147483648.f && lit < 2147483648.f) ? static_cast<float>(static_cast<int32_t>(lit)) : 0.f;
        s = static_cast<double>(whole / n) * extent;
    }
    // Splits under one pixel, negative ones included, become 0.
    if (!(s >= 1.))
        s = 0.;
    if (horizontal)
    {
        on.right = on.left + s;
        off.left = off.left + s;
        offOffset = CPoint(s, 0);
    }
    else
    {
        // Vertical: the off bitmap fills the top s pixels, and the on bitmap starts s pixels down,
        // read from the same offset in its bitmap.
        off.bottom = off.top + s;
        on.top = on.top + s;
        onOffset = CPoint(0, s);
    }
    if (offBitmap != nullptr)
        offBitmap->draw(context, off, offOffset);
    onBitmap->draw(context, on, onOffset);
    setDirty(false);
}

} // namespace VSTGUI
