/*
 * Refreshes the trapezoidal gain G = g / (1 + g) after the base update.
 */
#include "dsp/VAOnePoleFilter.h"

void CVAOnePoleFilter::update()
{
    Cfilter::update();
    double g = prewarpedGain();
    alpha = g / (1.0 + g);
}
