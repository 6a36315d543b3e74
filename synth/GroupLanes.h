#pragma once
// The lanes of a voice group (VoiceGroup.cpp, VoiceGroupLanes.cpp): four voices' filter-1 ladders and amplifiers
// (and their runs through a sub-block, LadderAmpRun, waiting in a LadderAmpBatch),
// wavetable slots, FM slots and LFOs, and their ladders' cutoff steps, side by side, one
// voice per lane (a routed group's outputs: OutputLanes.h). Only the voice groups include this.
#include "synth/LadderLanes.h"
#include "synth/Lanes.h"
#include "synth/VoiceSteps.h"

#include "dsp/TablePairs.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace zarn::render {

// Four voices' filter-1 ladders and amplifiers side by side, one voice per lane: the lanes
// take the very steps of CMoogLadder::processSample and CVoiceAmp::process, written once as
// templates over the number type (feedbackSteps, stageSteps, processSteps; no FMA: AVX2 alone
// does not contract). Between load() and store() the lanes hold
// the stage states and the amplifier's followers; the rest are inputs that stay still while
// no route runs (coefficients excepted: loadCoefficients() takes them again when a cutoff
// moved). Everything here is inlined into AVX2 callers, so the vector ABI of a call never
// applies; the shared kernels take the lanes from AVX2 code by reference (see Lanes.h).

template <class T>
[[gnu::always_inline]] inline Lanes lanesOf(T* const (&objects)[kLaneCount], double T::*member)
{
    return Lanes{objects[0]->*member, objects[1]->*member, objects[2]->*member, objects[3]->*member};
}

template <class T>
[[gnu::always_inline]] inline void storeLanes(T* const (&objects)[kLaneCount], double T::*member,
                                              const Lanes& value)
{
    for (int i = 0; i < kLaneCount; ++i)
        objects[i]->*member = value[i];
}

// Four voices' amplifiers side by side: CVoiceAmp::processSteps in lanes. Between load() and
// store() the lanes hold the followers (pan, gain); the modulation gain is taken once, as
// process refreshes it, while no route moves it.
struct AmpLanes
{
    CVoiceAmp* amps[kLaneCount];
    Lanes pan, gain, panTarget, gainTarget, modGain, panMod, velocityGain, velocityNormaliser, smoothing;
    bool unitVelocity = false; // no velocity range: every lane's velocity steps leave it as it is
    bool unitGains = false;    // every lane's velocity gain is 1

    [[gnu::always_inline]] void loadStates()
    {
        pan = lanesOf(amps, &CVoiceAmp::pan);
        gain = lanesOf(amps, &CVoiceAmp::gain);
    }
    [[gnu::always_inline]] void load()
    {
        for (int i = 0; i < kLaneCount; ++i)
            amps[i]->refreshModGain();
        modGain = lanesOf(amps, &CVoiceAmp::modGain);
        panMod = lanesOf(amps, &CVoiceAmp::panMod);
        loadStates();
        panTarget = lanesOf(amps, &CVoiceAmp::panTarget);
        gainTarget = lanesOf(amps, &CVoiceAmp::gainTarget);
        velocityGain = lanesOf(amps, &CVoiceAmp::velocityGain);
        velocityNormaliser = lanesOf(amps, &CVoiceAmp::velocityNormaliser);
        smoothing = lanesOf(amps, &CVoiceAmp::smoothing);
        unitGains = true;
        unitVelocity = true;
        for (const CVoiceAmp* amp : amps)
        {
            unitGains = unitGains && amp->velocityGain == 1.0;
            unitVelocity = unitVelocity && amp->velocityNormaliser == 1.0;
        }
        unitVelocity = unitVelocity && unitGains;
    }
    // The velocity normaliser a frame divides by, and whether its velocity steps leave every
    // lane as it is (unitVelocity's test).
    struct Velocity
    {
        Lanes normaliser;
        bool unit;
    };
    [[gnu::always_inline]] Velocity velocity() const { return {velocityNormaliser, unitVelocity}; }
    // A frame's where the levels move (FrameInputs::levelsMove), the same for every voice.
    [[gnu::always_inline]] Velocity velocityAt(double normaliser) const
    {
        return {Lanes{normaliser, normaliser, normaliser, normaliser}, unitGains && normaliser == 1.0};
    }
    // velocityAt's into the lanes, for the frames after.
    [[gnu::always_inline]] void takeNormaliser(double normaliser)
    {
        const Velocity v = velocityAt(normaliser);
        velocityNormaliser = v.normaliser;
        unitVelocity = v.unit;
    }
    // The frame's followed gain and pan, the same for every voice.
    [[gnu::always_inline]] void retarget(double gainTo, double panTo)
    {
        gainTarget = Lanes{gainTo, gainTo, gainTo, gainTo};
        panTarget = Lanes{panTo, panTo, panTo, panTo};
    }
    [[gnu::always_inline]] void store()
    {
        storeLanes(amps, &CVoiceAmp::pan, pan);
        storeLanes(amps, &CVoiceAmp::gain, gain);
    }
    [[gnu::always_inline]] void process(const Lanes& x, Lanes& left, Lanes& right)
    {
        process(x, velocity(), left, right);
    }
    [[gnu::always_inline]] void process(const Lanes& x, const Velocity& v, Lanes& left, Lanes& right)
    {
        if (v.unit)
            CVoiceAmp::processSteps<Lanes, true>(x, pan, gain, panTarget, gainTarget, smoothing, panMod,
                                                 modGain, velocityGain, v.normaliser, left, right);
        else
            CVoiceAmp::processSteps(x, pan, gain, panTarget, gainTarget, smoothing, panMod, modGain,
                                    velocityGain, v.normaliser, left, right);
    }
};

