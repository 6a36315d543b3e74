// The framework's level meter: an image-strip (analog) meter that shows the frame the value picks,
// or an LED meter whose level falls off by the decrease step per draw and passes through a level
// detector for its attack and release.
// Threads: UI thread only.
#pragma once

#include "editor/LevelDetector.h"
#include "vstgui/CVuMeter.h"

namespace VSTGUI {

class CVuMeterVyk : public CVuMeter
{
public:
    // A missing bitmap reads as 0 x 0, so its area is 1.0 long along the axis.
    CVuMeterVyk(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, int32_t nbLed, bool inverted,
                bool imageStripMode, int32_t style);

    void draw(CDrawContext* context) override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;

    // Configures and resets the detector; an image-strip meter always reads in decibels.
    void configureDetector(float rate, float attackMs, float releaseMs, bool analogTimeConstant, int32_t mode,
                           bool logOutput);

    const CRect& getRectOn() const { return rectOn; }
    const CRect& getRectOff() const { return rectOff; }

    bool inverted;
    bool imageStripMode;
    double zeroFrame = 52.0;
    double frameHeight = 65.0;
    double frameCount = 80.0;
    zarn::CLevelDetector detector;

private:
    void drawImageStrip(CDrawContext* context);
    void drawLeds(CDrawContext* context, CBitmap* onBitmap);
};

} // namespace VSTGUI
