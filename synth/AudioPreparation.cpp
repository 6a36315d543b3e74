// Audio preparation for the host's sample rate, and the block entry points this plug-in
// answers with plain copies (it renders per frame).
#include "synth/VelmorSynthi.h"

#include <cmath>
#include <initializer_list>

// ---- UI thread (setupProcessing, setActive); the adapter holds audioLock ----
bool CVelmorSynthi::prepareForAudio()
{
    const zarn::CSettingsWrite write = writeSettings();
    const double rate = static_cast<double>(sampleRate);
    // A rate that is not a positive number would make every increment and period
    // meaningless; keep the objects at the rate they already hold.
    if (!std::isfinite(rate) || rate <= 0.0)
        return true;

    const zarn::CVoiceBank::Voices writable = voices.write(write);
    for (int v = 0; v < kVoiceCount; ++v)
    {
        CSynthVoice& voice = writable[v];
        for (OscillatorSlot& slot : voice.oscSlots)
        {
            slot.waveTableOsc.setSampleRate(rate);
            slot.multiOsc.setInnerSampleRate(rate);
            slot.fmOsc.setSampleRate(rate);
            slot.noise.setSampleRate(rate);
        }
        voice.lfo1.setSampleRate(rate);
        voice.amp.setSampleRate(rate);
        voice.ampEnvelope.setSampleRate(rate);
        voice.filterEnvelope.setSampleRate(rate);
        // The ladders get the host rate too, so a cutoff sounds where it is set at any rate.
        for (FilterSlot& slot : voice.filterSlots)
        {
            slot.ladder.setSampleRate(rate);
            slot.comb.setSampleRate(rate);
            slot.comb.ring.touchPages();
        }
        for (double* outputs : oscOutputs)
            outputs[v] = 0.0;
        for (double* outputs : filterOutputs)
            outputs[v] = 0.0;
        voice.key = 0.0;
        voice.velocity = 0.0;
    }

    lfo2.write(write).setSampleRate(rate);
    chorusLeft.setSampleRate(rate);
    chorusRight.setSampleRate(rate);
    delayLeft.setSampleRate(rate);
    delayRight.setSampleRate(rate);
    // The rings come as untouched zero pages; their first-write faults are taken here, not
    // on the audio thread.
    for (zarn::CZeroedDoubles* ring :
         {&chorusLeft.ring, &chorusRight.ring, &delayLeft.ring, &delayRight.ring})
        ring->touchPages();

    smoothedX = 0.0;
    smoothedY = 0.0;
    glideExponent = 44100.0 / rate;
    glideFactorIn = -1.0;
    gainFollowerFactor = zarn::onePoleFactor(kGainFollowerSeconds, rate);
    controlStep = zarn::smoothingStepAt(kControlStep, rate);

    applyAllControls();
    // Activation starts the effects' followers at their targets, not on the way to them.
    for (CHighPassDelay* delay : {&delayLeft, &delayRight})
    {
        delay->settleGlide();
        delay->settleMix();
    }
    chorusLeft.settleSmoothers();
    chorusRight.settleSmoothers();
    chorusFade.settle(wiring->chorusOn);
    delayFade.settle(wiring->delayOn);
    return true;
}

void CVelmorSynthi::clearAudioState()
{
    for (CSynthVoice& voice : voices.write(writeSettings()))
    {
        for (CExpEnvelope* envelope : {&voice.ampEnvelope, &voice.filterEnvelope})
        {
            envelope->active = false;
            envelope->output = 0.0;
            envelope->state = 0;
            envelope->sustainReached = false;
        }
        voice.released = true;
        voice.held = false;
        voice.pending.waiting = false; // a note that waited for the old one goes with it
        silenceRunawayState(voice);
    }
    silenceEffects();
    chorusFade.settle(wiring->chorusOn);
    delayFade.settle(wiring->delayOn);
}

// ---- audio thread: no allocation, no lock, no I/O ----
bool CVelmorSynthi::processSingleBuffer(float* in, float* out, uint32_t countA, uint32_t countB,
                                        uint32_t frames)
{
    (void)countA, (void)countB;
    for (uint32_t k = 0; k < frames; ++k)
        out[k] = in[k];
    return true;
}

bool CVelmorSynthi::processChannelBuffers(float** in, float** out, uint32_t channels, uint32_t frames)
{
    (void)channels;
    for (uint32_t k = 0; k < frames; ++k)
    {
        out[0][k] = in[0][k];
        if (in[1] != nullptr && out[1] != nullptr)
            out[1][k] = in[1][k];
    }
    return true;
}