// Four voices' ladders of one filter slot side by side: CMoogLadder::processSample's steps in
// lanes (feedbackSteps, stageSteps), the stage states held between the owner's load and store.
// Their cutoff steps in lanes are LadderLanes.h's (CLadderLaneSteps).
struct LadderSampleLanes
{
    static constexpr CVAOnePoleFilter CMoogLadder::*kStages[4] = {&CMoogLadder::stage1, &CMoogLadder::stage2,
                                                                  &CMoogLadder::stage3, &CMoogLadder::stage4};
    CMoogLadder* ladders[kLaneCount];
    CVAOnePoleFilter* stages[4][kLaneCount];
    Lanes z1[4], alpha[4], beta[4];
    Lanes alpha0, resonanceK, mixA, mixB, mixC, mixD, mixE, outputGain, boostGain;

    [[gnu::always_inline]] void point(CMoogLadder* const (&group)[kLaneCount])
    {
        for (int i = 0; i < kLaneCount; ++i)
        {
            ladders[i] = group[i];
            for (int k = 0; k < 4; ++k)
                stages[k][i] = &(group[i]->*kStages[k]);
        }
    }
    [[gnu::always_inline]] void loadCoefficients()
    {
        for (int k = 0; k < 4; ++k)
        {
            alpha[k] = lanesOf(stages[k], &CVAOnePoleFilter::alpha);
            beta[k] = lanesOf(stages[k], &CVAOnePoleFilter::beta);
        }
        alpha0 = lanesOf(ladders, &CMoogLadder::alpha0);
        resonanceK = lanesOf(ladders, &CMoogLadder::resonanceK);
        mixA = lanesOf(ladders, &CMoogLadder::mixA);
        mixB = lanesOf(ladders, &CMoogLadder::mixB);
        mixC = lanesOf(ladders, &CMoogLadder::mixC);
        mixD = lanesOf(ladders, &CMoogLadder::mixD);
        mixE = lanesOf(ladders, &CMoogLadder::mixE);
    }
    // The coefficients again where some ladder took new ones, as takeCoefficients leaves
    // them: one gain G for the four stages (no other step writes a ladder stage's gain), and
    // the mix only where a response moved (mixes: the response whose mix each lane holds, or
    // -1 for none known; the response stands still within a sub-block).
    [[gnu::always_inline]] void reloadTakenCoefficients(int32_t (&mixes)[kLaneCount])
    {
        alpha[0] = lanesOf(stages[0], &CVAOnePoleFilter::alpha);
        for (int k = 1; k < 4; ++k)
            alpha[k] = alpha[0];
        for (int k = 0; k < 4; ++k)
            beta[k] = lanesOf(stages[k], &CVAOnePoleFilter::beta);
        alpha0 = lanesOf(ladders, &CMoogLadder::alpha0);
        resonanceK = lanesOf(ladders, &CMoogLadder::resonanceK);
        bool mixed = false;
        for (int i = 0; i < kLaneCount; ++i)
            mixed = mixed || ladders[i]->filterType != mixes[i];
        if (!mixed) [[likely]]
            return;
        mixA = lanesOf(ladders, &CMoogLadder::mixA);
        mixB = lanesOf(ladders, &CMoogLadder::mixB);
        mixC = lanesOf(ladders, &CMoogLadder::mixC);
        mixD = lanesOf(ladders, &CMoogLadder::mixD);
        mixE = lanesOf(ladders, &CMoogLadder::mixE);
    }
    // Ladder 0's coefficients and mix in all four lanes (its followers', see
    // OutputLanes::following).
    [[gnu::always_inline]] void spreadFirstCoefficients()
    {
        const CMoogLadder& first = *ladders[0];
        alpha[0] = splat<Lanes>(first.stage1.alpha);
        alpha[1] = splat<Lanes>(first.stage2.alpha);
        alpha[2] = splat<Lanes>(first.stage3.alpha);
        alpha[3] = splat<Lanes>(first.stage4.alpha);
        beta[0] = splat<Lanes>(first.stage1.beta);
        beta[1] = splat<Lanes>(first.stage2.beta);
        beta[2] = splat<Lanes>(first.stage3.beta);
        beta[3] = splat<Lanes>(first.stage4.beta);
        alpha0 = splat<Lanes>(first.alpha0);
        resonanceK = splat<Lanes>(first.resonanceK);
        mixA = splat<Lanes>(first.mixA);
        mixB = splat<Lanes>(first.mixB);
        mixC = splat<Lanes>(first.mixC);
        mixD = splat<Lanes>(first.mixD);
        mixE = splat<Lanes>(first.mixE);
    }
    [[gnu::always_inline]] void loadStates()
    {
        for (int k = 0; k < 4; ++k)
            z1[k] = lanesOf(stages[k], &CVAOnePoleFilter::z1);
    }
    [[gnu::always_inline]] void load()
    {
        for (int i = 0; i < kLaneCount; ++i)
            ladders[i]->refreshBoost();
        loadCoefficients();
        loadStates();
        outputGain = lanesOf(ladders, &CMoogLadder::outputGain);
        boostGain = lanesOf(ladders, &CMoogLadder::boostGain);
    }
    [[gnu::always_inline]] void store()
    {
        for (int k = 0; k < 4; ++k)
            storeLanes(stages[k], &CVAOnePoleFilter::z1, z1[k]);
    }

