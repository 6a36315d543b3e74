#include "platform/FileChooser.h"
#include "synth/PatchFile.h"
#include "tests/synth/SynthTestSupport.h"
#include "tests/synthui/EditorViewNodes.h"
#include "vstgui/CParamDisplay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using zarn::FileChooserMode;
using zarn::ScriptedFileChooser;

namespace {

// A prepared engine with an editor label, a scripted chooser and a folder for files.
class PatchDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder =
            fs::temp_directory_path() / ("zarn-dialog-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        synth = zarn::synthtest::makePreparedSynth();
        editor = &zarn::synthtest::attachEditor(*synth);
        editor->patchTextLabel = &label;
        synth->audioRunning = true;
    }
    void TearDown() override { fs::remove_all(folder); }

    // A control change as the host delivers it: the variable, then one update.
    void flip(uint32_t& control, uint32_t value)
    {
        control = value;
        synth->onControlChange(0);
    }

    std::string pathOf(const char* name) const { return (folder / name).string(); }

    VSTGUI::CTextLabel label{VSTGUI::CRect(0, 0, 106, 18), "PATCH"};
    fs::path folder;
    std::unique_ptr<CVelmorSynthi> synth;
    zarn::CSynthEditor* editor = nullptr;
    ScriptedFileChooser chooser;
};

} // namespace

TEST_F(PatchDialogs, EverySwitchEdgeOpensOneDialogWithThePatchFilter)
{
    chooser.answerWith(pathOf("first"));
    chooser.answerWith(pathOf("second.zrn"));

    flip(synth->saveEnum, 1);
    editor->servicePatchRequests(chooser);
    editor->servicePatchRequests(chooser); // no new edge: no new dialog
    flip(synth->saveEnum, 0);
    editor->servicePatchRequests(chooser);

    ASSERT_EQ(chooser.requests.size(), 2u);
    for (const auto& request : chooser.requests)
    {
        EXPECT_EQ(request.mode, FileChooserMode::kSave);
        EXPECT_EQ(request.title, "Save Patch");
        EXPECT_EQ(request.filterName, "Zarn Patch");
        EXPECT_EQ(request.filterPattern, "*.zrn");
        EXPECT_EQ(request.initialFolder, "");
    }
    EXPECT_TRUE(fs::exists(folder / "first.zrn"));
    EXPECT_TRUE(fs::exists(folder / "second.zrn"));
    EXPECT_STREQ(synth->editorState.patchName, "second");
    EXPECT_STREQ(label.getText(), "second"); // the editor's label shows it at once

    // Any value other than 0 is on; the load switch opens the open dialog.
    flip(synth->loadEnum, 7);
    editor->servicePatchRequests(chooser);
    ASSERT_EQ(chooser.requests.size(), 3u);
    EXPECT_EQ(chooser.requests[2].mode, FileChooserMode::kOpen);
    EXPECT_EQ(chooser.requests[2].title, "Load Patch");
    EXPECT_EQ(chooser.requests[2].filterPattern, "*.zrn");
}

TEST_F(PatchDialogs, NoDialogBeforeAudioHasRunAndThePressIsNotKept)
{
    auto fresh = zarn::synthtest::makePreparedSynth();
    zarn::CSynthEditor& freshEditor = zarn::synthtest::attachEditor(*fresh);
    fresh->saveEnum = 1;
    fresh->onControlChange(0);
    freshEditor.servicePatchRequests(chooser);
    EXPECT_TRUE(chooser.requests.empty());

    // Audio starts after 88,200 rendered frames; the absorbed press opens nothing later.
    zarn::synthtest::render(*fresh, CVelmorSynthi::kAudioRunningFrames + 1);
    ASSERT_TRUE(fresh->audioRunning);
    fresh->onControlChange(0);
    freshEditor.servicePatchRequests(chooser);
    EXPECT_TRUE(chooser.requests.empty());

    fresh->saveEnum = 0;
    fresh->onControlChange(0);
    freshEditor.servicePatchRequests(chooser);
    EXPECT_EQ(chooser.requests.size(), 1u);
}

