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
//   or their ladders' cutoffs move apart, those parts run in lanes;
// - the lanes (runLanes): four start-up voices (WaveLadderLayout) with no route: their
//   sources and oscillators frame after frame, then filter 1 and the amplifier in lanes over
//   those frames, until a cutoff moves or a voice stops rendering (the parts take the rest).
#include "synth/VelmorSynthi.h"

namespace zarn {

struct LadderPeriods;
class CLadderLaneSteps;

// kCount voices (1 to 4); kRouted: some route runs.
template <int kCount, bool kRouted>
class VoiceGroup
{
public:
    using VoiceRun = CVelmorSynthi::VoiceRun;
    using FrameInputs = CVelmorSynthi::FrameInputs;

    // sumLeft, sumRight and sounding: one entry per frame of the sub-block.
    VoiceGroup(CVelmorSynthi& synth, VoiceRun* runs, int frames, bool settledFirst, double* sumLeft,
               double* sumRight, bool* sounding);

    // The whole sub-block, into the sums; the runs keep what the voices leave.
    void render();

private:
    struct PartLanes;
    struct LadderAmpRun;

    [[gnu::noinline]] void runParts(int first, const bool* firstLive = nullptr);
    template <class Layout>
    [[gnu::always_inline]] void frameParts(int f, const bool* live, PartLanes* lanes,
                                           unsigned ladderLanes = 0, const LadderPeriods* periods = nullptr);
    [[gnu::always_inline]] unsigned beginLadderLanes(const FrameInputs& inputs, unsigned& ladderLanes,
                                                     const LadderPeriods* periods, CLadderLaneSteps* steps);
    bool fitsLanes() const;
    [[gnu::target("avx2")]] void runLanes();
    [[gnu::target("avx2"), gnu::always_inline]] int startLaneFrames(LadderAmpRun& run);
    [[gnu::target("avx2"), gnu::always_inline]] void filterAndAmplify(LadderAmpRun& run, int from, int to,
                                                                      int latest);

    CVelmorSynthi& synth;
    VoiceRun* const runs;
    const int frames;
    const bool settledFirst;
    double* const sumLeft;
    double* const sumRight;
    bool* const sounding;
    const bool lfo1Heard;
};

} // namespace zarn
