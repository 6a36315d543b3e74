#pragma once
// The engine-wide steps of a frame that both render paths take: processFrame (Render.cpp) once
// per frame, processFrames (RenderBlock.cpp) per frame or once per sub-block. Only the render
// includes this.
#include "synth/VelmorSynthi.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace zarn::render {

// Per-frame followers: the XY pad (y = (y - c) * 0.999 + c) and the filter cutoffs and
// bipolar amounts (y = (c - y) * 0.0005 + y at 44.1 kHz, 45 ms; controlStep holds the same
// time at the prepared rate).
constexpr double kPadSmoothing = 0.999;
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

} // namespace zarn::render

// The frame's start: the running mark and a publish that found the editor busy.
[[gnu::always_inline]] inline void CVelmorSynthi::beginFrame()
{
    if (!audioRunning && ++frameCounter > kAudioRunningFrames)
        audioRunning = true;
    if (editorExchange.pending())
        publishEditorState();
}

// An LFO that no route reads only moves its phase; its sample is formed when a route
// starts reading it (the first pass reads the previous frame's sample).
inline void CVelmorSynthi::takeHeldLfoSamples(const zarn::CRenderPass& pass)
{
    if (routed.lfo1Heard && lfo1Held)
    {
        for (int v = 0; v < kVoiceCount; ++v)
            if (lfo1Skipped[v])
                lfo1Out[v] = voices.render(pass)[v].lfo1.heldSample();
        lfo1Held = false;
    }
    if (routed.lfo2Heard && lfo2Skipped)
    {
        lfo2Out = lfo2.render(pass).heldSample();
        lfo2Skipped = false;
    }
}

[[gnu::always_inline]] inline void CVelmorSynthi::stepLfo2(const zarn::CRenderPass& pass, bool settled)
{
    CWaveTableOsc& lfo = lfo2.render(pass);
    if (!settled || routed.lfo2)
        lfo.updateTable();
    if (routed.lfo2Heard)
    {
        lfo2Out = lfo.renderSample(nullptr);
    }
    else
    {
        lfo.skipSample();
        lfo2Skipped = true;
    }
}

// Read after followControls and the routes' second pass.
[[gnu::always_inline]] inline CVelmorSynthi::FrameInputs CVelmorSynthi::frameInputs(bool settled)
{
    const bool gliding = portamento != 0.0;
    double glide = portamento * zarn::render::kGlideSlope + zarn::render::kGlideBase;
    if (glideExponent != 1.0)
        glide = glideAtRate(glide);
    FrameInputs inputs{{},
                       {osc1ModAmount, osc2ModAmount, osc3ModAmount},
                       {wiring->osc1ToFil1, wiring->osc2ToFil1, wiring->osc3ToFil1},
                       {wiring->osc1ToFil2, wiring->osc2ToFil2, wiring->osc3ToFil2},
                       gliding,
                       glide,
                       {settled && !routed.filter[0], settled && !routed.filter[1]},
                       {settled && !gliding && !routed.osc[0], settled && !gliding && !routed.osc[1],
                        settled && !gliding && !routed.osc[2]},
                       {routed.filterUnfed[0], routed.filterUnfed[1]},
                       0.0,
                       0.0,
                       fil1EnvAmount,
                       fil2EnvAmount,
                       wiring->fil1ToFil2,
                       wiring->fil1ToAmp,
                       wiring->fil2ToAmp,
                       movingLevels != 0,
                       0.0,
                       0.0,
                       0.0,
                       {}};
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
    takeLevelFollowers(inputs);
}

// The level followers' part.
[[gnu::always_inline]] inline void CVelmorSynthi::takeLevelFollowers(FrameInputs& inputs) const
{
    for (int k = 0; k < CSynthVoice::kOscSlots; ++k)
        inputs.levels.volume[k] = levelFollowers[kOscLevels + k].value;
    for (int k = 0; k < CSynthVoice::kFilterSlots; ++k)
        inputs.levels.drive[k] = levelFollowers[kDriveLevels + k].value;
    inputs.levels.velocityNormaliser = levelFollowers[kVelocityLevel].value;
}

inline double CVelmorSynthi::masterVolFactor() const
{
    if (!masterVolIsDestination)
        return 1.0;
    double units = zarn::render::masterVolUnits(masterVolMod);
    if (units > masterVolHighest)
        units = masterVolHighest;
    if (units < masterVolLowest)
        units = masterVolLowest;
    return std::pow(10.0, units * zarn::render::kMasterVolRangeDb / 20.0);
}

namespace zarn::render {

// Each side through an effect of its own (the objects themselves or their runs' frames).
template <class Effect>
struct BothSides
{
    Effect& left;
    Effect& right;

    [[gnu::always_inline]] void process(double& l, double& r)
    {
        l = left.process(l);
        r = right.process(r);
    }
};

// Each side through an effect of its own while its switch fades.
template <class Effect>
struct FadingSides
{
    Effect& left;
    Effect& right;
    double fade;

