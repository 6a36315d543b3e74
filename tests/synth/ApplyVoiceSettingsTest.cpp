// Stage 8 of the update: the controls reach the generators, envelopes, filters and
// amplifiers of all 12 voices.
#include "SynthTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using zarn::synthtest::makePreparedSynth;

namespace {

// Per-sample fall of a decay or release of t seconds (the envelope's own e).
double envelopeMultiplier(double t, double fs)
{
    // After t seconds, which is t × fs samples, the product of the per-sample steps is e^-4.95,
    // about 0.007 or -43 dB. For t = 0.5 at 44100 Hz, each step is e^(-9.9 / 44100).
    return std::pow(2.7182818, (-4.95 / t) / fs);
}

} // namespace

// Cents reach each oscillator type truncated toward zero: 12.9 becomes 12, -12.9 becomes -12,
// 49.99 becomes 49, and -0.5 becomes 0. Octave and semitones pass through unchanged.
TEST(ApplyVoiceSettings, CentsAreTruncatedTowardZero)
{
    auto synth = makePreparedSynth();
    struct Case
    {
        uint32_t type;
        double cents;
        int32_t expected;
    };
    const Case cases[] = {{1, 12.9, 12},   {1, -12.9, -12}, {3, 12.9, 12},
                          {4, -12.9, -12}, {2, 49.99, 49},  {4, -0.5, 0}};
    for (const Case& c : cases)
    {
        synth->osc1TypeEnum = c.type;
        synth->osc1Cents = c.cents;
        synth->osc1Oct = -1;
        synth->osc1Semi = 7;
        synth->applyAllControls();
        for (const CSynthVoice& voice : synth->voices)
        {
            const OscillatorSlot& slot = voice.oscSlots[0];
            // Picks the object the slot uses for this type: types 1 and 2 use the wavetable
            // oscillator, type 3 the multi oscillator, and type 4 the FM oscillator.
            const COscillator& osc = c.type <= 2   ? static_cast<const COscillator&>(slot.waveTableOsc)
                                     : c.type == 3 ? static_cast<const COscillator&>(slot.multiOsc)
                                                   : static_cast<const COscillator&>(slot.fmOsc);
            EXPECT_EQ(osc.cents, c.expected) << "type " << c.type << " cents " << c.cents;
            EXPECT_EQ(osc.octave, -1);
            EXPECT_EQ(osc.semitones, 7);
        }
    }
}

TEST(ApplyVoiceSettings, LadderResonanceIsCappedButTheCombsIsNot)
{
    auto synth = makePreparedSynth();
    struct Case
    {
        uint32_t type;
        double resonance;
        double ladderK;
        double combFeedback;
    };
    // Ladder types (1, 4, 6) expect resonanceControl to be 4 × resonance, capped at 3.96: 1.0
    // gives 3.96, 0.99 gives 3.96 as well, and 0.5 gives 2.0. Comb types 7 and 8 take the
    // resonance as feedback with no cap, so 1.0 stays 1.0. A value of -1 marks a field that is not
    // checked.
    const Case cases[] = {
        {1, 1.0, 3.96, -1}, {4, 0.99, 3.96, -1}, {6, 0.5, 2.0, -1}, {7, 1.0, -1, 1.0}, {8, 1.0, -1, 1.0}};
    for (const Case& c : cases)
    {
        synth->fil1TypeEnum = c.type;
        synth->fil1Res = c.resonance;
        synth->applyAllControls();
        for (const CSynthVoice& voice : synth->voices)
        {
            const FilterSlot& slot = voice.filterSlots[0];
            EXPECT_EQ(slot.type, static_cast<int>(c.type));
            if (c.ladderK >= 0)
            {
                EXPECT_DOUBLE_EQ(slot.ladder.resonanceControl, c.ladderK);
                // The ladder's own filter type is the control value minus one.
                EXPECT_EQ(slot.ladder.filterType, static_cast<int>(c.type) - 1);
            }
            else
            {
                EXPECT_EQ(slot.comb.feedback, c.combFeedback);
            }
        }
    }
}

