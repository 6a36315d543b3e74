#pragma once
// One of the synthesizer's twelve voices: three oscillator slots, the voice LFO, two
// envelopes, two filter slots and the amplifier, with the note's pitch and marks.
//
// A voice has no behaviour of its own: note-on, note-off, the render, audio preparation
// and the apply-all update work on these members directly, reaching them writable only
// under a settings write or the render's pass (VoiceBank.h). Every slot holds all of its
// generators (and every filter slot both filters) at all times, so a type change is one
// integer store. The modulation matrix keeps pointers into these members, so a voice is
// never copied or moved once the engine is built.

#include "dsp/ExpEnvelope.h"
#include "dsp/FMOsc.h"
#include "dsp/MoogLadder.h"
#include "dsp/NoiseOsc.h"
#include "dsp/SevenOsc.h"
#include "dsp/TunedComb.h"
#include "dsp/VoiceAmp.h"
#include "dsp/WaveTableOsc.h"

#include <span>

namespace zarn {

// Oscillator slot types: which generator sounds.
enum OscSlotType : int
{
    kOscNone = 0,
    kOscWaveTable = 1,
    kOscMulti = 2,
    kOscFM = 3,
    kOscNoise = 4
};

// Filter slot types: 0 bypass, 1..6 the ladder's responses (type - 1), 7 and 8 the comb.
constexpr int kFilterBypass = 0;
constexpr int kFilterLadderFirst = 1;
constexpr int kFilterLadderLast = 6;
constexpr int kFilterCombPlus = 7;
constexpr int kFilterCombMinus = 8;

} // namespace zarn

struct OscillatorSlot
{
    CWaveTableOsc waveTableOsc; // type 1 (wavetable and arithmetic)
    CSevenOsc multiOsc;         // type 2: four detuned wavetable oscillators
    CFMOsc fmOsc;               // type 3
    CNoiseOsc noise;            // type 4
    int type = zarn::kOscNone;

    // The linear volume of the generator its type selects.
    void setLevel(double level)
    {
        switch (type)
        {
        case zarn::kOscWaveTable:
            waveTableOsc.level = level;
            break;
        case zarn::kOscMulti:
            multiOsc.volume = level;
            break;
        case zarn::kOscFM:
            fmOsc.volume = level;
            break;
        case zarn::kOscNoise:
            noise.level = level;
            break;
        default:
            break;
        }
    }
};

struct FilterSlot
{
    FilterSlot() = default;
    explicit FilterSlot(zarn::CZeroedPages& ringPages) : comb(ringPages) {}

    CMoogLadder ladder; // types 1..6
    CTunedComb comb;    // types 7 and 8
    int type = zarn::kFilterBypass;

    // The linear drive of the filter its type selects.
    void setDrive(double drive)
    {
        if (type >= zarn::kFilterLadderFirst && type <= zarn::kFilterLadderLast)
            ladder.outputGain = drive;
        else if (type == zarn::kFilterCombPlus || type == zarn::kFilterCombMinus)
            comb.outputGain = drive;
    }
};

class CSynthVoice
{
public:
    static constexpr int kOscSlots = 3;
    static constexpr int kFilterSlots = 2;

    CSynthVoice() = default;
    // The combs' rings from the engine's block.
    explicit CSynthVoice(zarn::CZeroedPages& ringPages)
        : filterSlots{FilterSlot(ringPages), FilterSlot(ringPages)}
    {
        static_assert(kFilterSlots == 2, "one ring block argument per filter slot");
    }
    CSynthVoice(const CSynthVoice&) = delete;
    CSynthVoice& operator=(const CSynthVoice&) = delete;

