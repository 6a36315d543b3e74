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
    void update() override { updateInner(); }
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
    double render(double* quadrature) override { return renderSample(quadrature); }
    void applySpreadMod();
    // The bodies of update() and render(), non-virtual so the voice loop inlines them.
    void updateInner();
    double renderSample(double* quadrature);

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
    void refreshSpreadFactors(double x);

    zarn::CExpGain boost{24.0};
    // Last spread and its outer-oscillator factors, so a steady spread costs no power.
    double cachedSpread = 0.0;
    double cachedUpper = 1.0;
    double cachedRatio = 1.0;
    double cachedLower = 1.0;
    // Likewise for the retune that follows the glide (r = 1 gives both powers exactly 1).
    double glideRatio = 1.0;
    double glideUpper = 1.0;
    double glideLower = 1.0;
};

// ---- audio thread: no allocation, no lock, no I/O ----
inline void CSevenOsc::updateInner()
{
    inner1.tableNumber = tableNumber;
    inner2.tableNumber = tableNumber;
    inner3.tableNumber = tableNumber;
    inner4.tableNumber = tableNumber;
    double s =
        60.0 * pitchMod + pitchModSemitones2 + pitchModSemitones + 12 * octave + semitones + cents / 100.0;
    double factor = pitchFactor(s);
    inner1.setRatio(factor);
    inner2.setRatio(factor);
    inner3.setRatio(factor);
    inner4.setRatio(factor);
    inner1.updateTable();
    inner2.updateTable();
    inner3.updateTable();
    inner4.updateTable();
}

inline void CSevenOsc::applySpreadMod()
{
    if (!spreadModOn)
        return;
    double x = spread + spreadMod;
    double f = baseFrequency;
    if (x > 0.0)
    {
        if (x != cachedSpread)
            refreshSpreadFactors(x);
        inner1.baseFrequency = f * cachedUpper;
        inner2.baseFrequency = f * cachedRatio;
        inner3.baseFrequency = f;
        inner4.baseFrequency = f / cachedLower;
    }
    else
    {
        inner1.baseFrequency = f;
        inner2.baseFrequency = f;
        inner3.baseFrequency = f;
        inner4.baseFrequency = f;
    }
    updateInner();
}

inline double CSevenOsc::renderSample(double* quadrature)
{
    applySpreadMod();
    if (!running)
    {
        if (quadrature)
            *quadrature = 0.0;
        return 0.0;
    }
    boostGain = boost.gainFor(boostOn, boostAmount);
    double s1 = inner1.renderSample(nullptr);
    double s2 = inner2.renderSample(nullptr);
    double s3 = inner3.renderSample(nullptr);
    double s4 = inner4.renderSample(nullptr);
    return (s2 + s1 + s3 + s4) * volume * boostGain * 0.25;
}
