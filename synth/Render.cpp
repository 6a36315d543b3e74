// The per-frame render: the only place where sound is made.
#include "synth/VelmorSynthi.h"

#include "dsp/TablePairs.h"
#include "dsp/ZeroBits.h"
#include "synth/LadderLanes.h"
#include "synth/RenderPath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <immintrin.h>
#include <initializer_list>
#include <iterator>

namespace {

// Per-frame followers: the XY pad (y = (y - c) * 0.999 + c) and the filter cutoffs and
// bipolar amounts (y = (c - y) * 0.0005 + y at 44.1 kHz, 45 ms; controlStep holds the same
// time at the prepared rate).
constexpr double kPadSmoothing = 0.999;
constexpr double kEnvelopeSemitones = 96.0;
// Glide factor per frame: 0.995 just above portamento 0, 0.99997 at portamento 1.
constexpr double kGlideBase = 0.995;
constexpr double kGlideSlope = 0.00497000000000003;
constexpr double kMasterVolRangeDb = CVelmorSynthi::kMasterVolDbPerUnit;
// Matrix passes: 0 the LFO rates (consumed by this frame's LFO updates), 1 the rest.
constexpr uint8_t kFirstPass = 0;
constexpr uint8_t kSecondPass = 1;

// The master volume input held to one unit each way, as every gain modulation is; a NaN
// input leaves the volume as it is.
inline double masterVolUnits(double mod)
{
    if (mod > 1.0)
        return 1.0;
    if (mod >= -1.0)
        return mod;
    return mod != mod ? 0.0 : -1.0;
}

inline double followControl(double smoothed, double control, double step)
{
    return (control - smoothed) * step + smoothed;
}

// What the voices of a group hold in their slots, the same for a whole sub-block: a voice
// loop built for one layout takes only the steps it needs, with no type test per frame.
// kAny takes every type (the general loop).
enum class SlotKind
{
    kAny,
    kNone,
    kWaveTable
};
enum class FilterKind
{
    kAny,
    kBypass,
    kLadder
};

template <SlotKind kSlot0, SlotKind kSlot1, SlotKind kSlot2, FilterKind kFilter1, FilterKind kFilter2>
struct VoiceLayout
{
    static constexpr SlotKind slots[CSynthVoice::kOscSlots] = {kSlot0, kSlot1, kSlot2};
    static constexpr FilterKind filters[CSynthVoice::kFilterSlots] = {kFilter1, kFilter2};
};
using AnyLayout =
    VoiceLayout<SlotKind::kAny, SlotKind::kAny, SlotKind::kAny, FilterKind::kAny, FilterKind::kAny>;
// The start-up sound's: one wavetable slot through a ladder, filter 2 bypassed.
using WaveLadderLayout = VoiceLayout<SlotKind::kWaveTable, SlotKind::kNone, SlotKind::kNone,
                                     FilterKind::kLadder, FilterKind::kBypass>;

inline bool isLadder(int type)
{
    return type >= zarn::kFilterLadderFirst && type <= zarn::kFilterLadderLast;
}

template <class Layout>
bool fitsLayout(const CSynthVoice& voice)
{
    for (int s = 0; s < CSynthVoice::kOscSlots; ++s)
    {
        const int type = voice.oscSlots[s].type;
        if ((Layout::slots[s] == SlotKind::kNone && type != zarn::kOscNone) ||
            (Layout::slots[s] == SlotKind::kWaveTable && type != zarn::kOscWaveTable))
            return false;
    }
    for (int f = 0; f < CSynthVoice::kFilterSlots; ++f)
    {
        const int type = voice.filterSlots[f].type;
        if ((Layout::filters[f] == FilterKind::kBypass && type != zarn::kFilterBypass) ||
            (Layout::filters[f] == FilterKind::kLadder && !isLadder(type)))
            return false;
    }
    return true;
}

// A ladder's envelope offset and cutoff for this frame, and the inputs of its cutoff step
// (updateInputs). With its other inputs still, the same offset and cutoff would rebuild
// what it has: false, nothing taken.
[[gnu::always_inline]] inline bool takeLadderInputs(CMoogLadder& ladder, double semitones, double cutoff,
                                                    bool still)
{
    if (still && sameBits(semitones, ladder.cutoffOffsetSemitones) && sameBits(cutoff, ladder.cutoffInput))
        return false;
    ladder.setCutoffMod(semitones);
    ladder.cutoffControl = cutoff;
    ladder.updateInputs();
    return true;
}

// One filter slot's modulation for this frame: envelope offset, cutoff, coefficients.
// True when a ladder's coefficients may have moved.
template <FilterKind kKind = FilterKind::kAny>
[[gnu::always_inline]] inline bool modulateFilter(FilterSlot& slot, double semitones, double cutoff,
                                                  bool still)
{
    if (kKind == FilterKind::kLadder || (kKind == FilterKind::kAny && isLadder(slot.type)))
    {
        if (!takeLadderInputs(slot.ladder, semitones, cutoff, still))
            return false;
        slot.ladder.updateFromInputs();
        return true;
    }
    if (kKind == FilterKind::kAny &&
        (slot.type == zarn::kFilterCombPlus || slot.type == zarn::kFilterCombMinus))
        slot.comb.setPitchOffset(semitones);
    return false;
}

// Output of one filter slot for its input; any type outside 0..8 is silent.
template <FilterKind kKind = FilterKind::kAny>
[[gnu::always_inline]] inline double runFilter(FilterSlot& slot, double input)
{
    if constexpr (kKind == FilterKind::kLadder)
        return slot.ladder.processSample(input);
    else if constexpr (kKind == FilterKind::kBypass)
        return input;
    if (isLadder(slot.type))
        return slot.ladder.processSample(input);
    if (slot.type == zarn::kFilterCombPlus || slot.type == zarn::kFilterCombMinus)
        return slot.comb.process(input);
    if (slot.type == zarn::kFilterBypass)
        return input;
    return 0.0;
}

// Filter modulation and glide of a voice of the layout, ahead of its oscillator slots. True
// when filter 1's ladder coefficients may have moved. Bit k of modulated: filter slot k was
// modulated this frame by its group (modulateLadderLanes).
template <class Layout, class Inputs>
[[gnu::always_inline]] inline bool modulateAndGlide(CSynthVoice& voice, double filterEnv, const Inputs& in,
                                                    unsigned modulated = 0)
{
    bool moved = true;
    if (!(modulated & 1u))
        moved = modulateFilter<Layout::filters[0]>(voice.filterSlots[0],
                                                   filterEnv * kEnvelopeSemitones * in.fil1EnvAmount,
                                                   in.fil1Cutoff, in.filterStill[0]);
    if (!(modulated & 2u))
        modulateFilter<Layout::filters[1]>(voice.filterSlots[1],
                                           filterEnv * kEnvelopeSemitones * in.fil2EnvAmount, in.fil2Cutoff,
                                           in.filterStill[1]);

    if (in.gliding)
        voice.currentFrequency =
            in.glide * (voice.currentFrequency - voice.targetFrequency) + voice.targetFrequency;
    else
        voice.currentFrequency = voice.targetFrequency;
    return moved;
}

// Filter modulation, glide and the oscillator slots of a voice of the layout; in1 and in2
// the filters' inputs. True as modulateAndGlide. Bit s of laneRead: slot s (a wavetable or
// FM slot with no update step this frame) was read by the group's lanes into samples[s];
// filtersModulated as modulateAndGlide's.
template <class Layout, class Inputs>
[[gnu::always_inline]] inline bool renderOscillatorsAs(CSynthVoice& voice, double filterEnv, const Inputs& in,
                                                       double (&samples)[CSynthVoice::kOscSlots], double& in1,
                                                       double& in2, unsigned laneRead = 0,
                                                       unsigned filtersModulated = 0)
{
    const bool moved = modulateAndGlide<Layout>(voice, filterEnv, in, filtersModulated);

    // Each slot's pitch, update and sample in turn: the slots share no state. The sums start
    // at +0 and so never hold -0: a silent slot's +0 would change neither.
    in1 = 0.0;
    in2 = 0.0;
#pragma GCC unroll 3
    for (int s = 0; s < CSynthVoice::kOscSlots; ++s)
    {
        OscillatorSlot& slot = voice.oscSlots[s];
        double sample;
        const SlotKind kind = Layout::slots[s];
        const int type = kind == SlotKind::kWaveTable ? zarn::kOscWaveTable : slot.type;
        // the usual empty slot: no jump through the table
        if (kind == SlotKind::kNone || type == zarn::kOscNone)
        {
            samples[s] = 0.0;
            continue;
        }
        switch (type)
        {
        case zarn::kOscWaveTable:
            slot.waveTableOsc.baseFrequency = voice.currentFrequency;
            slot.waveTableOsc.setSecondReadOffset(in.bipolar[s]);
            if (laneRead & (1u << s))
            {
                sample = samples[s];
                break;
            }
            if (!in.oscStill[s])
                slot.waveTableOsc.updateTable();
            sample = slot.waveTableOsc.renderSample(nullptr);
            break;
        case zarn::kOscMulti:
            if (in.gliding)
                slot.multiOsc.setFrequencyAndSpread(static_cast<float>(voice.currentFrequency), in.spread[s]);
            if (slot.multiOsc.inLanes)
            {
                sample = slot.multiOsc.renderLaneFrame(!in.oscStill[s], in.gliding);
                break;
            }
            if (!in.oscStill[s])
                slot.multiOsc.updateInner();
            sample = slot.multiOsc.renderSample(nullptr);
            break;
        case zarn::kOscFM:
            slot.fmOsc.setBaseFrequency(voice.currentFrequency);
            if (laneRead & (1u << s))
            {
                sample = samples[s];
                break;
            }
            if (!in.oscStill[s])
                slot.fmOsc.updateOperators();
            sample = slot.fmOsc.renderSample();
            break;
        case zarn::kOscNoise:
            sample = slot.noise.render();
            break;
        default:
            samples[s] = 0.0;
            continue;
        }
        samples[s] = sample;
        if (in.toFilter1[s])
            in1 += sample;
        if (in.toFilter2[s])
            in2 += sample;
    }
    return moved;
}

// renderOscillatorsAs<WaveLadderLayout> up to the wavetable slot's sample, for a frame with
// no update step in the slot (WaveLanes renders it); true as renderOscillatorsAs.
template <class Inputs>
[[gnu::always_inline]] inline bool prepareWaveLadder(CSynthVoice& voice, double filterEnv, const Inputs& in)
{
    const bool moved = modulateAndGlide<WaveLadderLayout>(voice, filterEnv, in);
    CWaveTableOsc& osc = voice.oscSlots[0].waveTableOsc;
    osc.baseFrequency = voice.currentFrequency;
    osc.setSecondReadOffset(in.bipolar[0]);
    return moved;
}

// Four voices' filter-1 ladders and amplifiers side by side, one voice per lane: each lane
// takes exactly the steps of CMoogLadder::processSample and CVoiceAmp::process, in their
// order (no FMA: AVX2 alone does not contract). Between load() and store() the lanes hold
// the stage states and the amplifier's followers; the rest are inputs that stay still while
// no route runs (coefficients excepted: loadCoefficients() takes them again when a cutoff
// moved). Everything here is inlined into the one AVX2 caller, so the vector ABI of a call
// never applies (hence no ABI warning for the rest of the file).
#pragma GCC diagnostic ignored "-Wpsabi"
using Lanes = double __attribute__((vector_size(4 * sizeof(double))));
constexpr int kLaneCount = 4;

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

// Four voices' amplifiers side by side: CVoiceAmp::process lane by lane. Between load() and
// store() the lanes hold the followers (pan, gain); the modulation gain is taken once, as
// process refreshes it, while no route moves it.
struct AmpLanes
{
    CVoiceAmp* amps[kLaneCount];
    Lanes pan, gain, panTarget, gainTarget, modGain, panMod, velocityGain, velocityNormaliser, smoothing;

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
    [[gnu::target("avx2"), gnu::always_inline]] void process(Lanes x, Lanes& left, Lanes& right)
    {
        const Lanes one = {1.0, 1.0, 1.0, 1.0};
        const Lanes minusOne = -one;
        const Lanes zero = {};
        pan = (pan - panTarget) * smoothing + panTarget;
        gain = (gain - gainTarget) * smoothing + gainTarget;
        Lanes p = pan + panMod;
        p = p > one ? one : (p >= minusOne ? p : (p != p ? zero : minusOne));
        right = (one + p) * x * gain * modGain * velocityGain / velocityNormaliser;
        left = (one - p) * x * gain * modGain * velocityGain / velocityNormaliser;
    }
};

struct LadderAmpLanes
{
    static constexpr CVAOnePoleFilter CMoogLadder::*kStages[4] = {&CMoogLadder::stage1, &CMoogLadder::stage2,
                                                                  &CMoogLadder::stage3, &CMoogLadder::stage4};
    CMoogLadder* ladders[kLaneCount];
    CVAOnePoleFilter* stages[4][kLaneCount];
    AmpLanes amps;
    Lanes z1[4], alpha[4], beta[4];
    Lanes alpha0, resonanceK, mixA, mixB, mixC, mixD, mixE, outputGain, boostGain;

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
    [[gnu::always_inline]] void loadStates()
    {
        for (int k = 0; k < 4; ++k)
            z1[k] = lanesOf(stages[k], &CVAOnePoleFilter::z1);
        amps.loadStates();
    }
    [[gnu::always_inline]] void load()
    {
        for (int i = 0; i < kLaneCount; ++i)
            ladders[i]->refreshBoost();
        loadCoefficients();
        for (int k = 0; k < 4; ++k)
            z1[k] = lanesOf(stages[k], &CVAOnePoleFilter::z1);
        amps.load();
        outputGain = lanesOf(ladders, &CMoogLadder::outputGain);
        boostGain = lanesOf(ladders, &CMoogLadder::boostGain);
    }
    // The states back into the voices.
    [[gnu::always_inline]] void store()
    {
        for (int k = 0; k < 4; ++k)
            storeLanes(stages[k], &CVAOnePoleFilter::z1, z1[k]);
        amps.store();
    }

