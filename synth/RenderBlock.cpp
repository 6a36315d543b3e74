// The block path: processFrames, a sub-block voice by voice (VoiceGroup.h) where nothing
// couples the voices within a frame, else frame by frame (processFrame).
#include "synth/VelmorSynthi.h"

#include "dsp/ZeroBits.h"
#include "synth/FrameSteps.h"
#include "synth/VoiceSteps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>

using namespace zarn::render;

static_assert(zarn::CReplayStore<double>::kLength >= CPlugIn::kMaxSubBlockFrames,
              "the shared memos replay a whole sub-block for the next voice group");

namespace {

// Every sounding voice's glide at its fixed point: the glide's step gives each voice the
// pitch it holds, so the oscillators' update steps would repeat themselves, as without glide.
bool glidesStill(const zarn::CVoiceBank& voices, double glide)
{
    for (const CSynthVoice& voice : voices)
    {
        if (voice.isActive() &&
            !sameBits(glide * (voice.currentFrequency - voice.targetFrequency) + voice.targetFrequency,
                      voice.currentFrequency))
            return false;
    }
    return true;
}

// The sub-block's inputs with the oscillators that no route feeds still where every sounding
// voice's glide stands at its fixed point (nothing moves the voices' pitches or targets
// within a sub-block).
void holdStillGlides(const zarn::CVoiceBank& voices, const bool (&routedOsc)[CSynthVoice::kOscSlots],
                     bool settledFirst, FrameInputs& first, FrameInputs& later)
{
    if (!first.gliding || !glidesStill(voices, first.glide))
        return;
    for (int s = 0; s < CSynthVoice::kOscSlots; ++s)
    {
        first.oscStill[s] = settledFirst && !routedOsc[s];
        later.oscStill[s] = !routedOsc[s];
    }
}

// Both sides' effects on the sweeps a run took ahead.
template <class Run>
struct Swept
{
    Run& left;
    Run& right;
    const typename Run::Sweep& leftSweep;
    const typename Run::Sweep& rightSweep;

    [[gnu::always_inline]] void process(double& l, double& r)
    {
        l = left.mixInto(leftSweep, l);
        r = right.mixInto(rightSweep, r);
    }
};

} // namespace

// ---- audio thread: no allocation, no lock, no I/O ----

// beginFrame for a run of frames: the running mark counts them, and a publish the editor
// asked for meanwhile goes out at the run's start.
inline void CVelmorSynthi::beginFrames(int64_t frames)
{
    if (!audioRunning)
    {
        frameCounter = static_cast<int>(
            std::min<int64_t>(int64_t{frameCounter} + frames, int64_t{kAudioRunningFrames} + 1));
        audioRunning = frameCounter > kAudioRunningFrames;
    }
    if (editorExchange.pending())
        publishEditorState();
}

// The running routes into the effects and the master volume for one frame, in route order;
// their sources are shared ones (see voiceMajorSafe).
[[gnu::always_inline]] inline void CVelmorSynthi::feedEngineRoutes(int frame)
{
    for (int r = 0; r < kRouteCount; ++r)
    {
        const CModRoute& route = modMatrix->routes[r];
        if (!route.active || !route.enabled || (route.voiceDestinations && !route.destinationPair))
            continue;
        const double c = block.shares[r][frame];
        *route.destinations[0] += c;
        if (route.destinationPair)
            *route.destinations[1] += c;
    }
}

