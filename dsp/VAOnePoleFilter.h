#pragma once
// Topology-preserving one-pole (trapezoidal integrator, feedback solved in closed form):
//   v = (x - z1) * G;  lp = v + z1;  z1 = lp + v;  G = g / (1 + g), g = tan(pi fc / fs)
// filterType 0 low-pass, 1 high-pass (x - lp), anything else passes x through.

#include "dsp/Filter.h"

class CVAOnePoleFilter : public Cfilter
{
public:
    CVAOnePoleFilter() { filterType = 0; }

    // ---- audio thread: no allocation, no lock, no I/O ----
    double process(double x) override
    {
        const double lp = lowPass(x);
        if (filterType == 0)
            return lp;
        if (filterType == 1)
            return x - lp;
        return x;
    }

    // The low-pass step alone, for owners whose stages are low-pass by construction (the ladder).
    double lowPass(double x) { return lowPassStep(x, z1, alpha); }
    // lowPass's steps on a state and gain, for a double or lanes of them (GCC vectors).
    template <class V>
    [[gnu::always_inline]] static V lowPassStep(V x, V& state, V gain)
    {
        const V v = (x - state) * gain;
        const V lp = v + state;
        state = lp + v;
        return lp;
    }
    void reset() override { z1 = 0.0; }
    void update() override
    {
        updateCutoff();
        double g = prewarpedGain();
        alpha = g / (1.0 + g);
    }

    // This stage's share of a ladder's feedback sum, from the previous sample's state.
    double feedbackSample() const { return z1 * beta; }

    double alpha = 1.0;
    double beta = 0.0;
    double z1 = 0.0;
};