    [[gnu::target("avx2"), gnu::always_inline]] Lanes ladder(Lanes x)
    {
        const Lanes sigma = z1[0] * beta[0] + z1[1] * beta[1] + z1[2] * beta[2] + z1[3] * beta[3];
        Lanes feedback = resonanceK * sigma;
        const Lanes from = {CMoogLadder::kSoftFrom, CMoogLadder::kSoftFrom, CMoogLadder::kSoftFrom,
                            CMoogLadder::kSoftFrom};
        const auto inside = (feedback <= from) & (feedback >= -from);
        if (_mm256_movemask_pd(reinterpret_cast<__m256d>(inside)) != 0xF) [[unlikely]]
            for (int i = 0; i < kLaneCount; ++i)
                feedback[i] = CMoogLadder::soften(feedback[i]);
        const Lanes u = (x - feedback) * alpha0;
        Lanes y[4];
        Lanes in = u;
        for (int k = 0; k < 4; ++k)
        {
            const Lanes v = (in - z1[k]) * alpha[k];
            const Lanes lp = v + z1[k];
            z1[k] = lp + v;
            y[k] = lp;
            in = lp;
        }
        return (mixA * u + mixB * y[0] + mixC * y[1] + mixD * y[2] + mixE * y[3]) * outputGain * boostGain;
    }

    [[gnu::target("avx2"), gnu::always_inline]] void amp(Lanes x, Lanes& left, Lanes& right)
    {
        amps.process(x, left, right);
    }
};

// Four voices' wavetable oscillators in plain mode side by side, one voice per lane: each lane
// takes exactly the steps of CWaveTableOsc::renderSample (the read in single precision as
// readTable does it). Between load() and store() the lanes hold the read positions; the
// table, increment, offset and gains stay still while no route runs and no update step runs.
using FloatLanes = float __attribute__((vector_size(kLaneCount * sizeof(float))));
using IndexLanes = int32_t __attribute__((vector_size(kLaneCount * sizeof(int32_t))));

struct WaveLanes
{
    CWaveTableOsc* oscs[kLaneCount];
    const double* tables[kLaneCount];
    Lanes readPosition, phaseOffset, tableIncrement, amplitudeMod, level, boostGain;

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
    }
    [[gnu::always_inline]] void store() { storeLanes(oscs, &CWaveTableOsc::readPosition, readPosition); }

    // CWaveTableOsc::wrapPosition lane by lane on two sets of positions, in place; the lanes
    // outside 0..512 take its slow way, out of line.
    [[gnu::target("avx2"), gnu::always_inline]] static void wrap(Lanes& a, Lanes& b)
    {
        const Lanes zero = {};
        const Lanes size = {512.0, 512.0, 512.0, 512.0};
        const auto inside = (a >= zero) & (a < size) & (b >= zero) & (b < size);
        if (_mm256_movemask_pd(reinterpret_cast<__m256d>(inside)) != 0xf)
            wrapOutside(a, b);
    }
    [[gnu::noinline, gnu::cold]] static void wrapOutside(Lanes& a, Lanes& b)
    {
        for (int i = 0; i < kLaneCount; ++i)
        {
            a[i] = CWaveTableOsc::wrapPosition(a[i]);
            b[i] = CWaveTableOsc::wrapPosition(b[i]);
        }
    }
    // CWaveTableOsc::readTable lane by lane, at wrapped positions.
    [[gnu::target("avx2"), gnu::always_inline]] static Lanes read(const double* const (&tables)[kLaneCount],
                                                                  Lanes x)
    {
        const IndexLanes k = __builtin_convertvector(x, IndexLanes);
        const FloatLanes frac = __builtin_convertvector(x - __builtin_convertvector(k, Lanes), FloatLanes);
        __m256d here;
        __m256d there;
        zarn::readTableEntries(tables, reinterpret_cast<__m128i>(k), CWaveTableOsc::kTableSize - 1, here,
                               there);
        const Lanes atNext = there;
        const Lanes atK = here;
        const FloatLanes one = {1.0f, 1.0f, 1.0f, 1.0f};
        const FloatLanes value = __builtin_convertvector(atNext, FloatLanes) * frac +
                                 (one - frac) * __builtin_convertvector(atK, FloatLanes);
        return __builtin_convertvector(value, Lanes);
    }
    [[gnu::target("avx2"), gnu::always_inline]] Lanes render()
    {
        const Lanes p = readPosition;
        Lanes at = p + phaseOffset;
        readPosition = p + tableIncrement;
        wrap(at, readPosition);
        const Lanes value = read(tables, at);
        return ((value * amplitudeMod) * level) * boostGain;
    }
};