    [[gnu::target("avx2"), gnu::always_inline]] Lanes ladder(Lanes x) { return ladder(x, outputGain); }
    // The same with the drive `gain` in place of outputGain.
    [[gnu::target("avx2"), gnu::always_inline]] Lanes ladder(Lanes x, Lanes gain)
    {
        Lanes feedback;
        runShared([&]() __attribute__((always_inline)) {
            feedback = CMoogLadder::feedbackSteps(z1, beta, resonanceK);
        });
        const Lanes from = everyLane(CMoogLadder::kSoftFrom);
        const auto inside = (feedback <= from) & (feedback >= -from);
        if (_mm256_movemask_pd(reinterpret_cast<__m256d>(inside)) != 0xF) [[unlikely]]
            for (int i = 0; i < kLaneCount; ++i)
                feedback[i] = CMoogLadder::soften(feedback[i]);
        Lanes y;
        runShared([&]() __attribute__((always_inline)) {
            y = CMoogLadder::stageSteps(x, feedback, z1, alpha, alpha0, mixA, mixB, mixC, mixD, mixE, gain,
                                        boostGain);
        });
        return y;
    }
};

// Four voices' filter-1 ladders and amplifiers side by side (the start-up lanes).
struct LadderAmpLanes : LadderSampleLanes
{
    AmpLanes amps;
    // The amplifiers' followers stand still through the frames the lanes take (holdAmps):
    // each frame's sides then take the pan's factors found once.
    bool ampsHeld = false;
    Lanes rightPan, leftPan;

    [[gnu::always_inline]] void loadStates()
    {
        LadderSampleLanes::loadStates();
        amps.loadStates();
    }
    [[gnu::always_inline]] void load()
    {
        LadderSampleLanes::load();
        amps.load();
    }
    // The states back into the voices.
    [[gnu::always_inline]] void store()
    {
        LadderSampleLanes::store();
        amps.store();
    }

    // ampsHeld where frames [from, to) follow one gain and pan that the followers stand at
    // already: their steps would leave them as they are, bit for bit, in every such frame.
    [[gnu::always_inline]] void holdAmps(const FrameInputs* inputs, int from, int to)
    {
        ampsHeld = false;
        if (from >= to)
            return;
        const double gainTo = inputs[from].ampGain;
        const double panTo = inputs[from].ampPan;
        for (int f = from + 1; f < to; ++f)
            if (!sameBits(inputs[f].ampGain, gainTo) || !sameBits(inputs[f].ampPan, panTo))
                return;
        amps.retarget(gainTo, panTo);
        Lanes pan = amps.pan;
        Lanes gain = amps.gain;
        CVoiceAmp::followSteps(pan, gain, amps.panTarget, amps.gainTarget, amps.smoothing);
        if (std::memcmp(&pan, &amps.pan, sizeof pan) != 0 || std::memcmp(&gain, &amps.gain, sizeof gain) != 0)
            return;
        const Lanes one = splat<Lanes>(1.0);
        const Lanes p = CVoiceAmp::panSteps(amps.pan, amps.panMod);
        rightPan = one + p;
        leftPan = one - p;
        ampsHeld = true;
    }
    // The amplifiers' frame while held (holdAmps), at the frame's velocity steps.
    [[gnu::always_inline]] void heldAmp(const Lanes& x, const AmpLanes::Velocity& v, Lanes& left,
                                        Lanes& right)
    {
        if (v.unit)
            CVoiceAmp::sideSteps<Lanes, true>(x, rightPan, leftPan, amps.gain, amps.modGain,
                                              amps.velocityGain, v.normaliser, left, right);
        else
            CVoiceAmp::sideSteps(x, rightPan, leftPan, amps.gain, amps.modGain, amps.velocityGain,
                                 v.normaliser, left, right);
    }
};

// Four voices' wavetable oscillators in plain mode side by side, one voice per lane: the lanes
// take CWaveTableOsc::renderSample's plain steps (stepPosition, interpolate, outputSteps),
// with the positions wrapped and the entries fetched for four at once. Between load() and
// store() the lanes hold the read positions; the table, increment, offset and gains stay
// still while no route runs and no update step runs.

