// The synthesizer object as construction leaves it, and the wavetable wiring.
#include "SynthTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using zarn::synthtest::makeSynth;

TEST(EngineConstruction, ControlListHoldsTheCatalogueInOrder)
{
    auto synth = makeSynth();
    // makeSynth has already built the control list once, so the second build below must leave the
    // count at 130 rather than add the catalogue again.
    ASSERT_EQ(synth->controls.count(), 130);
    // A second build leaves the list alone.
    synth->buildControlList();
    EXPECT_EQ(synth->controls.count(), 130);
}

TEST(EngineConstruction, StartupSettingsOverrideTheCatalogue)
{
    auto synth = makeSynth();
    // These are read straight after makeSynth returns, so they are the values a fresh engine
    // starts with, not necessarily the catalogue entries.
    EXPECT_EQ(synth->osc1TypeEnum, 1u);
    EXPECT_EQ(synth->fil1TypeEnum, 1u);
    EXPECT_EQ(synth->osc1Fil1Enum, 1u);
    EXPECT_EQ(synth->osc2Fil1Enum, 1u);
    EXPECT_EQ(synth->osc3Fil1Enum, 1u);
    EXPECT_EQ(synth->fil1Fil2Enum, 1u);
    EXPECT_EQ(synth->fil2AmpEnum, 1u);
    EXPECT_EQ(synth->LFO1RateSyncedControl, 10);
    EXPECT_EQ(synth->LFO2RateSyncedControl, 10);
    EXPECT_EQ(synth->delayTimeSyncedControl, 6);
    // A few catalogue defaults that stay.
    EXPECT_EQ(synth->masterVoldB, -9.0);
    EXPECT_EQ(synth->fil1CutoffControl, 1000.0);
    EXPECT_EQ(synth->osc2TypeEnum, 0u);
    EXPECT_EQ(synth->fil2TypeEnum, 0u);
}

TEST(EngineConstruction, FreshEngineState)
{
    auto synth = makeSynth();
    // Every field here is checked before any note, control write or prepareForAudio call.
    EXPECT_EQ(synth->midiChannel, 16);
    EXPECT_EQ(synth->lastVoiceIndex, 0);
    EXPECT_FALSE(synth->audioRunning);
    EXPECT_EQ(synth->frameCounter, 0);
    EXPECT_EQ(synth->hostTempo, 120.0);
    EXPECT_EQ(synth->masterGain, 1.0);
    EXPECT_EQ(synth->masterVolMod, 0.0);
    EXPECT_FALSE(synth->masterVolIsDestination);
    EXPECT_EQ(synth->constantOne, 1.0);
    EXPECT_EQ(synth->smoothedFil1Cutoff, 1000.0);
    EXPECT_EQ(synth->smoothedFil2Cutoff, 1000.0);
    EXPECT_EQ(synth->smoothedOsc1Bipolar, 0.5);
    EXPECT_EQ(synth->smoothedOsc3Bipolar, 0.5);
    EXPECT_EQ(synth->readoutSelection.load(), 0u);
    EXPECT_EQ(synth->editorSide, nullptr); // no views, no dialogs until one is handed in
    EXPECT_FALSE(synth->sustainPedalDown);
    EXPECT_FALSE(synth->saveEdgeState);
    EXPECT_FALSE(synth->loadEdgeState);
    EXPECT_FALSE(synth->randomEdgeState);
    // The bank's rate is 44100 before any prepare; BankIsBuiltFor44100WhateverTheHostRate checks
    // that a prepare at another host rate leaves it there.
    EXPECT_EQ(synth->waveTableBank.sampleRate, 44100.0);
    // lfo2 and each voice's lfo1 start running, while each slot's wavetable and FM oscillator
    // starts stopped.
    EXPECT_TRUE(synth->lfo2->running);

    // The `<< v` on each expectation names the voice whose check failed.
    for (int v = 0; v < CVelmorSynthi::kVoiceCount; ++v)
    {
        const CSynthVoice& voice = synth->voices[v];
        EXPECT_FALSE(voice.isActive()) << v;
        EXPECT_FALSE(voice.filterEnvelope.isActive()) << v;
        EXPECT_FALSE(voice.released) << v;
        EXPECT_FALSE(voice.held) << v;
        // Current and target frequency both start at 100.0, so they agree before the first
        // note-on.
        EXPECT_EQ(voice.currentFrequency, 100.0) << v;
        EXPECT_EQ(voice.targetFrequency, 100.0) << v;
        EXPECT_TRUE(voice.lfo1.running) << v;
        EXPECT_EQ(voice.ampEnvelope.attackCurve, 0.809) << v;
        EXPECT_EQ(voice.filterEnvelope.attackCurve, 0.809) << v;
        // No voice holds a note before its first note-on.
        EXPECT_EQ(synth->voiceNotes[v], -1) << v;
        // Outputs read by the first modulation pass start at zero.
        EXPECT_EQ(synth->ampEnvOut[v], 0.0);
        EXPECT_EQ(synth->lfo1Out[v], 0.0);
        EXPECT_EQ(synth->osc1Out[v], 0.0);
        EXPECT_EQ(synth->fil2Out[v], 0.0);
        for (const OscillatorSlot& slot : voice.oscSlots)
        {
            // Both oscillators of every slot must be stopped until a note starts them.
            EXPECT_FALSE(slot.waveTableOsc.running);
            EXPECT_FALSE(slot.fmOsc.running);
        }
    }
}