// Four voices' FM slots side by side, one voice per lane, for FM slots whose operators stay
// at unit gain with no boost and no update step (so nothing but the read positions and the
// smoothed index moves): each lane takes CFMOsc::renderSample's unit-gain steps in order.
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
        smoothedIndex = (smoothedIndex - indexTarget) * 0.99 + indexTarget;
        const Lanes depth = 2.0 * indexModulation + smoothedIndex;
        const Lanes p = modulatorPosition;
        Lanes at = p + modulatorOffset;
        modulatorPosition = p + modulatorIncrement;
        WaveLanes::wrap(at, modulatorPosition);
        const Lanes m = WaveLanes::read(modulatorTables, at);
        carrierOffset = m * depth * CWaveTableOsc::kTableSize;
        const Lanes c = carrierPosition;
        at = c + carrierOffset;
        carrierPosition = c + carrierIncrement;
        WaveLanes::wrap(at, carrierPosition);
        const Lanes value = WaveLanes::read(carrierTables, at);
        return value * volume * boostGain;
    }
};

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
[[gnu::target("avx2"), gnu::noinline]] void renderGroupLanes(Group& group, double (&out)[kLaneCount])
{
    renderLanesInto(group, out);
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

} // namespace

// Which update steps a running route moves this frame, as the update recorded when it
// aimed the routes.
CVelmorSynthi::RoutedSteps CVelmorSynthi::routedSteps() const
{
    RoutedSteps steps;
    for (int r = 0; r < kRouteCount; ++r)
    {
        const CModRoute& route = modMatrix.routes[r];
        if (!route.active || !route.enabled)
            continue;
        switch (routeSteps[r])
        {
        case RouteStep::kOsc1:
        case RouteStep::kOsc2:
        case RouteStep::kOsc3:
            steps.osc[static_cast<int>(routeSteps[r]) - static_cast<int>(RouteStep::kOsc1)] = true;
            break;
        case RouteStep::kFilter1:
        case RouteStep::kFilter2:
            steps.filter[static_cast<int>(routeSteps[r]) - static_cast<int>(RouteStep::kFilter1)] = true;
            break;
        case RouteStep::kLfo1:
            steps.lfo1 = true;
            break;
        case RouteStep::kLfo2:
            steps.lfo2 = true;
            break;
        case RouteStep::kNone:
            break;
        }
    }
    return steps;
}

// ---- audio thread: no allocation, no lock, no I/O ----

// The frame's start: the running mark and a publish that found the editor busy.
[[gnu::always_inline]] inline void CVelmorSynthi::beginFrame()
{
    if (!audioRunning && ++frameCounter > kAudioRunningFrames)
        audioRunning = true;
    if (editorExchange.pending())
        publishEditorState();
}

// The update steps (pitch to increment and band, cutoff to coefficients) read the
// settings, the glide and the routes. While the settings stand still since the last
// frame, a step that neither glide nor a route feeds would repeat itself: skipped.
// The routes change only with the settings: what they feed and read is looked up then.
[[gnu::always_inline]] inline bool CVelmorSynthi::settleRoutes()
{
    const bool settled = settingsSerial == renderedSerial;
    renderedSerial = settingsSerial;
    if (!settled)
    {
        routed = routedSteps();
        routed.lfo1Heard = modMatrix.reads(&lfo1Out[0]);
        routed.lfo2Heard = modMatrix.reads(&lfo2Out);
        routed.anyLive = modMatrix.anyLive();
    }
    return settled;
}

// An LFO that no route reads only moves its phase; its sample is formed when a route
// starts reading it (the first pass reads the previous frame's sample).
inline void CVelmorSynthi::takeHeldLfoSamples()
{
    if (routed.lfo1Heard && lfo1Held)
    {
        for (int v = 0; v < kVoiceCount; ++v)
            if (lfo1Skipped[v])
                lfo1Out[v] = voices[v].lfo1.heldSample();
        lfo1Held = false;
    }
    if (routed.lfo2Heard && lfo2Skipped)
    {
        lfo2Out = lfo2.heldSample();
        lfo2Skipped = false;
    }
}

[[gnu::always_inline]] inline void CVelmorSynthi::stepLfo2(bool settled)
{
    if (!settled || routed.lfo2)
        lfo2.updateTable();
    if (routed.lfo2Heard)
    {
        lfo2Out = lfo2.renderSample(nullptr);
    }
    else
    {
        lfo2.skipSample();
        lfo2Skipped = true;
    }
}

// Read after followControls and the routes' second pass.
[[gnu::always_inline]] inline CVelmorSynthi::FrameInputs CVelmorSynthi::frameInputs(bool settled)
{
    const bool gliding = portamento != 0.0;
    double glide = portamento * kGlideSlope + kGlideBase;
    if (glideExponent != 1.0)
        glide = glideAtRate(glide);
    FrameInputs inputs{{},
                       {osc1ModAmount, osc2ModAmount, osc3ModAmount},
                       {osc1ToFil1, osc2ToFil1, osc3ToFil1},
                       {osc1ToFil2, osc2ToFil2, osc3ToFil2},
                       gliding,
                       glide,
                       {settled && !routed.filter[0], settled && !routed.filter[1]},
                       {settled && !gliding && !routed.osc[0], settled && !gliding && !routed.osc[1],
                        settled && !gliding && !routed.osc[2]},
                       0.0,
                       0.0,
                       fil1EnvAmount,
                       fil2EnvAmount,
                       fil1ToFil2,
                       fil1ToAmp,
                       fil2ToAmp,
                       0.0,
                       0.0,
                       0.0};
    takeFollowers(inputs);
    return inputs;
}

// The followers' part of the frame's inputs.
[[gnu::always_inline]] inline void CVelmorSynthi::takeFollowers(FrameInputs& inputs) const
{
    inputs.bipolar[0] = smoothedOsc1Bipolar;
    inputs.bipolar[1] = smoothedOsc2Bipolar;
    inputs.bipolar[2] = smoothedOsc3Bipolar;
    inputs.fil1Cutoff = smoothedFil1Cutoff;
    inputs.fil2Cutoff = smoothedFil2Cutoff;
    inputs.masterGain = masterFollower.value;
    inputs.ampGain = ampGainFollower.value;
    inputs.ampPan = ampPanFollower.value;
}

// A voice's envelopes and LFO for this frame, into what the per-voice output arrays hold
// after it (all 0 for a voice that does not sound).
[[gnu::always_inline]] inline CVelmorSynthi::VoiceStep
CVelmorSynthi::stepVoiceSources(CSynthVoice& voice, bool lfo1Still, bool lfo1Heard, bool skippedBefore,
                                VoiceSources& out, const double* lfo1Read)
{
    out = VoiceSources{};
    if (!voice.isActive())
        return VoiceStep::kSilent;
    out.ampEnv = voice.ampEnvelope.process();
    out.filterEnv = voice.filterEnvelope.process();
    if (lfo1Read != nullptr)
    {
        out.lfo1 = *lfo1Read; // read by the group's lanes, with no update step
        return voice.isActive() ? VoiceStep::kSounds : VoiceStep::kEnded;
    }
    if (!lfo1Still)
        voice.lfo1.updateTable();
    if (lfo1Heard)
    {
        out.lfo1 = voice.lfo1.renderSample(nullptr);
    }
    else
    {
        // with nothing updated since the last skip, only the read position moved
        if (lfo1Still && skippedBefore)
            voice.lfo1.skipSampleAgain();
        else
            voice.lfo1.skipSample();
        out.lfo1Skipped = true;
    }
    return voice.isActive() ? VoiceStep::kSounds : VoiceStep::kEnded; // the envelope may just have ended
}

// Filter modulation, glide and the oscillator slots; in1 and in2 the filters' inputs.
[[gnu::always_inline]] inline void
CVelmorSynthi::renderVoiceOscillators(CSynthVoice& voice, double filterEnv, const FrameInputs& in,
                                      double (&samples)[CSynthVoice::kOscSlots], double& in1, double& in2)
{
    renderOscillatorsAs<AnyLayout>(voice, filterEnv, in, samples, in1, in2);
}