    [[gnu::always_inline]] void process(double& l, double& r)
    {
        l = left.process(l, fade);
        r = right.process(r, fade);
    }
};

// The sum of the voices through the effects that are on and the gains; a runaway gives true
// and silent outputs.
template <class Choruses, class Delays>
[[gnu::always_inline]] inline bool effectsOutput(bool chorusOn, bool delayOn, Choruses&& choruses,
                                                 Delays&& delays, double left, double right, double gain,
                                                 double volFactor, float& outLeft, float& outRight)
{
    if (chorusOn)
        choruses.process(left, right);
    if (delayOn)
        delays.process(left, right);

    // Checked in the width the host receives: a finite double beyond the float range
    // would reach it as an infinity.
    outLeft = static_cast<float>(left * gain * volFactor);
    outRight = static_cast<float>(right * gain * volFactor);
    const bool runaway = !std::isfinite(outLeft) || !std::isfinite(outRight);
    if (runaway)
    {
        outLeft = 0.0f;
        outRight = 0.0f;
    }
    return runaway;
}

} // namespace zarn::render

// The sum of the voices through the effects and the master gain; a runaway (true) silences
// the effects and the frame.
[[gnu::always_inline]] inline bool CVelmorSynthi::frameOutput(double left, double right, double gain,
                                                              double volFactor, float& outLeft,
                                                              float& outRight)
{
    if (effectsFading())
        return fadingFrameOutput(left, right, gain, volFactor, outLeft, outRight);
    const bool runaway = zarn::render::effectsOutput(
        wiring->chorusOn, wiring->delayOn, zarn::render::BothSides<CFourTapChorus>{chorusLeft, chorusRight},
        zarn::render::BothSides<CHighPassDelay>{delayLeft, delayRight}, left, right, gain, volFactor, outLeft,
        outRight);
    if (runaway)
        silenceEffects();
    return runaway;
}

// The sum of the voices through the effects and the master gain, and the quiet bookkeeping.
[[gnu::always_inline]] inline void CVelmorSynthi::finishFrame(double left, double right,
                                                              bool voiceOutputsClear, double gain,
                                                              double volFactor, float& outLeft,
                                                              float& outRight, bool voiceInputsClear)
{
    const bool runaway = frameOutput(left, right, gain, volFactor, outLeft, outRight);
    if (routed.anyLive)
        modMatrix->zeroDestinations(zarn::render::kSecondPass, !voiceInputsClear);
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
        idleStill.delay = delayLeft.smoothersStill() && delayRight.smoothersStill();
        idleOutput[0] = outLeft;
        idleOutput[1] = outRight;
    }
    quietBefore = quietNow;
    quietSerial = settingsSerial;
}

// Silent frames while the settings stand (the idle state finishFrame enters): only the LFO phases, the followers
// and the effects' positions and glides move. The objects share no state, so each takes the
// frames in a run of its own.
[[gnu::always_inline]] inline void CVelmorSynthi::stepIdle(const zarn::CRenderPass& pass, uint32_t frames)
{
    lfo2.render(pass).skipSamplesAgain(frames);
    if (!idleStill.followers)
        for (uint32_t f = 0; f < frames; ++f)
        {
            followControls();
            followLevels(pass);
        }
    if (wiring->chorusOn)
    {
        chorusLeft.silentSteps(frames, idleStill.chorus);
        chorusRight.silentSteps(frames, idleStill.chorus);
    }
    if (wiring->delayOn)
    {
        delayLeft.silentSteps(frames, idleStill.delay);
        delayRight.silentSteps(frames, idleStill.delay);
    }
}

// The voices' levels one frame on while they move, given to every voice.
inline void CVelmorSynthi::followLevels(const zarn::CRenderPass& pass)
{
    if (movingLevels == 0)
        return;
    stepLevels();
    giveLevels(voices.render(pass));
}

// The voices' levels one frame on while they move; once every one stands, each takes its
// target.
inline void CVelmorSynthi::stepLevels()
{
    bool settled = true;
    for (unsigned away = movingLevels; away != 0; away &= away - 1)
    {
        const int i = std::countr_zero(away);
        levelFollowers[i].follow(levelTargets[i], gainFollowerFactor);
        settled = settled && levelFollowers[i].still(levelTargets[i], gainFollowerFactor);
    }
    if (settled && movingLevels != 0)
    {
        for (int i = 0; i < kLevelCount; ++i)
            levelFollowers[i].snap(levelTargets[i]);
        movingLevels = 0;
    }
}

// The XY pad and the cutoff and bipolar followers, one frame on.
inline void CVelmorSynthi::followControls()
{
    smoothedX = (smoothedX - xModControl) * zarn::render::kPadSmoothing + xModControl;
    smoothedY = (smoothedY - yModControl) * zarn::render::kPadSmoothing + yModControl;
    smoothedFil1Cutoff = zarn::render::followControl(smoothedFil1Cutoff, fil1CutoffControl, controlStep);
    smoothedFil2Cutoff = zarn::render::followControl(smoothedFil2Cutoff, fil2CutoffControl, controlStep);
    smoothedOsc1Bipolar = zarn::render::followControl(smoothedOsc1Bipolar, osc1ModBipolAmount, controlStep);
    smoothedOsc2Bipolar = zarn::render::followControl(smoothedOsc2Bipolar, osc2ModBipolAmount, controlStep);
    smoothedOsc3Bipolar = zarn::render::followControl(smoothedOsc3Bipolar, osc3ModBipolAmount, controlStep);
    masterFollower.follow(masterGain, gainFollowerFactor);
    ampGainFollower.follow(ampGain, gainFollowerFactor);
    ampPanFollower.follow(ampPan, gainFollowerFactor);
}
