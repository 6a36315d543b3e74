#pragma once
// Table-free LFO with a quadrature output a quarter cycle ahead. Eight shapes: sine
// (parabolic approximation), rising and falling saw, triangle, square, decay, random
// sample-and-hold and shift-register sample-and-hold. Mode 1 runs one cycle and stops.
// Its only user is the chorus, which runs the sine in mode 0.

#include "dsp/Oscillator.h"
#include "dsp/StepRuns.h"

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
        // runs of steps below 1.0 (no wrap) a binade at a time; the steps between, one by one
        const double increment = phaseIncrement;
        double p = phase;
        while (frames > 0)
        {
            frames -= zarn::stepsBelow(p, increment, frames, 1.0);
            if (frames == 0)
                break;
            wrapPhase(p, increment);
            p = p + increment;
            --frames;
        }
        phase = p;
    }

    // The wrap at a step's start (once per sample; the extra step only matters for
    // increments above a cycle): true when the phase wrapped.
    [[gnu::always_inline]] static bool wrapPhase(double& p, double increment)
    {
        if (increment > 0.0 && p >= 1.0)
        {
            p = p - 1.0;
            if (p >= 1.0)
                p -= std::floor(p);
            return true;
        }
        if (increment < 0.0 && p <= 0.0)
        {
            p = p + 1.0;
            if (p <= 0.0)
                p -= std::floor(p);
            return true;
        }
        return false;
    }

    // True when render() is sineStep() on the LFO's own phase: a running sine that no wrap stops.
    bool sineRuns() const { return running && mode != 1 && waveform == 0; }
    // render() of a sineRuns() LFO on a phase held elsewhere (a run of frames keeps it in a register).
    [[gnu::always_inline]] double sineStep(double& p, double& quadrature) const
    {
        wrapPhase(p, phaseIncrement);
        return shapeStep(p, &quadrature, sineApprox);
    }

    // Parabolic sine over one cycle x in 0..1, within about 0.0011 of sin(2 pi x).
    static double sineApprox(double x)
    {
        constexpr double kPi = 3.141592653589793;
        double t = -(2.0 * x * kPi - kPi);
        double y = 1.2732395093040454 * t - 0.40528470733153665 * t * std::fabs(t);
        return y + 0.225 * (y * std::fabs(y) - y);
    }

private:
    double shapeValue(double x) const;
    void sampleAndHold();
    // A step's values after its wrap: the shape at the phase and a quarter cycle on, scaled;
    // then the phase's step.
    template <class Shape>
    [[gnu::always_inline]] double shapeStep(double& p, double* quadrature, Shape shape) const
    {
        double q = p + 0.25;
        if (q >= 1.0)
            q = q - 1.0;
        const double mainValue = shape(p);
        const double quadValue = shape(q);
        p = p + phaseIncrement;
        if (quadrature)
            *quadrature = quadValue * amplitude * amplitudeMod;
        return mainValue * amplitude * amplitudeMod;
    }
};
