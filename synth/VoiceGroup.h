#pragma once
// A voice group: up to four of the voices that sound in a sub-block of processFrames, taken
// through the whole sub-block together (CVelmorSynthi::runVoices forms the groups in voice
// order, four voices at a time). It runs where voiceMajorSafe lets the voices go one after
// another: no voice reaches another within a frame, so a group's voices need no frame of
// the others.
//
// A voice's frame is a long chain of dependent steps (the ladder's stages above all); a
// group takes the same steps for its voices side by side, so that their chains overlap in
// the processor, and where the processor has AVX2 (RenderPath.h), in lanes, one voice per
// lane (GroupLanes.h). Each voice takes exactly the steps processFrame gives it, in its
// order; only the order between voices changes, and no step of one voice reads another's
// state. What does read across voices keeps their order: each frame's sums (sumLeft,
// sumRight) add the group's voices in voice order after the groups before it, and the
// random generator's draws never happen here (no noise slot sounds, voiceMajorSafe).
//
// Two ways through a sub-block:
// - the parts (runParts): frame by frame, each frame part by part for all the voices
//   (routes fed, oscillators, filter 1, filter 2 and amplifier), for any slot and filter
//   types; where four voices hold the same kind of wavetable or FM slot, their LFOs are heard
//   or their ladders' cutoffs move apart, those parts run in lanes; the steady frames, whose
//   oscillators, routes and outputs all run in lanes, take a loop of their own with the
//   run's tests taken once (runSteady);
// - the lanes (runLanes): four start-up voices (WaveLadderLayout) with no route: their
//   sources and oscillators frame after frame, then filter 1 and the amplifier in lanes over
//   those frames, until a cutoff moves or a voice stops rendering (the parts take the rest).
//   The last such run of each group may wait in a batch (LadderAmpBatch), so that the
//   ladders of up to three groups run side by side: a ladder's frame is one chain of
//   dependent steps, and the chains of three groups overlap in the processor.
#include "synth/Lanes.h"
#include "synth/VelmorSynthi.h"

#include <utility>

namespace zarn {

struct LadderPeriods;
class CLadderLaneSteps;
struct LadderAmpRun;
struct LadderAmpBatch;
namespace render {
struct LadderAmpLanes;
struct WaveLanes;
} // namespace render

// kCount voices (1 to 4); kRouted: some route runs.
template <int kCount, bool kRouted>
class VoiceGroup
{
public:
    using VoiceRun = CVelmorSynthi::VoiceRun;
    using FrameInputs = CVelmorSynthi::FrameInputs;

    // sumLeft, sumRight and sounding: one entry per frame of the sub-block. batch (null: none)
    // takes the lanes' last run of filter 1 and the amplifier (see LadderAmpBatch).
    VoiceGroup(CVelmorSynthi& synth, VoiceRun* runs, int frames, bool settledFirst, double* sumLeft,
               double* sumRight, bool* sounding, LadderAmpBatch* batch = nullptr);

    // The whole sub-block, into the sums; the runs keep what the voices leave. With a batch,
    // the lanes may leave their last run to it: then the sums and the runs' filter outputs
    // wait for finishBatch.
    void render();

    // The sounding voices (more than four, no route) through the sub-block, four at a time,
    // the groups' lane runs in one batch; voices: the engine's, as the render moves them.
    static void renderBatched(CVelmorSynthi& synth, CVoiceBank::Voices voices, const int* soundingVoices,
                              int soundingCount, int frames, bool settledFirst, double* sumLeft,
                              double* sumRight, bool* sounding);
    // What a voice's run leaves in the engine once it ends.
    static void finishVoiceRun(CVelmorSynthi& synth, VoiceRun& run);

    // The runs the batch holds, side by side, into the sums in voice order.
    static void finishBatch(CVelmorSynthi& synth, LadderAmpBatch& batch, int frames, double* sumLeft,
                            double* sumRight);

private:
    struct PartLanes;
    struct SteadyRun;
    struct LaneFrameState;

    [[gnu::noinline]] void runParts(int first, const bool* firstLive = nullptr);
    template <class Layout>
    [[gnu::always_inline]] void frameParts(int f, const bool* live, PartLanes* lanes,
                                           unsigned ladderLanes = 0);
    [[gnu::noinline]] int runSteady(int f, const SteadyRun& steady, PartLanes& lanes);
    void takeLfoSkips(const uint32_t (&lfoSkips)[kCount]);
    [[gnu::always_inline]] unsigned beginLadderLanes(const FrameInputs& inputs, unsigned& ladderLanes,
                                                     PartLanes& lanes, CLadderLaneSteps* steps);
    bool fitsLanes() const;
    [[gnu::target("avx2")]] void runLanes();
    [[gnu::target("avx2")]] void runBatchedLanes();
    [[gnu::target("avx2"), gnu::always_inline]] void runLanesInto(LadderAmpRun& run);
    [[gnu::target("avx2"), gnu::always_inline]] int startLaneFrames(LadderAmpRun& run);
    [[gnu::target("avx2"), gnu::always_inline]] void
    startLaneSources(LadderAmpRun& run, LaneFrameState& state, CWaveTableOsc* const (&lfos)[kLaneCount],
                     int f);
    [[gnu::target("avx2"), gnu::always_inline]] bool oscillatorsInWaveLanes(LadderAmpRun& run,
                                                                            LaneFrameState& state,
                                                                            render::WaveLanes& waves,
                                                                            const FrameInputs& inputs, int f);
    [[gnu::target("avx2"), gnu::always_inline]] bool
    oscillatorsVoiceByVoice(LadderAmpRun& run, LaneFrameState& state, render::WaveLanes& waves,
                            const FrameInputs& inputs, int f);
    [[gnu::target("avx2"), gnu::always_inline]] void endLaneFrames(LadderAmpRun& run,
                                                                   const LaneFrameState& state,
                                                                   render::WaveLanes& waves,
                                                                   CWaveTableOsc* const (&lfos)[kLaneCount]);
    [[gnu::target("avx2"), gnu::always_inline]] void filterAndAmplify(LadderAmpRun& run, int from, int to,
                                                                      int latest);
    [[gnu::target("avx2"), gnu::always_inline]] static void finishRun(LadderAmpRun& run);
    [[gnu::target("avx2"), gnu::noinline, gnu::cold]] static void
    silenceRunaways(CVelmorSynthi& synth, LadderAmpRun& run, int f, int latest);
    template <bool kLevels>
    [[gnu::target("avx2"), gnu::always_inline]] static void
    ladderAmpFrameOf(CVelmorSynthi& synth, render::LadderAmpLanes& group, LadderAmpRun& run, int f,
                     int latest, bool ampsHeld);
    template <size_t... I>
    [[gnu::target("avx2"), gnu::always_inline]] static void
    filterAndAmplifyRuns(CVelmorSynthi& synth, LadderAmpRun* runs, int frames, std::index_sequence<I...>);
    [[gnu::target("avx2"), gnu::always_inline]] static void bindLanes(render::LadderAmpLanes& group,
                                                                      VoiceRun* runs);
    [[gnu::target("avx2")]] static void runBatch(CVelmorSynthi& synth, LadderAmpBatch& batch, int frames,
                                                 double* sumLeft, double* sumRight);

    CVelmorSynthi& synth;
    VoiceRun* const runs;
    const int frames;
    const bool settledFirst;
    double* const sumLeft;
    double* const sumRight;
    bool* const sounding;
    const bool lfo1Heard;
    const bool levelsMove; // FrameInputs::levelsMove, the sub-block's
    LadderAmpBatch* const batch;
};

} // namespace zarn
