// Note on with voice allocation, note off, the sustain pedal and the mod wheel.
#include "synth/NoteFrequencyTable.h"
#include "synth/VelmorSynthi.h"

namespace {

constexpr uint8_t kControlChange = 0xB0;
constexpr uint8_t kSustainController = 64;

void releaseVoice(CSynthVoice& voice)
{
    if (voice.pending.waiting)
    {
        // the old note fades on; the new one starts released
        voice.pending.released = true;
        voice.released = true;
        return;
    }
    voice.ampEnvelope.noteOff();
    voice.filterEnvelope.noteOff();
    voice.released = true;
}

// Resetting (and starting, for FM) an oscillator clears its boost flag, which the routing
// set when a route targets the slot's volume; note-on gives it back so the route goes on
// acting after the new note.
struct BoostFlags
{
    bool waveTable[CSynthVoice::kOscSlots];
    bool fm[CSynthVoice::kOscSlots];
};

BoostFlags saveBoostFlags(const CSynthVoice& voice)
{
    BoostFlags flags{};
    for (int s = 0; s < CSynthVoice::kOscSlots; ++s)
    {
        flags.waveTable[s] = voice.oscSlots[s].waveTableOsc.boostOn;
        flags.fm[s] = voice.oscSlots[s].fmOsc.boostOn;
    }
    return flags;
}

void restoreBoostFlags(CSynthVoice& voice, const BoostFlags& flags)
{
    for (int s = 0; s < CSynthVoice::kOscSlots; ++s)
    {
        voice.oscSlots[s].waveTableOsc.boostOn = flags.waveTable[s];
        voice.oscSlots[s].fmOsc.boostOn = flags.fm[s];
    }
}

} // namespace

// ---- audio thread: no allocation, no lock, no I/O ----

bool CVelmorSynthi::onNoteOn(int32_t channel, int32_t note, int32_t velocity)
{
    const zarn::CSettingsWrite write = writeSettings();
    if (midiChannel != 16 && channel != midiChannel)
        return false;
    // The pitch table has 128 entries; a host sending anything else gets no note.
    if (note < 0 || note >= zarn::kNoteCount)
        return false;

    const int glideSource = lastVoiceIndex;

    // Highest idle voice, else highest released voice, else voice 0.
    int chosen = 0;
    for (int i = 0; i < kVoiceCount; ++i)
        if (voices[i].released)
            chosen = i;
    for (int i = 0; i < kVoiceCount; ++i)
        if (!voices[i].isActive())
            chosen = i;
    lastVoiceIndex = chosen;
    CSynthVoice& voice = voices.write(write)[chosen];
    const double glideFrom = voices[glideSource].currentFrequency;

    voiceNotes[chosen] = note;
    voice.released = false;
    voice.held = false;

    // A voice that still sounds (stolen, or in its release) fades its note out first: a
    // restart from 0 mid-waveform would click.
    voice.ampEnvelope.fadeOut();
    if (voice.isActive())
    {
        voice.pending = {true, false, note, velocity, glideFrom};
        return true;
    }
    voice.pending.waiting = false;
    startNote(write, voice, note, velocity, glideFrom);
    return true;
}

// Starts the notes that waited for their voice's fade; at the end of a frame, so that the
// voice holds its new note whenever events arrive.
void CVelmorSynthi::startWaitingNotes()
{
    for (int v = 0; v < kVoiceCount; ++v)
    {
        if (!voices[v].pending.waiting || voices[v].isActive())
            continue;
        const zarn::CSettingsWrite write = writeSettings();
        CSynthVoice& voice = voices.write(write)[v];
        voice.pending.waiting = false;
        startNote(write, voice, voice.pending.note, voice.pending.velocity, voice.pending.glideFrom);
        if (voice.pending.released)
            releaseVoice(voice);
    }
}

void CVelmorSynthi::startNote(const zarn::CSettingsWrite& write, CSynthVoice& voice, int32_t note,
                              int32_t velocity, double glideFrom)
{
    voice.amp.setVelocity(velocity);
    voice.targetFrequency = static_cast<double>(zarn::noteFrequencyTable[note]);
    voice.currentFrequency = glideFrom;
    const BoostFlags boost = saveBoostFlags(voice);
    for (OscillatorSlot& slot : voice.oscSlots)
        slot.waveTableOsc.reset();
    for (OscillatorSlot& slot : voice.oscSlots)
        slot.fmOsc.reset();

    const double spread[CSynthVoice::kOscSlots] = {osc1ModAmount, osc2ModAmount, osc3ModAmount};
    for (int s = 0; s < CSynthVoice::kOscSlots; ++s)
    {
        OscillatorSlot& slot = voice.oscSlots[s];
        switch (slot.type)
        {
        case zarn::kOscWaveTable:
            slot.waveTableOsc.update();
            break;
        case zarn::kOscMulti:
            slot.multiOsc.setFrequencyAndSpread(static_cast<float>(voice.targetFrequency), spread[s]);
            slot.multiOsc.update();
            break;
        case zarn::kOscFM:
            slot.fmOsc.update();
            break;
        default:
            break;
        }
    }

    for (OscillatorSlot& slot : voice.oscSlots)
        slot.waveTableOsc.start();
    for (OscillatorSlot& slot : voice.oscSlots)
        slot.multiOsc.start();
    for (OscillatorSlot& slot : voice.oscSlots)
        slot.fmOsc.start();
    restoreBoostFlags(voice, boost);

    voice.ampEnvelope.noteOn();
    voice.filterEnvelope.noteOn();

    for (FilterSlot& slot : voice.filterSlots)
        slot.ladder.reset();
    for (FilterSlot& slot : voice.filterSlots)
        slot.comb.reset();

    voice.key = static_cast<double>(note) / 88.0;
    voice.velocity = static_cast<double>(velocity) / 127.0;

    if (LFO1ResetEnum == 1)
        voice.lfo1.reset();
    if (LFO2ResetEnum == 1)
        lfo2.write(write).reset();
}

bool CVelmorSynthi::onNoteOff(int32_t channel, int32_t note, int32_t velocity, bool allNotesOff)
{
    const zarn::CSettingsWrite write = writeSettings();
    (void)velocity;
    if (midiChannel != 16 && channel != midiChannel)
        return false;
    if (!allNotesOff && (note < 0 || note >= zarn::kNoteCount))
        return true; // no voice holds such a note (unplayed voices carry -1)

    for (int i = 0; i < kVoiceCount; ++i)
    {
        if (!allNotesOff && voiceNotes[i] != note)
            continue;
        CSynthVoice& voice = voices.write(write)[i];
        if (sustainPedalDown)
            voice.held = true;
        else
            releaseVoice(voice);
    }
    return true;
}

bool CVelmorSynthi::onModWheel(int32_t channel, int32_t value)
{
    (void)value;
    return midiChannel == 16 || channel == midiChannel;
}

bool CVelmorSynthi::onMidiMessage(uint8_t channel, uint8_t status, uint8_t data1, uint8_t data2)
{
    const zarn::CSettingsWrite write = writeSettings();
    (void)channel;
    if (status != kControlChange || data1 != kSustainController)
        return true;

    sustainPedalDown = data2 > 63;
    if (!sustainPedalDown && sustainPedalWasDown)
    {
        for (CSynthVoice& voice : voices.write(write))
            if (voice.held)
                releaseVoice(voice);
    }
    sustainPedalWasDown = sustainPedalDown;
    return true;
}
