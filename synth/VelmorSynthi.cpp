#include "synth/VelmorSynthi.h"

#include "catalogue/SynthCatalogue.h"
#include "wavetables/TableSet.h"

namespace {

// Start-up envelope attack curvature of every voice.
constexpr double kAttackCurve = 0.809;
constexpr double kGlideStartHz = 100.0;

} // namespace

// Oscillator rows: 0 the bank's sine, row k reads bank waveform k - 1 (k = 1..37).
// installWaveTable(set, n) fills row n + 2 and every row above it, so the calls must run
// in increasing n for each row to keep its own waveform. A four-oscillator stack takes
// the same calls and hands them to its inner oscillators.
template <class Osc>
void CVelmorSynthi::installOscillatorTables(Osc& osc)
{
    osc.installFirstWaveTable(waveTableBank.tables[0]);
    osc.installSecondWaveTable(waveTableBank.tables[1]);
    for (int n = 1; n <= 35; ++n)
        osc.installWaveTable(waveTableBank.tables[n + 1], n);
    osc.installSineTable(waveTableBank.sineTable);
}

// ---- the thread that creates the instance ----
size_t CVelmorSynthi::ringPagesBytes()
{
    using zarn::CZeroedPages;
    const size_t combs =
        kVoiceCount * CSynthVoice::kFilterSlots * CZeroedPages::bytesFor(CTunedComb::kRingSize);
    const int32_t delayRoom = std::max(CHighPassDelay::ringLengthAt(44100.0),
                                       CHighPassDelay::ringLengthAt(CHighPassDelay::kRoomyRate));
    const size_t delays = 2 * CZeroedPages::bytesFor(static_cast<size_t>(delayRoom));
    const size_t choruses = 2 * CZeroedPages::bytesFor(CFourTapChorus::kRingSize);
    return combs + delays + choruses;
}

CVelmorSynthi::CVelmorSynthi()
{
    for (int& note : voiceNotes)
        note = -1;

    // Built tables outlive their last instance until the module exits (module/ frees them
    // then) or the library unloads.
    zarn::wavetables::holdTableSets();

    buildControlList();

    // The start-up sound is the catalogue's defaults (the member initialisers): oscillator 1
    // wavetable through filter 1 (LP24) and filter 2 (bypass) into the amplifier, LFOs at
    // a quarter note, delay at three sixteenths. The factory preset is the same set.

    productName = "Zarn";
    isInstrument = true;
    passAllMidi = true;
    hasEditor = true;
    midiChannel = 16;
    lastVoiceIndex = 0;

    // The bank is built once per process for 44.1 kHz and shared; sampleRate is still the
    // base's 44100 here, whatever rate the host will use.
    waveTableBank.build(static_cast<double>(sampleRate));

    // Every oscillator plays the rows of one of two installs, shared.
    CWaveTableOsc oscillatorTables;
    installOscillatorTables(oscillatorTables);
    CWaveTableOsc lfoTables;
    installLfoTables(lfoTables);
    const zarn::CSettingsWrite write = writeSettings();
    for (CSynthVoice& voice : voices.write(write))
    {
        voice.ampEnvelope.setAttackCurve(kAttackCurve);
        voice.ampEnvelope.endsWithFade = true; // the voice's end: no step to 0
        voice.filterEnvelope.setAttackCurve(kAttackCurve);
        for (OscillatorSlot& slot : voice.oscSlots)
        {
            slot.waveTableOsc.shareTablesOf(oscillatorTables);
            slot.multiOsc.shareTablesOf(oscillatorTables);
            slot.fmOsc.installSineTable(waveTableBank.sineTable);
        }
        voice.lfo1.shareTablesOf(lfoTables);
        voice.lfo1.start();
        voice.released = false;
        voice.currentFrequency = kGlideStartHz;
        voice.targetFrequency = kGlideStartHz;
    }
    CWaveTableOsc& lfo = lfo2.write(write);
    lfo.shareTablesOf(lfoTables);
    lfo.start();

    constantOne = 1.0;
    masterGain = 1.0;
    masterVolMod = 0.0;
    masterVolIsDestination = false;
    frameCounter = 0;
    audioRunning = false;

    // An editor may open before the first update: its read-out reads the start-up switches.
    editorState.switches = readoutSwitches();
    publishEditorState();
}

CVelmorSynthi::~CVelmorSynthi() = default;

bool CVelmorSynthi::buildControlList()
{
    return zarn::buildSynthControlList(*this, *this);
}

// LFO rows: 0 sine, 1 and 2 bank waveforms 0 and 1 (saw), 3 square (12), 4 triangle (13),
// 5..12 the step and pyramid shapes (37..44). The last call leaves 44 in rows 13..37.
void CVelmorSynthi::installLfoTables(CWaveTableOsc& lfo)
{
    lfo.installFirstWaveTable(waveTableBank.tables[0]);
    lfo.installSecondWaveTable(waveTableBank.tables[1]);
    lfo.installWaveTable(waveTableBank.tables[12], 1);
    lfo.installWaveTable(waveTableBank.tables[13], 2);
    for (int n = 3; n <= 10; ++n)
        lfo.installWaveTable(waveTableBank.tables[n + 34], n);
    lfo.installSineTable(waveTableBank.sineTable);
}

// ---- editor hand-over ----
void CVelmorSynthi::publishEditorState()
{
    editorExchange.tryPublish(editorState);
}

bool CVelmorSynthi::readEditorState(zarn::CEditorState& out, uint32_t& lastSerial)
{
    return editorExchange.read(out, lastSerial);
}

// ---- UI thread ----
void* CVelmorSynthi::handleGuiMessage(GuiMessageRecord* record)
{
    if (void* view = CPlugIn::handleGuiMessage(record))
        return view;
    if (record == nullptr)
        return nullptr;
    if (record->message == kGuiHasOwnEditor)
    {
        record->replyFlag = false;
        return nullptr;
    }
    return editorSide != nullptr ? editorSide->handleGuiMessage(*record) : nullptr;
}