struct WaveLanes
{
    CWaveTableOsc* oscs[kLaneCount];
    const double* tables[kLaneCount];
    Lanes readPosition, phaseOffset, tableIncrement, amplitudeMod, level, boostGain;
    bool boosted = false; // a route moves some lane's volume: its boost taken each frame
    // The slot's volume moves (FrameInputs::levelsMove): each step takes volumeTo, which the
    // owner sets to the frame's (FrameInputs::levels), the same in every voice.
    bool levelFollowed = false;
    double volumeTo = 1.0;

    // True when every lane runs in plain mode.
    bool plain() const
    {
        for (const CWaveTableOsc* osc : oscs)
            if (!osc->running || osc->readMode != 0)
                return false;
        return true;
    }
    [[gnu::always_inline]] void load()
    {
        for (int i = 0; i < kLaneCount; ++i)
        {
            oscs[i]->refreshBoost();
            tables[i] = oscs[i]->currentTable;
        }
        readPosition = lanesOf(oscs, &CWaveTableOsc::readPosition);
        phaseOffset = lanesOf(oscs, &CWaveTableOsc::phaseOffset);
        tableIncrement = lanesOf(oscs, &CWaveTableOsc::tableIncrement);
        amplitudeMod = lanesOf(oscs, static_cast<double CWaveTableOsc::*>(&COscillator::amplitudeMod));
        level = lanesOf(oscs, &CWaveTableOsc::level);
        boostGain = lanesOf(oscs, &CWaveTableOsc::boostGain);
        boosted = false;
        for (const CWaveTableOsc* osc : oscs)
            boosted = boosted || osc->boostOn;
    }
    [[gnu::always_inline]] void store() { storeLanes(oscs, &CWaveTableOsc::readPosition, readPosition); }

    // CWaveTableOsc::wrapPosition lane by lane on two sets of positions, in place: a lane of b
    // a step past the end goes one table back (exactly, as wrapPosition takes it), the other
    // lanes outside 0..512 take its slow way, out of line, on copies (so that the usual way
    // keeps the lanes in registers). True when every lane of a lies below the table's last
    // entry too: a read there (read's belowLast) takes no entry past the last.
    [[gnu::target("avx2"), gnu::always_inline]] static bool wrap(Lanes& a, Lanes& b)
    {
        if (wrapUsual(a, b)) [[likely]]
            return true;
        Lanes wrappedA = a;
        Lanes wrappedB = b;
        wrapOutside(wrappedA, wrappedB);
        a = wrappedA;
        b = wrappedB;
        return false;
    }
    // wrap()'s usual way alone: false, with nothing changed, where a lane needs the slow way
    // or a lies at the table's last entry.
    [[gnu::target("avx2"), gnu::always_inline]] static bool wrapUsual(const Lanes& a, Lanes& b)
    {
        const Lanes zero = {};
        const Lanes size = {512.0, 512.0, 512.0, 512.0};
        const Lanes last = {511.0, 511.0, 511.0, 511.0};
        const Lanes back = b - reinterpret_cast<Lanes>(_mm256_and_pd(reinterpret_cast<__m256d>(b >= size),
                                                                     reinterpret_cast<__m256d>(size)));
        const auto inside = (a >= zero) & (a < last) & (back >= zero) & (back < size);
        if (_mm256_movemask_pd(reinterpret_cast<__m256d>(inside)) != 0xf)
            return false;
        b = back;
        return true;
    }
    [[gnu::noinline, gnu::cold]] static void wrapOutside(Lanes& a, Lanes& b)
    {
        for (int i = 0; i < kLaneCount; ++i)
        {
            a[i] = CWaveTableOsc::wrapPosition(a[i]);
            b[i] = CWaveTableOsc::wrapPosition(b[i]);
        }
    }
    // CWaveTableOsc::readTable in lanes, at wrapped positions (below the last entry where
    // belowLast).
    [[gnu::target("avx2"), gnu::always_inline]] static Lanes read(const double* const (&tables)[kLaneCount],
                                                                  Lanes x, bool belowLast = false)
    {
        const IndexLanes k = __builtin_convertvector(x, IndexLanes);
        __m256d here;
        __m256d there;
        if (belowLast)
            zarn::readTableEntriesBelowLast(tables, reinterpret_cast<__m128i>(k), here, there);
        else
            zarn::readTableEntries(tables, reinterpret_cast<__m128i>(k), CWaveTableOsc::kTableSize - 1, here,
                                   there);
        // widened in one instruction: the generic conversion takes four
        const Lanes whole = reinterpret_cast<Lanes>(_mm256_cvtepi32_pd(reinterpret_cast<__m128i>(k)));
        // widened here: the generic conversion of four floats goes through the stack
        FloatLanes value;
        runShared([&]() __attribute__((always_inline)) {
            value = CWaveTableOsc::interpolateSingle<Lanes, FloatLanes>(x, whole, here, there);
        });
        return reinterpret_cast<Lanes>(_mm256_cvtps_pd(reinterpret_cast<__m128>(value)));
    }
    [[gnu::target("avx2"), gnu::always_inline]] Lanes render()
    {
        Lanes sample;
        renderAs<false>(sample);
        return sample;
    }
    // The frame's samples; kUsual: its usual way alone (no boost to take, every position
    // inside the table after its step, the read below the last entry), false with nothing
    // changed where the frame takes another (see renderGroupLanes).
    template <bool kUsual>
    [[gnu::target("avx2"), gnu::always_inline]] bool renderAs(Lanes& sample)
    {
        Lanes at;
        bool belowLast;
        if (!stepAs<kUsual>(at, belowLast))
            return false;
        sample = samplesAt(at, belowLast);
        return true;
    }

