// The update runs on the audio thread: it must not allocate. The engine's test program links
// the counting allocation functions (tests/support/AllocationCounter.h).
#include "SynthTestSupport.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

TEST(ApplyAllocation, UpdatesAllocateNothing)
{
    auto synth = zarn::synthtest::makePreparedSynth();
    synth->audioRunning = true;
    synth->onNoteOn(0, 60, 100);
    zarn::test::AllocationScope allocations;
    for (int i = 0; i < 4; ++i)
    {
        synth->osc1TypeEnum = 1 + i;
        synth->mod1SourceEnum = 1 + i;
        synth->mod1DestEnum = 1 + 7 * i;
        synth->LFO1SyncEnum = i % 2;
        synth->saveEnum = i % 2;
        synth->randEnum = i % 2;
        synth->mod2ButtonEnum = i % 2;
        synth->masterVoldB = -i;
        synth->applyAllControls();
        synth->setHostTempo(100.0f + i);
    }
    EXPECT_EQ(allocations.count(), 0);
}
