#pragma once
// Table-lookup oscillator over 512-sample single-cycle tables, linearly interpolated in
// single precision. Each waveform row holds 36 band-limited versions (quarter-octave bands
// from 27.5 Hz); update() picks the band whose nominal fundamental is the first at or
// above the playing frequency, so no harmonic passes half the bank's build rate.
// Read modes: plain, difference (s1 - s2) or product (s1 * s2) of a second read at an
// offset, the latter two through a DC blocker. Tables belong to the bank; the oscillator
// keeps pointers, the sine table (row 0) included.

#include "dsp/CurveKernels.h"
#include "dsp/DcBlocker.h"
#include "dsp/ExpGain.h"
#include "dsp/Oscillator.h"
#include "dsp/StepRuns.h"

#include <memory>

namespace zarn {

// Nominal band fundamentals by repeated multiplication, as the bank builds its bands (not a
// power computed anew: the 16th threshold lies just below 440 Hz). Folded at compile time,
// which rounds each product exactly as the run-time multiplication does.
struct CBandThresholds
{
    static constexpr int kCount = 35;
    double value[kCount];
    constexpr CBandThresholds() : value{}
    {
        double t = 27.5;
        for (double& v : value)
        {
            v = t;
            t = t * 1.189207115;
        }
    }
};
inline constexpr CBandThresholds kBandThresholds{};

} // namespace zarn

class CWaveTableOsc : public COscillator
{
public:
    static constexpr int kTableSize = 512;
    static constexpr int kBands = 36;
    static constexpr int kRows = 37;          // waveform rows 1..37; row 0 is the own sine table
    static constexpr int kSearchedBands = 35; // bands 0..34 are ever played

    CWaveTableOsc();
    ~CWaveTableOsc() override = default;

    // ---- owner's setup, before audio (tables are read-only afterwards) ----
    // Each takes 36 band pointers of one waveform; the pointers are copied.
    void installFirstWaveTable(const double* const* bandSet);  // row 1
    void installSecondWaveTable(const double* const* bandSet); // row 2
    // n in 1..35: row n + 2 and every later row; other n: nothing.
    void installWaveTable(const double* const* bandSet, int n);
    // 512 samples, read in place: the table must outlive the oscillator.
    void installSineTable(const double* table);
    // The tables `other` has installed, shared rather than copied: the oscillators of an
    // engine play the same rows, and a copy of every row is 11 KB per oscillator.
    void shareTablesOf(const CWaveTableOsc& other);

    // ---- any thread that applies controls ----
    void setLevelDb(double dB);
    // The level in dB and its range: modulation moves it no further (zarn::CExpGain::holdWithin).
    void holdModulatedLevel(double levelDb, double lowestDb, double highestDb)
    {
        boost.holdWithin(levelDb, lowestDb, highestDb);
    }
    void setPhaseOffset(double a, double b) { phaseOffset = phaseOffsetFor(a, b); }
    // setPhaseOffset's step, for a double or lanes of them.
    template <class V>
    [[gnu::always_inline]] static V phaseOffsetFor(V a, V b)
    {
        return a * b * kTableSize;
    }
    void setSecondReadOffset(double fraction) { secondReadOffset = fraction; }
    void setPlainMode() { readMode = 0; }
    void setDifferenceMode() { readMode = 1; }
    void setProductMode() { readMode = 2; }

    void start() override;
    void stop() override { running = false; }
    void reset() override;