    // The frame's boost and read positions one sample on: the wrapped position to read. A
    // frame whose samples nobody reads takes this alone; its read may wait (samplesAt), as
    // nothing but the read positions moves in the frames the lanes take.
    [[gnu::target("avx2"), gnu::always_inline]] Lanes step()
    {
        Lanes at;
        bool belowLast;
        stepAs<false>(at, belowLast);
        return at;
    }
    // step() into at, and whether the position lies below the table's last entry (see wrap);
    // kUsual as renderAs.
    template <bool kUsual>
    [[gnu::target("avx2"), gnu::always_inline]] bool stepAs(Lanes& at, bool& belowLast)
    {
        if (boosted)
        {
            if constexpr (kUsual)
                return false;
            boostGain = Lanes{oscs[0]->refreshBoost(), oscs[1]->refreshBoost(), oscs[2]->refreshBoost(),
                              oscs[3]->refreshBoost()};
        }
        if (levelFollowed)
            level = everyLane(volumeTo);
        Lanes position = readPosition;
        runShared([&]() __attribute__((always_inline)) {
            at = CWaveTableOsc::stepPosition(position, phaseOffset, tableIncrement);
        });
        if constexpr (kUsual)
        {
            if (!wrapUsual(at, position))
                return false;
            belowLast = true;
        }
        else
        {
            belowLast = wrap(at, position);
        }
        readPosition = position;
        return true;
    }
    [[gnu::target("avx2"), gnu::always_inline]] Lanes samplesAt(Lanes at, bool belowLast = false) const
    {
        // the gains loaded ahead of the table read: ready when its value is
        const Lanes gains[3] = {amplitudeMod, level, boostGain};
        const Lanes value = read(tables, at, belowLast);
        Lanes sample;
        runShared([&]() __attribute__((always_inline)) {
            sample = CWaveTableOsc::outputSteps(value, gains[0], gains[1], gains[2]);
        });
        return sample;
    }
};

// Four voices' FM slots side by side, one voice per lane, for FM slots whose operators stay
// at unit gain with no boost and no update step (so nothing but the read positions and the
// smoothed index moves): the lanes take CFMOsc::renderSample's unit-gain steps in order
// (CFMOsc::indexSteps and outputSteps, the operators' reads as WaveLanes takes them).
// The scalar code's early modulator read is keyed on every input of the read, so the lanes
// leave it as it is.
struct FmLanes
{
    CFMOsc* fms[kLaneCount];
    const double* modulatorTables[kLaneCount];
    const double* carrierTables[kLaneCount];
    Lanes modulatorPosition, modulatorOffset, modulatorIncrement;
    Lanes carrierPosition, carrierIncrement, carrierOffset;
    Lanes smoothedIndex, indexTarget, indexModulation, volume, boostGain;
    bool levelFollowed = false; // with volumeTo, as WaveLanes's
    double volumeTo = 1.0;