// Filter 2 and the amplifier; false when the voice's frame is to be dropped: a feedback
// route (a voice's own output into its own volume or drive) can run away.
[[gnu::always_inline]] inline bool CVelmorSynthi::renderVoiceOutput(CSynthVoice& voice, const FrameInputs& in,
                                                                    double in2, double filtered1,
                                                                    double ampEnv, double& filtered2,
                                                                    double& left, double& right)
{
    if (in.fil1ToFil2)
        in2 += filtered1;
    filtered2 = runFilter(voice.filterSlots[1], in2);

    const double ampInput = ((in.fil1ToAmp ? filtered1 : 0.0) + (in.fil2ToAmp ? filtered2 : 0.0)) * ampEnv;
    double voiceRight = 0.0;
    voice.amp.gainTarget = in.ampGain;
    voice.amp.panTarget = in.ampPan;
    const double voiceLeft = voice.amp.process(ampInput, &voiceRight);
    left = voiceLeft;
    right = voiceRight;
    return std::isfinite(voiceLeft) && std::isfinite(voiceRight);
}

inline double CVelmorSynthi::masterVolFactor() const
{
    if (!masterVolIsDestination)
        return 1.0;
    double units = masterVolUnits(masterVolMod);
    if (units > masterVolHighest)
        units = masterVolHighest;
    if (units < masterVolLowest)
        units = masterVolLowest;
    return std::pow(10.0, units * kMasterVolRangeDb / 20.0);
}

// The sum of the voices through the effects and the master gain, and the quiet bookkeeping.
[[gnu::always_inline]] inline void CVelmorSynthi::finishFrame(double left, double right,
                                                              bool voiceOutputsClear, double gain,
                                                              double volFactor, float& outLeft,
                                                              float& outRight, bool voiceInputsClear)
{
    if (chorusOn)
    {
        left = chorusLeft.process(left);
        right = chorusRight.process(right);
    }
    if (delayOn)
    {
        left = delayLeft.process(left);
        right = delayRight.process(right);
    }

    // Checked in the width the host receives: a finite double beyond the float range
    // would reach it as an infinity.
    outLeft = static_cast<float>(left * gain * volFactor);
    outRight = static_cast<float>(right * gain * volFactor);
    const bool runaway = !std::isfinite(outLeft) || !std::isfinite(outRight);
    if (runaway)
    {
        silenceEffects();
        outLeft = 0.0f;
        outRight = 0.0f;
    }

    if (routed.anyLive)
        modMatrix.zeroDestinations(kSecondPass, !voiceInputsClear);
    // Idle from the next frame on when this frame already began in the quiet state (so its
    // output is what every following frame gives) and ends in it, the settings unchanged.
    const bool quietNow = voiceOutputsClear && !runaway && quiet();
    if (quietNow && quietBefore && quietSerial == settingsSerial)
    {
        idle = true;
        idleSerial = settingsSerial;
        // Smoothers at their fixed points stay there while the settings stand.
        idleStill.followers = followersStill();
        idleStill.chorus = chorusLeft.smoothersStill() && chorusRight.smoothersStill();
        idleStill.delay = delayLeft.glideStill() && delayRight.glideStill();
        idleOutput[0] = outLeft;
        idleOutput[1] = outRight;
    }
    quietBefore = quietNow;
    quietSerial = settingsSerial;
}

// Silent frames while the settings stand (see idleAfter): only the LFO phases, the followers
// and the effects' positions and glides move. The objects share no state, so each takes the
// frames in a run of its own.
[[gnu::always_inline]] inline void CVelmorSynthi::stepIdle(uint32_t frames)
{
    lfo2.skipSamplesAgain(frames);
    if (!idleStill.followers)
        for (uint32_t f = 0; f < frames; ++f)
            followControls();
    if (chorusOn)
    {
        chorusLeft.silentSteps(frames, idleStill.chorus);
        chorusRight.silentSteps(frames, idleStill.chorus);
    }
    if (delayOn)
    {
        delayLeft.silentSteps(frames, idleStill.delay);
        delayRight.silentSteps(frames, idleStill.delay);
    }
}

bool CVelmorSynthi::processFrame(float* in, float* out, uint32_t inChannels, uint32_t outChannels)
{
    (void)in;

    beginFrame();

    // Silence: a frame like the last would only step the LFO phases and the effects'
    // write positions and give +0; see idleAfter.
    if (idle)
    {
        if (settingsSerial == idleSerial)
        {
            stepIdle(1);
            out[0] = idleOutput[0];
            if ((inChannels == 1 || inChannels == 2) && outChannels == 2)
                out[1] = idleOutput[1];
            return true;
        }
        idle = false;
    }

    const bool settled = settleRoutes();
    takeHeldLfoSamples();
    const bool lfo1Heard = routed.lfo1Heard;
    const bool lfo1Still = settled && !routed.lfo1;

    if (routed.anyLive)
        modMatrix.process(lastVoiceIndex, kFirstPass);

    // The voices that sound this frame, in voice order.
    int active[kVoiceCount];
    int activeCount = 0;
    bool voiceOutputsClear = true; // no voice sounded at the start of the frame
    for (int v = 0; v < kVoiceCount; ++v)
    {
        VoiceSources sources;
        const VoiceStep step = stepVoiceSources(voices[v], lfo1Still, lfo1Heard, lfo1Skipped[v], sources);
        storeVoiceSources(v, sources);
        lfo1Held = lfo1Held || sources.lfo1Skipped;
        if (step != VoiceStep::kSilent)
            voiceOutputsClear = false;
        if (step == VoiceStep::kSounds)
            active[activeCount++] = v;
    }

    stepLfo2(settled);
    followControls();

    if (routed.anyLive)
        modMatrix.zeroDestinations(kFirstPass);
    // Per-voice routes feed only the voices that sound: the others' inputs are cleared by
    // the zeroing pass unread, as before.
    if (routed.anyLive)
        modMatrix.process(lastVoiceIndex, kSecondPass, active, activeCount);

    const FrameInputs inputs = frameInputs(settled);

    // The voices run stage by stage (oscillators, filter 1, then filter 2 and amplifier)
    // rather than voice by voice: a voice's filters and amplifier are one long chain of
    // dependent steps, and the chains of neighbouring voices then overlap in the
    // processor. Each voice still performs the same steps in the same order, and the
    // oscillators (the only ones that draw from the random generator) keep the voice order.
    double filterInput1[kVoiceCount];
    double filterInput2[kVoiceCount];
    for (int i = 0; i < activeCount; ++i)
    {
        const int v = active[i];
        double samples[CSynthVoice::kOscSlots];
        renderVoiceOscillators(voices[v], filterEnvOut[v], inputs, samples, filterInput1[i], filterInput2[i]);
        for (int s = 0; s < CSynthVoice::kOscSlots; ++s)
            oscOutputs[s][v] = samples[s];
    }

    double filtered1[kVoiceCount];
    for (int i = 0; i < activeCount; ++i)
    {
        const int v = active[i];
        filtered1[i] = runFilter(voices[v].filterSlots[0], filterInput1[i]);
        fil1Out[v] = filtered1[i];
    }

    double left = 0.0;
    double right = 0.0;
    for (int i = 0; i < activeCount; ++i)
    {
        const int v = active[i];
        double filtered2 = 0.0;
        double voiceLeft = 0.0;
        double voiceRight = 0.0;
        const bool heard = renderVoiceOutput(voices[v], inputs, filterInput2[i], filtered1[i], ampEnvOut[v],
                                             filtered2, voiceLeft, voiceRight);
        fil2Out[v] = filtered2;
        if (!heard)
        {
            silenceRunawayState(voices[v]);
            continue;
        }
        left += voiceLeft;
        right += voiceRight;
    }

    float outLeft = 0.0f;
    float outRight = 0.0f;
    finishFrame(left, right, voiceOutputsClear, inputs.masterGain, masterVolFactor(), outLeft, outRight);
    out[0] = outLeft;
    if ((inChannels == 1 || inChannels == 2) && outChannels == 2)
        out[1] = outRight;
    startWaitingNotes();
    return true;
}

inline void CVelmorSynthi::storeVoiceSources(int v, const VoiceSources& sources)
{
    ampEnvOut[v] = sources.ampEnv;
    filterEnvOut[v] = sources.filterEnv;
    lfo1Out[v] = sources.lfo1;
    lfo1Skipped[v] = sources.lfo1Skipped;
}

// One frame of a voice in processFrames, in three parts (the steps processFrame gives it, in
// its order), so that the voices of a group can take each part side by side. The run keeps
// what the voice's last rendered frame leaves in the per-voice output arrays.
// Sources and oscillators; true when the voice renders this frame.
[[gnu::always_inline]] inline bool CVelmorSynthi::startVoiceFrame(VoiceRun& run, bool lfo1Still,
                                                                  bool lfo1Heard, bool& sounding,
                                                                  const double* lfo1Read)
{
    CSynthVoice& voice = *run.voice;
    const VoiceStep step = stepVoiceSources(voice, lfo1Still, lfo1Heard, run.skipped, run.sources, lfo1Read);
    run.skipped = run.sources.lfo1Skipped;
    run.anySkipped = run.anySkipped || run.skipped;
    if (step == VoiceStep::kSilent)
        return false;
    sounding = true;
    if (step == VoiceStep::kEnded)
        return false;
    run.rendered = true;
    return true;
}

