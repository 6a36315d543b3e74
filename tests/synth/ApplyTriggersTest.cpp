// Stage 2 of the update: trigger switches, route clears, routing and effect switches and
// the delay clear, plus the protection of a restored project.
#include "SynthTestSupport.h"

#include <gtest/gtest.h>

using zarn::synthtest::makePreparedSynth;

namespace {

// Returns true only when every sample of the ring is exactly 0.0. The tests use this to tell
// whether a clear has happened.
bool delayLineEmpty(const CHighPassDelay& delay)
{
    for (double sample : delay.ring)
        if (sample != 0.0)
            return false;
    return true;
}

// Puts one non-zero sample in each delay ring and sets both ringWritten flags, so that a later
// clear has something visible to erase.
void fillDelayLines(CVelmorSynthi& synth)
{
    synth.delayLeft.ring[100] = 0.5;
    synth.delayRight.ring[200] = -0.5;
    synth.delayLeft.ringWritten = synth.delayRight.ringWritten = true;
}

} // namespace

// While audioRunning is false, the engine resets a save or load press to 0 and records no request.
// Once audio runs, each switch that goes from 0 to on records exactly one request.
TEST(ApplyTriggers, SaveAndLoadPressesAreRecordedOnlyOnceAudioRuns)
{
    auto synth = makePreparedSynth();
    synth->saveEnum = 1;
    synth->loadEnum = 1;
    synth->applyAllControls();
    // The requests are atomics. load() reads a request without consuming it.
    EXPECT_FALSE(synth->saveDialogRequested.load());
    EXPECT_FALSE(synth->loadDialogRequested.load());
    EXPECT_EQ(synth->saveEnum, 0u) << "the dropped press still leaves the switch off";
    EXPECT_EQ(synth->loadEnum, 0u);

    // Audio starting later does not bring the dropped press back.
    synth->audioRunning = true;
    synth->applyAllControls();
    EXPECT_FALSE(synth->saveDialogRequested.load());
    EXPECT_FALSE(synth->loadDialogRequested.load());

    // Each on is one press, and the switch stands off again; off where it stands is none.
    synth->saveEnum = 1;
    synth->applyAllControls();
    // exchange(false) reads the request and clears it, so each later check sees only presses made
    // after this point.
    EXPECT_TRUE(synth->saveDialogRequested.exchange(false));
    EXPECT_FALSE(synth->loadDialogRequested.load());
    EXPECT_EQ(synth->saveEnum, 0u);
    synth->saveEnum = 0;
    synth->applyAllControls();
    EXPECT_FALSE(synth->saveDialogRequested.load());
    synth->saveEnum = 1;
    synth->loadEnum = 1;
    synth->applyAllControls();
    EXPECT_TRUE(synth->saveDialogRequested.exchange(false));
    EXPECT_TRUE(synth->loadDialogRequested.exchange(false));
    // This update finds the switches back at 0, where the previous press left them, so it sees no
    // new press.
    synth->applyAllControls();
    EXPECT_FALSE(synth->saveDialogRequested.load()) << "the switch its press turned off is no press";
    EXPECT_FALSE(synth->loadDialogRequested.load());
}

// The random trigger needs no audio. One press requests one GUI refresh, empties both delay lines,
// resets the switch to 0 and leaves randomEdgeState false.
TEST(ApplyTriggers, RandomTriggerActsOnEachPressEvenBeforeAudio)
{
    auto synth = makePreparedSynth();
    ASSERT_FALSE(synth->audioRunning);
    // The counter is zeroed here so the check below counts only the refreshes caused by this
    // press.
    synth->guiRefreshRequested.store(0);
    fillDelayLines(*synth);
    synth->randEnum = 1;
    synth->applyAllControls();
    EXPECT_EQ(synth->guiRefreshRequested.load(), 1);
    EXPECT_TRUE(delayLineEmpty(synth->delayLeft));
    EXPECT_TRUE(delayLineEmpty(synth->delayRight));
    EXPECT_EQ(synth->randEnum, 0u);
    EXPECT_FALSE(synth->randomEdgeState);

    synth->guiRefreshRequested.store(0);
    synth->applyAllControls();
    EXPECT_EQ(synth->guiRefreshRequested.load(), 0) << "no change, no random patch";

    // The engine left the switch at 0, so writing 2 is a fresh change from off to on, and it fires
    // once more.
    synth->randEnum = 2; // any value but 0 is on: the next press
    synth->applyAllControls();
    EXPECT_EQ(synth->guiRefreshRequested.load(), 1);
    EXPECT_EQ(synth->randEnum, 0u);
}