TEST(ApplyVoiceSettings, CombVariantsDifferOnlyInSign)
{
    auto a = makePreparedSynth();
    auto b = makePreparedSynth();
    for (auto* synth : {a.get(), b.get()})
    {
        synth->fil2CutoffControl = 440.0;
        synth->fil2Res = 0.7;
        synth->fil2DrivedB = 6.0;
    }
    a->fil2TypeEnum = 7;
    b->fil2TypeEnum = 8;
    a->applyAllControls();
    b->applyAllControls();
    const CTunedComb& plus = a->voices[3].filterSlots[1].comb;
    const CTunedComb& minus = b->voices[3].filterSlots[1].comb;
    EXPECT_EQ(plus.feedbackSign, 1);
    EXPECT_EQ(minus.feedbackSign, -1);
    // The period is the sample rate over the cutoff, 44100 / 440 ≈ 100.23 samples. A 6 dB drive
    // gives an output gain of 10^(6/20) ≈ 1.995. Only feedbackSign tells type 7 from type 8.
    EXPECT_DOUBLE_EQ(plus.period, 44100.0 / 440.0);
    EXPECT_EQ(plus.period, minus.period);
    EXPECT_EQ(plus.feedback, minus.feedback);
    EXPECT_EQ(plus.outputGain, minus.outputGain);
    EXPECT_DOUBLE_EQ(plus.outputGain, std::pow(10.0, 6.0 / 20.0));
}

TEST(ApplyVoiceSettings, UnselectedGeneratorsWaitForTheirType)
{
    auto synth = makePreparedSynth();
    synth->osc2TypeEnum = 0;
    synth->osc2VoldB = -12.0;
    synth->fil2TypeEnum = 0;
    synth->fil2DrivedB = 12.0;
    synth->applyAllControls();
    // With type 0, the level and drive stay at their unity defaults. Selecting type 1 and type 5
    // then applies them: -12 dB becomes 0.251 and +12 dB becomes 3.98.
    EXPECT_EQ(synth->voices[0].oscSlots[1].waveTableOsc.level, 1.0);
    EXPECT_EQ(synth->voices[0].filterSlots[1].ladder.outputGain, 1.0);

    synth->osc2TypeEnum = 1;
    synth->fil2TypeEnum = 5;
    synth->applyAllControls();
    for (const CSynthVoice& voice : synth->voices)
    {
        EXPECT_DOUBLE_EQ(voice.oscSlots[1].waveTableOsc.level, std::pow(10.0, -12.0 / 20.0));
        EXPECT_DOUBLE_EQ(voice.filterSlots[1].ladder.outputGain, std::pow(10.0, 12.0 / 20.0));
    }

    // A level changed while another generator is selected reaches this one when it returns.
    synth->osc2TypeEnum = 4;
    synth->osc2VoldB = -3.0;
    synth->applyAllControls();
    // FM takes its level in volume, not level.
    EXPECT_DOUBLE_EQ(synth->voices[7].oscSlots[1].fmOsc.volume, std::pow(10.0, -3.0 / 20.0));
    synth->osc2TypeEnum = 1;
    synth->applyAllControls();
    // The level set while FM was selected reaches the wavetable oscillator when type 1 returns,
    // and a later change applies as well.
    EXPECT_DOUBLE_EQ(synth->voices[7].oscSlots[1].waveTableOsc.level, std::pow(10.0, -3.0 / 20.0));
    synth->osc2VoldB = -12.0;
    synth->applyAllControls();
    EXPECT_DOUBLE_EQ(synth->voices[7].oscSlots[1].waveTableOsc.level, std::pow(10.0, -12.0 / 20.0));
}

TEST(ApplyVoiceSettings, EnvelopesFollowTheSampleRate)
{
    auto synth = makePreparedSynth(44100);
    synth->ampEnvDec = 0.5;
    synth->filEnvRel = 2.0;
    synth->applyAllControls();
    EXPECT_NEAR(synth->voices[0].ampEnvelope.decayMultiplier, envelopeMultiplier(0.5, 44100.0), 1e-15);

    synth->sampleRate = 96000;
    // prepareForAudio alone recomputes every envelope multiplier from the stored times at the new
    // rate. At 96000 each step lies closer to 1 than at 44100. Sustain is a level, not a rate, so
    // it is copied unchanged.
    synth->prepareForAudio();
    for (const CSynthVoice& voice : synth->voices)
    {
        EXPECT_NEAR(voice.ampEnvelope.decayMultiplier, envelopeMultiplier(0.5, 96000.0), 1e-15);
        EXPECT_NEAR(voice.filterEnvelope.releaseMultiplier, envelopeMultiplier(2.0, 96000.0), 1e-15);
        EXPECT_EQ(voice.ampEnvelope.sustainLevel, synth->ampEnvSus);
    }
}