// Filter 2 and the amplifier into the frame's sums, or the runaway voice silenced.
[[gnu::always_inline]] inline void CVelmorSynthi::finishVoiceFrame(VoiceRun& run, const FrameInputs& inputs,
                                                                   double& sumLeft, double& sumRight)
{
    double voiceLeft = 0.0;
    double voiceRight = 0.0;
    if (!renderVoiceOutput(*run.voice, inputs, run.in2, run.filtered1, run.sources.ampEnv, run.filtered2,
                           voiceLeft, voiceRight))
    {
        silenceRunawayState(*run.voice);
        std::fill(std::begin(run.samples), std::end(run.samples), 0.0);
        run.filtered1 = 0.0;
        run.filtered2 = 0.0;
        return;
    }
    sumLeft += voiceLeft;
    sumRight += voiceRight;
}

// The voice's per-voice routes in this frame, as the routes' second pass feeds a voice that
// sounds: its sources of this frame (envelopes, LFO) and of the last (oscillators, filters)
// stand in the per-voice output arrays, which the route reads.
[[gnu::always_inline]] inline void CVelmorSynthi::feedVoiceRoutes(VoiceRun& run, int frame)
{
    storeVoiceSources(run.index, run.sources);
    for (int k = 0; k < run.routeCount; ++k)
    {
        const VoiceRoute& r = run.routes[k];
        const double a = r.amount;
        const double value = r.source != nullptr ? ((a * *r.source) * a) * a : r.shares[frame];
        if (run.distinctInputs)
            *r.destination = 0.0 + value; // what adding to the cleared input gives
        else
            *r.destination += value;
    }
}

// The voice's outputs for the next frame's routes (where a route reads them), and its inputs
// cleared as the zeroing pass clears them (where two routes add into one; else the run
// clears them at its end, see runVoices).
[[gnu::always_inline]] inline void CVelmorSynthi::endVoiceRoutes(VoiceRun& run)
{
    if (run.outputsRead)
    {
        for (int s = 0; s < CSynthVoice::kOscSlots; ++s)
            oscOutputs[s][run.index] = run.samples[s];
        fil1Out[run.index] = run.filtered1;
        fil2Out[run.index] = run.filtered2;
    }
    if (!run.distinctInputs)
        clearVoiceRoutes(run);
}

// The voice's routed inputs cleared, as the zeroing pass clears them.
inline void CVelmorSynthi::clearVoiceRoutes(VoiceRun& run)
{
    for (int k = 0; k < run.routeCount; ++k)
        *run.routes[k].destination = 0.0;
}

// The running routes into the voice's own inputs, in route order.
void CVelmorSynthi::planVoiceRoutes(VoiceRun& run) const
{
    run.routeCount = 0;
    run.distinctInputs = true;
    run.outputsRead = false;
    for (int r = 0; r < kRouteCount; ++r)
    {
        const CModRoute& route = modMatrix.routes[r];
        if (!route.active || !route.enabled || !route.voiceDestinations || route.destinationPair)
            continue;
        VoiceRoute& planned = run.routes[run.routeCount++];
        planned.destination = route.destinations[run.index];
        planned.source = route.voiceSources ? route.sources[run.index] : nullptr;
        planned.amount = route.amount;
        planned.shares = block.shares[r];
        for (int k = 0; k + 1 < run.routeCount; ++k)
            run.distinctInputs = run.distinctInputs && run.routes[k].destination != planned.destination;
        for (const double* outputs : {osc1Out, osc2Out, osc3Out, fil1Out, fil2Out})
            run.outputsRead = run.outputsRead || planned.source == outputs + run.index;
    }
}

// The running routes into the effects and the master volume for one frame, in route order;
// their sources are shared ones (see voiceMajorSafe).
[[gnu::always_inline]] inline void CVelmorSynthi::feedEngineRoutes(int frame)
{
    for (int r = 0; r < kRouteCount; ++r)
    {
        const CModRoute& route = modMatrix.routes[r];
        if (!route.active || !route.enabled || (route.voiceDestinations && !route.destinationPair))
            continue;
        const double c = block.shares[r][frame];
        *route.destinations[0] += c;
        if (route.destinationPair)
            *route.destinations[1] += c;
    }
}

