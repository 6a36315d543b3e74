// The per-frame render: the only place where sound is made.
#include "synth/VelmorSynthi.h"

#include "dsp/ZeroBits.h"
#include "synth/VoiceSteps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

using namespace zarn::render;

namespace {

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

// True when the destination lies inside the object (a member of it).
template <class T>
bool inside(const double* destination, const T& object)
{
    const auto d = reinterpret_cast<uintptr_t>(destination);
    const auto o = reinterpret_cast<uintptr_t>(&object);
    return d >= o && d < o + sizeof(T);
}

} // namespace

// Which update steps a running route moves this frame: a per-voice route writes the same
// member in every voice, so voice 0's object tells which step it feeds.
CVelmorSynthi::RoutedSteps CVelmorSynthi::routedSteps() const
{
    RoutedSteps steps;
    const CSynthVoice& first = voices[0];
    for (const CModRoute& r : modMatrix.routes)
    {
        if (!r.active || !r.enabled)
            continue;
        const double* d = r.destinations[0];
        if (r.voiceDestinations && !r.destinationPair)
        {
            steps.lfo1 = steps.lfo1 || inside(d, first.lfo1);
            for (int s = 0; s < CSynthVoice::kOscSlots; ++s)
                steps.osc[s] = steps.osc[s] || inside(d, first.oscSlots[s]);
            for (int f = 0; f < CSynthVoice::kFilterSlots; ++f)
                steps.filter[f] = steps.filter[f] || inside(d, first.filterSlots[f]);
        }
        else
        {
            steps.lfo2 = steps.lfo2 || inside(d, lfo2);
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
