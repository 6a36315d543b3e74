// Note-off, all-notes-off and the sustain pedal (controller 64).
#include "SynthTestSupport.h"

#include <gtest/gtest.h>

using zarn::synthtest::makePreparedSynth;

namespace {

// Status byte for a MIDI control change on channel 1; with controller 64, the sustain pedal, the
// third byte sets the pedal position.
constexpr uint8_t kCC = 0xB0;

// A voice counts as releasing only when its released flag is set and both its amp and filter
// envelopes are in state 2, the state a note-off moves them to in these tests.
bool releasing(const CSynthVoice& v)
{
    return v.released && v.ampEnvelope.state == 2 && v.filterEnvelope.state == 2;
}

} // namespace

TEST(NoteOff, ReleasesEveryVoiceThatPlaysTheNote)
{
    auto synth = makePreparedSynth();
    // The voice numbers in these tests rely on new notes taking voices from the top down: 11, then
    // 10, then 9.
    synth->onNoteOn(0, 60, 100); // voice 11
    synth->onNoteOn(0, 60, 100); // voice 10, same note
    synth->onNoteOn(0, 64, 100); // voice 9
    EXPECT_TRUE(synth->onNoteOff(0, 60, 0, false));
    EXPECT_TRUE(releasing(synth->voices[11]));
    EXPECT_TRUE(releasing(synth->voices[10]));
    EXPECT_FALSE(synth->voices[9].released);
    // A note no voice holds changes nothing.
    EXPECT_TRUE(synth->onNoteOff(0, 50, 0, false));
    EXPECT_FALSE(synth->voices[9].released);
}

TEST(NoteOff, AllNotesOffReleasesOrHoldsEveryVoice)
{
    auto synth = makePreparedSynth();
    synth->onNoteOn(0, 60, 100);
    synth->onNoteOn(0, 67, 100);
    // With the last argument true the note number is ignored, and every voice, idle ones included,
    // gets its released flag set.
    synth->onNoteOff(0, 0, 0, true);
    for (const CSynthVoice& voice : synth->voices)
        EXPECT_TRUE(voice.released);

    auto pedal = makePreparedSynth();
    pedal->onNoteOn(0, 60, 100);
    // While the pedal is down, all-notes-off marks voices held instead of released; the pedal
    // going up then releases them all.
    pedal->onMidiMessage(0, kCC, 64, 127);
    pedal->onNoteOff(0, 0, 0, true);
    for (const CSynthVoice& voice : pedal->voices)
    {
        EXPECT_TRUE(voice.held);
        EXPECT_FALSE(voice.released);
    }
    pedal->onMidiMessage(0, kCC, 64, 0);
    for (const CSynthVoice& voice : pedal->voices)
        EXPECT_TRUE(voice.released);
    EXPECT_TRUE(releasing(pedal->voices[11]));
}

TEST(SustainPedal, HoldsUntilThePedalGoesUp)
{
    auto synth = makePreparedSynth();
    synth->onNoteOn(0, 60, 100);          // voice 11
    // Values 64 and above count as down and 63 and below as up, so 64 and 63 sit either side of
    // the threshold.
    synth->onMidiMessage(0, kCC, 64, 64); // 64 is down
    EXPECT_TRUE(synth->sustainPedalDown);
    synth->onNoteOff(0, 60, 0, false);
    const CSynthVoice& voice = synth->voices[11];
    EXPECT_TRUE(voice.held);
    EXPECT_FALSE(voice.released);
    EXPECT_NE(voice.ampEnvelope.state, 2);

    synth->onMidiMessage(0, kCC, 64, 63); // 63 is up
    EXPECT_FALSE(synth->sustainPedalDown);
    EXPECT_TRUE(releasing(voice));
    EXPECT_TRUE(voice.held); // the mark stays until the next note-on
}

TEST(SustainPedal, OnlyADownToUpChangeReleases)
{
    auto synth = makePreparedSynth();
    synth->onNoteOn(0, 60, 100);
    // Sets the held mark directly, with no pedal press, so the next step shows that an up message
    // while already up releases nothing.
    synth->voices.write(synth->writeSettings())[11].held = true; // as if held by an earlier pedal press

    synth->onMidiMessage(0, kCC, 64, 0); // up while up: nothing
    EXPECT_FALSE(synth->voices[11].released);

    synth->onMidiMessage(0, kCC, 64, 127);
    synth->onMidiMessage(0, kCC, 64, 127); // down while down: nothing
    EXPECT_FALSE(synth->voices[11].released);
    synth->onMidiMessage(0, kCC, 64, 0);
    EXPECT_TRUE(synth->voices[11].released);
}

TEST(SustainPedal, OtherMessagesLeaveEverythingAlone)
{
    auto synth = makePreparedSynth();
    synth->onNoteOn(0, 60, 100);
    synth->onMidiMessage(0, kCC, 64, 127);
    synth->onNoteOff(0, 60, 0, false);
    // Volume, pan, expression, poly and channel pressure: no pedal change, no release.
    const uint8_t messages[][3] = {{kCC, 7, 0},   {kCC, 10, 0}, {kCC, 11, 0},
                                   {0xA0, 64, 0}, {0xD0, 0, 0}, {0x90, 64, 0}};
    for (const auto& m : messages)
        EXPECT_TRUE(synth->onMidiMessage(0, m[0], m[1], m[2]));
    EXPECT_TRUE(synth->sustainPedalDown);
    EXPECT_FALSE(synth->voices[11].released);
    EXPECT_TRUE(synth->onModWheel(5, 127));
}

TEST(SustainPedal, NoteOffBeforePedalKeepsReleasing)
{
    auto synth = makePreparedSynth();
    synth->onNoteOn(0, 60, 100);
    // A voice released before the pedal goes down is not marked held, so it keeps its release.
    synth->onNoteOff(0, 60, 0, false);
    synth->onMidiMessage(0, kCC, 64, 127);
    EXPECT_TRUE(releasing(synth->voices[11]));
    EXPECT_FALSE(synth->voices[11].held);
}

TEST(SustainPedal, RestrikingAHeldKeyUsesASecondVoice)
{
    auto synth = makePreparedSynth();
    synth->onMidiMessage(0, kCC, 64, 127);
    synth->onNoteOn(0, 60, 100); // voice 11
    synth->onNoteOff(0, 60, 0, false);
    // Restriking a held key takes a new voice instead of reusing voice 11, and pedal-up releases
    // both.
    synth->onNoteOn(0, 60, 100); // voice 10
    synth->onNoteOff(0, 60, 0, false);
    EXPECT_TRUE(synth->voices[11].held);
    EXPECT_TRUE(synth->voices[10].held);
    synth->onMidiMessage(0, kCC, 64, 0);
    EXPECT_TRUE(releasing(synth->voices[11]));
    EXPECT_TRUE(releasing(synth->voices[10]));
}