    bool fit() const
    {
        for (const CFMOsc* fm : fms)
            if (fm->boostOn || !zarn::atUnitGain(fm->modulator) || !zarn::atUnitGain(fm->carrier))
                return false;
        return true;
    }
    [[gnu::always_inline]] void load()
    {
        for (int i = 0; i < kLaneCount; ++i)
        {
            CFMOsc& fm = *fms[i];
            fm.boostGain = 1.0; // what gainFor gives without a boost
            modulatorTables[i] = fm.modulator.currentTable;
            carrierTables[i] = fm.carrier.currentTable;
            modulatorPosition[i] = fm.modulator.readPosition;
            modulatorOffset[i] = fm.modulator.phaseOffset;
            modulatorIncrement[i] = fm.modulator.tableIncrement;
            carrierPosition[i] = fm.carrier.readPosition;
            carrierIncrement[i] = fm.carrier.tableIncrement;
            carrierOffset[i] = fm.carrier.phaseOffset;
            smoothedIndex[i] = fm.smoothedIndex;
            indexTarget[i] = fm.indexTarget;
            indexModulation[i] = fm.indexModulation;
            volume[i] = fm.volume;
            boostGain[i] = fm.boostGain;
        }
    }
    [[gnu::always_inline]] void store()
    {
        for (int i = 0; i < kLaneCount; ++i)
        {
            CFMOsc& fm = *fms[i];
            fm.modulator.readPosition = modulatorPosition[i];
            fm.modulator.boostGain = 1.0;
            fm.carrier.readPosition = carrierPosition[i];
            fm.carrier.phaseOffset = carrierOffset[i];
            fm.carrier.boostGain = 1.0;
            fm.smoothedIndex = smoothedIndex[i];
        }
    }
    [[gnu::target("avx2"), gnu::always_inline]] Lanes render()
    {
        Lanes sample;
        renderAs<false>(sample);
        return sample;
    }
    // The frame's samples; kUsual: its usual way alone (both operators' positions inside the
    // table after their steps, their reads below the last entry), false with nothing changed
    // where the frame takes another (see renderGroupLanes).
    template <bool kUsual>
    [[gnu::target("avx2"), gnu::always_inline]] bool renderAs(Lanes& sample)
    {
        // wrap()'s way, or its usual way alone
        const auto wrap =
            [](Lanes & a, Lanes & b, bool& belowLast) __attribute__((always_inline, target("avx2")))
        {
            belowLast = kUsual ? WaveLanes::wrapUsual(a, b) : WaveLanes::wrap(a, b);
            return !kUsual || belowLast;
        };
        Lanes index = smoothedIndex;
        Lanes modulatorAt = modulatorPosition;
        Lanes carrierAt = carrierPosition;
        Lanes offset;
        Lanes depth;
        Lanes at;
        runShared([&]() __attribute__((always_inline)) {
            depth = CFMOsc::indexSteps(index, indexTarget, indexModulation);
            at = CWaveTableOsc::stepPosition(modulatorAt, modulatorOffset, modulatorIncrement);
        });
        bool belowLast;
        if (!wrap(at, modulatorAt, belowLast))
            return false;
        const Lanes m = WaveLanes::read(modulatorTables, at, belowLast);
        runShared([&]() __attribute__((always_inline)) {
            offset = CWaveTableOsc::phaseOffsetFor(m, depth);
            at = CWaveTableOsc::stepPosition(carrierAt, offset, carrierIncrement);
        });
        if (!wrap(at, carrierAt, belowLast))
            return false;
        smoothedIndex = index;
        modulatorPosition = modulatorAt;
        carrierPosition = carrierAt;
        carrierOffset = offset;
        if (levelFollowed)
            volume = everyLane(volumeTo);
        const Lanes gains[2] = {volume, boostGain}; // ahead of the read, as WaveLanes::samplesAt
        const Lanes carrier = WaveLanes::read(carrierTables, at, belowLast);
        runShared([&]() __attribute__((always_inline)) {
            sample = CFMOsc::outputSteps(carrier, gains[0], gains[1]);
        });
        return true;
    }
};

// The lanes of several groups side by side, as one number type for steps written once
// (sums and wraps alone).
template <size_t kGroups>
struct GroupsLanes
{
    Lanes groups[kGroups];

    [[gnu::always_inline]] friend GroupsLanes operator+(GroupsLanes a, const GroupsLanes& b)
    {
        for (size_t g = 0; g < kGroups; ++g)
            a.groups[g] = a.groups[g] + b.groups[g];
        return a;
    }
};

// Oscillators' skipSamplesAgain over `frames` frames, their read positions stepped in lanes
// where all skip by position alone over a short run: four (one group's), or the groups of a
// batch side by side, whose chains of steps then overlap.
template <size_t kOscs>
[[gnu::target("avx2"), gnu::noinline]] static void skipSamplesAgain(CWaveTableOsc* const (&oscs)[kOscs],
                                                                    uint32_t frames)
{
    constexpr size_t kGroups = kOscs / kLaneCount;
    static_assert(kGroups * kLaneCount == kOscs);
    // Over longer runs each oscillator's own run, a binade at a time
    // (CWaveTableOsc::advancePosition), beats the lanes' chains of steps: measured from about
    // 40 frames on for one group, 90 for three.
    constexpr uint32_t kLaneFramesBelow = 24 * (kGroups + 1);
    bool byPosition = frames > 0 && frames < kLaneFramesBelow;
    for (const CWaveTableOsc* osc : oscs)
        byPosition = byPosition && osc->skipsByPosition();
    if (!byPosition)
    {
        for (CWaveTableOsc* osc : oscs)
            osc->skipSamplesAgain(frames);
        return;
    }
    using Positions = GroupsLanes<kGroups>;
    // CWaveTableOsc::wrapPosition per lane; inlined into this AVX2 function.
    const auto wrap = [](Positions x) __attribute__((always_inline))
    {
        auto inside = (x.groups[0] >= Lanes{}) & (x.groups[0] < splat<Lanes>(CWaveTableOsc::kTableSize));
        for (size_t g = 1; g < kGroups; ++g)
            inside &= (x.groups[g] >= Lanes{}) & (x.groups[g] < splat<Lanes>(CWaveTableOsc::kTableSize));
        if (!(inside[0] & inside[1] & inside[2] & inside[3])) [[unlikely]]
            for (Lanes& group : x.groups)
                for (int i = 0; i < kLaneCount; ++i)
                    group[i] = CWaveTableOsc::wrapPosition(group[i]);
        return x;
    };
    Positions p;
    Positions increment;
    for (size_t g = 0; g < kGroups; ++g)
    {
        CWaveTableOsc* group[kLaneCount];
        std::copy_n(oscs + g * kLaneCount, kLaneCount, group);
        runShared([&]() __attribute__((always_inline)) {
            p.groups[g] = lanesOf(group, &CWaveTableOsc::readPosition);
            increment.groups[g] = lanesOf(group, &CWaveTableOsc::tableIncrement);
        });
    }
    // Each lane's positions run one way (a fixed increment, each sum rounded the same way), so
    // with the first and the last inside, so is every one between and no step wraps: the
    // steps without the wraps' tests give the same positions.
    const auto allInside = [](const Positions& x) __attribute__((always_inline, target("avx2")))
    {
        const Lanes size = everyLane(CWaveTableOsc::kTableSize);
        auto inside = (x.groups[0] >= Lanes{}) & (x.groups[0] < size);
        for (size_t g = 1; g < kGroups; ++g)
            inside &= (x.groups[g] >= Lanes{}) & (x.groups[g] < size);
        return _mm256_movemask_pd(reinterpret_cast<__m256d>(inside)) == 0xF;
    };
    const Positions ahead = CWaveTableOsc::advancePosition(
        p, increment, frames - 1, [](Positions x) __attribute__((always_inline)) { return x; });
    if (allInside(p) && allInside(ahead)) [[likely]]
        p = ahead;
    else
        p = CWaveTableOsc::advancePosition(p, increment, frames - 1, wrap);
    for (size_t i = 0; i < kOscs; ++i)
        oscs[i]->finishSkips(p.groups[i / kLaneCount][i % kLaneCount]);
}