// A group of kCount voices through the sub-block, frame by frame and each frame part by part
// (four start-up voices with no route: their filters and amplifiers in lanes); the sums take
// the voices in voice order. kRouted: some route runs (voiceMajorSafe).
template <int kCount, bool kRouted>
void CVelmorSynthi::runGroup(VoiceRun* runs, int frames, bool settledFirst, double* sumLeft, double* sumRight,
                             bool* sounding)
{
    const bool lfo1Heard = kRouted && routed.lfo1Heard;
    // One frame of the group's voices that are live in it, part by part, after their sources.
    // readLanes() reads the slots the group's lanes read this frame, once the routes are fed
    // and the ladders' lane steps begun, and gives laneRead (see renderOscillatorsAs). Bit k
    // of ladderLanes: the four voices, all live, hold ladders in filter slot k.
    auto frameParts = [&]<class Layout>(int f, const bool* live, auto&& readLanes, unsigned ladderLanes = 0,
                                        const zarn::LadderPeriods* periods = nullptr)
        __attribute__((always_inline))
    {
        const FrameInputs& inputs = block.inputs[f];
        if constexpr (kRouted)
        {
#pragma GCC unroll 4
            for (int i = 0; i < kCount; ++i)
                if (live[i])
                    feedVoiceRoutes(runs[i], f);
        }
        // The ladders' lane steps, their stages spread among the lane reads and the voices'
        // oscillators (see CLadderLaneSteps): bit k, filter slot k's.
        zarn::CLadderLaneSteps steps[CSynthVoice::kFilterSlots];
        unsigned stepping = 0;
        if constexpr (kRouted && kCount == kLaneCount)
        {
            if (ladderLanes)
            {
                CSynthVoice* voices[kLaneCount];
                double semitones[CSynthVoice::kFilterSlots][kLaneCount];
                const double envAmounts[] = {inputs.fil1EnvAmount, inputs.fil2EnvAmount};
                const double cutoffs[] = {inputs.fil1Cutoff, inputs.fil2Cutoff};
                for (int i = 0; i < kLaneCount; ++i)
                {
                    voices[i] = runs[i].voice;
                    const double filterEnv = runs[i].sources.filterEnv;
#pragma GCC unroll 2
                    for (int k = 0; k < CSynthVoice::kFilterSlots; ++k)
                        semitones[k][i] = filterEnv * kEnvelopeSemitones * envAmounts[k];
                }
#pragma GCC unroll 2
                for (int k = 0; k < CSynthVoice::kFilterSlots; ++k)
                {
                    const unsigned bit = 1u << k;
                    // voices that bring one offset (notes begun together) take the shared memos
                    if (!(ladderLanes & bit) || sameOffsets(voices, k, semitones[k]))
                        ladderLanes &= ~bit;
                    else if (modulateLadderLanes(voices, k, semitones[k], cutoffs[k], inputs.filterStill[k],
                                                 periods[k], steps[k]))
                        stepping |= bit;
                }
            }
        }
        const unsigned laneRead = readLanes();
#pragma GCC unroll 4
        for (int i = 0; i < kCount; ++i)
        {
            if constexpr (kRouted && kCount == kLaneCount)
            {
                for (int k = 0; k < CSynthVoice::kFilterSlots; ++k)
                    if (stepping & (1u << k))
                    {
                        if (i == 2)
                            steps[k].prewarp();
                        else if (i == 3)
                            steps[k].computeCoefficients();
                    }
            }
            if (live[i])
                renderOscillatorsAs<Layout>(*runs[i].voice, runs[i].sources.filterEnv, inputs,
                                            runs[i].samples, runs[i].in1, runs[i].in2, laneRead, ladderLanes);
        }
        for (int k = 0; k < CSynthVoice::kFilterSlots; ++k)
            if (stepping & (1u << k))
                steps[k].finish();
#pragma GCC unroll 4
        for (int i = 0; i < kCount; ++i)
            if (live[i])
                runs[i].filtered1 = runFilter<Layout::filters[0]>(runs[i].voice->filterSlots[0], runs[i].in1);
#pragma GCC unroll 4
        for (int i = 0; i < kCount; ++i)
            if (live[i])
                finishVoiceFrame(runs[i], inputs, sumLeft[f], sumRight[f]);
        if constexpr (kRouted)
        {
#pragma GCC unroll 4
            for (int i = 0; i < kCount; ++i)
                if (live[i])
                    endVoiceRoutes(runs[i]);
        }
    };
    // One kind of lanes through a frame: loaded when first used and rendered into out when
    // used, handed back to the voices when not. True when rendered.
    auto laneFrame =
        [](auto& group, bool& loaded, bool used, double(&out)[kLaneCount]) __attribute__((always_inline))
    {
        if (used)
        {
            if (!loaded)
                loadGroupLanes(group);
            loaded = true;
            renderGroupLanes(group, out);
            return true;
        }
        if (loaded)
            storeGroupLanes(group);
        loaded = false;
        return false;
    };
    auto run = [&]<class Layout>(int first) __attribute__((always_inline))
    {
        // The stacks hold their inner oscillators in lanes over the run: nothing but their
        // own frames touches the inners within a sub-block.
        if (zarn::lanesSelected())
            for (int i = 0; i < kCount; ++i)
                for (OscillatorSlot& slot : runs[i].voice->oscSlots)
                    if (slot.type == zarn::kOscMulti)
                        slot.multiOsc.enterLanes();
        // Four voices' wavetable slot 0 (plain mode, no boost) and FM slot (see FmLanes) read
        // in lanes in the frames with no update step in the slot while all four render.
        WaveLanes waves;
        FmLanes fms;
        bool wavesFit = false;
        int fmSlot = -1;
        if constexpr (kCount == kLaneCount)
        {
            wavesFit = zarn::lanesSelected();
            for (int i = 0; i < kLaneCount; ++i)
            {
                OscillatorSlot& slot = runs[i].voice->oscSlots[0];
                waves.oscs[i] = &slot.waveTableOsc;
                wavesFit = wavesFit && slot.type == zarn::kOscWaveTable && !slot.waveTableOsc.boostOn;
            }
            wavesFit = wavesFit && waves.plain();
            for (int s = 0; s < CSynthVoice::kOscSlots && zarn::lanesSelected() && fmSlot < 0; ++s)
            {
                bool all = true;
                for (int i = 0; i < kLaneCount; ++i)
                {
                    OscillatorSlot& slot = runs[i].voice->oscSlots[s];
                    fms.fms[i] = &slot.fmOsc;
                    all = all && slot.type == zarn::kOscFM;
                }
                if (all && fms.fit())
                    fmSlot = s;
            }
        }
        // And their LFOs while a route hears them, in the frames with no update step in them
        // where all four voices are active.
        WaveLanes lfos;
        bool lfosFit = false;
        if constexpr (kCount == kLaneCount)
        {
            lfosFit = zarn::lanesSelected() && lfo1Heard;
            for (int i = 0; i < kLaneCount; ++i)
            {
                lfos.oscs[i] = &runs[i].voice->lfo1;
                lfosFit = lfosFit && !lfos.oscs[i]->boostOn;
            }
            lfosFit = lfosFit && lfos.plain();
        }
        // And the cutoff steps of filter slots that hold ladders in all four voices.
        unsigned ladderSlots = 0;
        if constexpr (kRouted && kCount == kLaneCount)
        {
            for (int k = 0; k < CSynthVoice::kFilterSlots && zarn::lanesSelected(); ++k)
            {
                bool all = true;
                for (int i = 0; i < kLaneCount; ++i)
                    all = all && isLadder(runs[i].voice->filterSlots[k].type);
                ladderSlots |= all ? 1u << k : 0u;
            }
        }
        zarn::LadderPeriods periods[CSynthVoice::kFilterSlots];
        for (int k = 0; k < CSynthVoice::kFilterSlots; ++k)
            if (ladderSlots & (1u << k))
            {
                CMoogLadder* ladders[kLaneCount];
                for (int i = 0; i < kLaneCount; ++i)
                    ladders[i] = &runs[i].voice->filterSlots[k].ladder;
                periods[k].take(ladders);
            }
        bool wavesLoaded = false;
        bool fmsLoaded = false;
        bool lfosLoaded = false;
        for (int f = first; f < frames; ++f)
        {
            const bool lfo1Still = (f > 0 || settledFirst) && !routed.lfo1;
            double read[kLaneCount];
            bool lfosUsed = lfosFit && lfo1Still;
            for (int i = 0; i < kCount && lfosUsed; ++i)
                lfosUsed = runs[i].voice->isActive();
            const bool lfosRead = laneFrame(lfos, lfosLoaded, lfosUsed, read);
            bool live[kCount];
            bool allLive = true;
#pragma GCC unroll 4
            for (int i = 0; i < kCount; ++i)
            {
                live[i] = startVoiceFrame(runs[i], lfo1Still, lfo1Heard, sounding[f],
                                          lfosRead ? &read[i] : nullptr);
                allLive = allLive && live[i];
            }
            // Read once the routes are fed (see frameParts), though no route feeds a slot read
            // in lanes: its frames have no update step.
            auto readLanes = [&]() __attribute__((always_inline))
            {
                unsigned laneRead = 0;
                if (laneFrame(waves, wavesLoaded, wavesFit && allLive && block.inputs[f].oscStill[0], read))
                {
                    for (int i = 0; i < kCount; ++i)
                        runs[i].samples[0] = read[i];
                    laneRead |= 1u;
                }
                if (laneFrame(fms, fmsLoaded, fmSlot >= 0 && allLive && block.inputs[f].oscStill[fmSlot],
                              read))
                {
                    for (int i = 0; i < kCount; ++i)
                        runs[i].samples[fmSlot] = read[i];
                    laneRead |= 1u << fmSlot;
                }
                return laneRead;
            };
            frameParts.template operator()<Layout>(f, live, readLanes, allLive ? ladderSlots : 0u, periods);
        }
        if (wavesLoaded)
            storeGroupLanes(waves);
        if (fmsLoaded)
            storeGroupLanes(fms);
        if (lfosLoaded)
            storeGroupLanes(lfos);
        for (int i = 0; i < kCount; ++i)
            for (OscillatorSlot& slot : runs[i].voice->oscSlots)
                if (slot.multiOsc.inLanes)
                    slot.multiOsc.leaveLanes();
    };

    if constexpr (kCount == kLaneCount && !kRouted)
    {
        // The sources and oscillators of the four voices frame after frame, then filter 1
        // and the amplifier in lanes (LadderAmpLanes) over those frames: the ladders are one
        // chain of dependent steps per frame, and the oscillators' work no longer sits
        // between a frame's chain and the next. A run of frames ends where a cutoff moved
        // (the lanes take the new coefficients from there on) or where a voice stops
        // rendering (the frames from there go part by part).
        auto lanes = [&]<class Layout>() __attribute__((target("avx2"), always_inline))
        {
            LadderAmpLanes group;
            for (int i = 0; i < kLaneCount; ++i)
            {
                CSynthVoice& voice = *runs[i].voice;
                group.ladders[i] = &voice.filterSlots[0].ladder;
                for (int k = 0; k < 4; ++k)
                    group.stages[k][i] = &(group.ladders[i]->*LadderAmpLanes::kStages[k]);
                group.amps.amps[i] = &voice.amp;
            }
            group.load();
            Lanes input1[kMaxSubBlockFrames];
            Lanes input2[kMaxSubBlockFrames];
            Lanes ampEnv[kMaxSubBlockFrames];
            Lanes last1 = {};
            Lanes last2 = {};
            bool lanesRendered = false;
            // Filter 1 and the amplifier over [from, to); `latest` the last frame whose
            // oscillators ran (a runaway there leaves its samples cleared).
            auto runLanes = [&](int from, int to, int latest) __attribute__((target("avx2"), always_inline))
            {
                const Lanes zero = {};
                for (int f = from; f < to; ++f)
                {
                    const FrameInputs& inputs = block.inputs[f];
                    const Lanes filtered1 = group.ladder(input1[f]);
                    const Lanes filtered2 = inputs.fil1ToFil2 ? input2[f] + filtered1 : input2[f]; // bypass
                    const Lanes ampInput =
                        ((inputs.fil1ToAmp ? filtered1 : zero) + (inputs.fil2ToAmp ? filtered2 : zero)) *
                        ampEnv[f];
                    Lanes left;
                    Lanes right;
                    group.amps.retarget(inputs.ampGain, inputs.ampPan);
                    group.amp(ampInput, left, right);
                    last1 = filtered1;
                    last2 = filtered2;
                    lanesRendered = true;

                    // x - x is +0 for a finite x and NaN otherwise.
                    const Lanes finite = (left - left) + (right - right);
                    if (finite[0] + finite[1] + finite[2] + finite[3] == 0.0)
                    {
                        for (int i = 0; i < kLaneCount; ++i)
                        {
                            sumLeft[f] += left[i];
                            sumRight[f] += right[i];
                        }
                        continue;
                    }
                    // A runaway voice, left as finishVoiceFrame leaves it.
                    group.store();
                    for (int i = 0; i < kLaneCount; ++i)
                    {
                        if (std::isfinite(left[i]) && std::isfinite(right[i]))
                        {
                            sumLeft[f] += left[i];
                            sumRight[f] += right[i];
                            continue;
                        }
                        silenceRunawayState(*runs[i].voice);
                        if (f == latest)
                            std::fill(std::begin(runs[i].samples), std::end(runs[i].samples), 0.0);
                        last1[i] = 0.0;
                        last2[i] = 0.0;
                    }
                    group.loadStates();
                }
            };

            // The wavetable slots in lanes too while no update step runs in them.
            WaveLanes waves;
            for (int i = 0; i < kLaneCount; ++i)
                waves.oscs[i] = &runs[i].voice->oscSlots[0].waveTableOsc;
            const bool waveLanes = waves.plain();
            bool wavesLoaded = false;

            int from = 0;
            int f = 0;
            bool live[kLaneCount] = {};
            for (; f < frames; ++f)
            {
                const bool lfo1Still = (f > 0 || settledFirst) && !routed.lfo1;
                for (int i = 0; i < kLaneCount; ++i)
                    live[i] = startVoiceFrame(runs[i], lfo1Still, lfo1Heard, sounding[f]);
                if (!(live[0] && live[1] && live[2] && live[3]))
                    break;
                const FrameInputs& inputs = block.inputs[f];
                bool moved = false;
                if (waveLanes && inputs.oscStill[0])
                {
                    for (int i = 0; i < kLaneCount; ++i)
                        moved |= prepareWaveLadder(*runs[i].voice, runs[i].sources.filterEnv, inputs);
                    if (!wavesLoaded)
                        waves.load();
                    wavesLoaded = true;
                    const Lanes sample = waves.render();
                    for (int i = 0; i < kLaneCount; ++i)
                    {
                        runs[i].samples[0] = sample[i];
                        runs[i].samples[1] = 0.0;
                        runs[i].samples[2] = 0.0;
                    }
                    // The sums start at +0, as renderOscillatorsAs's do.
                    const Lanes zero = {};
                    input1[f] = inputs.toFilter1[0] ? zero + sample : zero;
                    input2[f] = inputs.toFilter2[0] ? zero + sample : zero;
                }
                else
                {
                    if (wavesLoaded)
                        waves.store();
                    wavesLoaded = false;
                    double in1[kLaneCount];
                    double in2[kLaneCount];
                    for (int i = 0; i < kLaneCount; ++i)
                        moved |= renderOscillatorsAs<Layout>(*runs[i].voice, runs[i].sources.filterEnv,
                                                             inputs, runs[i].samples, in1[i], in2[i]);
                    input1[f] = Lanes{in1[0], in1[1], in1[2], in1[3]};
                    input2[f] = Lanes{in2[0], in2[1], in2[2], in2[3]};
                }
                ampEnv[f] = Lanes{runs[0].sources.ampEnv, runs[1].sources.ampEnv, runs[2].sources.ampEnv,
                                  runs[3].sources.ampEnv};
                if (moved)
                {
                    runLanes(from, f, f);
                    group.loadCoefficients();
                    from = f;
                }
            }
            if (wavesLoaded)
                waves.store();
            runLanes(from, f, f - 1);
            group.store();
            if (lanesRendered)
                for (int i = 0; i < kLaneCount; ++i)
                {
                    runs[i].filtered1 = last1[i];
                    runs[i].filtered2 = last2[i];
                }
            if (f < frames) // a voice stopped rendering: this frame's sources have run
            {
                frameParts.template operator()<Layout>(f, live, [] { return 0u; });
                run.template operator()<Layout>(f + 1);
            }
        };
        // The whole run in AVX2 code: the lanes' steps take one instruction for four voices.
        auto lanesAvx2 = [&]<class Layout>() __attribute__((target("avx2")))
        {
            lanes.template operator()<Layout>();
        };
        // The slot and filter types change only with the settings, never inside a sub-block;
        // without a route, nothing moves the lanes' other inputs within it. Without AVX2 the
        // lanes would take two instructions each and gain nothing: the parts.
        bool waveLadder = zarn::lanesSelected();
        for (int i = 0; i < kCount; ++i)
            waveLadder = waveLadder && fitsLayout<WaveLadderLayout>(*runs[i].voice);
        if (waveLadder)
        {
            lanesAvx2.template operator()<WaveLadderLayout>();
            return;
        }
    }
    run.template operator()<AnyLayout>(0);
}

