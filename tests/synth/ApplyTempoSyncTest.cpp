/*
 * Tests tempo sync from the pure timing functions through to the engine. The pure functions turn
 * four beats' length in seconds (240 / bpm) and a division index into an LFO period or a delay
 * time. The engine then carries those values to each voice's LFO1, the shared LFO2 and both delay
 * lines. The tests also cover the editor's choice between the free and the synced knob of each
 * pair, tempos that cannot be used, and the cap that keeps a delay at a very slow tempo inside its
 * line.
 */
#include "synth/TempoSync.h"

#include "SynthTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zarn;

namespace {

// Turns a tempo into an LFO rate by taking the reciprocal of the synced period. At 120 bpm the
// length passed in is 240 / 120 = 2 s, and division 8 expects a 1 s period, which is 1 Hz.
double lfoRate(double bpm, int index)
{
    return 1.0 / syncedLfoPeriod(240.0 / bpm, index);
}

} // namespace

TEST(TempoSync, LfoRatesAt120Bpm)
{
    struct Case
    {
        int index;
        double hz;
    };
    // Indices past the end (18) and below zero (-1) both expect 0.5 Hz, the same rate as division
    // 6.
    const Case cases[] = {
        {0, 0.125},   {1, 1.0 / 6}, {2, 0.25},    {3, 2.0 / 7}, {4, 1.0 / 3},  {5, 0.4},  {6, 0.5},
        {7, 2.0 / 3}, {8, 1.0},     {9, 4.0 / 3}, {10, 2.0},    {11, 8.0 / 3}, {12, 3.0}, {13, 4.0},
        {14, 6.0},    {15, 8.0},    {16, 12.0},   {17, 16.0},   {18, 0.5},     {-1, 0.5},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(lfoRate(120.0, c.index), c.hz, 1e-12) << "division " << c.index;
}

TEST(TempoSync, LfoRateFollowsTempo)
{
    // At 90 bpm every rate is 90/120 of its value at 120 bpm: division 13 goes from 4 Hz to 3 Hz,
    // and division 10 from 2 Hz to 1.5 Hz.
    EXPECT_NEAR(lfoRate(90.0, 13), 3.0, 1e-12);
    EXPECT_NEAR(lfoRate(90.0, 10), 1.5, 1e-12);
}

TEST(TempoSync, FactorsApplyInOrder)
{
    // 2, then 1/8, then the triplet factor: the last bit depends on the order.
    const double w = 240.0 / 97.0;
    // LFO division 12 and delay division 5 both come to 2 × 1/8 × kTripletFactor of the length.
    // With a length of 2 s this gives 0.5 × kTripletFactor, which matches the tables' 1/3 Hz
    // period and 1/3 s delay when the factor is 2/3. The equality is exact, so both functions must
    // use this chain in this order.
    double expected = w * 2;
    expected *= 0.125;
    expected *= kTripletFactor;
    EXPECT_EQ(syncedLfoPeriod(w, 12), expected);
    EXPECT_EQ(syncedDelaySeconds(w, 5), expected);
}

TEST(TempoSync, DelayTimesAt120Bpm)
{
    struct Case
    {
        int index;
        double seconds;
    };
    // The argument is the four-beat length itself; 2.0 stands for 120 bpm. Index 8 (0.75 s) is the
    // longest delay, and both 9 and -3 give that same value.
    const Case cases[] = {
        {0, 0.0625}, {1, 1.0 / 12}, {2, 0.125}, {3, 1.0 / 6}, {4, 0.25},  {5, 1.0 / 3},
        {6, 0.375},  {7, 0.5},      {8, 0.75},  {9, 0.75},    {-3, 0.75},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(syncedDelaySeconds(2.0, c.index), c.seconds, 1e-12) << "division " << c.index;
}

// ---- the tempo stage inside the engine ----

TEST(TempoSyncStage, SyncedValuesReachLfosAndDelays)
{
    auto synth = zarn::synthtest::makePreparedSynth();
    // A sync switch of 1 is on. At 120 bpm, LFO1 division 5 gives 0.4 Hz, LFO2 division 13 gives 4
    // Hz, and delay division 7 gives 0.5 s, which both delay lines hold as a target of 22050
    // samples.
    synth->LFO1SyncEnum = 1;
    synth->LFO1RateSyncedControl = 5;
    synth->LFO2SyncEnum = 1;
    synth->LFO2RateSyncedControl = 13;
    synth->delaySyncEnum = 1;
    synth->delayTimeSyncedControl = 7;
    synth->LFO1RateControl = 7.0; // no effect while synced
    synth->delayTime = 0.9;
    synth->applyAllControls();
    EXPECT_DOUBLE_EQ(synth->lfo1SyncedRate, 0.4);
    for (const CSynthVoice& voice : synth->voices)
        EXPECT_DOUBLE_EQ(voice.lfo1.baseFrequency, 0.4);
    EXPECT_DOUBLE_EQ(synth->lfo2->baseFrequency, 4.0);
    EXPECT_DOUBLE_EQ(synth->delayLeft.delayTarget, 0.5 * 44100.0);
    EXPECT_DOUBLE_EQ(synth->delayRight.delayTarget, 0.5 * 44100.0);

    // setHostTempo updates the synced values with no applyAllControls call after it. LFO2 falls
    // from 4 Hz to 3 Hz, and the delay target grows by 120/90.
    synth->setHostTempo(90.0f);
    EXPECT_DOUBLE_EQ(synth->lfo2SyncedRate, 3.0);
    EXPECT_DOUBLE_EQ(synth->lfo2->baseFrequency, 3.0);
    EXPECT_DOUBLE_EQ(synth->delayLeft.delayTarget, 0.5 * 120.0 / 90.0 * 44100.0);

    // A sync switch of 2 does not count as on. The voices return to the free 7 Hz rate, and the
    // delay returns to delayTime, 0.9 s × 44100 samples.
    synth->LFO1SyncEnum = 2; // only 1 syncs
    synth->delaySyncEnum = 0;
    synth->applyAllControls();
    EXPECT_FALSE(synth->lfo1Synced);
    EXPECT_DOUBLE_EQ(synth->voices[11].lfo1.baseFrequency, 7.0);
    EXPECT_DOUBLE_EQ(synth->delayLeft.delayTarget, 0.9 * 44100.0);
    EXPECT_DOUBLE_EQ(synth->delaySyncedTime, 0.5 * 120.0 / 90.0) << "follows the tempo while off";
}

TEST(TempoSyncStage, RateKnobPairsFollowTheSwitches)
{
    auto synth = zarn::synthtest::makePreparedSynth();
    uint32_t serial = 0;
    zarn::CEditorState shown;
    synth->readEditorState(shown, serial);
    // The knob slots come in three pairs, plain then synced, for LFO1, LFO2 and the delay,
    // matching the switches set below. With nothing synced, only the plain knobs show.
    const bool plain[6] = {true, false, true, false, true, false};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(shown.rateKnobVisible[i], plain[i]) << i;

    synth->LFO1SyncEnum = 1;
    synth->delaySyncEnum = 1;
    synth->LFO2SyncEnum = 2;
    synth->applyAllControls();
    // This second read must report a change, since the switches moved after the first read.
    ASSERT_TRUE(synth->readEditorState(shown, serial));
    const bool expected[6] = {false, true, true, false, false, true};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(shown.rateKnobVisible[i], expected[i]) << i;
}

TEST(TempoSyncStage, UnusableTempoKeepsThePreviousTiming)
{
    auto synth = zarn::synthtest::makePreparedSynth();
    synth->setHostTempo(100.0f);
    const double rate = synth->lfo1SyncedRate;
    const double delay = synth->delaySyncedTime;
    for (double tempo :
         {0.0, -120.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    {
        // Writing hostTempo directly skips setHostTempo. Zero, negative, NaN and infinite tempos
        // must each leave both synced values at their 100 bpm results and keep the delay target
        // finite.
        synth->hostTempo = tempo;
        synth->applyAllControls();
        EXPECT_EQ(synth->lfo1SyncedRate, rate) << tempo;
        EXPECT_EQ(synth->delaySyncedTime, delay) << tempo;
        EXPECT_TRUE(std::isfinite(synth->delayLeft.delayTarget));
    }
}

TEST(TempoSyncStage, SlowTempoKeepsTheDelayInsideItsLine)
{
    auto synth = zarn::synthtest::makePreparedSynth();
    synth->delaySyncEnum = 1;
    // Index 8 is 0.375 of the four-beat length. At 1 bpm that length is 240 s, so the delay would
    // be 90 s, about 3.97 million samples at 44100. The target must still not exceed the ring's
    // size.
    synth->delayTimeSyncedControl = 8;
    synth->setHostTempo(1.0f);
    EXPECT_LE(synth->delayLeft.delayTarget, static_cast<double>(synth->delayLeft.ringSize()));
}