// WaveLanes and FmLanes from the general group loop, which is not AVX2 code itself.
template <class Group>
[[gnu::target("avx2"), gnu::noinline]] void loadGroupLanes(Group& group)
{
    group.load();
}
template <class Group>
[[gnu::target("avx2"), gnu::noinline]] void storeGroupLanes(Group& group)
{
    group.store();
}
// The samples leave through memory, in an inlined step: clang refuses a 256-bit vector
// returned by a callee without AVX to a function it emits on its own.
template <class Group>
[[gnu::target("avx2"), gnu::always_inline]] inline void renderLanesInto(Group& group,
                                                                        double (&out)[kLaneCount])
{
    const Lanes sample = group.render();
    for (int i = 0; i < kLaneCount; ++i)
        out[i] = sample[i];
}
template <class Group>
[[gnu::target("avx2"), gnu::noinline]] void renderGroupLanesAnyWay(Group& group, double (&out)[kLaneCount])
{
    renderLanesInto(group, out);
}
// The frame's usual way first (the group's renderAs<true>), in a function that then makes no
// call and so sets up no frame; the others go on to renderGroupLanesAnyWay.
template <class Group>
[[gnu::target("avx2"), gnu::noinline]] void renderGroupLanes(Group& group, double (&out)[kLaneCount])
{
    Lanes sample;
    if (!group.template renderAs<true>(sample)) [[unlikely]]
        return renderGroupLanesAnyWay(group, out);
    for (int i = 0; i < kLaneCount; ++i)
        out[i] = sample[i];
}

// Whether the four voices bring one cutoff offset to their ladders in filter slot `slot`.
[[gnu::always_inline]] inline bool sameOffsets(CSynthVoice* const (&voices)[kLaneCount], int slot,
                                               const double (&semitones)[kLaneCount])
{
    const double mod = voices[0]->filterSlots[slot].ladder.cutoffMod;
    bool same = true;
    for (int i = 1; i < kLaneCount; ++i)
        same = same && sameBits(semitones[i], semitones[0]) &&
               sameBits(voices[i]->filterSlots[slot].ladder.cutoffMod, mod);
    return same;
}

// One filter slot of a group's four voices, all ladders, modulated for a frame as
// modulateFilter modulates each; the ladders whose offsets moved apart take their cutoff
// steps in lanes, begun here: true when `steps` then holds them for the rest of the stages.
[[gnu::always_inline]] inline bool modulateLadderLanes(CSynthVoice* const (&voices)[kLaneCount], int slot,
                                                       const double (&semitones)[kLaneCount], double cutoff,
                                                       bool still, const zarn::LadderPeriods& periods,
                                                       zarn::CLadderLaneSteps& steps)
{
    CMoogLadder*(&ladders)[kLaneCount] = steps.ladders;
    unsigned updated = 0;
    unsigned moved = 0;
    bool apart = false;
    double firstMoved = 0.0;
    for (int i = 0; i < kLaneCount; ++i)
    {
        CMoogLadder& ladder = voices[i]->filterSlots[slot].ladder;
        ladders[i] = &ladder;
        if (!takeLadderInputs(ladder, semitones[i], cutoff, still))
            continue;
        updated |= 1u << i;
        if (ladder.modFactorMoved())
        {
            apart = apart || (moved != 0 && !sameBits(ladder.cutoffModSemitones, firstMoved));
            if (moved == 0)
                firstMoved = ladder.cutoffModSemitones;
            moved |= 1u << i;
        }
    }
    if (apart)
        steps.begin(moved, periods);
    else
        moved = 0;
    for (int i = 0; i < kLaneCount; ++i)
        if ((updated & ~moved) & (1u << i))
            ladders[i]->updateFromInputs();
    return apart;
}

