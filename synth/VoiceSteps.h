#pragma once
// The steps of one voice's frame that both render paths take: a filter slot's modulation and
// output, glide, the oscillator slots, the amplifier. processFrame takes them voice after
// voice; a voice group (VoiceGroup.h) takes them part by part for its voices, and with them a
// voice's run through a sub-block and its routes (VoiceGroup.cpp). Only the render includes
// this.
#include "synth/VelmorSynthi.h"

#include "dsp/ZeroBits.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace zarn::render {

constexpr double kEnvelopeSemitones = 96.0;

// A filter slot's envelope offset in semitones: the filter envelope's sample scaled by the
// slot's envelope amount, for a double or per lane (every path takes it from here).
template <class V>
[[gnu::always_inline]] inline V envelopeOffset(V filterEnv, V amount)
{
    return filterEnv * zarn::splat<V>(kEnvelopeSemitones) * amount;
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
// True when a ladder's coefficients may have moved. leads: the ladder leads its voice
// group's (CMoogLadder::updateFromInputs).
template <FilterKind kKind = FilterKind::kAny>
[[gnu::always_inline]] inline bool modulateFilter(FilterSlot& slot, double semitones, double cutoff,
                                                  bool still, bool leads = false)
{
    if (kKind == FilterKind::kLadder || (kKind == FilterKind::kAny && isLadder(slot.type)))
    {
        if (!takeLadderInputs(slot.ladder, semitones, cutoff, still))
            return false;
        slot.ladder.updateFromInputs(leads);
        return true;
    }
    if (kKind == FilterKind::kAny &&
        (slot.type == zarn::kFilterCombPlus || slot.type == zarn::kFilterCombMinus))
        slot.comb.setPitchOffset(semitones);
    return false;
}

// The frame's levels into the voice, where the sub-block's levels move (FrameInputs::levelsMove).
[[gnu::always_inline]] inline void takeFrameLevels(CSynthVoice& voice, const FrameInputs& in)
{
    voice.takeLevels(in.levels.volume, in.levels.drive, in.levels.velocityNormaliser);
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

// ---- which of a frame's inputs stand still (StillInputs, RenderTypes.h) ----

// The filter slots (bit k) holding ladders at rest (every stage's state +0) that nothing feeds
// through a run of frames: each frame's input is +0, so they give +0 and stay at rest, whatever
// their coefficients. While their other inputs stand (filterStill), their modulation may wait:
// a later one that finds its cutoff and offset where the last one left them keeps what it has,
// and one that finds them moved takes them.
template <class Inputs>
[[gnu::always_inline]] inline unsigned restingFilters(const CSynthVoice& voice, const Inputs& in)
{
    unsigned resting = 0;
    for (int k = 0; k < CSynthVoice::kFilterSlots; ++k)
    {
        const FilterSlot& slot = voice.filterSlots[k];
        const CMoogLadder& ladder = slot.ladder;
        if (in.filterUnfed[k] && isLadder(slot.type) && isPositiveZero(ladder.stage1.z1) &&
            isPositiveZero(ladder.stage2.z1) && isPositiveZero(ladder.stage3.z1) &&
            isPositiveZero(ladder.stage4.z1))
            resting |= 1u << k;
    }
    return resting;
}

// The steps whose inputs stand through frames (first, frames) of a sub-block as in frame
// `first`: a filter slot's where it is still with the same cutoff and envelope amount, the
// glide's where its inputs stand, and a slot's where its second read's offset does.
template <class Inputs>
inline StillInputs stillFrameInputs(const Inputs* inputs, int first, int frames)
{
    const Inputs& at = inputs[first];
    unsigned filters = (1u << CSynthVoice::kFilterSlots) - 1u;
    unsigned oscillators = (1u << CSynthVoice::kOscSlots) - 1u;
    bool glide = true;
    for (int f = first + 1; f < frames; ++f)
    {
        const Inputs& in = inputs[f];
        for (int s = 0; s < CSynthVoice::kOscSlots; ++s)
            if (!sameBits(in.bipolar[s], at.bipolar[s]))
                oscillators &= ~(1u << s);
        if (!(in.filterStill[0] && sameBits(in.fil1Cutoff, at.fil1Cutoff) &&
              sameBits(in.fil1EnvAmount, at.fil1EnvAmount)))
            filters &= ~1u;
        if (!(in.filterStill[1] && sameBits(in.fil2Cutoff, at.fil2Cutoff) &&
              sameBits(in.fil2EnvAmount, at.fil2EnvAmount)))
            filters &= ~2u;
        glide = glide && in.gliding == at.gliding && sameBits(in.glide, at.glide);
    }
    return StillInputs::ofFilters(filters) | StillInputs::ofOscillators(oscillators) |
           (glide ? StillInputs::ofPitch() : StillInputs());
}

// The steps of a voice's frame that would leave it as it stands through a run of frames from
// `first` on; throughRun from stillFrameInputs. A filter slot (a ladder, or none) whose voice
// holds its filter envelope's sustain takes in every frame after the first what it took in
// the first; a glide at its fixed point (or none, at the target) keeps the pitch in every
// frame. filterSteps: whether to give the filter slots' steps.
inline StillInputs heldSteps(const CSynthVoice& voice, const FrameInputs& in, StillInputs throughRun,
                             bool filterSteps)
{
    unsigned filters = 0;
    if (filterSteps && voice.filterEnvelope.holdsSustain())
        for (int k = 0; k < CSynthVoice::kFilterSlots; ++k)
        {
            const int type = voice.filterSlots[k].type;
            if (throughRun.filter(k) && (isLadder(type) || type == zarn::kFilterBypass))
                filters |= 1u << k;
        }
    const StillInputs stillInputs = StillInputs::ofFilters(filters);
    const double current = voice.currentFrequency;
    const double target = voice.targetFrequency;
    const double next = in.gliding ? in.glide * (current - target) + target : target;
    if (!(throughRun.pitch() && sameBits(next, current)))
        return stillInputs;
    unsigned oscillators = 0;
    for (int s = 0; s < CSynthVoice::kOscSlots; ++s)
    {
        const OscillatorSlot& slot = voice.oscSlots[s];
        const bool wave = slot.type == zarn::kOscWaveTable && throughRun.oscillator(s) &&
                          sameBits(slot.waveTableOsc.baseFrequency, current) &&
                          sameBits(slot.waveTableOsc.secondReadOffset, in.bipolar[s]);
        const bool fm = slot.type == zarn::kOscFM && sameBits(slot.fmOsc.carrier.baseFrequency, current);
        if (wave || fm)
            oscillators |= 1u << s;
    }
    return stillInputs | StillInputs::ofPitch() | StillInputs::ofOscillators(oscillators);
}

// Whether a voice's frame is its slots' samples and their sums alone: every slot read by the
// lanes (laneRead) or a stack in lanes (laneStacks, which no glide retunes this frame), and
// every other step of renderOscillatorsAs would leave the voice as it stands (stillInputs).
template <class Inputs>
[[gnu::always_inline]] inline bool samplesAlone(unsigned laneRead, unsigned laneStacks,
                                                StillInputs stillInputs, const Inputs& in)
{
    const StillInputs needed = StillInputs::ofEveryStep().without(StillInputs::ofOscillators(laneStacks));
    return (laneRead | laneStacks) == (1u << CSynthVoice::kOscSlots) - 1u && stillInputs.holds(needed) &&
           (laneStacks == 0 || !in.gliding);
}

// ---- the steps that read them ----

// Filter modulation and glide of a voice of the layout, ahead of its oscillator slots. True
// when filter 1's ladder coefficients may have moved. A filter slot's modulation and the
// glide in stillInputs are left out (a filter slot's, too, where its group's lanes modulated
// it this frame, modulateLadderLanes).
template <class Layout, class Inputs>
[[gnu::always_inline]] inline bool modulateAndGlide(CSynthVoice& voice, double filterEnv, const Inputs& in,
                                                    StillInputs stillInputs = {})
{
    bool moved = true;
    if (!stillInputs.filter(0))
        moved = modulateFilter<Layout::filters[0]>(voice.filterSlots[0],
                                                   envelopeOffset(filterEnv, in.fil1EnvAmount), in.fil1Cutoff,
                                                   in.filterStill[0]);
    if (!stillInputs.filter(1))
        modulateFilter<Layout::filters[1]>(voice.filterSlots[1], envelopeOffset(filterEnv, in.fil2EnvAmount),
                                           in.fil2Cutoff, in.filterStill[1]);

    if (stillInputs.pitch())
        return moved;
    if (in.gliding)
        voice.currentFrequency =
            in.glide * (voice.currentFrequency - voice.targetFrequency) + voice.targetFrequency;
    else
        voice.currentFrequency = voice.targetFrequency;
    return moved;
}

// The filters' inputs from the slots' samples of the frame, in slot order. The sums start at
// +0 and so never hold -0: a silent slot's +0 changes neither.
// For a double or lanes of them (four voices' samples; the frame's routing is every voice's).
template <class V, class Inputs>
[[gnu::always_inline]] inline void sumFilterInputs(const V (&samples)[CSynthVoice::kOscSlots],
                                                   const Inputs& in, V& in1, V& in2)
{
    V sum1 = V{};
    V sum2 = V{};
#pragma GCC unroll 3
    for (int s = 0; s < CSynthVoice::kOscSlots; ++s)
    {
        if (in.toFilter1[s])
            sum1 += samples[s];
        if (in.toFilter2[s])
            sum2 += samples[s];
    }
    in1 = sum1;
    in2 = sum2;
}

// A stack slot's frame while its inner oscillators are in lanes (CSevenOsc::enterLanes), after
// the glide's retune of it.
template <class Inputs>
[[gnu::always_inline]] inline double renderLaneStack(OscillatorSlot& slot, const Inputs& in, int s)
{
    return slot.multiOsc.renderLaneFrame(!in.oscStill[s], in.gliding);
}

// The frame samplesAlone allows, up to the filters' inputs (sumFilterInputs): the stacks' samples.
template <class Inputs>
[[gnu::always_inline]] inline void renderStacksAlone(CSynthVoice& voice, unsigned laneStacks,
                                                     const Inputs& in,
                                                     double (&samples)[CSynthVoice::kOscSlots])
{
    for (int s = 0; s < CSynthVoice::kOscSlots; ++s)
        if (laneStacks & (1u << s))
            samples[s] = renderLaneStack(voice.oscSlots[s], in, s);
}

// Filter modulation, glide and the oscillator slots of a voice of the layout; in1 and in2
// the filters' inputs. True as modulateAndGlide. Bit s of laneRead: slot s (a wavetable or
// FM slot with no update step this frame) was read by the group's lanes into samples[s];
// the steps in stillInputs are left out (modulateAndGlide's, and slot s's pitch and offset).
template <class Layout, class Inputs>
[[gnu::always_inline]] inline bool renderOscillatorsAs(CSynthVoice& voice, double filterEnv, const Inputs& in,
                                                       double (&samples)[CSynthVoice::kOscSlots], double& in1,
                                                       double& in2, unsigned laneRead = 0,
                                                       StillInputs stillInputs = {})
{
    const bool moved = modulateAndGlide<Layout>(voice, filterEnv, in, stillInputs);

    // Each slot's pitch, update and sample in turn: the slots share no state.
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
            if (!stillInputs.oscillator(s))
            {
                slot.waveTableOsc.baseFrequency = voice.currentFrequency;
                slot.waveTableOsc.setSecondReadOffset(in.bipolar[s]);
            }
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
                sample = renderLaneStack(slot, in, s);
                break;
            }
            if (!in.oscStill[s])
                slot.multiOsc.updateInner();
            sample = slot.multiOsc.renderSample(nullptr);
            break;
        case zarn::kOscFM:
            if (!stillInputs.oscillator(s))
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
    }
    sumFilterInputs(samples, in, in1, in2);
    return moved;
}