    // ---- audio thread: no allocation, no lock, no I/O ----
    void update() override { updateTable(); }
    double render(double* quadrature) override { return renderSample(quadrature); }
    // The bodies of update() and render(), non-virtual so the voice loop inlines them.
    [[gnu::always_inline]] void updateTable()
    {
        updateFrequency();
        settleTable();
    }
    // The rest of updateTable() once frequency, increment and pulse width are formed (by
    // its first step, or by an owner that forms them the same way): the table increment
    // and the band.
    [[gnu::always_inline]] void settleTable()
    {
        tableIncrement = phaseIncrement * kTableSize;
        if (frequency == chosenFrequency && tableNumber == chosenTableNumber)
            return;
        chosenFrequency = frequency;
        if (tableNumber == chosenTableNumber && frequencyInChosenBand())
            return; // a vibrato that stays inside its band keeps the table
        chosenTableNumber = tableNumber;
        chooseTable();
    }
    [[gnu::always_inline]] double renderSample(double* quadrature);
    // The boost renderSample applies, into boostGain: an owner that renders the plain mode
    // itself over samples with the boost inputs still takes it once.
    [[gnu::always_inline]] double refreshBoost()
    {
        boostGain = boost.gainFor(boostOn, boostAmount);
        return boostGain;
    }
    // For a source nobody listens to this frame (an LFO that no route reads): the read
    // position moves exactly as renderSample moves it, and the sample it would have
    // returned is kept as its inputs, so heldSample() can still give it later.
    [[gnu::always_inline]] void skipSample()
    {
        if (!running || readMode != 0)
        {
            held.table = nullptr; // silent, or a DC blocker to feed: render in full
            held.value = renderSample(nullptr);
            return;
        }
        const double p = readPosition;
        held.table = currentTable;
        held.position = wrapPosition(p + phaseOffset);
        held.amplitudeMod = amplitudeMod;
        held.level = level;
        held.boostOn = boostOn;
        held.boostAmount = boostAmount;
        readPosition = wrapPosition(p + tableIncrement);
    }
    // skipSample() again with nothing but the read position moved since the last one.
    [[gnu::always_inline]] void skipSampleAgain() { skipSamplesAgain(1); }
    // skipSampleAgain() `frames` times, the read position in a register across the run.
    [[gnu::always_inline]] void skipSamplesAgain(uint32_t frames)
    {
        uint32_t f = 0;
        for (; f < frames && held.table == nullptr; ++f)
            skipSample();
        if (f == frames)
            return;
        // Only the last step's read is held: the positions before it are never formed.
        finishSkips(advancePosition(readPosition, tableIncrement, frames - f - 1));
    }
    // For an owner that moves the read positions of skipSamplesAgain's run itself (several
    // oscillators side by side): true when the run is nothing but the position's steps.
    bool skipsByPosition() const { return held.table != nullptr; }
    // The read position `steps` increments on, wrapped after each (wrap: wrapPosition, for a
    // double or lanes of them).
    template <class V, class Wrap>
    [[gnu::always_inline]] static V advancePosition(V p, V increment, uint32_t steps, Wrap wrap)
    {
        for (uint32_t k = 0; k < steps; ++k)
            p = wrap(p + increment);
        return p;
    }
    // The same for one double and wrapPosition: the steps that stay inside the table (no
    // wrap) a binade at a time, the steps between one by one.
    static double advancePosition(double p, double increment, uint32_t steps)
    {
        while (steps > 0)
        {
            steps -= zarn::stepsBelow(p, increment, steps, kTableSize);
            if (steps == 0)
                break;
            p = wrapPosition(p + increment);
            --steps;
        }
        return p;
    }
    // The run's last step, from the position before it.
    void finishSkips(double p)
    {
        held.position = wrapPosition(p + phaseOffset);
        readPosition = wrapPosition(p + tableIncrement);
    }
    // The sample the last skipSample() stood for, bit-identical to what renderSample
    // would have returned then.
    double heldSample()
    {
        if (held.table == nullptr)
            return held.value;
        const double s = readTable(held.table, held.position);
        return outputSteps(s, held.amplitudeMod, held.level, boost.gainFor(held.boostOn, held.boostAmount));
    }

    // A plain read's steps, for a double or lanes of them (one oscillator per lane; GCC
    // vectors, F the matching floats): renderSample's and readTable's, and a group's lanes'.
    // Wrapping a position and fetching the entries are each number type's own.
    // The read position one sample on; gives the position this sample reads (both unwrapped).
    template <class V>
    [[gnu::always_inline]] static V stepPosition(V& position, V phaseOffset, V increment)
    {
        const V p = position;
        position = p + increment;
        return p + phaseOffset;
    }
    // The value between the entries at k and k + 1 of a wrapped position x, k its whole part,
    // in single precision; interpolate widens it (lane code widens with one instruction).
    template <class V, class F>
    [[gnu::always_inline]] static F interpolateSingle(V x, V k, V atK, V atNext)
    {
        const F frac = zarn::convertTo<F>(x - k);
        const F one = F{} + 1.0f;
        return zarn::convertTo<F>(atNext) * frac + (one - frac) * zarn::convertTo<F>(atK);
    }
    template <class V, class F>
    [[gnu::always_inline]] static V interpolate(V x, V k, V atK, V atNext)
    {
        return zarn::convertTo<V>(interpolateSingle<V, F>(x, k, atK, atNext));
    }
    // The read's value as the output takes it.
    template <class V>
    [[gnu::always_inline]] static V outputSteps(V value, V amplitudeMod, V level, V boostGain)
    {
        return ((value * amplitudeMod) * level) * boostGain;
    }