// The same inputs, bit for bit (but for the levels and whether they move, with butLevels).
static bool sameInputs(const FrameInputs& a, const FrameInputs& b, bool butLevels)
{
    static_assert(sizeof(FrameInputs) == 184, "compare every field");
    bool same = a.gliding == b.gliding && sameBits(a.glide, b.glide) && a.fil1ToFil2 == b.fil1ToFil2 &&
                a.fil1ToAmp == b.fil1ToAmp && a.fil2ToAmp == b.fil2ToAmp &&
                sameBits(a.fil1Cutoff, b.fil1Cutoff) && sameBits(a.fil2Cutoff, b.fil2Cutoff) &&
                sameBits(a.fil1EnvAmount, b.fil1EnvAmount) && sameBits(a.fil2EnvAmount, b.fil2EnvAmount) &&
                sameBits(a.masterGain, b.masterGain) && sameBits(a.ampGain, b.ampGain) &&
                sameBits(a.ampPan, b.ampPan);
    if (!butLevels)
        same = same && a.levelsMove == b.levelsMove &&
               sameBits(a.levels.velocityNormaliser, b.levels.velocityNormaliser);
    for (int s = 0; s < CSynthVoice::kOscSlots; ++s)
        same = same && sameBits(a.bipolar[s], b.bipolar[s]) && sameBits(a.spread[s], b.spread[s]) &&
               a.toFilter1[s] == b.toFilter1[s] && a.toFilter2[s] == b.toFilter2[s] &&
               a.oscStill[s] == b.oscStill[s] &&
               (butLevels || sameBits(a.levels.volume[s], b.levels.volume[s]));
    for (int k = 0; k < CSynthVoice::kFilterSlots; ++k)
        same = same && a.filterStill[k] == b.filterStill[k] &&
               (butLevels || sameBits(a.levels.drive[k], b.levels.drive[k]));
    return same;
}

// Voice by voice is safe while no voice reaches another within a frame: every running route
// runs in the second pass and feeds either the voice's own inputs (from its own or a shared
// source) or an engine input from a shared source (a voice's source into an engine input
// follows lastVoiceIndex, and the first pass feeds the LFO rates before the voices' LFOs
// run); no noise slot sounds (the random generator's draws must keep the voice order of
// every frame), no note waits for its voice's fade (it starts between two frames), no effect
// switch fades (the fade's end clears the effect within a frame) and the engine is not idle
// (its frames are cheap already). Moving levels reach the voices through each frame's
// inputs. Envelopes, the shared memos (pure caches) and a runaway voice touch only the
// voice's own state. With no voice sounding (the effects' tails) the block path takes only
// the effects and the bookkeeping per frame.
bool CVelmorSynthi::voiceMajorSafe(uint32_t frames) const
{
    if (idle || frames == 0 || frames > kMaxSubBlockFrames || effectsFading())
        return false;
    for (const CModRoute& route : modMatrix->routes)
    {
        if (!route.active || !route.enabled)
            continue;
        if (route.pass != kSecondPass)
            return false;
        const bool intoVoice = route.voiceDestinations && !route.destinationPair;
        if (!intoVoice && route.voiceSources)
            return false;
    }
    for (const CSynthVoice& voice : voices)
    {
        if (voice.pending.waiting)
            return false;
        if (!voice.isActive())
            continue;
        for (const OscillatorSlot& slot : voice.oscSlots)
            if (slot.type == zarn::kOscNoise)
                return false;
    }
    return true;
}

// The followers through processFrames' sub-block. The frames' inputs take them ahead, frame by
// frame, to the sub-block's end; a frame whose bookkeeping reads them (one with no voice
// sounding, which may go idle) takes them again from where the sub-block found them.
class CVelmorSynthi::SubBlockFollowers
{
    CVelmorSynthi& synth;

public:
    explicit SubBlockFollowers(CVelmorSynthi& engine)
        : synth(engine)
        , controlsHeld(engine.controlFollowersStill())
        , levelsMove(engine.movingLevels != 0)
        , levelsAtStart(engine.movingLevels)
    {
        // Moving levels are followed ahead with the others, each frame's into its inputs; the
        // voices take them frame by frame, and every voice the last frame's at the end.
        if (levelsMove)
            std::copy(std::begin(synth.levelFollowers), std::end(synth.levelFollowers),
                      levelFollowersAtStart);
    }

    // Followers at their fixed points stay there through the sub-block: their steps would
    // give every frame what they hold (the levels' steps leave the standing ones as they are).
    const bool controlsHeld;
    const bool levelsMove;

