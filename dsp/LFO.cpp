/*
 * Runs the LFO's per-sample step: render() wraps the phase, stops a one-shot at its wrap, and then
 * either draws a held value for the two sample-and-hold shapes or evaluates the shape at the phase
 * and a quarter cycle on. start() resets only modes 0 and 1. shapeValue() maps a phase in 0..1 to
 * a shape's value, with unipolar variants in one-shot mode.
 */
#include "dsp/LFO.h"

#include "platform/Random.h"

#include <climits>
#include <cmath>

CLFO::CLFO()
{
    mode = 0;
}

void CLFO::start()
{
    // The unsigned cast makes a negative mode a large value, so only modes 0 and 1 reset the
    // phase; other modes resume from where they are.
    if (static_cast<uint32_t>(mode) <= 1)
        reset();
    running = true;
}

double CLFO::shapeValue(double x) const
{
    bool oneShot = (mode == 1);
    switch (waveform)
    {
    case 0:
        return sineApprox(x);
    case 1:
        // In one-shot the rising saw runs from -1 to 0, and the falling saw from 1 to 0.
        return oneShot ? x - 1.0 : 2.0 * x - 1.0;
    case 2:
        return oneShot ? 1.0 - x : -(2.0 * x - 1.0);
    case 3:
    {
        double tri = 2.0 * std::fabs(2.0 * x - 1.0) - 1.0;
        // For example, x = 0 gives tri = 1 and x = 0.5 gives tri = -1; one-shot lifts this range
        // to 0..1.
        return oneShot ? 0.5 * tri + 0.5 : tri;
    }
    case 4:
        // pulseWidth is a percentage: at 50 the output is 1 up to x = 0.5 and -1 after it.
        return (x <= pulseWidth / 100.0) ? 1.0 : -1.0;
    case 5:
        // For example, x = 0.1 gives 0.4167 and x = 1 gives 0.
        return (x <= 0.00398107) ? 1.0 : std::log10(x) * -0.4166666666666667;
    default:
        return 0.0;
    }
}

void CLFO::sampleAndHold()
{
    bool draw = false;
    // A negative counter forces a draw on the next step and restarts the count.
    if (sampleHoldCounter < 0)
    {
        draw = true;
        sampleHoldCounter = 1;
    }
    else
    {
        double period = sampleRate / frequency;
        if (static_cast<double>(sampleHoldCounter) > period)
        {
            // The remainder is truncated, so each period loses its fraction. For example, at
            // 44,100 Hz and 10 Hz the period is 4410, and a counter of 4411 restarts at 1.
            double remainder = sampleHoldCounter - period;
            // a tiny negative frequency makes the remainder too large for the counter
            sampleHoldCounter = (remainder < double(INT_MAX)) ? static_cast<int32_t>(remainder) : 0;
            draw = true;
        }
    }
    if (draw)
    {
        if (waveform == 6)
        {
            // the draw and the held value are single precision, the scaling double
            float r = static_cast<float>(zarn::randomInt());
            // A draw of 0 gives -1 and a draw of 32767 gives 1.
            float v = static_cast<float>(r / 32767.0 * 2.0 - 1.0);
            sampleHoldValue = v;
        }
        else
        {
            uint32_t reg = lfsrRegister;
            // The feedback bit combines bits 0, 1, 27 and 28 and re-enters at bit 28.
            uint32_t feedback = (reg ^ (reg >> 1) ^ (reg >> 27) ^ (reg >> 28)) & 1u;
            reg = (reg >> 1) | (feedback << 28);
            lfsrRegister = reg;
            float scaled = static_cast<float>(reg) / 268435456.0f;
            float v = scaled - 1.0f;
            sampleHoldValue = v;
        }
    }
    if (sampleHoldCounter < INT_MAX) // a zero frequency holds forever
        ++sampleHoldCounter;
}

// ---- audio thread: no allocation, no lock, no I/O ----
double CLFO::render(double* quadrature)
{
    if (!running)
    {
        if (quadrature)
            *quadrature = 0.0;
        return 0.0;
    }

    const bool wrapped = wrapPhase(phase, phaseIncrement);
    // The cycle a one-shot finishes ends with a zero, not the shape's value at the wrap.
    if (mode == 1 && wrapped)
    {
        running = false;
        if (quadrature)
            *quadrature = 0.0;
        return 0.0;
    }

    if (waveform == 6 || waveform == 7)
    {
        sampleAndHold();
        // The phase still advances, so a one-shot sample-and-hold stops after one cycle.
        phase = phase + phaseIncrement;
        if (quadrature)
            *quadrature = sampleHoldValue * amplitude * amplitudeMod;
        return sampleHoldValue * amplitude * amplitudeMod;
    }
    return shapeStep(phase, quadrature, [this](double x) { return shapeValue(x); });
}
