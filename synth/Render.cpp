// The per-frame render: the only place where sound is made.
#include "synth/VelmorSynthi.h"

#include "dsp/ZeroBits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace {

// Per-frame followers: the XY pad (y = (y - c) * 0.999 + c) and the filter cutoffs and
// bipolar amounts (y = (c - y) * 0.0005 + y).
constexpr double kPadSmoothing = 0.999;
constexpr double kControlStep = 0.0005;
constexpr double kEnvelopeSemitones = 96.0;
// Glide factor per frame: 0.995 just above portamento 0, 0.99997 at portamento 1.
constexpr double kGlideBase = 0.995;
constexpr double kGlideSlope = 0.00497000000000003;
constexpr double kMasterVolRangeDb = 24.0;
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

inline double followControl(double smoothed, double control)
{
    return (control - smoothed) * kControlStep + smoothed;
}

// One filter slot's modulation for this frame: envelope offset, cutoff, coefficients.
// With the ladder's other inputs still, the same offset and cutoff would rebuild what it has.
[[gnu::always_inline]] inline void modulateFilter(FilterSlot& slot, double semitones, double cutoff,
                                                  bool still)
{
    if (slot.type >= zarn::kFilterLadderFirst && slot.type <= zarn::kFilterLadderLast)
    {
        if (still && sameBits(semitones, slot.ladder.cutoffOffsetSemitones) &&
            sameBits(cutoff, slot.ladder.cutoffInput))
            return;
        slot.ladder.setCutoffMod(semitones);
        slot.ladder.cutoffControl = cutoff;
        slot.ladder.updateCoefficients();
    }
    else if (slot.type == zarn::kFilterCombPlus || slot.type == zarn::kFilterCombMinus)
    {
        slot.comb.setPitchOffset(semitones);
    }
}