// Up to four voices side by side, frame by frame: each voice's ladder is one long chain of
// dependent steps per frame, and the chains of a group overlap in the processor. Each
// frame still adds the voices in voice order.
template <bool kRouted>
void CVelmorSynthi::runVoices(const int* soundingVoices, int soundingCount, int frames, bool settledFirst,
                              double* sumLeft, double* sumRight, bool* sounding)
{
    constexpr int kGroup = 4;
    for (int first = 0; first < soundingCount; first += kGroup)
    {
        const int count = std::min(kGroup, soundingCount - first);
        VoiceRun runs[kGroup];
        for (int i = 0; i < count; ++i)
        {
            const int v = soundingVoices[first + i];
            runs[i].voice = &voices[v];
            runs[i].index = v;
            runs[i].skipped = lfo1Skipped[v];
            if constexpr (kRouted)
                planVoiceRoutes(runs[i]);
        }
        switch (count)
        {
        case 1:
            runGroup<1, kRouted>(runs, frames, settledFirst, sumLeft, sumRight, sounding);
            break;
        case 2:
            runGroup<2, kRouted>(runs, frames, settledFirst, sumLeft, sumRight, sounding);
            break;
        case 3:
            runGroup<3, kRouted>(runs, frames, settledFirst, sumLeft, sumRight, sounding);
            break;
        default:
            runGroup<kGroup, kRouted>(runs, frames, settledFirst, sumLeft, sumRight, sounding);
            break;
        }
        for (int i = 0; i < count; ++i)
        {
            VoiceRun& run = runs[i];
            if constexpr (kRouted)
                if (run.distinctInputs)
                    clearVoiceRoutes(run);
            storeVoiceSources(run.index, run.sources);
            lfo1Held = lfo1Held || run.anySkipped;
            if (run.rendered)
            {
                for (int s = 0; s < CSynthVoice::kOscSlots; ++s)
                    oscOutputs[s][run.index] = run.samples[s];
                fil1Out[run.index] = run.filtered1;
                fil2Out[run.index] = run.filtered2;
            }
        }
    }
}

// Voice by voice is safe while no voice reaches another within a frame: every running route
// runs in the second pass and feeds either the voice's own inputs (from its own or a shared
// source) or an engine input from a shared source (a voice's source into an engine input
// follows lastVoiceIndex, and the first pass feeds the LFO rates before the voices' LFOs
// run); no noise slot sounds (the random generator's draws must keep the voice order of
// every frame), no note waits for its voice's fade (it starts between two frames) and the
// engine is not idle (its frames are cheap already). Envelopes, the shared memos (pure
// caches) and a runaway voice touch only the voice's own state.
bool CVelmorSynthi::voiceMajorSafe(uint32_t frames) const
{
    if (idle || frames == 0 || frames > kMaxSubBlockFrames)
        return false;
    for (const CModRoute& route : modMatrix.routes)
    {
        if (!route.active || !route.enabled)
            continue;
        if (route.pass != kSecondPass)
            return false;
        const bool intoVoice = route.voiceDestinations && !route.destinationPair;
        if (!intoVoice && route.voiceSources)
            return false;
    }
    bool sounding = false;
    for (const CSynthVoice& voice : voices)
    {
        if (voice.pending.waiting)
            return false;
        if (!voice.isActive())
            continue;
        sounding = true;
        for (const OscillatorSlot& slot : voice.oscSlots)
            if (slot.type == zarn::kOscNoise)
                return false;
    }
    return sounding;
}

