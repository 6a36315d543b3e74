#pragma once
// Two-operator phase modulation: the modulator's sine, scaled by a smoothed index,
// displaces the carrier's read position.
//   index = (index - 3 amount) * 0.99 + 3 amount;  depth = 2 indexModulation + index
//   out = carrier(phase + modulator * depth cycles) * volume * boost
// Both operators read their own sine table (tableNumber 0).

#include "dsp/ExpGain.h"
#include "dsp/Oscillator.h"
#include "dsp/UnitGainRead.h"
#include "dsp/WaveTableOsc.h"
#include "dsp/ZeroBits.h"

class CFMOsc : public COscillator
{
public:
    CFMOsc();
    ~CFMOsc() override = default;

    void start() override;
    void stop() override;
    void setSampleRate(double fs) override;
    void reset() override;
    // Copies the pitch offsets and pitchMod into both operators and sets the modulator at
    // numerator * carrier / denominator. Must run before render after a pitch change.
    void update() override { updateOperators(); }

    void setRatioDenominator(double value) { ratioDenominator = value; }
    void setRatioNumerator(double value) { ratioNumerator = value; }
    void setIndexAmount(double a) { indexTarget = a * 3.0; }
    void setBaseFrequency(double f) { carrier.baseFrequency = f; }
    void installSineTable(const double* table);
    void setVolumeDb(double dB);
    // The level in dB and its range: modulation moves it no further (zarn::CExpGain::holdWithin).
    void holdModulatedLevel(double levelDb, double lowestDb, double highestDb)
    {
        boost.holdWithin(levelDb, lowestDb, highestDb);
    }

    // ---- audio thread: no allocation, no lock, no I/O ----
    // The quadrature pointer is not used.
    double render(double* /*quadrature*/) override { return renderSample(); }
    // Smooths the index, renders the modulator and sets the carrier's phase offset.
    void modulateCarrier();
    // The bodies of update() and render(), non-virtual so the voice loop inlines them.
    void updateOperators();
    double renderSample();

    // renderSample's own steps, for a double or lanes of them (one FM slot per lane; GCC
    // vectors), which a group's lanes take too; the operators' reads are CWaveTableOsc's.
    // The index smoothed one sample on; gives the depth of the carrier's offset.
    template <class V>
    [[gnu::always_inline]] static V indexSteps(V& smoothedIndex, V indexTarget, V indexModulation)
    {
        smoothedIndex = (smoothedIndex - indexTarget) * 0.99 + indexTarget;
        return 2.0 * indexModulation + smoothedIndex;
    }
    // The carrier's value as the output takes it.
    template <class V>
    [[gnu::always_inline]] static V outputSteps(V carrierValue, V volume, V boostGain)
    {
        return carrierValue * volume * boostGain;
    }

    CWaveTableOsc carrier;
    CWaveTableOsc modulator;
    double ratioDenominator = 1.0;
    double ratioNumerator = 1.0;
    double indexTarget = 0.0;
    double indexModulation = 0.0; // matrix input, weight 2, unsmoothed
    double boostGain = 1.0;
    double volume = 1.0;
    double smoothedIndex = 0.0;

private:
    // The modulator's next sample, read one frame early: the carrier's read waits on the
    // modulator's, and a sample taken ahead is ready when the next frame asks. Keyed on
    // every input of a unit-gain read; the table contents change only through
    // installSineTable, which forgets it.
    struct NextModulatorSample
    {
        const double* table = nullptr; // null: nothing read ahead
        double position = 0.0;
        double offset = 0.0;
        double value = 0.0;

        bool readsFor(const CWaveTableOsc& osc, double p) const
        {
            return table == osc.currentTable && sameBits(position, p) && sameBits(offset, osc.phaseOffset);
        }
        void readAhead(const CWaveTableOsc& osc, double p)
        {
            table = osc.currentTable;
            position = p;
            offset = osc.phaseOffset;
            value = zarn::unitGainSampleAt(osc, p);
        }
    } nextModulator;

    zarn::CExpGain boost{24.0};
};

// ---- audio thread: no allocation, no lock, no I/O ----
inline void CFMOsc::updateOperators()
{
    carrier.octave = octave;
    carrier.semitones = semitones;
    carrier.cents = cents;
    carrier.pitchMod = pitchMod;
    modulator.octave = octave;
    modulator.semitones = semitones;
    modulator.cents = cents;
    modulator.pitchMod = pitchMod;
    modulator.baseFrequency = ratioNumerator * carrier.baseFrequency / ratioDenominator;
    carrier.updateTable();
    modulator.updateTable();
}

inline void CFMOsc::modulateCarrier()
{
    const double depth = indexSteps(smoothedIndex, indexTarget, indexModulation);
    double m = modulator.renderSample(nullptr);
    carrier.setPhaseOffset(m, depth);
}

inline double CFMOsc::renderSample()
{
    boostGain = boost.gainFor(boostOn, boostAmount);
    if (!(zarn::atUnitGain(modulator) && zarn::atUnitGain(carrier)))
    {
        nextModulator.table = nullptr;
        modulateCarrier();
        double c = carrier.renderSample(nullptr);
        return outputSteps(c, volume, boostGain);
    }
    // modulateCarrier and the two renders, at unit gain
    const double depth = indexSteps(smoothedIndex, indexTarget, indexModulation);
    const double p = modulator.readPosition;
    const double m =
        nextModulator.readsFor(modulator, p) ? nextModulator.value : zarn::unitGainSampleAt(modulator, p);
    modulator.boostGain = 1.0;
    modulator.readPosition = CWaveTableOsc::wrapPosition(p + modulator.tableIncrement);
    nextModulator.readAhead(modulator, modulator.readPosition);
    carrier.setPhaseOffset(m, depth);
    double c = zarn::renderAtUnitGain(carrier);
    return outputSteps(c, volume, boostGain);
}