// Output of one filter slot for its input; any type outside 0..8 is silent.
[[gnu::always_inline]] inline double runFilter(FilterSlot& slot, double input)
{
    if (slot.type >= zarn::kFilterLadderFirst && slot.type <= zarn::kFilterLadderLast)
        return slot.ladder.processSample(input);
    if (slot.type == zarn::kFilterCombPlus || slot.type == zarn::kFilterCombMinus)
        return slot.comb.process(input);
    if (slot.type == zarn::kFilterBypass)
        return input;
    return 0.0;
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

bool CVelmorSynthi::processFrame(float* in, float* out, uint32_t inChannels, uint32_t outChannels)
{
    (void)in;

    if (!audioRunning && ++frameCounter > kAudioRunningFrames)
        audioRunning = true;
    if (editorExchange.pending())
        publishEditorState();

    // Silence: a frame like the last would only step the LFO phases and the effects'
    // write positions and give +0; see idleAfter.
    if (idle)
    {
        if (settingsSerial == idleSerial)
        {
            lfo2.skipSampleAgain();
            if (!idleStill.followers)
                followControls();
            if (chorusOn)
            {
                chorusLeft.silentStep(idleStill.chorus);
                chorusRight.silentStep(idleStill.chorus);
            }
            if (delayOn)
            {
                delayLeft.silentStep(idleStill.delay);
                delayRight.silentStep(idleStill.delay);
            }
            out[0] = idleOutput[0];
            if ((inChannels == 1 || inChannels == 2) && outChannels == 2)
                out[1] = idleOutput[1];
            return true;
        }
        idle = false;
    }

    // The update steps (pitch to increment and band, cutoff to coefficients) read the
    // settings, the glide and the routes. While the settings stand still since the last
    // frame, a step that neither glide nor a route feeds would repeat itself: skipped.
    // The routes change only with the settings: what they feed and read is looked up then.
    const bool settled = settingsSerial == renderedSerial;
    renderedSerial = settingsSerial;
    if (!settled)
    {
        routed = routedSteps();
        routed.lfo1Heard = modMatrix.reads(&lfo1Out[0]);
        routed.lfo2Heard = modMatrix.reads(&lfo2Out);
        routed.anyLive = modMatrix.anyLive();
    }

    // An LFO that no route reads only moves its phase; its sample is formed when a route
    // starts reading it (the first pass reads the previous frame's sample).
    const bool lfo1Heard = routed.lfo1Heard;
    if (lfo1Heard && lfo1Held)
    {
        for (int v = 0; v < kVoiceCount; ++v)
            if (lfo1Skipped[v])
                lfo1Out[v] = voices[v].lfo1.heldSample();
        lfo1Held = false;
    }
    const bool lfo2Heard = routed.lfo2Heard;
    if (lfo2Heard && lfo2Skipped)
    {
        lfo2Out = lfo2.heldSample();
        lfo2Skipped = false;
    }
    const bool lfo1Still = settled && !routed.lfo1;

    if (routed.anyLive)
        modMatrix.process(lastVoiceIndex, kFirstPass);

    // The voices that sound this frame, in voice order.
    int active[kVoiceCount];
    int activeCount = 0;
    bool voiceOutputsClear = true; // no voice sounded at the start of the frame
    for (int v = 0; v < kVoiceCount; ++v)
    {
        ampEnvOut[v] = 0.0;
        filterEnvOut[v] = 0.0;
        lfo1Out[v] = 0.0;
        const bool skippedBefore = lfo1Skipped[v];
        lfo1Skipped[v] = false;
        CSynthVoice& voice = voices[v];
        if (!voice.isActive())
            continue;
        voiceOutputsClear = false;
        ampEnvOut[v] = voice.ampEnvelope.process();
        filterEnvOut[v] = voice.filterEnvelope.process();
        if (!lfo1Still)
            voice.lfo1.updateTable();
        if (lfo1Heard)
        {
            lfo1Out[v] = voice.lfo1.renderSample(nullptr);
        }
        else
        {
            // with nothing updated since the last skip, only the read position moved
            if (lfo1Still && skippedBefore)
                voice.lfo1.skipSampleAgain();
            else
                voice.lfo1.skipSample();
            lfo1Skipped[v] = true;
            lfo1Held = true;
        }
        if (voice.isActive()) // the envelope may just have ended
            active[activeCount++] = v;
    }

    if (!settled || routed.lfo2)
        lfo2.updateTable();
    if (lfo2Heard)
    {
        lfo2Out = lfo2.renderSample(nullptr);
    }
    else
    {
        lfo2.skipSample();
        lfo2Skipped = true;
    }

    followControls();

    if (routed.anyLive)
        modMatrix.zeroDestinations(kFirstPass);
    // Per-voice routes feed only the voices that sound: the others' inputs are cleared by
    // the zeroing pass unread, as before.
    if (routed.anyLive)
        modMatrix.process(lastVoiceIndex, kSecondPass, active, activeCount);

    const double bipolar[CSynthVoice::kOscSlots] = {smoothedOsc1Bipolar, smoothedOsc2Bipolar,
                                                    smoothedOsc3Bipolar};
    const double spread[CSynthVoice::kOscSlots] = {osc1ModAmount, osc2ModAmount, osc3ModAmount};
    const bool toFilter1[CSynthVoice::kOscSlots] = {osc1ToFil1, osc2ToFil1, osc3ToFil1};
    const bool toFilter2[CSynthVoice::kOscSlots] = {osc1ToFil2, osc2ToFil2, osc3ToFil2};
    const bool gliding = portamento != 0.0;
    double glide = portamento * kGlideSlope + kGlideBase;
    if (glideExponent != 1.0)
        glide = glideAtRate(glide);
    const bool filterStill[CSynthVoice::kFilterSlots] = {settled && !routed.filter[0],
                                                         settled && !routed.filter[1]};
    const bool oscStill[CSynthVoice::kOscSlots] = {settled && !gliding && !routed.osc[0],
                                                   settled && !gliding && !routed.osc[1],
                                                   settled && !gliding && !routed.osc[2]};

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
        CSynthVoice& voice = voices[v];

        modulateFilter(voice.filterSlots[0], filterEnvOut[v] * kEnvelopeSemitones * fil1EnvAmount,
                       smoothedFil1Cutoff, filterStill[0]);
        modulateFilter(voice.filterSlots[1], filterEnvOut[v] * kEnvelopeSemitones * fil2EnvAmount,
                       smoothedFil2Cutoff, filterStill[1]);

        if (gliding)
            voice.currentFrequency =
                glide * (voice.currentFrequency - voice.targetFrequency) + voice.targetFrequency;
        else
            voice.currentFrequency = voice.targetFrequency;

        // Each slot's pitch, update and sample in turn: the slots share no state.
        double samples[CSynthVoice::kOscSlots];
        for (int s = 0; s < CSynthVoice::kOscSlots; ++s)
        {
            OscillatorSlot& slot = voice.oscSlots[s];
            switch (slot.type)
            {
            case zarn::kOscWaveTable:
                slot.waveTableOsc.baseFrequency = voice.currentFrequency;
                slot.waveTableOsc.setSecondReadOffset(bipolar[s]);
                if (!oscStill[s])
                    slot.waveTableOsc.updateTable();
                samples[s] = slot.waveTableOsc.renderSample(nullptr);
                break;
            case zarn::kOscMulti:
                if (gliding)
                    slot.multiOsc.setFrequencyAndSpread(static_cast<float>(voice.currentFrequency),
                                                        spread[s]);
                if (!oscStill[s])
                    slot.multiOsc.updateInner();
                samples[s] = slot.multiOsc.renderSample(nullptr);
                break;
            case zarn::kOscFM:
                slot.fmOsc.setBaseFrequency(voice.currentFrequency);
                if (!oscStill[s])
                    slot.fmOsc.updateOperators();
                samples[s] = slot.fmOsc.renderSample();
                break;
            case zarn::kOscNoise:
                samples[s] = slot.noise.render();
                break;
            default:
                samples[s] = 0.0;
                break;
            }
        }

        double in1 = 0.0;
        double in2 = 0.0;
        for (int s = 0; s < CSynthVoice::kOscSlots; ++s)
        {
            oscOutputs[s][v] = samples[s];
            if (toFilter1[s])
                in1 += samples[s];
            if (toFilter2[s])
                in2 += samples[s];
        }
        filterInput1[i] = in1;
        filterInput2[i] = in2;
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
        CSynthVoice& voice = voices[v];
        double in2 = filterInput2[i];
        if (fil1ToFil2)
            in2 += filtered1[i];
        const double filtered2 = runFilter(voice.filterSlots[1], in2);
        fil2Out[v] = filtered2;

        const double ampInput =
            ((fil1ToAmp ? filtered1[i] : 0.0) + (fil2ToAmp ? filtered2 : 0.0)) * ampEnvOut[v];
        double voiceRight = 0.0;
        const double voiceLeft = voice.amp.process(ampInput, &voiceRight);

        // A feedback route (a voice's own output into its own volume or drive) can run
        // away; drop that voice's frame and clear what holds the runaway state.
        if (!std::isfinite(voiceLeft) || !std::isfinite(voiceRight))
        {
            silenceRunawayState(voice);
            continue;
        }
        left += voiceLeft;
        right += voiceRight;
    }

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

    const double masterVolFactor =
        masterVolIsDestination ? std::pow(10.0, masterVolUnits(masterVolMod) * kMasterVolRangeDb / 20.0)
                               : 1.0;
    // Checked in the width the host receives: a finite double beyond the float range
    // would reach it as an infinity.
    float outLeft = static_cast<float>(left * masterGain * masterVolFactor);
    float outRight = static_cast<float>(right * masterGain * masterVolFactor);
    const bool runaway = !std::isfinite(outLeft) || !std::isfinite(outRight);
    if (runaway)
    {
        silenceEffects();
        outLeft = 0.0f;
        outRight = 0.0f;
    }

    out[0] = outLeft;
    if ((inChannels == 1 || inChannels == 2) && outChannels == 2)
        out[1] = outRight;

    if (routed.anyLive)
        modMatrix.zeroDestinations(kSecondPass);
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
    return true;
}

