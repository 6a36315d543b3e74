// Note-on: which voice a note takes, its pitch, key and velocity, and the glide start.
#include "SynthTestSupport.h"

#include <gtest/gtest.h>

using zarn::synthtest::makePreparedSynth;
using zarn::synthtest::render;

namespace {

// Lets every released voice decay to idle (release 0.1 s at the start-up sound).
void letReleasesEnd(CVelmorSynthi& synth)
{
    render(synth, 44100);
}

} // namespace

TEST(NoteAllocation, IdleVoicesAreTakenFromTheTopDown)
{
    auto synth = makePreparedSynth();
    for (int n = 0; n < 12; ++n)
    {
        synth->onNoteOn(0, 60 + n, 100);
        EXPECT_EQ(synth->lastVoiceIndex, 11 - n);
        EXPECT_EQ(synth->voiceNotes[11 - n], 60 + n);
        EXPECT_TRUE(synth->voices[11 - n].isActive());
    }
    // All twelve sound and none is released: voice 0 is taken over, twice in a row.
    synth->onNoteOn(0, 90, 100);
    EXPECT_EQ(synth->lastVoiceIndex, 0);
    synth->onNoteOn(0, 91, 100);
    EXPECT_EQ(synth->lastVoiceIndex, 0);
    EXPECT_EQ(synth->voiceNotes[0], 91);
}

TEST(NoteAllocation, ReleasedVoicesBeforeVoiceZeroAndIdleBeforeReleased)
{
    auto synth = makePreparedSynth();
    for (int n = 0; n < 12; ++n)
        synth->onNoteOn(0, 60 + n, 100); // voice v plays note 71 - v
    synth->onNoteOff(0, 71 - 3, 0, false);
    synth->onNoteOff(0, 71 - 8, 0, false);
    ASSERT_TRUE(synth->voices[3].released);
    ASSERT_TRUE(synth->voices[8].isActive()); // still releasing
    synth->onNoteOn(0, 80, 100);
    EXPECT_EQ(synth->lastVoiceIndex, 8);

    // Voice 3's release ends while voice 8 is taken again and held: the idle one wins.
    auto other = makePreparedSynth();
    for (int n = 0; n < 12; ++n)
        other->onNoteOn(0, 60 + n, 100);
    other->onNoteOff(0, 71 - 3, 0, false);
    letReleasesEnd(*other);
    ASSERT_FALSE(other->voices[3].isActive());
    EXPECT_TRUE(other->voices[3].released); // a mark, not a state
    other->onNoteOff(0, 71 - 8, 0, false);
    other->onNoteOn(0, 80, 100);
    EXPECT_EQ(other->lastVoiceIndex, 3);
    EXPECT_FALSE(other->voices[3].released);
}

TEST(NoteAllocation, VoicesHeldByThePedalAreNotReleased)
{
    auto synth = makePreparedSynth();
    for (int n = 0; n < 12; ++n)
        synth->onNoteOn(0, 60 + n, 100);
    synth->onMidiMessage(0, 0xB0, 64, 127);
    for (int n = 0; n < 12; ++n)
        synth->onNoteOff(0, 60 + n, 0, false);
    synth->onNoteOn(0, 40, 100);
    EXPECT_EQ(synth->lastVoiceIndex, 0);
}

TEST(NoteAllocation, PitchKeyAndVelocity)
{
    struct Case
    {
        int note;
        int velocity;
        double frequency;
        double key;
        double velocityValue;
    };
    const Case cases[] = {
        {69, 127, 440.0, 69.0 / 88.0, 1.0},
        {57, 64, 220.0, 57.0 / 88.0, 64.0 / 127.0},
        {0, 0, 8.175799369812012, 0.0, 0.0},
        {127, 1, 12543.853515625, 1.4431818181818181, 1.0 / 127.0},
        {60, 100, 261.6255798339844, 60.0 / 88.0, 100.0 / 127.0},
    };
    for (const Case& c : cases)
    {
        auto synth = makePreparedSynth();
        EXPECT_TRUE(synth->onNoteOn(3, c.note, c.velocity));
        const CSynthVoice& voice = synth->voices[synth->lastVoiceIndex];
        EXPECT_EQ(voice.targetFrequency, c.frequency) << c.note;
        EXPECT_DOUBLE_EQ(voice.key, c.key) << c.note;
        EXPECT_DOUBLE_EQ(voice.velocity, c.velocityValue) << c.note;
        // Velocity 0 is a note like any other, not a note-off.
        EXPECT_TRUE(voice.isActive());
    }
}