    // The followers one frame on.
    [[gnu::always_inline]] void step()
    {
        if (!controlsHeld)
            synth.followControls();
        if (levelsMove)
            synth.stepLevels();
        ++at;
    }
    // The followers at the end of frame `frame` (-1: the sub-block's start).
    void followTo(int frame)
    {
        if (controlsHeld && !levelsMove)
            return;
        if (at > frame)
            rewind();
        while (at < frame)
            step();
    }
    // followTo, and the voices' levels with them.
    void followAndGiveLevels(const zarn::CRenderPass& pass, int frame)
    {
        followTo(frame);
        if (levelsMove)
            synth.giveLevels(synth.voices.render(pass));
    }

private:
    void rewind()
    {
        synth.smoothedX = controls[0];
        synth.smoothedY = controls[1];
        synth.smoothedFil1Cutoff = controls[2];
        synth.smoothedFil2Cutoff = controls[3];
        synth.smoothedOsc1Bipolar = controls[4];
        synth.smoothedOsc2Bipolar = controls[5];
        synth.smoothedOsc3Bipolar = controls[6];
        synth.masterFollower = gains[0];
        synth.ampGainFollower = gains[1];
        synth.ampPanFollower = gains[2];
        if (levelsMove)
        {
            std::copy(std::begin(levelFollowersAtStart), std::end(levelFollowersAtStart),
                      synth.levelFollowers);
            synth.movingLevels = levelsAtStart;
        }
        at = -1;
    }

    const double controls[7] = {synth.smoothedX,           synth.smoothedY,
                                synth.smoothedFil1Cutoff,  synth.smoothedFil2Cutoff,
                                synth.smoothedOsc1Bipolar, synth.smoothedOsc2Bipolar,
                                synth.smoothedOsc3Bipolar};
    const zarn::CControlFollower gains[3] = {synth.masterFollower, synth.ampGainFollower,
                                             synth.ampPanFollower};
    const unsigned levelsAtStart;
    zarn::CControlFollower levelFollowersAtStart[kLevelCount];
    int at = -1; // the frame whose followers the engine holds
};