// Whoever creates the engine may hand it no editor side (a host without an editor, tests):
// the GUI messages then find nothing to call, and the engine still has no editor of its own.
TEST(EngineConstruction, WithoutAnEditorSideGuiMessagesMakeNothing)
{
    auto synth = makeSynth();
    GuiMessageRecord view;
    view.message = kGuiCustomView;
    // With editorSide null, a custom view request has nothing to create the view, so the handler
    // returns null.
    view.customViewName = "PatchTextLabel";
    EXPECT_EQ(synth->handleGuiMessage(&view), nullptr);
    GuiMessageRecord tick;
    tick.message = kGuiTimerPing;
    EXPECT_EQ(synth->handleGuiMessage(&tick), nullptr);
    GuiMessageRecord closing;
    closing.message = kGuiWillClose;
    EXPECT_EQ(synth->handleGuiMessage(&closing), nullptr);
    GuiMessageRecord ownEditor;
    ownEditor.message = kGuiHasOwnEditor;
    // replyFlag starts true, so the check below shows the handler wrote false rather than leaving
    // the field untouched.
    ownEditor.replyFlag = true;
    EXPECT_EQ(synth->handleGuiMessage(&ownEditor), nullptr);
    EXPECT_FALSE(ownEditor.replyFlag);
}

TEST(EngineConstruction, BankIsBuiltFor44100WhateverTheHostRate)
{
    auto synth = makeSynth();
    // 96000 differs from 44100, so a bank rebuilt at the host rate would show here.
    synth->sampleRate = 96000;
    synth->prepareForAudio();
    EXPECT_EQ(synth->waveTableBank.sampleRate, 44100.0);
}

namespace {

// Row k of an audio oscillator reads bank waveform k - 1; row 0 is the bank's sine.
void expectOscillatorRows(const CWaveTableOsc& osc, const CWaveTableBank& bank)
{
    // Rows 1 to 37 map to bank waveform row - 1, compared band by band as table pointers; for
    // example, row 5 band 2 must be bank.tables[4][2]. ASSERT stops at the first mismatch instead
    // of reporting every row.
    for (int row = 1; row <= 37; ++row)
        for (int band = 0; band < CWaveTableOsc::kBands; ++band)
            ASSERT_EQ(osc.bandTable(row, band), bank.tables[row - 1][band]) << row << "/" << band;
    // The sine is compared by content over the size of the bank's sine table, not by address.
    EXPECT_EQ(std::memcmp(osc.sineTable, bank.sineTable, sizeof bank.sineTable), 0);
}

} // namespace

TEST(WavetableWiring, EveryAudioOscillatorReadsItsOwnWaveformPerRow)
{
    auto synth = makeSynth();
    for (const CSynthVoice& voice : synth->voices)
        for (const OscillatorSlot& slot : voice.oscSlots)
        {
            // The plain wavetable oscillator and all four inner oscillators of the multi stack are
            // checked in each slot of each voice.
            expectOscillatorRows(slot.waveTableOsc, synth->waveTableBank);
            expectOscillatorRows(slot.multiOsc.inner1, synth->waveTableBank);
            expectOscillatorRows(slot.multiOsc.inner2, synth->waveTableBank);
            expectOscillatorRows(slot.multiOsc.inner3, synth->waveTableBank);
            expectOscillatorRows(slot.multiOsc.inner4, synth->waveTableBank);
        }
}

TEST(WavetableWiring, FmOperatorsHoldOnlyTheSine)
{
    auto synth = makeSynth();
    for (const CSynthVoice& voice : synth->voices)
        for (const OscillatorSlot& slot : voice.oscSlots)
            for (const CWaveTableOsc* op : {&slot.fmOsc.carrier, &slot.fmOsc.modulator})
            {
                // tableNumber 0 is the sine row; band 0 of rows 1 to 37 must be null, so these
                // operators have only the sine to read.
                EXPECT_EQ(op->tableNumber, 0);
                EXPECT_EQ(std::memcmp(op->sineTable, synth->waveTableBank.sineTable,
                                      sizeof synth->waveTableBank.sineTable),
                          0);
                for (int row = 1; row <= 37; ++row)
                    EXPECT_EQ(op->bandTable(row, 0), nullptr);
            }
}

TEST(WavetableWiring, LfoRowsReadTheLfoShapes)
{
    auto synth = makeSynth();
    // row -> bank waveform: 1 saw, 2 waveform 1, 3 square, 4 triangle, 5..12 steps and
    // pyramids, and the last shape again in every row above.
    const int expected[38] = {-1, 0,  1,  12, 13, 37, 38, 39, 40, 41, 42, 43, 44, 44, 44, 44, 44, 44, 44,
                              44, 44, 44, 44, 44, 44, 44, 44, 44, 44, 44, 44, 44, 44, 44, 44, 44, 44, 44};
    const CWaveTableBank& bank = synth->waveTableBank;
    // The first voice's LFO, the twelfth voice's LFO and the shared lfo2 must read the same rows.
    // expected[0] is never read, because rows start at 1. For example, row 3 reads
    // bank.tables[12], and every row from 12 up reads bank.tables[44].
    for (const CWaveTableOsc* lfo : {&synth->voices[0].lfo1, &synth->voices[11].lfo1, &*synth->lfo2})
        for (int row = 1; row <= 37; ++row)
            for (int band = 0; band < CWaveTableOsc::kBands; ++band)
                ASSERT_EQ(lfo->bandTable(row, band), bank.tables[expected[row]][band]) << row;
}