TEST(ApplyTriggers, RouteClearButtonClearsOnlyItsRoute)
{
    auto synth = makePreparedSynth();
    // The routes array is zero-based, so mod3 is routes[2] and mod2 is routes[1].
    synth->mod2SourceEnum = 14;
    synth->mod2DestEnum = 25;
    synth->mod2Amount = 0.7;
    synth->mod3SourceEnum = 9;
    synth->mod3DestEnum = 1;
    synth->mod3Amount = -0.5;
    synth->applyAllControls();
    ASSERT_TRUE(synth->modMatrix->routes[2].active);
    ASSERT_TRUE(synth->modMatrix->routes[2].enabled);

    synth->guiRefreshRequested.store(0);
    // A press clears the route's source, destination and amount to 0, deactivates and disables
    // routes[2], and requests one GUI refresh so the editor shows the cleared controls.
    synth->mod3ButtonEnum = 1;
    synth->applyAllControls();
    EXPECT_EQ(synth->mod3SourceEnum, 0u);
    EXPECT_EQ(synth->mod3DestEnum, 0u);
    EXPECT_EQ(synth->mod3Amount, 0.0);
    EXPECT_EQ(synth->guiRefreshRequested.load(), 1);
    const CModRoute& route3 = synth->modMatrix->routes[2];
    EXPECT_FALSE(route3.active);
    EXPECT_FALSE(route3.enabled);
    EXPECT_EQ(route3.amount, 0.0);
    // Route 2 is untouched.
    EXPECT_EQ(synth->mod2SourceEnum, 14u);
    EXPECT_EQ(synth->mod2Amount, 0.7);
    EXPECT_TRUE(synth->modMatrix->routes[1].enabled);

    // The button stands off again; on is the next press.
    EXPECT_EQ(synth->mod3ButtonEnum, 0u);
    // Setting a source and destination again reactivates the route. Because the button was reset
    // to 0, writing 1 counts as a second press.
    synth->mod3SourceEnum = 9;
    synth->mod3DestEnum = 1;
    synth->applyAllControls();
    ASSERT_TRUE(synth->modMatrix->routes[2].active);
    synth->mod3ButtonEnum = 1;
    synth->applyAllControls();
    EXPECT_EQ(synth->mod3SourceEnum, 0u);
    EXPECT_FALSE(synth->modMatrix->routes[2].active);
}

// Two clear buttons pressed in the same update both act, and 3 counts as on, just as 1 does. Both
// buttons are reset, and their edge states modButtonStates[0] and [4] end false.
TEST(ApplyTriggers, TwoClearButtonsInOneUpdateClearBothRoutes)
{
    auto synth = makePreparedSynth();
    synth->mod1SourceEnum = 6;
    synth->mod1DestEnum = 16;
    synth->mod5SourceEnum = 12;
    synth->mod5DestEnum = 18;
    synth->applyAllControls();
    synth->mod1ButtonEnum = 1;
    synth->mod5ButtonEnum = 3;
    synth->applyAllControls();
    EXPECT_EQ(synth->mod1SourceEnum, 0u);
    EXPECT_EQ(synth->mod5DestEnum, 0u);
    EXPECT_EQ(synth->mod1ButtonEnum, 0u);
    EXPECT_EQ(synth->mod5ButtonEnum, 0u);
    EXPECT_FALSE(synth->modButtonStates[0]);
    EXPECT_FALSE(synth->modButtonStates[4]);
}

TEST(ApplyTriggers, RoutingAndEffectSwitchesCountAnyNonZeroAsOn)
{
    auto synth = makePreparedSynth();
    // Each switch is paired with the wiring flag at the same index in the flags array, so the two
    // arrays must keep the same order.
    uint32_t* switches[] = {&synth->osc1Fil1Enum, &synth->osc2Fil1Enum, &synth->osc3Fil1Enum,
                            &synth->osc1Fil2Enum, &synth->osc2Fil2Enum, &synth->osc3Fil2Enum,
                            &synth->fil1Fil2Enum, &synth->fil1AmpEnum,  &synth->fil2AmpEnum,
                            &synth->chorusOnEnum, &synth->delayOnEnum};
    const bool* flags[] = {&synth->wiring->osc1ToFil1, &synth->wiring->osc2ToFil1, &synth->wiring->osc3ToFil1,
                           &synth->wiring->osc1ToFil2, &synth->wiring->osc2ToFil2, &synth->wiring->osc3ToFil2,
                           &synth->wiring->fil1ToFil2, &synth->wiring->fil1ToAmp,  &synth->wiring->fil2ToAmp,
                           &synth->wiring->chorusOn,   &synth->wiring->delayOn};
    for (size_t i = 0; i < std::size(switches); ++i)
    {
        // Each flag follows the plain test value != 0 on every update. 0xFFFFFFFF is on, and a
        // switch that returns to 0 turns its flag off again.
        for (uint32_t value : {0u, 1u, 2u, 0xFFFFFFFFu})
        {
            *switches[i] = value;
            synth->applyAllControls();
            EXPECT_EQ(*flags[i], value != 0) << "switch " << i << " value " << value;
        }
    }
}

