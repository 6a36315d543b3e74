#pragma once
// Table-free LFO with a quadrature output a quarter cycle ahead. Eight shapes: sine
// (parabolic approximation), rising and falling saw, triangle, square, decay, random
// sample-and-hold and shift-register sample-and-hold. Mode 1 runs one cycle and stops.
// Its only user is the chorus, which runs the sine in mode 0.

#include "dsp/Oscillator.h"

#include <cmath>

class CLFO : public COscillator
{
public:
    CLFO();
    ~CLFO() override = default;

    void start() override;
    void stop() override { running = false; }
    void reset() override { COscillator::reset(); }

    // ---- audio thread: no allocation, no lock, no I/O ----
    double render(double* quadrature) override;
    // What render() does to the state when nobody needs its values: true when that is only
    // the phase step (a running shape other than the sample-and-holds, not one-shot, or a
    // stopped LFO), which advancePhases() then takes alone, `frames` times over.
    bool phaseOnly() const { return !running || (mode != 1 && waveform != 6 && waveform != 7); }
    void advancePhases(uint32_t frames)
    {
        if (!running)
            return;
        // the phase in a register across the run: each step waits on the last one only
        const double increment = phaseIncrement;
        double p = phase;
        for (uint32_t f = 0; f < frames; ++f)
        {
            if (increment > 0.0 && p >= 1.0)
            {
                p = p - 1.0;
                if (p >= 1.0)
                    p -= std::floor(p);
            }
            else if (increment < 0.0 && p <= 0.0)
            {
                p = p + 1.0;
                if (p <= 0.0)
                    p -= std::floor(p);
            }
            p = p + increment;
        }
        phase = p;
    }

    // Parabolic sine over one cycle x in 0..1, within about 0.0011 of sin(2 pi x).
    static double sineApprox(double x);

private:
    double shapeValue(double x) const;
    void sampleAndHold();
};
