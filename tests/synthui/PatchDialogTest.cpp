#include "platform/DebugLog.h"
#include "platform/DesktopFileChooser.h"
#include "platform/FileChooser.h"
#include "synth/PatchFile.h"
#include "tests/platform/ChildProcesses.h"
#include "tests/synth/FileSizeLimitChild.h"
#include "tests/synth/SynthTestSupport.h"
#include "tests/synthui/EditorViewNodes.h"
#include "vstgui/CParamDisplay.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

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

TEST_F(PatchDialogs, EveryPressOpensOneDialogWithThePatchFilter)
{
    chooser.answerWith(pathOf("first"));
    chooser.answerWith(pathOf("second.zrn"));

    flip(synth->saveEnum, 1);
    editor->servicePatchRequests(chooser);
    editor->servicePatchRequests(chooser); // no new press: no new dialog
    flip(synth->saveEnum, 1);              // the press left the switch off: on again is the next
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
    EXPECT_TRUE(chooser.errors.empty()) << "a good save tells nothing";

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

    fresh->saveEnum = 1; // the dropped press left the switch off: this is the next press
    fresh->onControlChange(0);
    freshEditor.servicePatchRequests(chooser);
    EXPECT_EQ(chooser.requests.size(), 1u);
}

TEST_F(PatchDialogs, CancelChangesNothing)
{
    const std::string before = synth->editorState.patchName;
    const std::string patchBefore = zarn::patchfile::format(*synth);
    chooser.answerCancel();
    chooser.answerCancel();

    flip(synth->saveEnum, 1);
    flip(synth->loadEnum, 1);
    synth->guiRefreshRequested.store(0); // the presses ask the editor to show their switches off
    editor->servicePatchRequests(chooser);

    EXPECT_EQ(chooser.requests.size(), 2u);
    EXPECT_EQ(zarn::patchfile::format(*synth), patchBefore);
    EXPECT_EQ(synth->editorState.patchName, before);
    EXPECT_STREQ(label.getText(), "PATCH");
    EXPECT_EQ(synth->guiRefreshRequested.load(), 0);
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_TRUE(chooser.errors.empty());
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

namespace {

// The stand-in for the desktop's dialog program, on its own search path: a file dialog
// prints $ZARN_TEST_ANSWER; an error box writes its command line (program first, each
// argument ended by a NUL) to $ZARN_TEST_ARGS, whole, and its process id to
// $ZARN_TEST_ARGS.pid, and closes. The file-size limit a save is tried under is no concern
// of its own files.
void installDialogProgram(const fs::path& bin)
{
    fs::create_directories(bin);
    const fs::path program = bin / "zenity";
    std::ofstream(program)
        << "#!/bin/sh\n"
           "ulimit -f unlimited\n"
           "if [ \"$1\" = --error ]; then\n"
           "  for a in \"$0\" \"$@\"; do printf '%s\\0' \"$a\"; done > \"$ZARN_TEST_ARGS.part\"\n"
           "  mv \"$ZARN_TEST_ARGS.part\" \"$ZARN_TEST_ARGS\"\n"
           "  echo $$ > \"$ZARN_TEST_ARGS.pid.part\" && mv \"$ZARN_TEST_ARGS.pid.part\" "
           "\"$ZARN_TEST_ARGS.pid\"\n"
           "else\n"
           "  printf '%s\\n' \"$ZARN_TEST_ANSWER\"\n"
           "fi\n";
    fs::permissions(program, fs::perms::owner_all);
}

std::vector<std::string> argumentsIn(const fs::path& file)
{
    std::ifstream in(file);
    std::vector<std::string> arguments;
    for (std::string argument; std::getline(in, argument, '\0');)
        arguments.push_back(argument);
    return arguments;
}

// The box's text as it reads with the line breaks that fit it to the screen taken out.
std::string withoutLineBreaks(std::string text)
{
    std::erase(text, '\n');
    return text;
}

std::string textOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// A save that cannot write its file, or a load that refuses one, tells the user through the
// dialog program once its file dialog has closed, run by the editor's timer as a host runs
// it: the file and the system's reason, in an error box nothing waits for. It is logged too.
TEST_F(PatchDialogs, AFailedSaveOrLoadIsToldThroughTheDialogProgram)
{
    const fs::path bin = folder / "bin";
    installDialogProgram(bin);
    const fs::path argsFile = bin / "args.txt";
    setenv("ZARN_TEST_ARGS", argsFile.c_str(), 1);
    editor->fileChooserMaker = [&](zarn::DebugLog* log) -> std::unique_ptr<zarn::FileChooser> {
        return std::make_unique<zarn::DesktopFileChooser>(log, bin.string());
    };
    zarn::DebugLog log;
    log.openFile((bin / "log.txt").c_str());
    synth->hostLog = &log;

    std::ofstream(folder / "plain") << "a file where a folder should be";
    std::ofstream(folder / "kept.zrn") << "old";
    std::ofstream(folder / "damaged.zrn") << "1\r\n2\r\nx7\r\n";
    std::ofstream(folder / "empty.zrn") << "";
    std::ofstream(folder / "blank.zrn") << zarn::patchfile::kByteOrderMark << " \r\n\t\r\n";
    const std::string patch = zarn::patchfile::format(*synth);

    struct Case
    {
        const char* name;
        FileChooserMode mode;
        std::string chosen;
        std::string message; // empty: no box
        std::string logged;
        rlim_t sizeLimit = RLIM_INFINITY;
    };
    const std::string kept = pathOf("kept.zrn");
    const std::string missing = pathOf("missing/pad.zrn");
    const std::string plain = pathOf("plain/pad.zrn");
    const std::string damaged = pathOf("damaged.zrn");
    const std::string empty = pathOf("empty.zrn");
    const std::string blank = pathOf("blank.zrn");
    const std::string longName = pathOf(std::string(300, 'n').c_str()) + ".zrn"; // NAME_MAX is 255
    const Case cases[] = {
        // First, while the log is short: the limit holds for every file the process writes.
        {"file-size limit", FileChooserMode::kSave, kept,
         "Could not save \"" + kept + "\": File too large. The file was not changed.",
         "Save Patch: " + kept + " cannot be written: File too large; the file was not changed",
         static_cast<rlim_t>(patch.size() - 1)},
        {"missing folder", FileChooserMode::kSave, pathOf("missing/pad"),
         "Could not save \"" + missing + "\": No such file or directory. The file was not changed.",
         "Save Patch: " + missing + " cannot be written: No such file or directory"},
        {"a file for a folder", FileChooserMode::kSave, plain,
         "Could not save \"" + plain + "\": Not a directory. The file was not changed.",
         "Save Patch: " + plain + " cannot be written: Not a directory"},
        {"damaged", FileChooserMode::kOpen, damaged,
         "Could not load \"" + damaged +
             "\": the file holds a value that cannot be read. Nothing was loaded.",
         "Load Patch: " + damaged + " holds a value that cannot be read; nothing loaded"},
        {"empty", FileChooserMode::kOpen, empty,
         "Could not load \"" + empty + "\": the file is empty. Nothing was loaded.",
         "Load Patch: " + empty + " is empty; nothing loaded"},
        {"white space only", FileChooserMode::kOpen, blank,
         "Could not load \"" + blank + "\": the file is empty. Nothing was loaded.",
         "Load Patch: " + blank + " is empty; nothing loaded"},
        // The box shows the start and end of a text this long; the log keeps it whole.
        {"a name too long", FileChooserMode::kSave, longName,
         "Could not save \"" + longName + "\": File name too long. The file was not changed.",
         "Save Patch: " + longName + " cannot be written: File name too long; the file was not changed"},
        {"good save", FileChooserMode::kSave, pathOf("good"), "", ""},
    };
    GuiMessageRecord ping;
    ping.message = kGuiTimerPing;
    const auto tick = [&] {
        synth->handleGuiMessage(&ping);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    const zarn::CSynthControls before = *synth;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_LT(c.logged.size() + 20, c.sizeLimit) << "room for the log's line";
        setenv("ZARN_TEST_ANSWER", c.chosen.c_str(), 1);
        // SIGXFSZ stays at whatever action the test runner left it, as a host leaves it.
        rlimit previous{};
        getrlimit(RLIMIT_FSIZE, &previous);
        const rlimit limit{c.sizeLimit, previous.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);

        if (c.mode == FileChooserMode::kSave)
            flip(synth->saveEnum, synth->saveEnum != 0 ? 0 : 1);
        else
            flip(synth->loadEnum, synth->loadEnum != 0 ? 0 : 1);
        tick(); // the file dialog opens
        auto* const dialog = dynamic_cast<zarn::DesktopFileChooser*>(editor->patchDialog.get());
        ASSERT_NE(dialog, nullptr);
        for (int i = 0; i < 500 && dialog->isOpen(); ++i)
            tick();
        ASSERT_FALSE(dialog->isOpen());
        // The file was saved or loaded in the tick that saw the dialog close; a box started then.
        for (int i = 0; i < 500 && !c.message.empty() && !fs::exists(argsFile); ++i)
            tick();
        setrlimit(RLIMIT_FSIZE, &previous);

        std::vector<std::string> arguments = argumentsIn(argsFile); // none without a message
        EXPECT_EQ(arguments.size(), c.message.empty() ? 0u : 6u) << "the error box's command line";
        if (arguments.size() == 6u)
        {
            EXPECT_EQ(arguments[0], (bin / "zenity").string());
            EXPECT_EQ(arguments[1], "--error");
            EXPECT_EQ(arguments[2],
                      c.mode == FileChooserMode::kSave ? "--title=Save Patch" : "--title=Load Patch");
            EXPECT_EQ(arguments[3], "--no-markup");
            EXPECT_TRUE(arguments[4].starts_with("--width=")) << arguments[4];
            const std::string shown = withoutLineBreaks(arguments[5]);
            if (c.message.size() <= 400)
                EXPECT_EQ(shown, "--text=" + c.message);
            else
            {
                EXPECT_TRUE(shown.starts_with("--text=" + c.message.substr(0, 100))) << shown;
                EXPECT_TRUE(shown.ends_with(c.message.substr(c.message.size() - 100))) << shown;
            }
        }
        fs::remove(argsFile);
        EXPECT_NE(textOf(bin / "log.txt").find(c.logged), std::string::npos) << textOf(bin / "log.txt");
    }
    EXPECT_EQ(textOf(folder / "kept.zrn"), "old");
    EXPECT_FALSE(fs::exists(folder / "missing"));
    EXPECT_EQ(textOf(folder / "good.zrn"), patch);
    EXPECT_EQ(zarn::patchfile::format(*synth), zarn::patchfile::format(before)) << "nothing was loaded";
    int entries = 0; // bin, plain, kept, damaged, empty, blank, good: no temporary file left
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++entries;
    EXPECT_EQ(entries, 7);
    synth->hostLog = nullptr;
}

// A save that runs into the host's file-size limit, SIGXFSZ at its default action as most
// hosts leave it: the user is told, as of any failed save, and the host lives on with its
// signal state as it was; the old file stays and no temporary is left. With the editor open
// and closed.
TEST_F(PatchDialogs, ASaveOverTheFileSizeLimitIsToldAndTheHostLivesOn)
{
    const std::string kept = pathOf("kept.zrn");
    const std::string patch = zarn::patchfile::format(*synth);
    for (const bool editorOpen : {true, false})
    {
        SCOPED_TRACE(editorOpen ? "editor open" : "editor closed");
        editor->patchTextLabel = editorOpen ? &label : nullptr;
        std::ofstream(kept) << "old";
        const std::string problems = zarn::synthtest::inChildUnderFileSizeLimit(patch.size() - 1, [&] {
            chooser.answerWith(kept);
            const auto before = zarn::synthtest::SignalState::now();
            editor->savePatchDialog(chooser, nullptr);
            std::string problems = zarn::synthtest::SignalState::now().differenceFrom(before);
            const std::string told =
                "Could not save \"" + kept + "\": File too large. The file was not changed.";
            if (chooser.errors.size() != 1 || chooser.errors[0].text != told)
                problems += "not told: " + (chooser.errors.empty() ? "nothing" : chooser.errors[0].text);
            return problems;
        });
        EXPECT_EQ(problems, "");
        EXPECT_EQ(textOf(kept), "old");
        EXPECT_EQ(zarn::synthtest::temporariesIn(folder), "");
    }
}

// An error box the user closes while the editor is closed (no timer polls) leaves nothing of
// it behind: no child of the host that ended and waits to be reaped.
TEST_F(PatchDialogs, AnErrorBoxClosedWithTheEditorClosedLeavesNoZombie)
{
    const fs::path bin = folder / "bin";
    installDialogProgram(bin);
    const fs::path argsFile = bin / "args.txt";
    setenv("ZARN_TEST_ARGS", argsFile.c_str(), 1);
    setenv("ZARN_TEST_ANSWER", pathOf("missing/pad").c_str(), 1);
    editor->fileChooserMaker = [&](zarn::DebugLog* log) -> std::unique_ptr<zarn::FileChooser> {
        return std::make_unique<zarn::DesktopFileChooser>(log, bin.string());
    };

    GuiMessageRecord ping;
    ping.message = kGuiTimerPing;
    flip(synth->saveEnum, 1);
    synth->handleGuiMessage(&ping); // the file dialog opens
    for (int i = 0; i < 500 && editor->patchDialog->isOpen(); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        synth->handleGuiMessage(&ping); // the tick that sees it close starts the error box
    }
    ASSERT_FALSE(editor->patchDialog->isOpen());
    editor->patchTextLabel = nullptr; // the editor closes: no tick from here on

    pid_t box = 0;
    for (int i = 0; i < 500 && box <= 0; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream(argsFile.string() + ".pid") >> box;
    }
    ASSERT_GT(box, 0) << "no error box was shown";
    for (int i = 0; i < 500; ++i) // the user closed it
    {
        const char state = zarn::platformtest::statusOf(box).state;
        if (state == '\0' || state == 'Z')
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(zarn::platformtest::zombieChildren(), "");
}

// The dialogs that wait for their answer (tools) tell a failure through their chooser too.
TEST_F(PatchDialogs, AWaitingDialogTellsItsFailureToo)
{
    chooser.answerWith(pathOf("missing/pad"));
    chooser.answerWith(pathOf("missing/pad.zrn"));
    editor->savePatchDialog(chooser, nullptr);
    editor->openPatchDialog(chooser, nullptr);
    ASSERT_EQ(chooser.errors.size(), 2u);
    EXPECT_EQ(chooser.errors[0].title, "Save Patch");
    EXPECT_EQ(chooser.errors[0].text, "Could not save \"" + pathOf("missing/pad.zrn") +
                                          "\": No such file or directory. The file was not changed.");
    EXPECT_EQ(chooser.errors[1].title, "Load Patch");
    EXPECT_EQ(chooser.errors[1].text, "Could not load \"" + pathOf("missing/pad.zrn") +
                                          "\": the file cannot be opened. Nothing was loaded.");
}