TEST(NoteAllocation, NotesOutsideTheMidiRangeAreIgnored)
{
    auto synth = makePreparedSynth();
    for (int note : {-1, 128, 1000, -100000})
    {
        EXPECT_FALSE(synth->onNoteOn(0, note, 100)) << note;
        EXPECT_TRUE(synth->onNoteOff(0, note, 0, false)) << note;
    }
    for (const CSynthVoice& voice : synth->voices)
    {
        EXPECT_FALSE(voice.isActive());
        EXPECT_FALSE(voice.released); // a note-off of -1 must not match unplayed voices
    }
    EXPECT_EQ(synth->lastVoiceIndex, 0);
}

TEST(NoteAllocation, GlideStartsFromThePreviouslyChosenVoice)
{
    auto synth = makePreparedSynth();
    // First note: glide start is voice 0's 100 Hz from construction.
    synth->onNoteOn(0, 69, 100);
    EXPECT_EQ(synth->lastVoiceIndex, 11);
    EXPECT_EQ(synth->voices[11].currentFrequency, 100.0);

    synth->portamento = 0.5;
    render(*synth, 10);
    const double gliding = synth->voices[11].currentFrequency;
    EXPECT_GT(gliding, 100.0);
    EXPECT_LT(gliding, 440.0);

    // The next note starts where voice 11 has got to.
    synth->onNoteOn(0, 81, 100);
    EXPECT_EQ(synth->lastVoiceIndex, 10);
    EXPECT_EQ(synth->voices[10].currentFrequency, gliding);
    EXPECT_EQ(synth->voices[10].targetFrequency, 880.0);
}

TEST(NoteAllocation, LfoResetSwitches)
{
    auto synth = makePreparedSynth();
    synth->onNoteOn(0, 60, 100); // voice 11
    synth->onNoteOn(0, 64, 100); // voice 10
    render(*synth, 1000);
    synth->onNoteOff(0, 64, 0, false);
    letReleasesEnd(*synth); // voice 10 idle again, its LFO1 stopped mid-cycle
    ASSERT_NE(synth->voices[10].lfo1.readPosition, 0.0);

    synth->LFO1ResetEnum = 1;
    synth->LFO2ResetEnum = 1;
    synth->onNoteOn(0, 67, 100);
    ASSERT_EQ(synth->lastVoiceIndex, 10);
    EXPECT_EQ(synth->voices[10].lfo1.readPosition, 0.0);
    EXPECT_EQ(synth->lfo2->readPosition, 0.0);
    EXPECT_NE(synth->voices[11].lfo1.readPosition, 0.0); // only the chosen voice's LFO1
}

TEST(NoteAllocation, OscillatorVolumeRouteSurvivesTheNoteOnReset)
{
    auto synth = makePreparedSynth();
    // as a route into the volumes leaves them
    for (CSynthVoice& voice : synth->voices.write(synth->writeSettings()))
        for (OscillatorSlot& slot : voice.oscSlots)
        {
            slot.waveTableOsc.boostOn = true;
            slot.fmOsc.boostOn = true;
        }
    synth->onNoteOn(0, 60, 100);
    for (const OscillatorSlot& slot : synth->voices[11].oscSlots)
    {
        EXPECT_TRUE(slot.waveTableOsc.boostOn);
        EXPECT_TRUE(slot.fmOsc.boostOn);
        EXPECT_TRUE(slot.waveTableOsc.running);
        EXPECT_TRUE(slot.multiOsc.running);
        EXPECT_TRUE(slot.fmOsc.running);
    }
}
