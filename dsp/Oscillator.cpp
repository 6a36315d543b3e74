#include "dsp/Oscillator.h"

#include "platform/Random.h"

#include <cmath>

COscillator::COscillator()
{
    zarn::seedRandomFromClock();
    lfsrRegister = static_cast<uint32_t>(zarn::randomInt());
}

double COscillator::pitchFactor(double s)
{
    if (s != cachedPitchSum)
    {
        cachedPitchSum = s;
        cachedPitchFactor = (s == 0.0) ? 1.0 : std::pow(2.0, s / 12.0);
    }
    return cachedPitchFactor;
}

void COscillator::update()
{
    // the sample-and-hold shapes only make sense free-running
    if (waveform == 6 || waveform == 7)
        mode = 2;

    if (ratioMode)
    {
        frequency = frequencyRatio * baseFrequency * fixedRatio;
    }
    else
    {
        double s = 60.0 * pitchMod + pitchModSemitones2 + pitchModSemitones + 12 * octave + semitones
                   + cents / 100.0;
        frequency = frequencyRatio * baseFrequency * pitchFactor(s);
    }
    frequency = frequency + linearFmHz;

    if (frequency > kMaxFrequency)
        frequency = kMaxFrequency;
    else if (frequency < -kMaxFrequency)
        frequency = -kMaxFrequency;
    else if (frequency != frequency)
        frequency = 0.0; // a NaN pitch input would otherwise stall every phase wrap

    phaseIncrement = frequency / sampleRate;

    pulseWidth = std::fmax(std::fmin(pulseWidthMod * 96.0 * 0.5 + pulseWidthControl, 98.0), 2.0);
}

void COscillator::reset()
{
    phase = 0.0;
    zarn::seedRandomFromClock();
    lfsrRegister = static_cast<uint32_t>(zarn::randomInt());
    amplitudeMod = 1.0;
    sampleHoldCounter = -1;
    sampleHoldValue = 0.0;
    pulseWidthMod = 0.0;
    pitchModSemitones = 0.0;
    pitchMod = 0.0;
    linearFmHz = 0.0;
    boostOn = false;
}