// renderOscillatorsAs<WaveLadderLayout> up to the wavetable slot's sample, for a frame with
// no update step in the slot (WaveLanes renders it); true as renderOscillatorsAs. Filter 1 in
// stillInputs: the ladder's modulation would take what it holds (false, nothing taken).
template <class Inputs>
[[gnu::always_inline]] inline bool prepareWaveLadder(CSynthVoice& voice, double filterEnv, const Inputs& in,
                                                     StillInputs stillInputs = {})
{
    const bool moved =
        modulateAndGlide<WaveLadderLayout>(voice, filterEnv, in, stillInputs) && !stillInputs.filter(0);
    CWaveTableOsc& osc = voice.oscSlots[0].waveTableOsc;
    osc.baseFrequency = voice.currentFrequency;
    osc.setSecondReadOffset(in.bipolar[0]);
    return moved;
}

} // namespace zarn::render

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
    zarn::render::renderOscillatorsAs<zarn::render::AnyLayout>(voice, filterEnv, in, samples, in1, in2);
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
    filtered2 = zarn::render::runFilter(voice.filterSlots[1], in2);

    const double ampInput = ((in.fil1ToAmp ? filtered1 : 0.0) + (in.fil2ToAmp ? filtered2 : 0.0)) * ampEnv;
    double voiceRight = 0.0;
    voice.amp.gainTarget = in.ampGain;
    voice.amp.panTarget = in.ampPan;
    const double voiceLeft = voice.amp.process(ampInput, &voiceRight);
    left = voiceLeft;
    right = voiceRight;
    return std::isfinite(voiceLeft) && std::isfinite(voiceRight);
}

inline void CVelmorSynthi::storeVoiceSources(int v, const VoiceSources& sources)
{
    ampEnvOut[v] = sources.ampEnv;
    filterEnvOut[v] = sources.filterEnv;
    lfo1Out[v] = sources.lfo1;
    lfo1Skipped[v] = sources.lfo1Skipped;
}

// ---- a voice group's steps (VoiceGroup.cpp) ----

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
        const double value = r.source != nullptr ? CModRoute::law(r.amount, *r.source) : r.shares[frame];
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