// The sub-block's engine-wide inputs first (LFO 2 and the followers with the shared sources'
// route products while a route runs, else the followers only), then each voice's whole
// chain for every frame, then per frame the routes into the effects, the effects and the
// bookkeeping. A voice takes exactly the steps processFrame gives it, and each frame's sum
// adds the voices in voice order; the engine-wide steps between them touch nothing a voice
// reads but the shared sources, taken per frame.
void CVelmorSynthi::processFrames(float* left, float* right, uint32_t frames)
{
    const zarn::CRenderPass pass;
    // Silence stays silence through a sub-block: nothing inside it changes the settings.
    if (idle && settingsSerial == idleSerial)
    {
        beginFrames(frames);
        std::fill(left, left + frames, idleOutput[0]);
        if (right != nullptr)
            std::fill(right, right + frames, idleOutput[1]);
        stepIdle(pass, frames);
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
    takeHeldLfoSamples(pass);
    SubBlockFollowers followers(*this);
    takeSubBlockInputs(pass, n, settledFirst, followers);

    // Per frame: the sum of the voices, and whether some voice sounded at its start.
    double sumLeft[kMaxSubBlockFrames] = {};
    double sumRight[kMaxSubBlockFrames] = {};
    bool sounding[kMaxSubBlockFrames] = {};
    sumVoices(pass, n, settledFirst, sumLeft, sumRight, sounding);

    bool allSounding = true;
    for (int f = 0; f < n && allSounding; ++f)
        allSounding = sounding[f];
    if (!allSounding)
    {
        finishEachFrame(pass, left, right, n, settledFirst, followers, sumLeft, sumRight, sounding);
        return;
    }
    if (routed.anyLive)
        finishRoutedFrames(left, right, n, sumLeft, sumRight);
    else
        finishSoundingFrames(pass, left, right, n, settledFirst, sumLeft, sumRight);
    followers.followAndGiveLevels(pass, n - 1);
}

// Each frame's engine-wide inputs into block.inputs, the followers stepped ahead to the
// sub-block's end; while a route runs, LFO 2 and the shared sources' route products too (a
// running route keeps the engine from going idle, quiet, so LFO 2 can run ahead).
inline void CVelmorSynthi::takeSubBlockInputs(const zarn::CRenderPass& pass, int frames, bool settledFirst,
                                              SubBlockFollowers& followers)
{
    const bool routesLive = routed.anyLive;
    const bool levelsMove = followers.levelsMove;
    FrameInputs firstInputs = frameInputs(settledFirst);
    FrameInputs laterInputs = frameInputs(true);
    holdStillGlides(voices, routed.osc, settledFirst, firstInputs, laterInputs);
    // With the followers held, every frame after the first takes laterInputs (but for the
    // levels, where they move): the frames a sub-block before left may hold them already.
    const bool controlsHeld = followers.controlsHeld;
    const bool laterHeld = controlsHeld && frames > 1 && block.heldThrough >= frames &&
                           sameInputs(block.inputs[1], laterInputs, levelsMove);
    block.heldThrough = controlsHeld ? std::max(laterHeld ? block.heldThrough : 0, frames) : 0;
    block.levelsAlone = controlsHeld && levelsMove;
    for (int f = 0; f < frames; ++f)
    {
        if (routesLive)
            stepLfo2(pass, f > 0 || settledFirst);
        followers.step();
        if (f == 0 || !laterHeld)
        {
            block.inputs[f] = f == 0 ? firstInputs : laterInputs;
            takeFollowers(block.inputs[f]);
        }
        else if (levelsMove)
        {
            block.inputs[f].levelsMove = true;
            takeLevelFollowers(block.inputs[f]);
        }
        if (!routesLive)
            continue;
        for (int r = 0; r < kRouteCount; ++r)
        {
            const CModRoute& route = modMatrix->routes[r];
            if (route.active && route.enabled && !route.voiceSources)
                block.shares[r][f] = CModRoute::law(route.amount, *route.sources[0]);
        }
    }
}

// Every voice through the sub-block: each sounding one's whole chain into the frames' sums
// (runVoices), a silent one's sources as every frame leaves them.
inline void CVelmorSynthi::sumVoices(const zarn::CRenderPass& pass, int frames, bool settledFirst,
                                     double* sumLeft, double* sumRight, bool* sounding)
{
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
        stepVoiceSources(voices.render(pass)[v], true, false, lfo1Skipped[v], sources);
        storeVoiceSources(v, sources);
    }
    if (routed.anyLive)
        runVoices<true>(pass, soundingVoices, soundingCount, frames, settledFirst, sumLeft, sumRight,
                        sounding);
    else
        runVoices<false>(pass, soundingVoices, soundingCount, frames, settledFirst, sumLeft, sumRight,
                         sounding);
}

// Frames some of which no voice sounds at (the effects' tails), one after another: each
// frame's routes into the effects (or LFO 2), the effects and the bookkeeping, which may read
// the followers and go idle (then the idle frames follow).
inline void CVelmorSynthi::finishEachFrame(const zarn::CRenderPass& pass, float* left, float* right,
                                           int frames, bool settledFirst, SubBlockFollowers& followers,
                                           const double* sumLeft, const double* sumRight,
                                           const bool* sounding)
{
    const bool routesLive = routed.anyLive;
    double volFactor = masterVolFactor();
    for (int f = 0; f < frames; ++f)
    {
        if (idle) // the last voice ended and the tails are silent: the idle frames follow
        {
            followers.followAndGiveLevels(pass, f - 1);
            CPlugIn::processFrames(left + f, right != nullptr ? right + f : nullptr,
                                   static_cast<uint32_t>(frames - f));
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
            stepLfo2(pass, f > 0 || settledFirst);
        }
        if (!sounding[f]) // the quiet bookkeeping may read the followers
            followers.followTo(f);
        float outLeft = 0.0f;
        float outRight = 0.0f;
        finishFrame(sumLeft[f], sumRight[f], !sounding[f], block.inputs[f].masterGain, volFactor, outLeft,
                    outRight, true);
        left[f] = outLeft;
        if (right != nullptr)
            right[f] = outRight;
    }
    followers.followAndGiveLevels(pass, frames - 1);
}

