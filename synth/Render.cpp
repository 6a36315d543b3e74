// The frame path: processFrame, one frame of every voice and the effects at a time, and the
// steps of the engine's state both paths share that are not per frame.
#include "synth/VelmorSynthi.h"

#include "dsp/ZeroBits.h"
#include "synth/FrameSteps.h"
#include "synth/VoiceSteps.h"

#include <cmath>
#include <cstdint>

using namespace zarn::render;

// Which update steps a running route moves this frame, as the update recorded when it
// aimed the routes.
CVelmorSynthi::RoutedSteps CVelmorSynthi::routedSteps() const
{
    RoutedSteps steps;
    for (int r = 0; r < kRouteCount; ++r)
    {
        const CModRoute& route = modMatrix->routes[r];
        if (!route.active || !route.enabled)
            continue;
        const RouteStep step = (*routeSteps)[r];
        switch (step)
        {
        case RouteStep::kOsc1:
        case RouteStep::kOsc2:
        case RouteStep::kOsc3:
            steps.osc[static_cast<int>(step) - static_cast<int>(RouteStep::kOsc1)] = true;
            break;
        case RouteStep::kFilter1:
        case RouteStep::kFilter2:
            steps.filter[static_cast<int>(step) - static_cast<int>(RouteStep::kFilter1)] = true;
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

// The update steps (pitch to increment and band, cutoff to coefficients) read the
// settings, the glide and the routes. While the settings stand still since the last
// frame, a step that neither glide nor a route feeds would repeat itself: skipped.
// The routes change only with the settings: what they feed and read is looked up then.
bool CVelmorSynthi::settleRoutes()
{
    const bool settled = settingsSerial == renderedSerial;
    renderedSerial = settingsSerial;
    if (!settled)
    {
        routed = routedSteps();
        routed.lfo1Heard = modMatrix->reads(&lfo1Out[0]);
        routed.lfo2Heard = modMatrix->reads(&lfo2Out);
        routed.anyLive = modMatrix->anyLive();
        // Nothing feeds a filter slot whose input no sounding slot (and for filter 2, no
        // filter 1) joins: an empty slot adds nothing.
        bool fed[CSynthVoice::kFilterSlots] = {false, wiring->fil1ToFil2};
        const bool toFilters[CSynthVoice::kFilterSlots][CSynthVoice::kOscSlots] = {
            {wiring->osc1ToFil1, wiring->osc2ToFil1, wiring->osc3ToFil1},
            {wiring->osc1ToFil2, wiring->osc2ToFil2, wiring->osc3ToFil2}};
        const int slotTypes[CSynthVoice::kOscSlots] = {wiring->osc1SlotType, wiring->osc2SlotType,
                                                       wiring->osc3SlotType};
        for (int k = 0; k < CSynthVoice::kFilterSlots; ++k)
        {
            for (int s = 0; s < CSynthVoice::kOscSlots; ++s)
                fed[k] = fed[k] || (toFilters[k][s] && slotTypes[s] != zarn::kOscNone);
            routed.filterUnfed[k] = !fed[k];
        }
    }
    return settled;
}

bool CVelmorSynthi::processFrame(float* in, float* out, uint32_t inChannels, uint32_t outChannels)
{
    (void)in;
    const zarn::CRenderPass pass;

    beginFrame();

    // Silence: a frame like the last would only step the LFO phases and the effects'
    // write positions and give +0 (finishFrame enters the idle state, FrameSteps.h).
    if (idle)
    {
        if (settingsSerial == idleSerial)
        {
            stepIdle(pass, 1);
            out[0] = idleOutput[0];
            if ((inChannels == 1 || inChannels == 2) && outChannels == 2)
                out[1] = idleOutput[1];
            return true;
        }
        idle = false;
    }

    const zarn::CVoiceBank::Voices rendered = voices.render(pass);
    const bool settled = settleRoutes();
    takeHeldLfoSamples(pass);
    const bool lfo1Heard = routed.lfo1Heard;
    const bool lfo1Still = settled && !routed.lfo1;

    if (routed.anyLive)
        modMatrix->process(lastVoiceIndex, kFirstPass);

    // The voices that sound this frame, in voice order.
    int active[kVoiceCount];
    int activeCount = 0;
    bool voiceOutputsClear = true; // no voice sounded at the start of the frame
    for (int v = 0; v < kVoiceCount; ++v)
    {
        VoiceSources sources;
        const VoiceStep step = stepVoiceSources(rendered[v], lfo1Still, lfo1Heard, lfo1Skipped[v], sources);
        storeVoiceSources(v, sources);
        lfo1Held = lfo1Held || sources.lfo1Skipped;
        if (step != VoiceStep::kSilent)
            voiceOutputsClear = false;
        if (step == VoiceStep::kSounds)
            active[activeCount++] = v;
    }

    stepLfo2(pass, settled);
    followControls();
    followLevels(pass);

    if (routed.anyLive)
        modMatrix->zeroDestinations(kFirstPass);
    // Per-voice routes feed only the voices that sound: the others' inputs are cleared by
    // the zeroing pass unread, as before.
    if (routed.anyLive)
        modMatrix->process(lastVoiceIndex, kSecondPass, active, activeCount);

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
        renderVoiceOscillators(rendered[v], filterEnvOut[v], inputs, samples, filterInput1[i],
                               filterInput2[i]);
        for (int s = 0; s < CSynthVoice::kOscSlots; ++s)
            oscOutputs[s][v] = samples[s];
    }

    double filtered1[kVoiceCount];
    for (int i = 0; i < activeCount; ++i)
    {
        const int v = active[i];
        filtered1[i] = runFilter(rendered[v].filterSlots[0], filterInput1[i]);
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
        const bool heard = renderVoiceOutput(rendered[v], inputs, filterInput2[i], filtered1[i], ampEnvOut[v],
                                             filtered2, voiceLeft, voiceRight);
        fil2Out[v] = filtered2;
        if (!heard)
        {
            silenceRunawayState(rendered[v]);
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

bool CVelmorSynthi::followersStill() const
{
    return controlFollowersStill() && movingLevels == 0;
}

bool CVelmorSynthi::controlFollowersStill() const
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

void CVelmorSynthi::giveLevels(zarn::CVoiceBank::Voices to) const
{
    const double volume[CSynthVoice::kOscSlots] = {levelFollowers[kOscLevels].value,
                                                   levelFollowers[kOscLevels + 1].value,
                                                   levelFollowers[kOscLevels + 2].value};
    const double drive[CSynthVoice::kFilterSlots] = {levelFollowers[kDriveLevels].value,
                                                     levelFollowers[kDriveLevels + 1].value};
    for (CSynthVoice& voice : to)
        voice.takeLevels(volume, drive, levelFollowers[kVelocityLevel].value);
}

// With nothing sounding through them, the followers take a new value at once: a note that
// starts later, or a patch loaded in silence, starts where its controls are. So do the effect
// switches (else they cross-fade) and the effects' mixes. An effect that does not run holds
// only +0 (a fade out ends clearing it).
void CVelmorSynthi::snapFollowersWhileSilent()
{
    bool voicesSilent = true;
    for (const CSynthVoice& voice : voices)
        voicesSilent = voicesSilent && !voice.isActive();
    const bool chorusQuiet = !chorusFade.runs || (chorusLeft.silent() && chorusRight.silent());
    const bool delayQuiet = !delayFade.runs || (delayLeft.silent() && delayRight.silent());
    const bool delayInputSilent = voicesSilent && chorusQuiet;
    chorusFade.toward(wiring->chorusOn, delayInputSilent);
    delayFade.toward(wiring->delayOn, delayInputSilent && delayQuiet);
    if (!voicesSilent)
        return;
    if (chorusQuiet)
    {
        chorusLeft.settleMix();
        chorusRight.settleMix();
    }
    if (delayInputSilent && delayQuiet)
    {
        delayLeft.settleMix();
        delayRight.settleMix();
    }
    ampGainFollower.snap(ampGain);
    ampPanFollower.snap(ampPan);
    if (chorusQuiet && delayQuiet)
        masterFollower.snap(masterGain);
}

// The sum through the effects while a switch fades: each effect that runs takes its fade's
// gain (1 for one that stands on). A fade out that ends clears its effect's memory.
bool CVelmorSynthi::fadingFrameOutput(double left, double right, double gain, double volFactor,
                                      float& outLeft, float& outRight)
{
    const double chorusGain = chorusFade.step(wiring->chorusOn, gainFollowerFactor);
    const double delayGain = delayFade.step(wiring->delayOn, gainFollowerFactor);
    const bool runaway = effectsOutput(chorusFade.runs, delayFade.runs,
                                       FadingSides<CFourTapChorus>{chorusLeft, chorusRight, chorusGain},
                                       FadingSides<CHighPassDelay>{delayLeft, delayRight, delayGain}, left,
                                       right, gain, volFactor, outLeft, outRight);
    if (runaway)
        silenceEffects();
    if (chorusFade.endStep(wiring->chorusOn))
    {
        chorusLeft.clear();
        chorusRight.clear();
    }
    if (delayFade.endStep(wiring->delayOn))
    {
        delayLeft.clear();
        delayRight.clear();
    }
    return runaway;
}

// True when no voice sounds (and none did at the start of the frame, so every per-voice
// output already holds 0), no route runs (so no source is read and no input moves) and
// each effect that is on is silent: from such a state, with the settings standing
// (settingsSerial), a frame gives the output of the last and changes only the LFO phases,
// the followers and the effects' write positions and glides. processFrame then takes
// only those steps.
bool CVelmorSynthi::quiet() const
{
    if (modMatrix->anyLive() || effectsFading())
        return false;
    if (wiring->chorusOn && !(chorusLeft.silent() && chorusRight.silent()))
        return false;
    if (wiring->delayOn && !(delayLeft.silent() && delayRight.silent()))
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
    const int v = voices.indexOf(voice);
    for (double* outputs : oscOutputs)
        outputs[v] = 0.0;
    for (double* outputs : filterOutputs)
        outputs[v] = 0.0;
}

void CVelmorSynthi::silenceEffects()
{
    // The chorus ring is what holds the runaway samples.
    chorusLeft.clear();
    chorusRight.clear();
    delayLeft.clear();
    delayRight.clear();
}