    // The voice sounds exactly while its amplitude envelope is active.
    bool isActive() const { return ampEnvelope.isActive(); }
    // The engine's followed levels (linear): the slots' volumes, the filters' drives, the
    // amplifier's velocity normaliser.
    void takeLevels(const double (&volume)[kOscSlots], const double (&drive)[kFilterSlots],
                    double velocityNormaliser)
    {
        for (int k = 0; k < kOscSlots; ++k)
            oscSlots[k].setLevel(volume[k]);
        for (int f = 0; f < kFilterSlots; ++f)
            filterSlots[f].setDrive(drive[f]);
        amp.velocityNormaliser = velocityNormaliser;
    }

    OscillatorSlot oscSlots[kOscSlots];
    CWaveTableOsc lfo1;
    CExpEnvelope ampEnvelope;
    CExpEnvelope filterEnvelope;
    FilterSlot filterSlots[kFilterSlots];
    bool released = false;           // envelopes sent into release; only note-on clears it
    bool held = false;               // note-off came while the pedal was down; only note-on clears it
    double key = 0.0;                // note / 88 (modulation source MIDINote)
    double velocity = 0.0;           // velocity / 127 (modulation source Velocity)
    double targetFrequency = 100.0;  // Hz, the glide target
    double currentFrequency = 100.0; // Hz, the gliding pitch the oscillators play
    CVoiceAmp amp;

    // A note given to the voice while it still sounded: it starts once the amplitude
    // envelope has faded the old one out. Key, marks and note-offs apply to it meanwhile.
    struct PendingNote
    {
        bool waiting = false;
        bool released = false; // a note-off (or the pedal) released it before it started
        int32_t note = 0;
        int32_t velocity = 0;
        double glideFrom = 0.0; // the frequency the glide starts from, taken at the note-on
    };
    PendingNote pending;
};

namespace zarn {

// Memos of the per-sample powers and tangents (dsp/CurveMemo.h), one per generator position,
// shared by the twelve voices: voices that follow a common LFO or the same envelope amount
// ask for the same value in turn, and only the first one pays for it. Wired once when the
// engine is built; the memos live as long as the voices.
class CVoiceMemos
{
public:
    explicit CVoiceMemos(std::span<CSynthVoice> voices)
    {
        for (CSynthVoice& voice : voices)
        {
            for (int s = 0; s < CSynthVoice::kOscSlots; ++s)
            {
                OscillatorSlot& slot = voice.oscSlots[s];
                slot.waveTableOsc.sharedPitch = &waveTablePitch[s];
                slot.multiOsc.sharedPitch = &multiPitch[s];
                // carrier and modulator take the same pitch offsets
                slot.fmOsc.carrier.sharedPitch = &fmPitch[s];
                slot.fmOsc.modulator.sharedPitch = &fmPitch[s];
            }
            voice.lfo1.sharedPitch = &lfoPitch;
            for (int f = 0; f < CSynthVoice::kFilterSlots; ++f)
            {
                FilterSlot& slot = voice.filterSlots[f];
                slot.ladder.sharedModFactor = &ladderCutoff[f];
                slot.ladder.sharedPrewarp = &ladderPrewarp[f];
                slot.ladder.sharedCoefficients = &ladderCoefficients[f];
                ladderCoefficients[f].steps = &ladderSteps[f];
                slot.comb.sharedPitch = &combPitch[f];
            }
        }
    }
    CVoiceMemos(const CVoiceMemos&) = delete;
    CVoiceMemos& operator=(const CVoiceMemos&) = delete;

private:
    CSemitoneMemo waveTablePitch[CSynthVoice::kOscSlots];
    CSemitoneMemo multiPitch[CSynthVoice::kOscSlots];
    CSemitoneMemo fmPitch[CSynthVoice::kOscSlots];
    CSemitoneMemo lfoPitch;
    CCutoffMemo ladderCutoff[CSynthVoice::kFilterSlots];
    CPrewarpMemo ladderPrewarp[CSynthVoice::kFilterSlots];
    CLadderCoefficients ladderCoefficients[CSynthVoice::kFilterSlots];
    CLadderStepMemo ladderSteps[CSynthVoice::kFilterSlots];
    CSemitoneMemo combPitch[CSynthVoice::kFilterSlots];
};

} // namespace zarn