TEST_F(PatchDialogs, CancelChangesNothing)
{
    const std::string before = synth->editorState.patchName;
    const std::string patchBefore = zarn::patchfile::format(*synth);
    synth->guiRefreshRequested.store(0);
    chooser.answerCancel();
    chooser.answerCancel();

    flip(synth->saveEnum, 1);
    flip(synth->loadEnum, 1);
    editor->servicePatchRequests(chooser);

    EXPECT_EQ(chooser.requests.size(), 2u);
    EXPECT_EQ(zarn::patchfile::format(*synth), patchBefore);
    EXPECT_EQ(synth->editorState.patchName, before);
    EXPECT_STREQ(label.getText(), "PATCH");
    EXPECT_EQ(synth->guiRefreshRequested.load(), 0);
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(PatchDialogs, SaveComesBeforeLoadWhenBothChanged)
{
    // A patch to load that differs from the current sound.
    zarn::CSynthControls other = *synth;
    other.masterVoldB = -3.0;
    other.osc2TypeEnum = 4;
    std::ofstream(folder / "other.zrn", std::ios::binary) << zarn::patchfile::format(other);

    // Both switches changed without an update, as a restored host state leaves them.
    synth->saveEnum = 1;
    synth->loadEnum = 1;
    synth->onControlChange(0);
    chooser.answerWith(pathOf("kept"));
    chooser.answerWith(pathOf("other.zrn"));
    synth->guiRefreshRequested.store(0);
    editor->servicePatchRequests(chooser);

    ASSERT_EQ(chooser.requests.size(), 2u);
    EXPECT_EQ(chooser.requests[0].mode, FileChooserMode::kSave);
    EXPECT_EQ(chooser.requests[1].mode, FileChooserMode::kOpen);

    // The save holds the sound from before the load; the load reached the engine.
    zarn::CSynthControls saved;
    int count = 0;
    ASSERT_TRUE(zarn::patchfile::readFile(pathOf("kept.zrn"), saved, count));
    EXPECT_EQ(saved.masterVoldB, -9.0);
    EXPECT_EQ(synth->masterVoldB, -3.0);
    EXPECT_EQ(synth->osc2TypeEnum, 4u);
    EXPECT_DOUBLE_EQ(synth->masterGain, std::pow(10.0, -3.0 / 20.0));
    EXPECT_EQ(synth->guiRefreshRequested.load(), 1);
    EXPECT_STREQ(synth->editorState.patchName, "other");
    EXPECT_STREQ(label.getText(), "other");
}

TEST_F(PatchDialogs, LoadWaitsForTheAudioLock)
{
    zarn::CSynthControls other = *synth;
    other.masterVoldB = 6.0;
    std::ofstream(folder / "wait.zrn", std::ios::binary) << zarn::patchfile::format(other);

    std::atomic<bool> done{false};
    synth->audioLock.lock(); // as the audio thread holds it for a block
    std::thread ui([&] {
        synth->loadPatchFile(pathOf("wait.zrn"));
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done.load());
    EXPECT_EQ(synth->masterVoldB, -9.0);
    synth->audioLock.unlock();
    ui.join();
    EXPECT_EQ(synth->masterVoldB, 6.0);
}

TEST_F(PatchDialogs, TheEditorTimerPingRunsTheHandedInChooser)
{
    int made = 0;
    zarn::DebugLog* logSeen = nullptr;
    editor->fileChooserMaker = [&](zarn::DebugLog* log) -> std::unique_ptr<zarn::FileChooser> {
        ++made;
        logSeen = log;
        auto scripted = std::make_unique<ScriptedFileChooser>();
        scripted->answerWith(pathOf("from-timer.zrn"));
        return scripted;
    };
    zarn::DebugLog* const hostLog = reinterpret_cast<zarn::DebugLog*>(&label); // only compared
    synth->hostLog = hostLog;

    GuiMessageRecord ping;
    ping.message = kGuiTimerPing;
    synth->handleGuiMessage(&ping); // nothing requested: no chooser, no file
    EXPECT_EQ(made, 0);

    flip(synth->saveEnum, 1);
    synth->handleGuiMessage(&ping);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(logSeen, hostLog);
    EXPECT_TRUE(fs::exists(pathOf("from-timer.zrn")));
    synth->hostLog = nullptr;
}

TEST_F(PatchDialogs, WithoutAChooserARequestedDialogIsDropped)
{
    GuiMessageRecord ping;
    ping.message = kGuiTimerPing;
    flip(synth->saveEnum, 1);
    synth->handleGuiMessage(&ping); // no chooser handed in

    int made = 0;
    editor->fileChooserMaker = [&](zarn::DebugLog*) -> std::unique_ptr<zarn::FileChooser> {
        ++made;
        return std::make_unique<ScriptedFileChooser>();
    };
    synth->handleGuiMessage(&ping);
    EXPECT_EQ(made, 0); // the old press does not open a dialog later
}
