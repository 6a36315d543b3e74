#pragma once
// Base of every periodic source: pitch controls, modulation inputs, sample rate, running
// flag and phase. update() turns pitch and modulation into frequency and increment:
//   s = 60 pitchMod + pitchModSemitones2 + pitchModSemitones + 12 octave + semitones + cents/100
//   frequency = frequencyRatio * baseFrequency * 2^(s/12)   (or * fixedRatio in ratio mode)
//             + linearFmHz, held within +-20480 Hz;  phaseIncrement = frequency / sampleRate
// All fields are public: the owner and the modulation matrix write them directly.

#include "dsp/CurveMemo.h"

#include <cstdint>

class COscillator
{
public:
    COscillator();
    virtual ~COscillator() = default;

    virtual void start() = 0;
    virtual void stop() = 0;
    // Next output sample; writes a quadrature sample through the pointer where the class
    // has one and the pointer is not null.
    virtual double render(double* quadrature) = 0;
    // Stores the rate only; the next update() applies it.
    virtual void setSampleRate(double rate) { sampleRate = rate; }
    // Phase, random seed and modulation inputs back to their note-on state.
    virtual void reset();
    virtual void update() { updateFrequency(); }

    void setRatio(double ratio) { fixedRatio = ratio; }

    bool running = false;
    double baseFrequency = 440.0;
    double frequencyRatio = 1.0;
    double amplitude = 1.0;
    double pulseWidthControl = 50.0; // percent
    double phase = 0.0;
    double phaseIncrement = 0.0;
    int32_t octave = 0;
    int32_t semitones = 0;
    int32_t cents = 0;
    int32_t waveform = 0;
    int32_t mode = 0;      // 0 note-synchronised, 1 one-shot, 2 free-running
    double pitchMod = 0.0; // units of 60 semitones
    double sampleRate = 44100.0;
    double frequency = 440.0;
    double pulseWidth = 50.0; // percent, 2..98
    uint32_t lfsrRegister = 0;
    int32_t sampleHoldCounter = -1;
    double sampleHoldValue = 0.0;
    double pitchModSemitones = 0.0;
    double linearFmHz = 0.0;
    double pulseWidthMod = 0.0; // 1.0 adds 48 percentage points
    double amplitudeMod = 1.0;
    double pitchModSemitones2 = 0.0;
    double fixedRatio = 1.0;
    bool boostOn = false;
    double boostAmount = 0.0; // 24 dB per unit while boostOn
    bool ratioMode = false;
    // Owner's setup: a memo shared with the same oscillator of the other voices (may be null).
    zarn::CSemitoneMemo* sharedPitch = nullptr;

protected:
    // ---- audio thread: no allocation, no lock, no I/O ----
    // The body of update(), non-virtual so the per-sample callers inline it.
    [[gnu::always_inline]] void updateFrequency()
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
            double s = 60.0 * pitchMod + pitchModSemitones2 + pitchModSemitones + 12 * octave + semitones +
                       cents / 100.0;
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

        // fmax(fmin(w, 98), 2) without the library calls; a NaN width takes 98 as fmin does
        double w = pulseWidthMod * 96.0 * 0.5 + pulseWidthControl;
        w = (w < 98.0) ? w : 98.0;
        pulseWidth = (w > 2.0) ? w : 2.0;
    }

    // 2^(s/12), exactly 1 for s == 0; the power runs only when s moved.
    double pitchFactor(double s)
    {
        if (s != cachedPitchSum)
            refreshPitchFactor(s);
        return cachedPitchFactor;
    }

    static constexpr double kMaxFrequency = 20480.0;

private:
    void refreshPitchFactor(double s)
    {
        cachedPitchSum = s;
        cachedPitchFactor = sharedPitch ? sharedPitch->factor(s) : zarn::CSemitoneMemo::compute(s);
    }

    double cachedPitchSum = 0.0;
    double cachedPitchFactor = 1.0;
};