// Frames at whose start some voice sounds, with no route running: none can go quiet (so
// none idle), no frame's bookkeeping reads the followers, and nothing in them reads LFO 2 or
// the running mark. Each bookkeeping step then takes the whole run at once, as the idle
// frames take theirs (stepIdle): the running mark and a publish the editor asked for at the
// run's start, LFO 2's skips (unheard and unmoved: only its read position moves after the
// first frame), then each frame's output.
void CVelmorSynthi::finishSoundingFrames(const zarn::CRenderPass& pass, float* left, float* right, int frames,
                                         bool settledFirst, const double* sumLeft, const double* sumRight)
{
    beginFrames(frames);
    stepLfo2(pass, settledFirst);
    if (routed.lfo2 || routed.lfo2Heard)
    {
        for (int f = 1; f < frames; ++f)
            stepLfo2(pass, true);
    }
    else if (frames > 1)
    {
        lfo2.render(pass).skipSamplesAgain(static_cast<uint32_t>(frames - 1));
    }
    const double volFactor = masterVolFactor();
    // Without effects a frame's output is its sum times the gains: the frames in one loop the
    // compiler can take several at a time, unless some frame runs away (then frame by frame).
    bool finite = !wiring->chorusOn && !wiring->delayOn && right != nullptr;
    if (finite)
    {
        float outLeft[kMaxSubBlockFrames];
        float outRight[kMaxSubBlockFrames];
        for (int f = 0; f < frames; ++f)
        {
            const double gain = block.inputs[f].masterGain;
            outLeft[f] = static_cast<float>(sumLeft[f] * gain * volFactor);
            outRight[f] = static_cast<float>(sumRight[f] * gain * volFactor);
        }
        // x - x is +0 for a finite x and NaN otherwise, and a NaN stays in every sum: the
        // frames' tests four at a time.
        using Floats = float __attribute__((vector_size(4 * sizeof(float))));
        Floats spread = {};
        int f = 0;
        for (; f + 4 <= frames; f += 4)
        {
            Floats l;
            Floats r;
            std::memcpy(&l, outLeft + f, sizeof l);
            std::memcpy(&r, outRight + f, sizeof r);
            spread += (l - l) + (r - r);
        }
        for (; f < frames; ++f)
            spread[0] += (outLeft[f] - outLeft[f]) + (outRight[f] - outRight[f]);
        finite = spread[0] == 0.0f && spread[1] == 0.0f && spread[2] == 0.0f && spread[3] == 0.0f;
        if (finite)
        {
            std::copy(outLeft, outLeft + frames, left);
            std::copy(outRight, outRight + frames, right);
        }
    }
    if (!finite)
    {
        for (int f = 0; f < frames; ++f)
        {
            float outLeft = 0.0f;
            float outRight = 0.0f;
            frameOutput(sumLeft[f], sumRight[f], block.inputs[f].masterGain, volFactor, outLeft, outRight);
            left[f] = outLeft;
            if (right != nullptr)
                right[f] = outRight;
        }
    }
    // What each frame's finishFrame leaves: no frame began quiet.
    quietBefore = false;
    quietSerial = settingsSerial;
}

