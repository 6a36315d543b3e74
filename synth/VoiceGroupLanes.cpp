// The voice groups' start-up lanes (VoiceGroup::runLanes) and the batch that runs the last
// lane runs of up to three groups side by side (see VoiceGroup.h). Lane vectors pass by value
// only between AVX2 functions here, all inlined into one another (see Lanes.h).
#pragma GCC diagnostic ignored "-Wpsabi"

#include "synth/VoiceGroup.h"

#include "synth/GroupLanes.h"
#include "synth/RenderPath.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

using namespace zarn::render;

namespace zarn {

// Filter 1 and the amplifier of frame f in lanes, into the run's outputs; false where a
// voice ran away. ampsHeld: the group's amplifiers held (LadderAmpLanes::holdAmps); kLevels:
// the levels move (FrameInputs::levelsMove), the frame's drive and velocity normaliser taken
// from its inputs, the lanes' own left as they are.
template <bool kLevels>
[[gnu::target("avx2"), gnu::always_inline]] static inline bool
ladderAmpFrame(LadderAmpLanes& group, LadderAmpRun& run, const FrameInputs& inputs, int f, bool ampsHeld)
{
    const Lanes zero = {};
    Lanes drive = group.outputGain;
    AmpLanes::Velocity velocity = group.amps.velocity();
    if constexpr (kLevels)
    {
        drive = everyLane(inputs.levels.drive[0]);
        velocity = group.amps.velocityAt(inputs.levels.velocityNormaliser);
    }
    const Lanes filtered1 = group.ladder(run.input1[f], drive);
    const Lanes filtered2 = inputs.fil1ToFil2 ? run.input2[f] + filtered1 : run.input2[f]; // bypass
    const Lanes ampInput =
        ((inputs.fil1ToAmp ? filtered1 : zero) + (inputs.fil2ToAmp ? filtered2 : zero)) * run.ampEnv[f];
    Lanes left;
    Lanes right;
    if (ampsHeld)
    {
        group.heldAmp(ampInput, velocity, left, right);
    }
    else
    {
        group.amps.retarget(inputs.ampGain, inputs.ampPan);
        group.amps.process(ampInput, velocity, left, right);
    }
    run.last1 = filtered1;
    run.last2 = filtered2;
    run.rendered = true;
    run.left[f] = left;
    run.right[f] = right;
    // x - x is +0 for a finite x and NaN otherwise.
    const Lanes finite = (left - left) + (right - right);
    return _mm256_movemask_pd(reinterpret_cast<__m256d>(finite == zero)) == 0xF;
}

// The runaway voices of frame f, left as finishVoiceFrame leaves them (their lanes' states
// stored before, loaded again after); `latest` the last frame whose oscillators ran (a
// runaway there leaves its samples cleared).
template <int kCount, bool kRouted>
[[gnu::target("avx2"), gnu::noinline, gnu::cold]] void
VoiceGroup<kCount, kRouted>::silenceRunaways(CVelmorSynthi& synth, LadderAmpRun& run, int f, int latest)
{
    for (int i = 0; i < kLaneCount; ++i)
    {
        if (std::isfinite(run.left[f][i]) && std::isfinite(run.right[f][i]))
            continue;
        run.left[f][i] = -0.0;
        run.right[f][i] = -0.0;
        synth.silenceRunawayState(*run.runs[i].voice);
        if (f == latest)
            std::fill(std::begin(run.runs[i].samples), std::end(run.runs[i].samples), 0.0);
        run.last1[i] = 0.0;
        run.last2[i] = 0.0;
    }
}

// Filter 1 and the amplifier of frame f in lanes, a runaway voice silenced.
template <int kCount, bool kRouted>
template <bool kLevels>
[[gnu::target("avx2"), gnu::always_inline]] inline void
VoiceGroup<kCount, kRouted>::ladderAmpFrameOf(CVelmorSynthi& synth, LadderAmpLanes& group, LadderAmpRun& run,
                                              int f, int latest, bool ampsHeld)
{
    if (ladderAmpFrame<kLevels>(group, run, synth.block.inputs[f], f, ampsHeld)) [[likely]]
        return;
    group.store();
    silenceRunaways(synth, run, f, latest);
    group.loadStates();
}

// Filter 1 and the amplifier in lanes over [from, to); `latest` as silenceRunaways's.
template <int kCount, bool kRouted>
[[gnu::target("avx2"), gnu::always_inline]] inline void
VoiceGroup<kCount, kRouted>::filterAndAmplify(LadderAmpRun& run, int from, int to, int latest)
{
    // Held amplifiers stay so: a runaway voice's reset leaves its amplifier as it is.
    run.group.holdAmps(synth.block.inputs, from, to);
    const auto frames = [&]<bool kLevels>() __attribute__((always_inline, target("avx2")))
    {
        if (run.group.ampsHeld)
            for (int f = from; f < to; ++f)
                ladderAmpFrameOf<kLevels>(synth, run.group, run, f, latest, true);
        else
            for (int f = from; f < to; ++f)
                ladderAmpFrameOf<kLevels>(synth, run.group, run, f, latest, false);
    };
    if (levelsMove)
        frames.template operator()<true>();
    else
        frames.template operator()<false>();
}

// The batch's runs' frames from their `from` to the sub-block's end, side by side, each run
// in its own lanes: each frame's ladders are one chain of dependent steps per run, and the
// runs' chains overlap.
template <int kCount, bool kRouted>
template <size_t... I>
[[gnu::target("avx2"), gnu::always_inline]] inline void
VoiceGroup<kCount, kRouted>::filterAndAmplifyRuns(CVelmorSynthi& synth, LadderAmpRun* runs, int frames,
                                                  std::index_sequence<I...>)
{
    (runs[I].group.holdAmps(synth.block.inputs, runs[I].from, frames), ...);
    const int first = std::min({runs[I].from...});
    const auto runFrames = [&]<bool kLevels>() __attribute__((always_inline, target("avx2")))
    {
        for (int f = first; f < frames; ++f)
            ((f >= runs[I].from ? ladderAmpFrameOf<kLevels>(synth, runs[I].group, runs[I], f, frames - 1,
                                                            runs[I].group.ampsHeld)
                                : void()),
             ...);
    };
    if (synth.block.inputs[0].levelsMove)
        runFrames.template operator()<true>();
    else
        runFrames.template operator()<false>();
    (runs[I].group.store(), ...);
}

// The frames after f (the result: the last of them, f if none) that would take frame f's
// held steps again: the sources held, and the same still cutoff, envelope amount and offset,
// so that nothing but the wavetable lanes moves. Each such frame's sources, slot preparation
// and ladder modulation would write what they hold.
[[gnu::target("avx2"), gnu::always_inline]] static inline int
keptWaveFrames(WaveLanes& waves, LadderAmpRun& run, const SubBlock& block, int f, int frames, bool* sounding,
               Lanes& lastSample)
{
    const FrameInputs& kept = block.inputs[f];
    const Lanes ampEnv = run.ampEnv[f];
    const Lanes zero = {};
    Lanes sample = lastSample;
    const auto frame = [&](int g, bool toFilter1, bool toFilter2)
        __attribute__((always_inline, target("avx2")))
    {
        sounding[g] = true;
        waves.volumeTo = block.inputs[g].levels.volume[0];
        sample = waves.render();
        run.input1[g] = toFilter1 ? zero + sample : zero;
        run.input2[g] = toFilter2 ? zero + sample : zero;
        run.ampEnv[g] = ampEnv;
    };
    if (f > 0 && (block.heldThrough >= frames || block.levelsAlone))
    {
        // Every frame after the first holds frame f's inputs, bit for bit, but for the levels
        // (taken per frame).
        const bool toFilter1 = kept.toFilter1[0];
        const bool toFilter2 = kept.toFilter2[0];
        for (; f + 1 < frames; ++f)
            frame(f + 1, toFilter1, toFilter2);
    }
    for (; f + 1 < frames; ++f)
    {
        const FrameInputs& next = block.inputs[f + 1];
        if (!(next.oscStill[0] && next.filterStill[0] && !next.gliding &&
              sameBits(next.fil1Cutoff, kept.fil1Cutoff) &&
              sameBits(next.fil1EnvAmount, kept.fil1EnvAmount) && sameBits(next.bipolar[0], kept.bipolar[0])))
            break;
        frame(f + 1, next.toFilter1[0], next.toFilter2[0]);
    }
    lastSample = sample;
    return f;
}

// The LFO skips the batch's runs owe, side by side where they owe as many.
template <size_t... I>
[[gnu::target("avx2"), gnu::always_inline]] static inline void skipBatchLfos(const LadderAmpRun* runs,
                                                                             std::index_sequence<I...>)
{
    const uint32_t skips = runs[0].lfoSkips;
    if (((runs[I].lfoSkips == skips) && ...))
    {
        if (skips == 0)
            return;
        CWaveTableOsc* lfos[sizeof...(I) * kLaneCount];
        ((std::copy(std::begin(runs[I].lfos), std::end(runs[I].lfos), lfos + I * kLaneCount)), ...);
        skipSamplesAgain(lfos, skips);
        return;
    }
    ((runs[I].lfoSkips > 0 ? skipSamplesAgain(runs[I].lfos, runs[I].lfoSkips) : void()), ...);
}

// What the start-up lanes carry from one frame to the next (startLaneFrames), besides the
// wavetable lanes and the LFOs: the LFOs' skips (out of line) take their array's address,
// which here would keep every field of the state in memory.
template <int kCount, bool kRouted>
struct VoiceGroup<kCount, kRouted>::LaneFrameState
{
    // Voices whose envelopes hold their sustain and whose LFOs only move on (nothing hears
    // them, see stepVoiceSources) take the same sources every frame: the LFOs' read positions
    // move on over the whole run at once (skipSamplesAgain), ahead of any other LFO step.
    bool held = false;
    uint32_t lfoSkips = 0;
    bool sourcesHeld = false; // the runs hold a held frame's sources
    bool wavesLoaded = false; // the wavetable lanes hold the slots' read positions
    // The slots' samples of the last frame the lanes read, written once the run ends: only
    // the last frame's stay in the voices' samples.
    Lanes lastSample = {};
    bool sampledInLanes = false;
    // The cutoff and envelope amount the ladders were last modulated with.
    bool modulated = false;
    double lastCutoff = 0.0;
    double lastEnvAmount = 0.0;
    // The last frame prepared the slots with filter 1 still and no glide, for this offset: a
    // frame that would do so again would write what they hold.
    bool preparedStill = false;
    double lastBipolar = 0.0;
};

// The lanes' frames up to the first where a voice stops rendering (the result; frames if
// none): each frame's sources and oscillators (the wavetable slots in lanes too while no
// update step runs in them), and filter 1 and the amplifier over the frames before one where
// a cutoff moved.
template <int kCount, bool kRouted>
[[gnu::target("avx2"), gnu::always_inline]] inline int
VoiceGroup<kCount, kRouted>::startLaneFrames(LadderAmpRun& run)
{
    WaveLanes waves;
    for (int i = 0; i < kLaneCount; ++i)
        waves.oscs[i] = &runs[i].voice->oscSlots[0].waveTableOsc;
    const bool waveLanes = waves.plain();
    waves.levelFollowed = levelsMove;
    LaneFrameState state;
    state.held = !lfo1Heard;
    for (int i = 0; i < kLaneCount; ++i)
        state.held = state.held && runs[i].voice->ampEnvelope.holdsSustain() &&
                     runs[i].voice->filterEnvelope.holdsSustain();
    CWaveTableOsc* lfos[kLaneCount];
    for (int i = 0; i < kLaneCount; ++i)
        lfos[i] = &runs[i].voice->lfo1;

    int from = run.from;
    int f = 0;
    for (; f < frames; ++f)
    {
        startLaneSources(run, state, lfos, f);
        if (!(run.live[0] && run.live[1] && run.live[2] && run.live[3]))
            break;
        const FrameInputs& inputs = synth.block.inputs[f];
        const bool moved = waveLanes && inputs.oscStill[0]
                               ? oscillatorsInWaveLanes(run, state, waves, inputs, f)
                               : oscillatorsVoiceByVoice(run, state, waves, inputs, f);
        state.modulated = true;
        state.lastCutoff = inputs.fil1Cutoff;
        state.lastEnvAmount = inputs.fil1EnvAmount;
        run.ampEnv[f] = Lanes{runs[0].sources.ampEnv, runs[1].sources.ampEnv, runs[2].sources.ampEnv,
                              runs[3].sources.ampEnv};
        if (moved)
        {
            filterAndAmplify(run, from, f, f);
            run.group.loadCoefficients();
            from = f;
        }
        else if (state.sourcesHeld && state.preparedStill && state.sampledInLanes)
        {
            const int last = keptWaveFrames(waves, run, synth.block, f, frames, sounding, state.lastSample);
            state.lfoSkips += static_cast<uint32_t>(last - f);
            f = last;
        }
    }
    endLaneFrames(run, state, waves, lfos);
    run.from = from;
    return f;
}

// Frame f's sources into the voices' runs, and which voices render it (run.live): a held
// frame's (the LFOs' skip owed) where every voice holds (LaneFrameState::held) and skipped
// its LFO's sample, else each voice's startVoiceFrame after the LFOs' skips owed so far.
template <int kCount, bool kRouted>
[[gnu::target("avx2"), gnu::always_inline]] inline void
VoiceGroup<kCount, kRouted>::startLaneSources(LadderAmpRun& run, LaneFrameState& state,
                                              CWaveTableOsc* const (&lfos)[kLaneCount], int f)
{
    const bool lfo1Still = (f > 0 || settledFirst) && !synth.routed.lfo1;
    if (state.held && lfo1Still && runs[0].skipped && runs[1].skipped && runs[2].skipped && runs[3].skipped)
    {
        // What startVoiceFrame gives each voice here, the same every frame.
        for (int i = 0; i < kLaneCount && !state.sourcesHeld; ++i)
        {
            CSynthVoice& voice = *runs[i].voice;
            voice.ampEnvelope.output = voice.ampEnvelope.sustainLevel;
            voice.filterEnvelope.output = voice.filterEnvelope.sustainLevel;
            runs[i].sources = VoiceSources{voice.ampEnvelope.output, voice.filterEnvelope.output, 0.0, true};
            runs[i].anySkipped = true;
            runs[i].rendered = true;
            run.live[i] = true;
        }
        state.sourcesHeld = true;
        sounding[f] = true;
        ++state.lfoSkips;
        return;
    }
    state.sourcesHeld = false;
    if (state.lfoSkips > 0)
        skipSamplesAgain(lfos, state.lfoSkips);
    state.lfoSkips = 0;
    for (int i = 0; i < kLaneCount; ++i)
        run.live[i] = CVelmorSynthi::startVoiceFrame(runs[i], lfo1Still, lfo1Heard, sounding[f]);
}

// Frame f's wavetable slots in lanes, into the run's filter inputs, each voice's slot and
// ladder prepared first unless they hold this frame's preparation already; true where a
// cutoff moved.
template <int kCount, bool kRouted>
[[gnu::target("avx2"), gnu::always_inline]] inline bool
VoiceGroup<kCount, kRouted>::oscillatorsInWaveLanes(LadderAmpRun& run, LaneFrameState& state,
                                                    WaveLanes& waves, const FrameInputs& inputs, int f)
{
    bool moved = false;
    // With the envelopes held, the ladders took this cutoff and envelope offset last frame:
    // their still-checks would find them so.
    const StillInputs stillInputs = state.held && state.modulated && inputs.filterStill[0] &&
                                            sameBits(inputs.fil1Cutoff, state.lastCutoff) &&
                                            sameBits(inputs.fil1EnvAmount, state.lastEnvAmount)
                                        ? StillInputs::ofFilters(1u)
                                        : StillInputs();
    const bool prepared = stillInputs.filter(0) && !inputs.gliding;
    if (!(prepared && state.preparedStill && sameBits(inputs.bipolar[0], state.lastBipolar)))
        for (int i = 0; i < kLaneCount; ++i)
            moved |= prepareWaveLadder(*runs[i].voice, runs[i].sources.filterEnv, inputs, stillInputs);
    state.preparedStill = prepared;
    state.lastBipolar = inputs.bipolar[0];
    if (!state.wavesLoaded)
        waves.load();
    state.wavesLoaded = true;
    waves.volumeTo = inputs.levels.volume[0];
    const Lanes sample = waves.render();
    state.lastSample = sample;
    state.sampledInLanes = true;
    // The sums start at +0, as renderOscillatorsAs's do.
    const Lanes zero = {};
    run.input1[f] = inputs.toFilter1[0] ? zero + sample : zero;
    run.input2[f] = inputs.toFilter2[0] ? zero + sample : zero;
    return moved;
}

// Frame f's oscillators voice after voice (renderOscillatorsAs), into the run's filter
// inputs and the voices' samples, the wavetable lanes' read positions stored first; true
// where a cutoff moved.
template <int kCount, bool kRouted>
[[gnu::target("avx2"), gnu::always_inline]] inline bool
VoiceGroup<kCount, kRouted>::oscillatorsVoiceByVoice(LadderAmpRun& run, LaneFrameState& state,
                                                     WaveLanes& waves, const FrameInputs& inputs, int f)
{
    if (state.wavesLoaded)
        waves.store();
    state.wavesLoaded = false;
    state.sampledInLanes = false; // the slots' samples written below
    state.preparedStill = false;
    bool moved = false;
    double in1[kLaneCount];
    double in2[kLaneCount];
    if (levelsMove) // the lanes take the other levels from the inputs
        for (int i = 0; i < kLaneCount; ++i)
            takeFrameLevels(*runs[i].voice, inputs);
    for (int i = 0; i < kLaneCount; ++i)
        moved |= renderOscillatorsAs<WaveLadderLayout>(*runs[i].voice, runs[i].sources.filterEnv, inputs,
                                                       runs[i].samples, in1[i], in2[i]);
    run.input1[f] = Lanes{in1[0], in1[1], in1[2], in1[3]};
    run.input2[f] = Lanes{in2[0], in2[1], in2[2], in2[3]};
    return moved;
}

// The end of the lanes' frames: the LFOs' last skips wait for the run's owner, which may
// leave them to the batch; the lanes' read positions and last samples back in the voices.
template <int kCount, bool kRouted>
[[gnu::target("avx2"), gnu::always_inline]] inline void
VoiceGroup<kCount, kRouted>::endLaneFrames(LadderAmpRun& run, const LaneFrameState& state, WaveLanes& waves,
                                           CWaveTableOsc* const (&lfos)[kLaneCount])
{
    run.lfoSkips = state.lfoSkips;
    std::copy(std::begin(lfos), std::end(lfos), std::begin(run.lfos));
    if (state.wavesLoaded)
        waves.store();
    if (state.sampledInLanes)
        for (int i = 0; i < kLaneCount; ++i)
        {
            runs[i].samples[0] = state.lastSample[i];
            runs[i].samples[1] = 0.0;
            runs[i].samples[2] = 0.0;
        }
}

// Four start-up voices with no route: the sources and oscillators of the four voices frame
// after frame, then filter 1 and the amplifier in lanes (LadderAmpLanes) over those frames:
// the ladders are one chain of dependent steps per frame, and the oscillators' work no longer
// sits between a frame's chain and the next. A run of frames ends where a cutoff moved (the
// lanes take the new coefficients from there on) or where a voice stops rendering (the
// frames from there go part by part). The whole run in AVX2 code: the lanes' steps take one
// instruction for four voices. A last run that reaches the sub-block's end waits in the
// batch, if there is one.
template <int kCount, bool kRouted>
[[gnu::target("avx2")]] void VoiceGroup<kCount, kRouted>::runLanes()
{
    // A run of its own, which nothing else can reach: the compiler need not assume that its
    // stores change the voices.
    LadderAmpRun run;
    run.runs = runs;
    runLanesInto(run);
}

// runLanes with the batch's run (a function of its own: the batch's run is memory others can
// reach, which would hold back the code of runLanes's own).
template <int kCount, bool kRouted>
[[gnu::target("avx2")]] void VoiceGroup<kCount, kRouted>::runBatchedLanes()
{
    runLanesInto(batch->open(runs));
}

template <int kCount, bool kRouted>
[[gnu::target("avx2"), gnu::always_inline]] inline void
VoiceGroup<kCount, kRouted>::runLanesInto(LadderAmpRun& run)
{
    bindLanes(run.group, runs);
    run.group.load();
    const int f = startLaneFrames(run);
    if (batch != nullptr && f == frames)
    {
        ++batch->count;
        return;
    }
    if (run.lfoSkips > 0)
        skipSamplesAgain(run.lfos, run.lfoSkips);
    filterAndAmplify(run, run.from, f, f - 1);
    run.group.store();
    if (batch != nullptr)
        finishBatch(synth, *batch, frames, sumLeft, sumRight);
    addToSums(sumLeft, run.left, f);
    addToSums(sumRight, run.right, f);
    finishRun(run);
    if (f < frames) // a voice stopped rendering: this frame's sources have run
        runParts(f, run.live);
}

// The lanes of the group's filter-1 ladders and amplifiers.
template <int kCount, bool kRouted>
[[gnu::target("avx2"), gnu::always_inline]] inline void
VoiceGroup<kCount, kRouted>::bindLanes(LadderAmpLanes& group, VoiceRun* runs)
{
    for (int i = 0; i < kLaneCount; ++i)
    {
        CSynthVoice& voice = *runs[i].voice;
        group.ladders[i] = &voice.filterSlots[0].ladder;
        for (int k = 0; k < 4; ++k)
            group.stages[k][i] = &(group.ladders[i]->*LadderAmpLanes::kStages[k]);
        group.amps.amps[i] = &voice.amp;
    }
}

// The run's filter outputs into its voices' runs.
template <int kCount, bool kRouted>
[[gnu::target("avx2"), gnu::always_inline]] inline void
VoiceGroup<kCount, kRouted>::finishRun(LadderAmpRun& run)
{
    if (run.rendered)
        for (int i = 0; i < kLaneCount; ++i)
        {
            run.runs[i].filtered1 = run.last1[i];
            run.runs[i].filtered2 = run.last2[i];
        }
}

template <int kCount, bool kRouted>
[[gnu::target("avx2")]] void VoiceGroup<kCount, kRouted>::runBatch(CVelmorSynthi& synth,
                                                                   LadderAmpBatch& batch, int frames,
                                                                   double* sumLeft, double* sumRight)
{
    static_assert(LadderAmpBatch::kRuns == 3);
    LadderAmpRun* const runs = batch.runs;
    switch (batch.count)
    {
    case 1:
        skipBatchLfos(runs, std::make_index_sequence<1>());
        filterAndAmplifyRuns(synth, runs, frames, std::make_index_sequence<1>());
        break;
    case 2:
        skipBatchLfos(runs, std::make_index_sequence<2>());
        filterAndAmplifyRuns(synth, runs, frames, std::make_index_sequence<2>());
        break;
    default:
        skipBatchLfos(runs, std::make_index_sequence<3>());
        filterAndAmplifyRuns(synth, runs, frames, std::make_index_sequence<3>());
        break;
    }
    for (int r = 0; r < batch.count; ++r)
    {
        addToSums(sumLeft, batch.runs[r].left, frames);
        addToSums(sumRight, batch.runs[r].right, frames);
        finishRun(batch.runs[r]);
    }
    batch.count = 0;
}

template <int kCount, bool kRouted>
void VoiceGroup<kCount, kRouted>::finishBatch(CVelmorSynthi& synth, LadderAmpBatch& batch, int frames,
                                              double* sumLeft, double* sumRight)
{
    if (batch.count > 0)
        runBatch(synth, batch, frames, sumLeft, sumRight);
}

// Only four start-up voices with no route take the lanes (VoiceGroup::render).
template void VoiceGroup<kLaneCount, false>::runLanes();
template void VoiceGroup<kLaneCount, false>::runBatchedLanes();
template void VoiceGroup<kLaneCount, false>::finishBatch(CVelmorSynthi&, LadderAmpBatch&, int, double*,
                                                         double*);

} // namespace zarn