// Under a sounding note the normaliser follows the range from where it stood and settles on
// its target bit for bit; the note keeps its velocity gain.
TEST(ApplyVoiceSettings, VelocityRangeMovesTheNormaliserUnderASoundingNote)
{
    auto synth = makePreparedSynth();
    synth->onNoteOn(0, 60, 127);
    const int v = synth->lastVoiceIndex;
    const double gainBefore = synth->voices[v].amp.velocityGain;
    const double normaliserBefore = synth->voices[v].amp.velocityNormaliser;
    synth->velocityToGaindB = 24.0;
    synth->applyAllControls();
    // Right after the range change, the normaliser has not moved.
    EXPECT_EQ(synth->voices[v].amp.velocityNormaliser, normaliserBefore);
    zarn::synthtest::render(*synth, 22050); // half a second
    EXPECT_EQ(synth->voices[v].amp.velocityGain, gainBefore) << "the sounding note keeps its gain";
    // After 22050 frames the normaliser equals 10^(18/20) ≈ 7.94 exactly, while the velocity gain
    // fixed at note-on stays as it was.
    EXPECT_EQ(synth->voices[v].amp.velocityNormaliser, std::pow(10.0, 18.0 / 20.0));
}

TEST(ApplyVoiceSettings, EveryVoiceGetsTheSameSettings)
{
    auto synth = makePreparedSynth();
    synth->osc1TypeEnum = 3;
    synth->osc1ModAmount = 0.8;
    synth->osc2TypeEnum = 4;
    synth->osc3TypeEnum = 5;
    synth->osc3ModBipolAmount = 0.25;
    synth->fil1TypeEnum = 3;
    synth->ampPan = -0.4;
    synth->ampGaindB = -6.0;
    synth->LFO1WaveEnum = 4;
    synth->LFO1RateControl = 6.0;
    synth->applyAllControls();
    const CSynthVoice& first = synth->voices[0];
    for (const CSynthVoice& voice : synth->voices)
    {
        // Types 3, 4 and 5 choose kOscMulti, kOscFM and kOscNoise. The mod amounts become the
        // stack's spread and the noise's color, filter type 3 becomes ladder type 2, and LFO wave
        // 4 becomes table 5. A gain of -6 dB becomes 10^(-6/20) ≈ 0.501.
        EXPECT_EQ(voice.oscSlots[0].type, zarn::kOscMulti);
        EXPECT_EQ(voice.oscSlots[1].type, zarn::kOscFM);
        EXPECT_EQ(voice.oscSlots[2].type, zarn::kOscNoise);
        EXPECT_EQ(voice.oscSlots[0].multiOsc.spread, 0.8);
        EXPECT_EQ(voice.oscSlots[1].fmOsc.indexTarget, first.oscSlots[1].fmOsc.indexTarget);
        EXPECT_EQ(voice.oscSlots[2].noise.color, 0.25);
        EXPECT_EQ(voice.filterSlots[0].ladder.filterType, 2);
        EXPECT_EQ(voice.amp.panTarget, -0.4);
        EXPECT_DOUBLE_EQ(voice.amp.gainTarget, std::pow(10.0, -6.0 / 20.0));
        EXPECT_EQ(voice.lfo1.tableNumber, 5);
        EXPECT_EQ(voice.lfo1.baseFrequency, 6.0);
    }
}

// A held stack keeps its partials when the controls are applied again for a change that
// has nothing to do with it.
TEST(ApplyVoiceSettings, UnrelatedChangeKeepsAHeldStacksPartials)
{
    auto synth = makePreparedSynth();
    synth->osc1TypeEnum = 3;
    synth->osc1ModAmount = 1.0;
    synth->applyAllControls();
    synth->onNoteOn(0, 69, 100);
    const CSevenOsc& stack = synth->voices[synth->lastVoiceIndex].oscSlots[0].multiOsc;
    // Renders 64 frames and then reads the four inner frequencies of the stack. The same reading
    // is taken before and after a master-volume change, and the two must match bit for bit.
    auto partials = [&] {
        float left[64], right[64];
        zarn::synthtest::renderFrames(*synth, left, right, 64);
        return std::array<double, 4>{stack.inner1.frequency, stack.inner2.frequency, stack.inner3.frequency,
                                     stack.inner4.frequency};
    };
    const std::array<double, 4> atNoteOn = partials();
    synth->masterVoldB = -6.0;
    synth->applyAllControls();
    EXPECT_EQ(partials(), atNoteOn);
}