// A group lead's modulation (modulateFilter with leads): true where the shared steps miss its
// cutoff step, which then begins in lanes (the others, its followers, ride along unwritten),
// its stages spread as modulateLadderLanes's are.
[[gnu::always_inline]] inline bool modulateLeadLanes(CSynthVoice* const (&voices)[kLaneCount], int slot,
                                                     double semitones, double cutoff, bool still,
                                                     const zarn::LadderPeriods& periods,
                                                     zarn::CLadderLaneSteps& steps)
{
    CMoogLadder& lead = voices[0]->filterSlots[slot].ladder;
    if (!takeLadderInputs(lead, semitones, cutoff, still) || lead.updateFromSharedSteps())
        return false;
    for (int i = 0; i < kLaneCount; ++i)
        steps.ladders[i] = &voices[i]->filterSlots[slot].ladder;
    steps.beginLead(periods);
    return true;
}

// Each frame's lanes added into its sums in voice order, sums[f] + lane 0 + lane 1 + ..., four
// frames at a time: the lanes of four frames turned into each voice's four frames.
[[gnu::target("avx2"), gnu::always_inline]] inline void addToSums(double* sums, const Lanes* lanes,
                                                                  int frames)
{
    int f = 0;
    for (; f + 4 <= frames; f += 4)
    {
        const __m256d r0 = reinterpret_cast<__m256d>(lanes[f]);
        const __m256d r1 = reinterpret_cast<__m256d>(lanes[f + 1]);
        const __m256d r2 = reinterpret_cast<__m256d>(lanes[f + 2]);
        const __m256d r3 = reinterpret_cast<__m256d>(lanes[f + 3]);
        const __m256d t0 = _mm256_unpacklo_pd(r0, r1);
        const __m256d t1 = _mm256_unpackhi_pd(r0, r1);
        const __m256d t2 = _mm256_unpacklo_pd(r2, r3);
        const __m256d t3 = _mm256_unpackhi_pd(r2, r3);
        __m256d sum = _mm256_loadu_pd(sums + f);
        sum = _mm256_add_pd(sum, _mm256_permute2f128_pd(t0, t2, 0x20));
        sum = _mm256_add_pd(sum, _mm256_permute2f128_pd(t1, t3, 0x20));
        sum = _mm256_add_pd(sum, _mm256_permute2f128_pd(t0, t2, 0x31));
        sum = _mm256_add_pd(sum, _mm256_permute2f128_pd(t1, t3, 0x31));
        _mm256_storeu_pd(sums + f, sum);
    }
    for (; f < frames; ++f)
        for (int i = 0; i < kLaneCount; ++i)
            sums[f] += lanes[f][i];
}

} // namespace zarn::render

namespace zarn {

// The lanes' run of filter 1 and the amplifier (see runLanes): the group's ladders and
// amplifiers, and per frame their inputs, gathered until the run takes them.
struct LadderAmpRun
{
    render::LadderAmpLanes group;
    render::VoiceRun* runs = nullptr; // the group's
    int from = 0;                     // the first frame the run has still to take
    Lanes input1[CVelmorSynthi::kMaxSubBlockFrames];
    Lanes input2[CVelmorSynthi::kMaxSubBlockFrames];
    Lanes ampEnv[CVelmorSynthi::kMaxSubBlockFrames];
    // Each frame's voice outputs, added into the sums once the run ends (addToSums); a
    // runaway voice's side is -0, which adds nothing to any sum.
    Lanes left[CVelmorSynthi::kMaxSubBlockFrames];
    Lanes right[CVelmorSynthi::kMaxSubBlockFrames];
    Lanes last1 = {};
    Lanes last2 = {};
    bool rendered = false;
    bool live[kLaneCount] = {};
    // The voices' LFOs and the skips they still owe at the run's end (skipSamplesAgain).
    CWaveTableOsc* lfos[kLaneCount] = {};
    uint32_t lfoSkips = 0;
};

// The last runs of filter 1 and the amplifier of the groups that ran in lanes to the
// sub-block's end, in voice order, since the last finishBatch. Until then nothing reads
// their ladders, amplifiers or filter outputs (no route runs where the lanes run), and no
// sum takes a later voice: a group that adds to the sums itself finishes the batch first.
struct LadderAmpBatch
{
    static constexpr int kRuns = CVelmorSynthi::kVoiceCount / kLaneCount;
    LadderAmpRun runs[kRuns];
    int count = 0;

    // The next group's run, its per-frame inputs still to come.
    LadderAmpRun& open(render::VoiceRun* groupRuns)
    {
        LadderAmpRun& run = runs[count];
        run.runs = groupRuns;
        run.from = 0;
        run.last1 = Lanes{};
        run.last2 = Lanes{};
        run.rendered = false;
        std::fill(std::begin(run.live), std::end(run.live), false);
        return run;
    }
};

} // namespace zarn
