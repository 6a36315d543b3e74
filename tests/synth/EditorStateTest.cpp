// Hand-over of what the editor should show, from the engine's owner thread to the timer.
#include "SynthTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

TEST(EditorState, ReadSeesEachPublishedStateOnce)
{
    auto synth = zarn::synthtest::makeSynth();
    zarn::CEditorState seen;
    uint32_t serial = 0;
    // An editor that just opened gets the current state, then only changes.
    ASSERT_TRUE(synth->readEditorState(seen, serial));
    EXPECT_STREQ(seen.patchName, "init Patch");
    EXPECT_FALSE(synth->readEditorState(seen, serial));

    std::snprintf(synth->editorState.patchName, sizeof synth->editorState.patchName, "bass.zrn");
    synth->editorState.rateKnobVisible[0] = false;
    synth->editorState.rateKnobVisible[1] = true;
    synth->publishEditorState();
    ASSERT_TRUE(synth->readEditorState(seen, serial));
    EXPECT_STREQ(seen.patchName, "bass.zrn");
    EXPECT_FALSE(seen.rateKnobVisible[0]);
    EXPECT_TRUE(seen.rateKnobVisible[1]);
    EXPECT_FALSE(synth->readEditorState(seen, serial));
}

TEST(EditorState, ConcurrentReadsNeverSeeAHalfWrittenState)
{
    auto synth = zarn::synthtest::makeSynth();
    // The reader may run before the first publish below: start from a state it accepts.
    std::strcpy(synth->editorState.patchName, "start");
    synth->editorState.readout.index = -1;
    synth->publishEditorState(); // no reader yet: goes out at once
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread editor([&] {
        zarn::CEditorState seen;
        uint32_t serial = 0;
        while (!done.load())
            if (synth->readEditorState(seen, serial) &&
                std::strcmp(seen.patchName,
                            seen.readout.index < 0 ? "start" : std::to_string(seen.readout.index).c_str()) !=
                    0)
                ++torn;
    });
    for (int i = 0; i < 20000; ++i)
    {
        std::snprintf(synth->editorState.patchName, sizeof synth->editorState.patchName, "%d", i);
        synth->editorState.readout.index = i;
        synth->publishEditorState();
        float in[2] = {}, out[2] = {};
        synth->processFrame(in, out, 2, 2); // retries a publish the reader blocked
    }
    done = true;
    editor.join();
    EXPECT_EQ(torn.load(), 0);

    // A publish the reader blocked goes out with the next frame.
    float in[2] = {}, out[2] = {};
    synth->processFrame(in, out, 2, 2);
    zarn::CEditorState last;
    uint32_t serial = 0;
    ASSERT_TRUE(synth->readEditorState(last, serial));
    EXPECT_STREQ(last.patchName, "19999");
}