// Frames at whose start some voice sounds, with routes running: none can go quiet (so none
// idle) and no frame's bookkeeping reads the followers. The running mark and a publish the
// editor asked for take the run at its start. The effects take it as runs of frames (see
// CFourTapChorus::Frames): first every frame's sweeps, which the routes move and the samples
// do not (the two choruses share theirs where they match), then the samples, split where a
// frame runs away and silences the effects.
void CVelmorSynthi::finishRoutedFrames(float* left, float* right, int frames, const double* sumLeft,
                                       const double* sumRight)
{
    using ChorusRun = CFourTapChorus::Frames;
    using DelayRun = CHighPassDelay::Frames;
    beginFrames(frames);
    ChorusRun choruses[2] = {ChorusRun(chorusLeft), ChorusRun(chorusRight)};
    DelayRun delays[2] = {DelayRun(delayLeft), DelayRun(delayRight)};
    const bool paired = wiring->chorusOn && CFourTapChorus::sweepsMatch(chorusLeft, chorusRight);
    ChorusRun::Sweep chorusSweeps[2][kMaxSubBlockFrames];
    DelayRun::Sweep delaySweeps[2][kMaxSubBlockFrames];
    double volFactors[kMaxSubBlockFrames];
    // The routes into the engine's inputs, in route order (feedEngineRoutes' and the frames'
    // zeroDestinations' routes), found once for the run.
    struct Feed
    {
        const double* shares;
        double* first;
        double* second;
    };
    Feed feeds[kRouteCount];
    int feedCount = 0;
    for (int r = 0; r < kRouteCount; ++r)
    {
        const CModRoute& route = modMatrix->routes[r];
        if (route.active && route.enabled && (!route.voiceDestinations || route.destinationPair))
            feeds[feedCount++] = {block.shares[r], route.destinations[0],
                                  route.destinationPair ? route.destinations[1] : nullptr};
    }
    double volFactor = masterVolFactor();
    for (int f = 0; f < frames; ++f)
    {
        for (int i = 0; i < feedCount; ++i)
        {
            const double c = feeds[i].shares[f];
            *feeds[i].first += c;
            if (feeds[i].second != nullptr)
                *feeds[i].second += c;
        }
        if (masterVolIsDestination)
            volFactor = masterVolFactor();
        volFactors[f] = volFactor;
        if (wiring->chorusOn)
        {
            chorusSweeps[0][f] = choruses[0].sweep();
            if (!paired)
                chorusSweeps[1][f] = choruses[1].sweep();
        }
        if (wiring->delayOn)
        {
            delaySweeps[0][f] = delays[0].sweep();
            delaySweeps[1][f] = delays[1].sweep();
        }
        for (int i = 0; i < feedCount; ++i)
        {
            *feeds[i].first = 0.0;
            if (feeds[i].second != nullptr)
                *feeds[i].second = 0.0;
        }
    }
    if (paired)
        choruses[1].takeSweep(choruses[0]);
    const ChorusRun::Sweep* rightChorusSweeps = chorusSweeps[paired ? 0 : 1];

    for (int f = 0; f < frames; ++f)
    {
        float outLeft = 0.0f;
        float outRight = 0.0f;
        const bool runaway = effectsOutput(
            wiring->chorusOn, wiring->delayOn,
            Swept<ChorusRun>{choruses[0], choruses[1], chorusSweeps[0][f], rightChorusSweeps[f]},
            Swept<DelayRun>{delays[0], delays[1], delaySweeps[0][f], delaySweeps[1][f]}, sumLeft[f],
            sumRight[f], block.inputs[f].masterGain, volFactors[f], outLeft, outRight);
        left[f] = outLeft;
        if (right != nullptr)
            right[f] = outRight;
        if (runaway) // the runs' state back, the effects silenced, the runs on from there
        {
            for (int side = 0; side < 2; ++side)
            {
                choruses[side].end();
                delays[side].end();
            }
            silenceEffects();
            std::construct_at(&choruses[0], chorusLeft);
            std::construct_at(&choruses[1], chorusRight);
            std::construct_at(&delays[0], delayLeft);
            std::construct_at(&delays[1], delayRight);
        }
    }
    for (int side = 0; side < 2; ++side)
    {
        choruses[side].end();
        delays[side].end();
    }
    // The high-pass modulation the samples' steps took back.
    for (int i = 0; i < feedCount; ++i)
    {
        *feeds[i].first = 0.0;
        if (feeds[i].second != nullptr)
            *feeds[i].second = 0.0;
    }
    // What each frame's finishFrame leaves: no frame began quiet.
    quietBefore = false;
    quietSerial = settingsSerial;
}
