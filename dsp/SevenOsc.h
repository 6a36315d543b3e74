#pragma once
// Four detuned wavetable oscillators around one note, averaged.
//   r = spread^3 / 36 + 1 (1 .. 37/36, about 47 cents)
//   setSpread:             f r^1.76403, f r, f, f / r^2.32
//   setFrequencyAndSpread: f r^2.16403, f r, f, f / r^1.32
// The inner oscillators are never reset, so their phases drift freely.

#include "dsp/ExpGain.h"
#include "dsp/Oscillator.h"
#include "dsp/WaveTableOsc.h"

class CSevenOsc : public COscillator
{
public:
    CSevenOsc();
    ~CSevenOsc() override = default;

    void start() override;
    void stop() override;
    void reset() override {} // the inner phases run on across notes
    void update() override;
    virtual void setInnerSampleRate(double fs);

    void installFirstWaveTable(const double* const* bandSet);
    void installSecondWaveTable(const double* const* bandSet);
    void installWaveTable(const double* const* bandSet, int n);
    void installSineTable(const double* table);

    // Neither retune calls update(); the next update() applies them.
    void setSpread(double s);
    void setFrequencyAndSpread(float f, double s);
    void setVolumeDb(double dB);

    // ---- audio thread: no allocation, no lock, no I/O ----
    double render(double* quadrature) override;
    void applySpreadMod();

    double spread = 0.0;
    double volume = 1.0;
    bool spreadModOn = false;
    double spreadMod = 0.0;
    double boostGain = 1.0;
    CWaveTableOsc inner1; // upper, larger detune
    CWaveTableOsc inner2; // upper, smaller detune
    CWaveTableOsc inner3; // on the note
    CWaveTableOsc inner4; // lower
    int32_t tableNumber = 0;

private:
    void detuneForSpread(double s);

    CExpGain boost{24.0};
    // Last spread and its outer-oscillator factors, so a steady spread costs no power.
    double cachedSpread = 0.0;
    double cachedUpper = 1.0;
    double cachedRatio = 1.0;
    double cachedLower = 1.0;
};
