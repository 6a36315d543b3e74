/*
 * Construction and reset both reseed the process-wide generator from the clock and take the LFSR
 * register from it.
 */
#include "dsp/Oscillator.h"

#include "platform/Random.h"

COscillator::COscillator()
{
    zarn::seedRandomFromClock();
    lfsrRegister = static_cast<uint32_t>(zarn::randomInt());
}

void COscillator::reset()
{
    phase = 0.0;
    zarn::seedRandomFromClock();
    lfsrRegister = static_cast<uint32_t>(zarn::randomInt());
    amplitudeMod = 1.0;
    // Running, the pitch controls and mode are left as they stand.
    sampleHoldCounter = -1;
    sampleHoldValue = 0.0;
    pulseWidthMod = 0.0;
    pitchModSemitones = 0.0;
    pitchMod = 0.0;
    linearFmHz = 0.0;
    boostOn = false;
}
