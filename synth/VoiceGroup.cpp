// The voice groups of processFrames (see VoiceGroup.h): the groups formed and their parts;
// the start-up lanes and their batch in VoiceGroupLanes.cpp. Lane vectors pass by value only
// between AVX2 functions here, all inlined into one another, and within the DSP headers'
// kernels, which AVX2 code hands them by reference (see Lanes.h).
#pragma GCC diagnostic ignored "-Wpsabi"

#include "synth/VoiceGroup.h"

#include "synth/GroupLanes.h"
#include "synth/PartLanes.h"
#include "synth/RenderPath.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <utility>

using namespace zarn::render;

// The running routes into the voice's own inputs, in route order.
void CVelmorSynthi::planVoiceRoutes(VoiceRun& run) const
{
    run.routeCount = 0;
    run.distinctInputs = true;
    run.outputsRead = false;
    for (int r = 0; r < kRouteCount; ++r)
    {
        const CModRoute& route = modMatrix->routes[r];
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

namespace zarn {

namespace {

// The ladders' lane steps (bit k of stepping: steps[k]) spread among a frame's four voices,
// taken before voice i's oscillators: the prewarp before voice 2's, the coefficients before
// voice 3's, so that each chain overlaps a voice's work.
[[gnu::always_inline]] inline void spreadLadderSteps(CLadderLaneSteps* steps, unsigned stepping, int i)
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

// A voice's oscillators of a frame in parts (renderOscillatorsAs), out of line: the group's
// frame holds the lanes' and the frame's state in its registers, a voice's steps their own.
template <class Layout>
[[gnu::noinline]] void renderVoicePart(VoiceRun& run, const FrameInputs& inputs, unsigned laneRead,
                                       StillInputs stillInputs)
{
    renderOscillatorsAs<Layout>(*run.voice, run.sources.filterEnv, inputs, run.samples, run.in1, run.in2,
                                laneRead, stillInputs);
}

} // namespace

template <int kCount, bool kRouted>
VoiceGroup<kCount, kRouted>::VoiceGroup(CVelmorSynthi& synth, VoiceRun* runs, int frames, bool settledFirst,
                                        double* sumLeft, double* sumRight, bool* sounding,
                                        LadderAmpBatch* batch)
    : synth(synth)
    , runs(runs)
    , frames(frames)
    , settledFirst(settledFirst)
    , sumLeft(sumLeft)
    , sumRight(sumRight)
    , sounding(sounding)
    , lfo1Heard(kRouted && synth.routed.lfo1Heard)
    , levelsMove(synth.block.inputs[0].levelsMove)
    , batch(batch)
{}

// The parts from frame `first` to the sub-block's end, in the general layout. firstLive
// (null: none): the voices live in frame `first`, whose sources have run already (the
// lanes stopped there, see runLanes).
template <int kCount, bool kRouted>
void VoiceGroup<kCount, kRouted>::runParts(int first, const bool* firstLive)
{
    // The stacks hold their inner oscillators in lanes over the run: nothing but their own
    // frames touches the inners within a sub-block.
    for (int i = 0; i < kCount; ++i)
    {
        runs[i].laneStacks = 0;
        for (int s = 0; s < CSynthVoice::kOscSlots && zarn::lanesSelected(); ++s)
        {
            OscillatorSlot& slot = runs[i].voice->oscSlots[s];
            if (slot.type == zarn::kOscMulti && slot.multiOsc.enterLanes())
                runs[i].laneStacks |= 1u << s;
        }
    }
    // Filter slots whose ladders rest in every voice: while their inputs stand, the lanes
    // leave their modulation to wait as each voice's steps do.
    unsigned allResting = ~0u;
    for (int i = 0; i < kCount; ++i)
    {
        runs[i].restingFilters = restingFilters(*runs[i].voice, synth.block.inputs[first]);
        allResting &= runs[i].restingFilters;
    }
    // Fewer than four voices take no lanes: none to test for in their frames.
    constexpr bool kLanes = kCount == kLaneCount;
    PartLanes lanes;
    if constexpr (kLanes)
        lanes.fit(runs, lfo1Heard, PartLanes::unheardSlots(synth, synth.block.inputs[first]), levelsMove);
    // Start-up voices take only their layout's steps, with no type test per frame (four go
    // through the lanes where they can).
    bool waveLadder = !kLanes;
    for (int i = 0; i < kCount && waveLadder; ++i)
        waveLadder = fitsLayout<WaveLadderLayout>(*runs[i].voice);
    // The steps that would leave each voice as it stands: in the first frame (the runs' own
    // from the start), and after it (stillAfter, the runs' from the second frame on).
    const StillInputs throughRun = stillFrameInputs(synth.block.inputs, first, frames);
    StillInputs stillAfter[kCount];
    StillInputs allStillAfter = StillInputs::ofEveryStep();
    for (int i = 0; i < kCount; ++i)
    {
        runs[i].stillInputs = heldSteps(*runs[i].voice, synth.block.inputs[first], throughRun, false);
        stillAfter[i] = heldSteps(*runs[i].voice, synth.block.inputs[first], throughRun, true);
        allStillAfter = allStillAfter & stillAfter[i];
    }
    // Voices whose envelopes hold their sustain take the same envelope samples in every frame
    // after the first. Where their LFOs only move on (nothing hears them, nothing feeds their
    // update step), the same sources: the LFOs' read positions move on over the run at once
    // (skipSamplesAgain); where the lanes read their LFOs, only the LFO's sample is new.
    bool sourcesHeld[kCount];
    bool envelopesHeld[kCount];
    uint32_t lfoSkips[kCount] = {};
    for (int i = 0; i < kCount; ++i)
    {
        envelopesHeld[i] =
            runs[i].voice->ampEnvelope.holdsSustain() && runs[i].voice->filterEnvelope.holdsSustain();
        sourcesHeld[i] = !lfo1Heard && !synth.routed.lfo1 && envelopesHeld[i];
    }
    SteadyRun steady;
    if constexpr (kLanes)
        steady.take(runs, lanes, synth.routed.lfo1, stillAfter, allStillAfter, allResting, envelopesHeld);
    for (int f = first; f < frames; ++f)
    {
        if (f == first + 1)
            for (int i = 0; i < kCount; ++i)
                runs[i].stillInputs = stillAfter[i];
        if constexpr (kLanes)
            if (steady.fits && f > first && lanes.allLive)
            {
                f = runSteady(f, steady, lanes);
                if (f == frames)
                    break;
            }
        bool live[kCount];
        bool allLive = true;
        if (f == first && firstLive != nullptr)
        {
            for (int i = 0; i < kCount; ++i)
            {
                live[i] = firstLive[i];
                allLive = allLive && live[i];
            }
        }
        else
        {
            const bool lfo1Still = (f > 0 || settledFirst) && !synth.routed.lfo1;
            bool lfosRead = false;
            if constexpr (kLanes)
                lfosRead = lanes.readLfos(runs, lfo1Still);
#pragma GCC unroll 4
            for (int i = 0; i < kCount; ++i)
            {
                // after the first frame, its LFO's skip (run.skipped) only moves the position
                if (f > first && sourcesHeld[i] && runs[i].skipped)
                {
                    ++lfoSkips[i];
                    sounding[f] = true;
                    live[i] = true;
                    continue;
                }
                if (f > first && lfosRead && envelopesHeld[i])
                {
                    // the envelopes' steps would give the sustain levels they gave before
                    runs[i].sources.lfo1 = lanes.read[i];
                    sounding[f] = true;
                    live[i] = true;
                    continue;
                }
                live[i] = CVelmorSynthi::startVoiceFrame(runs[i], lfo1Still, lfo1Heard, sounding[f],
                                                         lfosRead ? &lanes.read[i] : nullptr);
                allLive = allLive && live[i];
            }
        }
        if constexpr (kLanes)
        {
            lanes.allLive = allLive;
            const FrameInputs& inputs = synth.block.inputs[f];
            const StillInputs still = StillInputs::ofStillFilters(inputs);
            const unsigned ladderSlots = lanes.ladderSlots & ~(f == first ? 0u : allStillAfter.filters()) &
                                         ~(allResting & still.filters());
            frameParts<AnyLayout>(f, live, &lanes, allLive ? ladderSlots : 0u);
        }
        else if (waveLadder)
        {
            frameParts<WaveLadderLayout>(f, live, nullptr);
        }
        else
        {
            frameParts<AnyLayout>(f, live, nullptr);
        }
    }
    if constexpr (kLanes)
        lanes.store(runs);
    takeLfoSkips(lfoSkips);
    for (int i = 0; i < kCount; ++i)
        for (OscillatorSlot& slot : runs[i].voice->oscSlots)
            if (slot.multiOsc.inLanes)
                slot.multiOsc.leaveLanes();
}

// What the steady frames of a run of four voices take (runSteady), fixed for the run: every
// voice renders, its LFO is read in lanes, its routes are fed and its outputs taken in lanes,
// its pitch stands after the first frame (its run's stillInputs then), and every slot is a
// stack in lanes (stacks) or read in lanes (readSlots) with its pitch and second read's offset
// standing.
template <int kCount, bool kRouted>
struct VoiceGroup<kCount, kRouted>::SteadyRun
{
    bool fits = false;
    unsigned readSlots = 0;
    unsigned stacks = 0;
    bool outputsRead = false;  // some route reads the voices' outputs: each frame stores them
    StillInputs allStillAfter; // the steps every voice leaves out after the first frame
    unsigned allResting = 0;
    const bool* envelopesHeld = nullptr;
    // For each set of still filter slots (bit k, filterStill[k]): the filter slots that every
    // voice leaves out (its steps after the first frame, or resting).
    StillInputs filtersLeftOut[1u << CSynthVoice::kFilterSlots];

    // stillAfter: each voice's stillInputs after the first frame.
    void take(const VoiceRun* runs, const PartLanes& lanes, bool lfo1Routed, const StillInputs* stillAfter,
              StillInputs allStill, unsigned resting, const bool* envelopes)
    {
        allStillAfter = allStill;
        allResting = resting;
        envelopesHeld = envelopes;
        fits = lanes.outputsFit && (!kRouted || lanes.routesFit) && lanes.lfosFit && !lfo1Routed;
        readSlots = lanes.fmSlot >= 0 ? 1u << lanes.fmSlot : 0u;
        stacks = ~0u;
        for (int s = 0; s < CSynthVoice::kOscSlots; ++s)
            readSlots |= lanes.wavesFit[s] ? 1u << s : 0u;
        for (int i = 0; i < kCount; ++i)
            stacks &= runs[i].laneStacks;
        fits = fits && (readSlots | stacks) == (1u << CSynthVoice::kOscSlots) - 1u;
        const StillInputs needed = StillInputs::ofPitch() | StillInputs::ofOscillators(readSlots);
        for (int i = 0; i < kCount; ++i)
        {
            fits = fits && stillAfter[i].holds(needed);
            outputsRead = outputsRead || runs[i].outputsRead;
        }
        for (unsigned still = 0; still < std::size(filtersLeftOut); ++still)
        {
            filtersLeftOut[still] = StillInputs::ofEveryStep();
            for (int i = 0; i < kCount; ++i)
                filtersLeftOut[still] =
                    filtersLeftOut[still] &
                    (stillAfter[i] | StillInputs::ofFilters(runs[i].restingFilters & still));
        }
    }
};

// Frames from f on (f past the run's first, every voice rendered in frame f - 1) while they
// are steady: the run's conditions (SteadyRun) hold and the frame's inputs leave every
// voice's frame its samples alone (see samplesAlone) but for its filter slots' modulation.
// Each such frame takes frameParts' steps for that case, with none of its tests, the filter
// inputs summed in lanes; a frame whose voice ends goes on in the parts from where it
// stands. Gives the first frame it did not take, which the parts take.
template <int kCount, bool kRouted>
int VoiceGroup<kCount, kRouted>::runSteady(int f, const SteadyRun& steady, PartLanes& lanes)
{
    for (; f < frames; ++f)
    {
        const FrameInputs& inputs = synth.block.inputs[f];
        unsigned stillSlots = 0;
        for (int s = 0; s < CSynthVoice::kOscSlots; ++s)
            stillSlots |= inputs.oscStill[s] ? 1u << s : 0u;
        if ((steady.readSlots & ~stillSlots) != 0 || (steady.stacks != 0 && inputs.gliding))
            return f;
        // Every voice rendered the last frame, so each is active: the LFOs are read in lanes,
        // and the sources take startVoiceFrame's steps but its tests (lfo1Skipped stays false,
        // rendered true).
        lanes.frame(lanes.lfos, lanes.lfosLoaded, true);
        bool live[kCount];
        bool allLive = true;
#pragma GCC unroll 4
        for (int i = 0; i < kCount; ++i)
        {
            VoiceSources& sources = runs[i].sources;
            sources.lfo1 = lanes.read[i];
            live[i] = true;
            if (steady.envelopesHeld[i])
                continue;
            CSynthVoice& voice = *runs[i].voice;
            sources.ampEnv = voice.ampEnvelope.process();
            sources.filterEnv = voice.filterEnvelope.process();
            live[i] = voice.isActive();
            allLive = allLive && live[i];
        }
        sounding[f] = true;
        lanes.allLive = allLive;
        if (!allLive)
        {
            // the voice's LFO is no longer read in lanes: the parts take the next frames
            frameParts<AnyLayout>(f, live, &lanes, 0u);
            return f + 1;
        }
        if (levelsMove)
            for (int i = 0; i < kCount; ++i)
                takeFrameLevels(*runs[i].voice, inputs);
        if constexpr (kRouted)
        {
            for (int i = 0; i < kCount; ++i)
                synth.storeVoiceSources(runs[i].index, runs[i].sources);
            feedRouteLanes(lanes.routes, f);
        }
        const StillInputs still = StillInputs::ofStillFilters(inputs);
        unsigned ladderLanes =
            lanes.ladderSlots & ~steady.allStillAfter.filters() & ~(steady.allResting & still.filters());
        CLadderLaneSteps steps[CSynthVoice::kFilterSlots];
        unsigned stepping = 0;
        if constexpr (kRouted)
            if ((ladderLanes | lanes.outputs.following) != 0)
                stepping = beginLadderLanes(inputs, ladderLanes, lanes, steps);
        lanes.readSlots(runs, steady.readSlots, inputs);
        // Each voice's filter slots that neither the lanes nor its stillInputs leave out (see
        // renderOscillatorsAs): their states and memos are apart from the stacks' and the lane
        // steps', so they go first.
        if (!(StillInputs::ofFilters(ladderLanes) | steady.filtersLeftOut[still.filters()]).everyFilter())
            for (int i = 0; i < kCount; ++i)
            {
                const StillInputs stillInputs = StillInputs::ofFilters(ladderLanes) | runs[i].stillInputs |
                                                (StillInputs::ofFilters(runs[i].restingFilters) & still);
                if (!stillInputs.everyFilter())
                    modulateAndGlide<AnyLayout>(*runs[i].voice, runs[i].sources.filterEnv, inputs,
                                                stillInputs);
            }
            // the ladders' lane steps spread among the stacks, as frameParts spreads them
#pragma GCC unroll 4
        for (int i = 0; i < kCount; ++i)
        {
            if constexpr (kRouted)
                spreadLadderSteps(steps, stepping, i);
            renderStacksAlone(*runs[i].voice, steady.stacks, inputs, runs[i].samples);
        }
        for (int k = 0; k < CSynthVoice::kFilterSlots; ++k)
            if (stepping & (1u << k))
                steps[k].finish();
        lanes.finishVoices(synth, runs, inputs, sumLeft[f], sumRight[f], true);
        if constexpr (kRouted)
            if (steady.outputsRead)
                for (int i = 0; i < kCount; ++i)
                    synth.endVoiceRoutes(runs[i]);
    }
    return f;
}

// One frame of the group's voices that are live in it, part by part, after their sources.
// Each voice leaves out the steps of its run's stillInputs (see heldSteps), its resting
// filters' while their inputs are still, and the ladders the lanes take. lanes (null: none)
// reads the slots the group's lanes read this frame, once the routes are fed and the
// ladders' lane steps begun. Bit k of ladderLanes: the four voices, all live, hold ladders
// in filter slot k.
template <int kCount, bool kRouted>
template <class Layout>
[[gnu::always_inline]] inline void
VoiceGroup<kCount, kRouted>::frameParts(int f, const bool* live, PartLanes* lanes, unsigned ladderLanes)
{
    const FrameInputs& inputs = synth.block.inputs[f];
    if (levelsMove)
        for (int i = 0; i < kCount; ++i)
            takeFrameLevels(*runs[i].voice, inputs);
    if constexpr (kRouted)
    {
        if (lanes != nullptr && lanes->routesFit && lanes->allLive)
        {
            for (int i = 0; i < kCount; ++i)
                synth.storeVoiceSources(runs[i].index, runs[i].sources);
            feedRouteLanes(lanes->routes, f);
        }
        else
        {
#pragma GCC unroll 4
            for (int i = 0; i < kCount; ++i)
                if (live[i])
                    synth.feedVoiceRoutes(runs[i], f);
        }
    }
    // The ladders' lane steps, their stages spread among the lane reads and the voices'
    // oscillators (see CLadderLaneSteps): bit k, filter slot k's.
    CLadderLaneSteps steps[CSynthVoice::kFilterSlots];
    unsigned stepping = 0;
    if constexpr (kRouted && kCount == kLaneCount)
        if (lanes != nullptr && (ladderLanes | lanes->outputs.following) != 0)
            stepping = beginLadderLanes(inputs, ladderLanes, *lanes, steps);
    const unsigned laneRead = lanes != nullptr ? lanes->readOscillators(runs, inputs) : 0u;
    const StillInputs still = StillInputs::ofStillFilters(inputs);
    unsigned alone = 0; // bit i: voice i's frame is its samples alone (samplesAlone)
#pragma GCC unroll 4
    for (int i = 0; i < kCount; ++i)
    {
        if constexpr (kRouted && kCount == kLaneCount)
            spreadLadderSteps(steps, stepping, i);
        const StillInputs stillInputs = StillInputs::ofFilters(ladderLanes) | runs[i].stillInputs |
                                        (StillInputs::ofFilters(runs[i].restingFilters) & still);
        if (live[i] && samplesAlone(laneRead, runs[i].laneStacks, stillInputs, inputs))
        {
            renderStacksAlone(*runs[i].voice, runs[i].laneStacks, inputs, runs[i].samples);
            alone |= 1u << i;
        }
        else if (live[i])
        {
            renderVoicePart<Layout>(runs[i], inputs, laneRead, stillInputs);
        }
    }
    for (int k = 0; k < CSynthVoice::kFilterSlots; ++k)
        if (stepping & (1u << k))
            steps[k].finish();
    // Where the output lanes take all four voices, they sum the filters' inputs in lanes.
    bool sumsInLanes = false;
    if constexpr (kCount == kLaneCount)
        sumsInLanes = lanes != nullptr && lanes->outputsFit && lanes->allLive && alone == 0xFu;
    if (!sumsInLanes)
    {
#pragma GCC unroll 4
        for (int i = 0; i < kCount; ++i)
            if (alone & (1u << i))
                sumFilterInputs(runs[i].samples, inputs, runs[i].in1, runs[i].in2);
    }
    if (lanes == nullptr || !lanes->finishVoices(synth, runs, inputs, sumLeft[f], sumRight[f], sumsInLanes))
    {
#pragma GCC unroll 4
        for (int i = 0; i < kCount; ++i)
            if (live[i])
                runs[i].filtered1 = runFilter<Layout::filters[0]>(runs[i].voice->filterSlots[0], runs[i].in1);
#pragma GCC unroll 4
        for (int i = 0; i < kCount; ++i)
            if (live[i])
                synth.finishVoiceFrame(runs[i], inputs, sumLeft[f], sumRight[f]);
    }
    if constexpr (kRouted)
    {
#pragma GCC unroll 4
        for (int i = 0; i < kCount; ++i)
            if (live[i])
                synth.endVoiceRoutes(runs[i]);
    }
}

// The four voices' filter slots that hold ladders whose cutoff offsets moved apart this
// frame, modulated with their cutoff steps begun in lanes: bit k, filter slot k, in the
// result. The slots whose voices bring one offset (notes begun together) and hold the same
// modulation are modulated in their first voice alone, the others following it in the output
// lanes (OutputLanes::lead), and stay in ladderLanes; the rest of those take the shared memos
// and leave ladderLanes. A slot whose ladders stop following takes the lead's modulation first.
template <int kCount, bool kRouted>
[[gnu::always_inline]] inline unsigned
VoiceGroup<kCount, kRouted>::beginLadderLanes(const FrameInputs& inputs, unsigned& ladderLanes,
                                              PartLanes& lanes, CLadderLaneSteps* steps)
{
    const LadderPeriods* periods = lanes.periods;
    unsigned stepping = 0;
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
            semitones[k][i] = envelopeOffset(filterEnv, envAmounts[k]);
    }
#pragma GCC unroll 2
    for (int k = 0; k < CSynthVoice::kFilterSlots; ++k)
    {
        const unsigned bit = 1u << k;
        const bool same = (ladderLanes & bit) && sameOffsets(voices, k, semitones[k]);
        if (same && lanes.outputsFit && lanes.outputs.lead(k))
        {
            // the next group's lead replays this one's cutoff steps (CLadderStepMemo)
            if (modulateLeadLanes(voices, k, semitones[k][0], cutoffs[k], inputs.filterStill[k], periods[k],
                                  steps[k]))
                stepping |= bit;
            continue;
        }
        lanes.outputs.release(k);
        if (!(ladderLanes & bit) || same)
            ladderLanes &= ~bit;
        else if (modulateLadderLanes(voices, k, semitones[k], cutoffs[k], inputs.filterStill[k], periods[k],
                                     steps[k]))
            stepping |= bit;
    }
    return stepping;
}

// The LFOs' skips that runParts counted, four voices' side by side where they took as many.
template <int kCount, bool kRouted>
void VoiceGroup<kCount, kRouted>::takeLfoSkips(const uint32_t (&lfoSkips)[kCount])
{
    if constexpr (kCount == kLaneCount)
    {
        bool same = zarn::lanesSelected();
        for (int i = 1; i < kLaneCount; ++i)
            same = same && lfoSkips[i] == lfoSkips[0];
        if (same && lfoSkips[0] > 0)
        {
            CWaveTableOsc* lfos[kLaneCount];
            for (int i = 0; i < kLaneCount; ++i)
                lfos[i] = &runs[i].voice->lfo1;
            skipSamplesAgain(lfos, lfoSkips[0]);
            return;
        }
    }
    for (int i = 0; i < kCount; ++i)
        if (lfoSkips[i] > 0)
            runs[i].voice->lfo1.skipSamplesAgain(lfoSkips[i]);
}

// The slot and filter types change only with the settings, never inside a sub-block; without
// a route, nothing moves the lanes' other inputs within it. Without AVX2 the lanes would take
// two instructions each and gain nothing: the parts.
template <int kCount, bool kRouted>
bool VoiceGroup<kCount, kRouted>::fitsLanes() const
{
    bool waveLadder = kCount == kLaneCount && !kRouted && zarn::lanesSelected();
    for (int i = 0; i < kCount; ++i)
        waveLadder = waveLadder && fitsLayout<WaveLadderLayout>(*runs[i].voice);
    return waveLadder;
}

template <int kCount, bool kRouted>
void VoiceGroup<kCount, kRouted>::render()
{
    if constexpr (kCount == kLaneCount && !kRouted)
    {
        if (fitsLanes())
        {
            if (batch != nullptr)
                runBatchedLanes();
            else
                runLanes();
            return;
        }
    }
    if (batch != nullptr)
        VoiceGroup<kLaneCount, false>::finishBatch(synth, *batch, frames, sumLeft, sumRight);
    runParts(0);
}

} // namespace zarn

// Up to four voices side by side, frame by frame: each voice's ladder is one long chain of
// dependent steps per frame, and the chains of a group overlap in the processor. Each
// frame still adds the voices in voice order.
template <bool kRouted>
void CVelmorSynthi::runVoices(const zarn::CRenderPass& pass, const int* soundingVoices, int soundingCount,
                              int frames, bool settledFirst, double* sumLeft, double* sumRight,
                              bool* sounding)
{
    constexpr int kGroup = 4;
    if constexpr (!kRouted)
    {
        if (soundingCount > kGroup)
        {
            zarn::VoiceGroup<kGroup, false>::renderBatched(*this, voices.render(pass), soundingVoices,
                                                           soundingCount, frames, settledFirst, sumLeft,
                                                           sumRight, sounding);
            return;
        }
    }
    for (int first = 0; first < soundingCount; first += kGroup)
    {
        const int count = std::min(kGroup, soundingCount - first);
        VoiceRun runs[kGroup];
        for (int i = 0; i < count; ++i)
        {
            const int v = soundingVoices[first + i];
            runs[i].voice = &voices.render(pass)[v];
            runs[i].index = v;
            runs[i].skipped = lfo1Skipped[v];
            if constexpr (kRouted)
                planVoiceRoutes(runs[i]);
        }
        switch (count)
        {
        case 1:
            zarn::VoiceGroup<1, kRouted>(*this, runs, frames, settledFirst, sumLeft, sumRight, sounding)
                .render();
            break;
        case 2:
            zarn::VoiceGroup<2, kRouted>(*this, runs, frames, settledFirst, sumLeft, sumRight, sounding)
                .render();
            break;
        case 3:
            zarn::VoiceGroup<3, kRouted>(*this, runs, frames, settledFirst, sumLeft, sumRight, sounding)
                .render();
            break;
        default:
            zarn::VoiceGroup<kGroup, kRouted>(*this, runs, frames, settledFirst, sumLeft, sumRight, sounding)
                .render();
            break;
        }
        for (int i = 0; i < count; ++i)
            zarn::VoiceGroup<kGroup, kRouted>::finishVoiceRun(*this, runs[i]);
    }
}

namespace zarn {

// What a voice's run leaves in the engine: its routed inputs cleared (where the run left them
// to its end), its sources, its LFO's skip mark and its last rendered frame's outputs.
template <int kCount, bool kRouted>
void VoiceGroup<kCount, kRouted>::finishVoiceRun(CVelmorSynthi& synth, VoiceRun& run)
{
    if constexpr (kRouted)
        if (run.distinctInputs)
            synth.clearVoiceRoutes(run);
    synth.storeVoiceSources(run.index, run.sources);
    synth.lfo1Held = synth.lfo1Held || run.anySkipped;
    if (run.rendered)
    {
        for (int s = 0; s < CSynthVoice::kOscSlots; ++s)
            synth.oscOutputs[s][run.index] = run.samples[s];
        synth.fil1Out[run.index] = run.filtered1;
        synth.fil2Out[run.index] = run.filtered2;
    }
}

// More than four voices with no route: the groups' last lane runs of filter 1 and the
// amplifier wait in a batch and run side by side (see LadderAmpBatch). Nothing reads a voice's
// outputs or inputs before the sub-block's end, so each run's outputs are stored once all
// ran.
template <int kCount, bool kRouted>
void VoiceGroup<kCount, kRouted>::renderBatched(CVelmorSynthi& synth, CVoiceBank::Voices voices,
                                                const int* soundingVoices, int soundingCount, int frames,
                                                bool settledFirst, double* sumLeft, double* sumRight,
                                                bool* sounding)
{
    LadderAmpBatch& batch = *synth.ladderAmpBatch;
    batch.count = 0;
    VoiceRun runs[CVelmorSynthi::kVoiceCount];
    for (int first = 0; first < soundingCount; first += kLaneCount)
    {
        const int count = std::min(kLaneCount, soundingCount - first);
        VoiceRun* group = runs + first;
        for (int i = 0; i < count; ++i)
        {
            const int v = soundingVoices[first + i];
            group[i].voice = &voices[v];
            group[i].index = v;
            group[i].skipped = synth.lfo1Skipped[v];
        }
        switch (count)
        {
        case 1:
            VoiceGroup<1, false>(synth, group, frames, settledFirst, sumLeft, sumRight, sounding, &batch)
                .render();
            break;
        case 2:
            VoiceGroup<2, false>(synth, group, frames, settledFirst, sumLeft, sumRight, sounding, &batch)
                .render();
            break;
        case 3:
            VoiceGroup<3, false>(synth, group, frames, settledFirst, sumLeft, sumRight, sounding, &batch)
                .render();
            break;
        default:
            VoiceGroup<kLaneCount, false>(synth, group, frames, settledFirst, sumLeft, sumRight, sounding,
                                          &batch)
                .render();
            break;
        }
    }
    finishBatch(synth, batch, frames, sumLeft, sumRight);
    for (int i = 0; i < soundingCount; ++i)
        finishVoiceRun(synth, runs[i]);
}

LadderAmpBatch* newLadderAmpBatch()
{
    return new LadderAmpBatch;
}

void LadderAmpBatchDelete::operator()(LadderAmpBatch* batch) const
{
    delete batch;
}

} // namespace zarn

// The lanes' tail (VoiceGroupLanes.cpp) continues in the parts.
template void zarn::VoiceGroup<zarn::kLaneCount, false>::runParts(int, const bool*);

template void CVelmorSynthi::runVoices<false>(const zarn::CRenderPass&, const int*, int, int, bool, double*,
                                              double*, bool*);
template void CVelmorSynthi::runVoices<true>(const zarn::CRenderPass&, const int*, int, int, bool, double*,
                                             double*, bool*);