TEST(ApplyTriggers, DelayLinesClearOncePerSwitchOff)
{
    auto synth = makePreparedSynth();
    synth->delayOnEnum = 1;
    fillDelayLines(*synth);
    synth->applyAllControls();
    EXPECT_FALSE(delayLineEmpty(synth->delayLeft)) << "switching on clears nothing";

    // The echoes fade out first: the lines clear when the fade is over.
    synth->delayOnEnum = 0;
    // Right after the switch turns off, the lines still hold their samples. After 4410 rendered
    // frames, 0.1 s at 44100, both are empty.
    synth->applyAllControls();
    EXPECT_FALSE(delayLineEmpty(synth->delayLeft));
    zarn::synthtest::render(*synth, 4410);
    EXPECT_TRUE(delayLineEmpty(synth->delayLeft));
    EXPECT_TRUE(delayLineEmpty(synth->delayRight));

    // New samples written while the delay stays off survive the next update. The clear comes with
    // the switch going off, not with each update while it is off.
    fillDelayLines(*synth);
    synth->applyAllControls();
    EXPECT_FALSE(delayLineEmpty(synth->delayLeft)) << "a second update with the delay off clears nothing";
}

TEST(ApplyTriggers, RestoredStateFiresNoTrigger)
{
    auto synth = makePreparedSynth();
    synth->audioRunning = true;
    synth->mod4SourceEnum = 14;
    synth->mod4DestEnum = 25;
    synth->mod4Amount = 0.5;
    // A project saved with every switch on, restored without onControlChange.
    synth->randEnum = 1;
    synth->saveEnum = 1;
    synth->loadEnum = 1;
    synth->mod4ButtonEnum = 1;
    // onStateRestored turns the restored trigger switches back to 0 without acting on them. Route
    // 4, routes[3], therefore keeps its source and stays enabled.
    synth->onStateRestored();
    synth->guiRefreshRequested.store(0);
    synth->applyAllControls();
    EXPECT_EQ(synth->guiRefreshRequested.load(), 0) << "no random patch, no route clear";
    EXPECT_FALSE(synth->saveDialogRequested.load());
    EXPECT_FALSE(synth->loadDialogRequested.load());
    EXPECT_EQ(synth->mod4SourceEnum, 14u);
    EXPECT_TRUE(synth->modMatrix->routes[3].enabled);
    for (const uint32_t trigger : {synth->randEnum, synth->saveEnum, synth->loadEnum, synth->mod4ButtonEnum})
        EXPECT_EQ(trigger, 0u) << "restored off";

    // The switch turned off, as a host does next: nothing. Turned on: one press.
    synth->mod4ButtonEnum = 0;
    synth->loadEnum = 0;
    synth->applyAllControls();
    EXPECT_EQ(synth->mod4SourceEnum, 14u);
    EXPECT_FALSE(synth->loadDialogRequested.load());
    synth->mod4ButtonEnum = 1;
    synth->applyAllControls();
    EXPECT_EQ(synth->mod4SourceEnum, 0u);
    synth->loadEnum = 1;
    synth->applyAllControls();
    EXPECT_TRUE(synth->loadDialogRequested.load());
}

TEST(ApplyTriggers, PresetRecallFollowsTheSwitchesWithoutFiring)
{
    auto synth = makePreparedSynth();
    synth->audioRunning = true;
    synth->randEnum = 1;
    synth->mod1ButtonEnum = 1;
    synth->applyAllControls(); // the user's presses, long before the recall
    synth->mod1SourceEnum = 14;
    synth->mod1DestEnum = 25;
    synth->applyAllControls();

    // The recall writes every control with an update after each.
    synth->onStateRestoreBegin();
    // The counter is zeroed after onStateRestoreBegin, so the check after the recall counts only
    // what the recall's own updates triggered.
    synth->guiRefreshRequested.store(0);
    synth->randEnum = 0;
    synth->applyAllControls();
    synth->mod1ButtonEnum = 0;
    // A save switch written during the recall records no dialog request. randomEdgeState and
    // modButtonStates[0] end false, so the next press is seen as new.
    synth->saveEnum = 1;
    synth->applyAllControls();
    synth->onStateRestored();
    EXPECT_FALSE(synth->restoringState);
    EXPECT_EQ(synth->guiRefreshRequested.load(), 0);
    EXPECT_FALSE(synth->saveDialogRequested.load());
    EXPECT_EQ(synth->mod1SourceEnum, 14u);
    EXPECT_FALSE(synth->randomEdgeState);
    EXPECT_FALSE(synth->modButtonStates[0]);

    // Afterwards the switches act again.
    synth->mod1ButtonEnum = 1;
    // After onStateRestored, restoringState is false and a button going from 0 to 1 clears its
    // route again.
    synth->applyAllControls();
    EXPECT_EQ(synth->mod1SourceEnum, 0u);
}