// The sub-block's engine-wide inputs first (LFO 2 and the followers with the shared sources'
// route products while a route runs, else the followers only), then each voice's whole
// chain for every frame, then per frame the routes into the effects, the effects and the
// bookkeeping. A voice takes exactly the steps processFrame gives it, and each frame's sum
// adds the voices in voice order; the engine-wide steps between them touch nothing a voice
// reads but the shared sources, taken per frame.
void CVelmorSynthi::processFrames(float* left, float* right, uint32_t frames)
{
    // Silence stays silence through a sub-block: nothing inside it changes the settings.
    if (idle && settingsSerial == idleSerial)
    {
        // beginFrame for the run: the running mark counts its frames, and a publish the
        // editor asked for meanwhile goes out at the run's start.
        if (!audioRunning)
        {
            frameCounter = static_cast<int>(
                std::min<int64_t>(int64_t{frameCounter} + frames, int64_t{kAudioRunningFrames} + 1));
            audioRunning = frameCounter > kAudioRunningFrames;
        }
        if (editorExchange.pending())
            publishEditorState();
        std::fill(left, left + frames, idleOutput[0]);
        if (right != nullptr)
            std::fill(right, right + frames, idleOutput[1]);
        stepIdle(frames);
        return;
    }
    if (!voiceMajorSafe(frames))
    {
        CPlugIn::processFrames(left, right, frames);
        return;
    }
    const int n = static_cast<int>(frames);

    // The routes stand through the sub-block: only the first frame can be unsettled.
    const bool settledFirst = settleRoutes();
    takeHeldLfoSamples();
    // A running route keeps the engine from going idle (quiet), so LFO 2 can run ahead.
    const bool routesLive = routed.anyLive;
    // The followers run ahead through the sub-block here; followTo steps them again from the
    // start where a frame's bookkeeping reads them (a frame with no voice may go idle).
    const double followers[] = {smoothedX,          smoothedY,           smoothedFil1Cutoff,
                                smoothedFil2Cutoff, smoothedOsc1Bipolar, smoothedOsc2Bipolar,
                                smoothedOsc3Bipolar};
    const zarn::CControlFollower gainFollowers[] = {masterFollower, ampGainFollower, ampPanFollower};
    const FrameInputs firstInputs = frameInputs(settledFirst);
    const FrameInputs laterInputs = frameInputs(true);
    for (int f = 0; f < n; ++f)
    {
        if (routesLive)
            stepLfo2(f > 0 || settledFirst);
        followControls();
        block.inputs[f] = f == 0 ? firstInputs : laterInputs;
        takeFollowers(block.inputs[f]);
        if (!routesLive)
            continue;
        for (int r = 0; r < kRouteCount; ++r)
        {
            const CModRoute& route = modMatrix.routes[r];
            if (route.active && route.enabled && !route.voiceSources)
            {
                const double a = route.amount;
                block.shares[r][f] = ((a * *route.sources[0]) * a) * a;
            }
        }
    }
    int followersAt = n - 1; // the frame whose followers they hold
    auto followTo = [&](int frame) {
        if (followersAt > frame)
        {
            smoothedX = followers[0];
            smoothedY = followers[1];
            smoothedFil1Cutoff = followers[2];
            smoothedFil2Cutoff = followers[3];
            smoothedOsc1Bipolar = followers[4];
            smoothedOsc2Bipolar = followers[5];
            smoothedOsc3Bipolar = followers[6];
            masterFollower = gainFollowers[0];
            ampGainFollower = gainFollowers[1];
            ampPanFollower = gainFollowers[2];
            followersAt = -1;
        }
        for (; followersAt < frame; ++followersAt)
            followControls();
    };

    // Per frame: the sum of the voices, and whether some voice sounded at its start.
    double sumLeft[kMaxSubBlockFrames] = {};
    double sumRight[kMaxSubBlockFrames] = {};
    bool sounding[kMaxSubBlockFrames] = {};
    int soundingVoices[kVoiceCount];
    int soundingCount = 0;
    for (int v = 0; v < kVoiceCount; ++v)
    {
        if (voices[v].isActive())
        {
            soundingVoices[soundingCount++] = v;
            continue;
        }
        VoiceSources sources; // its outputs as every frame leaves them
        stepVoiceSources(voices[v], true, false, lfo1Skipped[v], sources);
        storeVoiceSources(v, sources);
    }
    if (routesLive)
        runVoices<true>(soundingVoices, soundingCount, n, settledFirst, sumLeft, sumRight, sounding);
    else
        runVoices<false>(soundingVoices, soundingCount, n, settledFirst, sumLeft, sumRight, sounding);

    double volFactor = masterVolFactor();
    for (int f = 0; f < n; ++f)
    {
        if (idle) // the last voice ended and the tails are silent: the idle frames follow
        {
            followTo(f - 1);
            CPlugIn::processFrames(left + f, right != nullptr ? right + f : nullptr, frames - f);
            return;
        }
        beginFrame();
        if (routesLive)
        {
            feedEngineRoutes(f);
            if (masterVolIsDestination)
                volFactor = masterVolFactor();
        }
        else
        {
            stepLfo2(f > 0 || settledFirst);
        }
        if (!sounding[f]) // the quiet bookkeeping may read the followers
            followTo(f);
        float outLeft = 0.0f;
        float outRight = 0.0f;
        finishFrame(sumLeft[f], sumRight[f], !sounding[f], block.inputs[f].masterGain, volFactor, outLeft,
                    outRight, true);
        left[f] = outLeft;
        if (right != nullptr)
            right[f] = outRight;
    }
    followTo(n - 1);
}

// The XY pad and the cutoff and bipolar followers, one frame on.
void CVelmorSynthi::followControls()
{
    smoothedX = (smoothedX - xModControl) * kPadSmoothing + xModControl;
    smoothedY = (smoothedY - yModControl) * kPadSmoothing + yModControl;
    smoothedFil1Cutoff = followControl(smoothedFil1Cutoff, fil1CutoffControl, controlStep);
    smoothedFil2Cutoff = followControl(smoothedFil2Cutoff, fil2CutoffControl, controlStep);
    smoothedOsc1Bipolar = followControl(smoothedOsc1Bipolar, osc1ModBipolAmount, controlStep);
    smoothedOsc2Bipolar = followControl(smoothedOsc2Bipolar, osc2ModBipolAmount, controlStep);
    smoothedOsc3Bipolar = followControl(smoothedOsc3Bipolar, osc3ModBipolAmount, controlStep);
    masterFollower.follow(masterGain, gainFollowerFactor);
    ampGainFollower.follow(ampGain, gainFollowerFactor);
    ampPanFollower.follow(ampPan, gainFollowerFactor);
}

bool CVelmorSynthi::followersStill() const
{
    return sameBits((smoothedX - xModControl) * kPadSmoothing + xModControl, smoothedX) &&
           sameBits((smoothedY - yModControl) * kPadSmoothing + yModControl, smoothedY) &&
           sameBits(followControl(smoothedFil1Cutoff, fil1CutoffControl, controlStep), smoothedFil1Cutoff) &&
           sameBits(followControl(smoothedFil2Cutoff, fil2CutoffControl, controlStep), smoothedFil2Cutoff) &&
           sameBits(followControl(smoothedOsc1Bipolar, osc1ModBipolAmount, controlStep),
                    smoothedOsc1Bipolar) &&
           sameBits(followControl(smoothedOsc2Bipolar, osc2ModBipolAmount, controlStep),
                    smoothedOsc2Bipolar) &&
           sameBits(followControl(smoothedOsc3Bipolar, osc3ModBipolAmount, controlStep),
                    smoothedOsc3Bipolar) &&
           masterFollower.still(masterGain, gainFollowerFactor) &&
           ampGainFollower.still(ampGain, gainFollowerFactor) &&
           ampPanFollower.still(ampPan, gainFollowerFactor);
}

// With nothing sounding through them, the followers take a new value at once: a note that
// starts later, or a patch loaded in silence, starts where its controls are.
void CVelmorSynthi::snapFollowersWhileSilent()
{
    for (const CSynthVoice& voice : voices)
        if (voice.isActive())
            return;
    ampGainFollower.snap(ampGain);
    ampPanFollower.snap(ampPan);
    const bool chorusTail = chorusOn && !(chorusLeft.silent() && chorusRight.silent());
    const bool delayTail = delayOn && !(delayLeft.silent() && delayRight.silent());
    if (!chorusTail && !delayTail)
        masterFollower.snap(masterGain);
}

// True when no voice sounds (and none did at the start of the frame, so every per-voice
// output already holds 0), no route runs (so no source is read and no input moves) and
// each effect that is on is silent: from such a state, with the settings standing
// (settingsSerial), a frame gives the output of the last and changes only the LFO phases,
// the followers and the effects' write positions and glides. processFrame then takes
// only those steps.
bool CVelmorSynthi::quiet() const
{
    if (modMatrix.anyLive())
        return false;
    if (chorusOn && !(chorusLeft.silent() && chorusRight.silent()))
        return false;
    if (delayOn && !(delayLeft.silent() && delayRight.silent()))
        return false;
    return true;
}

// The glide factor is per frame at 44.1 kHz; at another rate the same time in seconds
// takes factor^(44100 / rate) per frame. One pow per change of the factor.
double CVelmorSynthi::glideAtRate(double factor)
{
    if (factor != glideFactorIn)
    {
        glideFactorIn = factor;
        glideFactorOut = std::pow(factor, glideExponent);
    }
    return glideFactorOut;
}

// The voice's filters, the state of its oscillators' outputs and its amplifier input
// are what a runaway feedback loop fills; clearing them lets the next note start clean.
void CVelmorSynthi::silenceRunawayState(CSynthVoice& voice)
{
    for (FilterSlot& slot : voice.filterSlots)
    {
        slot.ladder.reset();
        slot.comb.reset();
    }
    const int v = static_cast<int>(&voice - voices);
    for (double* outputs : oscOutputs)
        outputs[v] = 0.0;
    for (double* outputs : filterOutputs)
        outputs[v] = 0.0;
}

void CVelmorSynthi::silenceEffects()
{
    // The chorus ring is what holds the runaway samples.
    chorusLeft.clearRing();
    chorusRight.clearRing();
    delayLeft.clear();
    delayRight.clear();
    delayLeft.highPass.reset();
    delayRight.highPass.reset();
}