    // Brings a read position into 0 <= x < 512; a non-finite position restarts at 0.
    static double wrapPosition(double x)
    {
        if (x >= 0.0 && x < kTableSize)
            return x; // the usual case: nothing to do
        return wrapOutside(x);
    }

    int32_t tableNumber = 0; // 0 own sine, 1..37 bandTables rows
    double level = 1.0;
    double readPosition = 0.0;   // table samples, 0 <= value < 512
    double phaseOffset = 0.0;    // table samples, first read only
    double tableIncrement = 0.0; // phaseIncrement * 512
    // Silent until a sine table is installed.
    static constexpr double kNoTable[kTableSize] = {};
    const double* sineTable = kNoTable;
    // Each install stores its 36 pointers once, in the row it names; rowSet maps every
    // row to the installed row it plays (0: none), so "row n + 2 and every later row"
    // costs 36 copies instead of up to 1260. Shared between oscillators (shareTablesOf);
    // an install into shared rows copies them first.
    struct BandRows
    {
        const double* tables[kRows + 1][kBands] = {};
        uint8_t rowSet[kRows + 1] = {};
    };
    const double* bandTable(int row, int band) const
    {
        return bandRows != nullptr ? bandRows->tables[bandRows->rowSet[row]][band] : nullptr;
    }
    int32_t readMode = 0;             // 0 plain, 1 difference, 2 product, other silence
    double secondReadOffset = 0.0;    // fraction of the table
    double secondReadOffsetMod = 0.0; // adds 0.5 x its value to secondReadOffset
    CDcBlocker dcBlocker;
    double boostGain = 1.0;
    const double* currentTable = sineTable;

    // One interpolated read at a wrapped position (0 <= x < 512), in single precision.
    static double readTable(const double* table, double x)
    {
        int k = static_cast<int>(x);
        int next = k + 1;
        if (next > kTableSize - 1)
            next = 0;
        return interpolate<double, float>(x, static_cast<double>(k), table[k], table[next]);
    }

private:
    friend class CSevenOsc; // its lanes keep the band choice as settleTable() keeps it
    static double wrapOutside(double x);
    double readTable(double x) const { return readTable(currentTable, x); }
    void chooseTable();
    // True when the band search would land on the band chosen last time.
    bool frequencyInChosenBand() const
    {
        const double* thresholds = zarn::kBandThresholds.value;
        return chosenBand >= 0 && thresholds[chosenBand] >= frequency &&
               (chosenBand == 0 || thresholds[chosenBand - 1] < frequency);
    }
    void storeSet(const double* const* bandSet, int row);
    BandRows& ownRows();
    std::shared_ptr<BandRows> bandRows;

    // The band search runs only when the frequency or the waveform moved; installs
    // invalidate it.
    double chosenFrequency = 0.0;
    int32_t chosenTableNumber = -1;
    int32_t chosenBand = 0; // band of the last search (-1: above every band)

    zarn::CExpGain boost{24.0};

    struct HeldSample
    {
        const double* table = nullptr; // null: value holds the sample itself
        double value = 0.0;
        double position = 0.0;
        double amplitudeMod = 1.0;
        double level = 1.0;
        bool boostOn = false;
        double boostAmount = 0.0;
    } held;
};

// ---- audio thread: no allocation, no lock, no I/O ----
inline double CWaveTableOsc::renderSample(double* quadrature)
{
    if (!running)
    {
        if (quadrature)
            *quadrature = 0.0;
        return 0.0;
    }
    refreshBoost();

    const double p = readPosition;
    double s1 = readTable(wrapPosition(stepPosition(readPosition, phaseOffset, tableIncrement)));
    double s2 = 0.0;
    if (readMode != 0)
        s2 = readTable(wrapPosition((secondReadOffsetMod * 0.5 + secondReadOffset) * kTableSize + p));

    readPosition = wrapPosition(readPosition);

    // Plain first: it is the usual mode, and a test costs less than the jump a switch makes.
    double s = 0.0;
    if (readMode == 0)
        s = s1;
    else if (readMode == 1)
        s = dcBlocker.process(s1 - s2);
    else if (readMode == 2)
        s = dcBlocker.process(s2 * s1);

    double out = outputSteps(s, amplitudeMod, level, boostGain);
    if (quadrature)
        *quadrature = out;
    return out;
}