// The XY pad and the cutoff and bipolar followers, one frame on.
void CVelmorSynthi::followControls()
{
    smoothedX = (smoothedX - xModControl) * kPadSmoothing + xModControl;
    smoothedY = (smoothedY - yModControl) * kPadSmoothing + yModControl;
    smoothedFil1Cutoff = followControl(smoothedFil1Cutoff, fil1CutoffControl);
    smoothedFil2Cutoff = followControl(smoothedFil2Cutoff, fil2CutoffControl);
    smoothedOsc1Bipolar = followControl(smoothedOsc1Bipolar, osc1ModBipolAmount);
    smoothedOsc2Bipolar = followControl(smoothedOsc2Bipolar, osc2ModBipolAmount);
    smoothedOsc3Bipolar = followControl(smoothedOsc3Bipolar, osc3ModBipolAmount);
}

bool CVelmorSynthi::followersStill() const
{
    return sameBits((smoothedX - xModControl) * kPadSmoothing + xModControl, smoothedX) &&
           sameBits((smoothedY - yModControl) * kPadSmoothing + yModControl, smoothedY) &&
           sameBits(followControl(smoothedFil1Cutoff, fil1CutoffControl), smoothedFil1Cutoff) &&
           sameBits(followControl(smoothedFil2Cutoff, fil2CutoffControl), smoothedFil2Cutoff) &&
           sameBits(followControl(smoothedOsc1Bipolar, osc1ModBipolAmount), smoothedOsc1Bipolar) &&
           sameBits(followControl(smoothedOsc2Bipolar, osc2ModBipolAmount), smoothedOsc2Bipolar) &&
           sameBits(followControl(smoothedOsc3Bipolar, osc3ModBipolAmount), smoothedOsc3Bipolar);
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
