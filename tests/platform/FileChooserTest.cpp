/*
 * Tests the desktop file chooser and its scripted counterpart. The scripted chooser answers from a
 * queue, and the argument vectors for zenity and kdialog are built without running anything. Other
 * tests write shell scripts named zenity or kdialog into a temporary folder and pass that folder
 * as the search path. Each script records the arguments it was given in a file named by an
 * environment variable, so the test reads back exactly what the program received. The error-box
 * tests check that a box that can't be shown is logged, runs apart from the host, is wrapped to
 * fit, and starts without the host's descriptors, signal state or loader variables; the last test
 * drives the start/poll pair that never blocks.
 */
#include "platform/DebugLog.h"
#include "platform/DesktopFileChooser.h"
#include "tests/platform/ChildProcesses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using zarn::DesktopFileChooser;
using zarn::FileChooserMode;
using zarn::FileChooserRequest;
using zarn::ScriptedFileChooser;

namespace {

// The title defaults to "Open", which is the title the expected argument vectors below are written
// for.
FileChooserRequest patchRequest(FileChooserMode mode, std::string title = "Open")
{
    FileChooserRequest request;
    request.mode = mode;
    request.title = std::move(title);
    request.filterName = "Zarn Patch";
    request.filterPattern = "*.zrn";
    return request;
}

// A folder holding stand-ins for the chooser programs: each writes its arguments, each ended
// by a NUL (an argument may hold a line break), to $ZARN_TEST_ARGS, prints $ZARN_TEST_ANSWER
// and exits with $ZARN_TEST_STATUS. The file appears whole.
class ChooserProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Naming the folder after the random seed and the test keeps each test of a run in its own
        // folder.
        folder = fs::temp_directory_path() /
                 ("zarn-chooser-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An earlier run with the same seed may have left this folder behind, so it is emptied
        // before use.
        fs::remove_all(folder);
        fs::create_directories(folder);
        argsFile = (folder / "args.txt").string();
        // The scripts read these variables, and the last argument of 1 overwrites any value left
        // by an earlier test. By default a script prints an empty answer and exits with status 0.
        setenv("ZARN_TEST_ARGS", argsFile.c_str(), 1);
        setenv("ZARN_TEST_ANSWER", "", 1);
        setenv("ZARN_TEST_STATUS", "0", 1);
    }
    void TearDown() override { fs::remove_all(folder); }

    void installProgram(const std::string& name, bool executable = true)
    {
        const fs::path program = folder / name;
        std::ofstream(program)
            << "#!/bin/sh\n"
               "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$ZARN_TEST_ARGS.part\"\n"
               "mv \"$ZARN_TEST_ARGS.part\" \"$ZARN_TEST_ARGS\"\n"
               "printf '%s\\n' \"$ZARN_TEST_ANSWER\"\n"
               "exit \"$ZARN_TEST_STATUS\"\n";
        // A non-executable install keeps only the owner's read bit, so a search for programs has
        // to pass it over.
        fs::permissions(program, executable ? fs::perms::owner_all : fs::perms::owner_read);
    }

    std::vector<std::string> receivedArguments() const
    {
        std::ifstream in(argsFile);
        std::vector<std::string> arguments;
        // The file is split on NUL rather than on line breaks, so an argument that holds a line
        // break still comes back as one element.
        for (std::string argument; std::getline(in, argument, '\0');)
            arguments.push_back(argument);
        return arguments;
    }

    // The arguments of a message box, once its program has written them.
    std::vector<std::string> awaitArguments() const
    {
        // Waits at most about five seconds (500 ticks of 10 ms); if no box wrote the file by then,
        // the result is an empty vector.
        for (int tick = 0; tick < 500 && !fs::exists(argsFile); ++tick)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return receivedArguments();
    }

    fs::path folder;
    std::string argsFile;
};

} // namespace

TEST(ScriptedFileChooser, AnswersInOrderAndRecordsEveryRequest)
{
    // Two answers are queued: the first call gets the path and the second gets a cancel.
    ScriptedFileChooser chooser;
    chooser.answerWith("/tmp/a.zrn");
    chooser.answerCancel();

    std::string path = "unchanged";
    EXPECT_TRUE(chooser.choose(patchRequest(FileChooserMode::kSave, "Save As"), path));
    EXPECT_EQ(path, "/tmp/a.zrn");
    path = "unchanged";
    EXPECT_FALSE(chooser.choose(patchRequest(FileChooserMode::kOpen), path));
    EXPECT_FALSE(chooser.choose(patchRequest(FileChooserMode::kOpen), path)); // script used up
    EXPECT_EQ(path, "unchanged");

    // All three calls are recorded, including the one made after the queued answers ran out.
    ASSERT_EQ(chooser.requests.size(), 3u);
    EXPECT_EQ(chooser.requests[0].mode, FileChooserMode::kSave);
    EXPECT_EQ(chooser.requests[0].title, "Save As");
    EXPECT_EQ(chooser.requests[1].mode, FileChooserMode::kOpen);
}

TEST(DesktopFileChooserArguments, ZenityAndKdialogVectors)
{
    FileChooserRequest open = patchRequest(FileChooserMode::kOpen);
    FileChooserRequest save = patchRequest(FileChooserMode::kSave, "Save As");
    save.initialFolder = "/home/john.doe/patches";

    // With no initial folder, zenity gets neither --save nor --filename.
    EXPECT_EQ(DesktopFileChooser::buildArguments("/usr/bin/zenity", open),
              (std::vector<std::string>{"/usr/bin/zenity", "--file-selection", "--title=Open",
                                        "--file-filter=Zarn Patch | *.zrn"}));
    // For zenity the folder goes into --filename with a trailing slash added, after --save.
    EXPECT_EQ(DesktopFileChooser::buildArguments("/usr/bin/zenity", save),
              (std::vector<std::string>{"/usr/bin/zenity", "--file-selection", "--title=Save As",
                                        "--file-filter=Zarn Patch | *.zrn", "--save",
                                        "--filename=/home/john.doe/patches/"}));
    // kdialog takes the title as a separate argument and the folder without a trailing slash, and
    // writes its filter pattern first, as "pattern|name", the reverse of zenity's order.
    EXPECT_EQ(DesktopFileChooser::buildArguments("/opt/kde/kdialog", save),
              (std::vector<std::string>{"/opt/kde/kdialog", "--title", "Save As", "--getsavefilename",
                                        "/home/john.doe/patches", "*.zrn|Zarn Patch"}));
    const auto kdialogOpen = DesktopFileChooser::buildArguments("/opt/kde/kdialog", open);
    // Even with no initial folder, kdialog's open vector keeps all six places, and index 4 is a
    // start folder.
    ASSERT_EQ(kdialogOpen.size(), 6u);
    EXPECT_EQ(kdialogOpen[3], "--getopenfilename");
    EXPECT_FALSE(kdialogOpen[4].empty()); // kdialog needs a start folder before its filter
}

TEST_F(ChooserProgramTest, ZenityIsPreferredAndItsAnswerComesBackVerbatim)
{
    installProgram("zenity");
    // Both programs are installed, so only the preference decides which one runs, and the recorded
    // arguments are in zenity's form.
    installProgram("kdialog");
    // The answer holds spaces, a semicolon and command syntax. It must come back exactly as the
    // script printed it, with only the line break from printf removed.
    setenv("ZARN_TEST_ANSWER", "/home/john.doe/My Patches/pad; $(rm -rf x).zrn", 1);

    DesktopFileChooser chooser(nullptr, folder.string());
    std::string path;
    ASSERT_TRUE(chooser.choose(patchRequest(FileChooserMode::kOpen, "Open \"it\"; $(echo hi) `id`"), path));
    EXPECT_EQ(path, "/home/john.doe/My Patches/pad; $(rm -rf x).zrn");

    // The title reached the program as one argument, untouched by any shell.
    const auto args = receivedArguments();
    // The scripts record "$@" without $0, so the program's own path is not among these three.
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(args[0], "--file-selection");
    EXPECT_EQ(args[1], "--title=Open \"it\"; $(echo hi) `id`");
    EXPECT_EQ(args[2], "--file-filter=Zarn Patch | *.zrn");
}

TEST_F(ChooserProgramTest, KdialogServesWhenZenityIsMissing)
{
    installProgram("kdialog");
    setenv("ZARN_TEST_ANSWER", "/tmp/new patch", 1);

    DesktopFileChooser chooser(nullptr, folder.string());
    std::string path;
    ASSERT_TRUE(chooser.choose(patchRequest(FileChooserMode::kSave, "Save As"), path));
    EXPECT_EQ(path, "/tmp/new patch");
    const auto args = receivedArguments();
    // The five arguments are --title, the title, --getsavefilename, the start folder and the
    // filter.
    ASSERT_EQ(args.size(), 5u);
    EXPECT_EQ(args[2], "--getsavefilename");
    EXPECT_EQ(args[4], "*.zrn|Zarn Patch");
}

// A file dialog that ends without an answer chooses nothing. A cancel says no more; a dialog
// that broke down (killed by a signal, or an exit status that is neither an answer's nor a
// cancel's) is told in an error box of the same program, with what was not done, and logged.
TEST_F(ChooserProgramTest, ADialogThatBreaksDownIsToldAndACancelIsNot)
{
    // As a dialog: prints $ZARN_TEST_ANSWER, then ends as $ZARN_TEST_END says. As an error box:
    // writes its arguments to $ZARN_TEST_ARGS.
    const auto install = [&](const std::string& name) {
        const fs::path program = folder / name;
        // The script turns off core files, so the cases that kill it leave no core in the folder.
        // It acts as an error box only when --error is among its arguments.
        std::ofstream(program)
            << "#!/bin/sh\n"
               "ulimit -c 0\n"
               "for a in \"$@\"; do\n"
               "  if [ \"$a\" = --error ]; then\n"
               "    for b in \"$@\"; do printf '%s\\0' \"$b\"; done > \"$ZARN_TEST_ARGS.part\"\n"
               "    mv \"$ZARN_TEST_ARGS.part\" \"$ZARN_TEST_ARGS\"\n"
               "    exit 0\n"
               "  fi\n"
               "done\n"
               "printf '%s\\n' \"$ZARN_TEST_ANSWER\"\n"
               "eval \"$ZARN_TEST_END\"\n";
        fs::permissions(program, fs::perms::owner_all);
    };
    // A single log serves every case; it is read once after the loop, and each case that shows a
    // box must appear in it.
    const std::string logFile = (folder / "log.txt").string();
    zarn::DebugLog log;
    log.openFile(logFile.c_str());

    // The expected text combines the signal's number with the name the C library gives it.
    const std::string fileSizeSignal = "signal " + std::to_string(SIGXFSZ) + " (File size limit exceeded)";
    struct Case
    {
        const char* name;
        const char* program;
        FileChooserMode mode;
        const char* answer;
        std::string end;  // the dialog's last shell command
        std::string told; // the error box's text; empty: no box
    };
    // The closing sentence follows the mode: a save ends with "Nothing was saved." and an open
    // ends with "Nothing was loaded." Exit status 1 counts as a cancel even when a path was
    // printed, while status 5 or 255 or a killing signal counts as a breakdown.
    const Case cases[] = {
        {"an answer", "zenity", FileChooserMode::kSave, "/tmp/x.zrn", "exit 0", ""},
        {"a cancel", "zenity", FileChooserMode::kSave, "", "exit 1", ""},
        {"a cancel after a path", "kdialog", FileChooserMode::kOpen, "/tmp/x.zrn", "exit 1", ""},
        {"no path", "zenity", FileChooserMode::kOpen, "", "exit 0", ""},
        // Under a file-size limit of nothing, writing its list of recent files.
        {"killed by SIGXFSZ", "zenity", FileChooserMode::kSave, "/tmp/x.zrn",
         "ulimit -f 0; echo recent >> \"$ZARN_TEST_ARGS.recent\"",
         "The file dialog ended without an answer: zenity was killed by " + fileSizeSignal +
             ". Nothing was saved."},
        {"killed by SIGKILL", "kdialog", FileChooserMode::kOpen, "", "kill -KILL $$",
         "The file dialog ended without an answer: kdialog was killed by signal " + std::to_string(SIGKILL) +
             " (Killed). Nothing was loaded."},
        {"status 5", "zenity", FileChooserMode::kOpen, "/tmp/x.zrn", "exit 5",
         "The file dialog ended without an answer: zenity exited with status 5. Nothing was loaded."},
        {"status 255", "kdialog", FileChooserMode::kSave, "", "exit 255",
         "The file dialog ended without an answer: kdialog exited with status 255. Nothing was saved."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case installs its own program. That program is removed again at the end of the
        // case, because a zenity left over from one case would be chosen in place of a later
        // case's kdialog.
        install(c.program);
        // The argument file is removed first, so only a box started by this case can create it.
        fs::remove(argsFile);
        setenv("ZARN_TEST_ANSWER", c.answer, 1);
        setenv("ZARN_TEST_END", c.end.c_str(), 1);
        const std::string title = c.mode == FileChooserMode::kSave ? "Save Patch" : "Load Patch";

        DesktopFileChooser chooser(&log, folder.string());
        std::string path = "unchanged";
        // Only a clean exit with a printed path counts as an answer. "no path" exits with 0 but
        // prints nothing, and the SIGXFSZ case prints a path but is killed, so neither counts.
        const bool answered = c.end == "exit 0" && c.answer[0] != '\0';
        EXPECT_EQ(chooser.choose(patchRequest(c.mode, title), path), answered);
        // On any outcome other than an answer, the caller's path is left as it was.
        EXPECT_EQ(path, answered ? c.answer : "unchanged");

        if (c.told.empty())
        {
            // A box would have started before choose() returned; give it time to write.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            EXPECT_FALSE(fs::exists(argsFile)) << "a box was shown";
        }
        else if (const std::vector<std::string> box = awaitArguments(); box.empty())
            ADD_FAILURE() << "no box was shown";
        else
        {
            const bool zenity = std::string(c.program) == "zenity";
            // zenity gets the title in the form "--title=Save Patch", and kdialog gets it as an
            // argument of its own.
            EXPECT_NE(std::find(box.begin(), box.end(), zenity ? "--title=" + title : title), box.end());
            // The message is the box's last argument, and for zenity it carries the --text=
            // prefix.
            std::string shown = box.back();
            std::erase(shown, '\n'); // the breaks that fit the box to the screen
            EXPECT_EQ(shown, (zenity ? "--text=" : "") + c.told);
        }
        fs::remove(folder / c.program);
    }
    log.close();
    std::ifstream in(logFile);
    std::stringstream text;
    text << in.rdbuf();
    for (const Case& c : cases)
    {
        if (!c.told.empty())
        {
            // Every case that showed a box must have its full text in the log.
            EXPECT_NE(text.str().find(c.told), std::string::npos) << c.name << " not logged: " << text.str();
        }
    }
}

TEST_F(ChooserProgramTest, SearchSkipsEmptyEntriesAndFilesThatCannotRun)
{
    // This zenity lacks the execute bit, the zenity under dir is a directory, and the only
    // runnable program is the kdialog under bin.
    installProgram("zenity", false);
    fs::create_directories(folder / "bin");
    const fs::path program = folder / "bin" / "kdialog";
    // The copy keeps the source's read-only mode, so it is given the owner's full rights
    // afterwards.
    fs::copy_file(folder / "zenity", program);
    fs::permissions(program, fs::perms::owner_all);
    fs::create_directories(folder / "dir" / "zenity");

    // The path "::dir:folder:bin" gives two empty entries, then dir, the folder and bin. No entry
    // has a runnable zenity, so its search returns an empty string, while kdialog is found only in
    // bin and comes back as its full path.
    DesktopFileChooser chooser(nullptr, "::" + (folder / "dir").string() + ":" + folder.string() + ":" +
                                            (folder / "bin").string());
    EXPECT_EQ(chooser.findProgram("zenity"), "");
    EXPECT_EQ(chooser.findProgram("kdialog"), program.string());
}

TEST_F(ChooserProgramTest, NoChooserInstalledDropsTheRequestAndLogs)
{
    const std::string logFile = (folder / "log.txt").string();
    zarn::DebugLog log;
    log.openFile(logFile.c_str());

    // The folder named as the search path was never created, so neither program can be found.
    DesktopFileChooser chooser(&log, (folder / "empty").string());
    std::string path = "unchanged";
    EXPECT_FALSE(chooser.choose(patchRequest(FileChooserMode::kSave, "Save As"), path));
    EXPECT_EQ(path, "unchanged");
    log.close();

    std::ifstream in(logFile);
    std::stringstream text;
    text << in.rdbuf();
    // The log entry names a program it looked for and the title of the dropped request.
    EXPECT_NE(text.str().find("zenity"), std::string::npos);
    EXPECT_NE(text.str().find("Save As"), std::string::npos);

    // Without a log the same request is dropped quietly.
    DesktopFileChooser quiet(nullptr, (folder / "empty").string());
    // With a null log the request is still refused.
    EXPECT_FALSE(quiet.choose(patchRequest(FileChooserMode::kOpen), path));
}

// A message that cannot be shown is logged whole: no program for it, or one that fails to run.
TEST_F(ChooserProgramTest, AnErrorMessageThatCannotBeShownIsLogged)
{
    fs::create_directories(folder / "broken");
    // The file is executable, but its interpreter line names a path that does not exist. Starting
    // it therefore fails with "No such file or directory", and the log must show that.
    std::ofstream(folder / "broken" / "zenity") << "#!/nonexistent/interpreter\n";
    fs::permissions(folder / "broken" / "zenity", fs::perms::owner_all);
    struct Case
    {
        const char* name;
        fs::path searchPath;
        const char* why;
    };
    const Case cases[] = {
        {"none installed", folder / "empty", "neither zenity nor kdialog was found"},
        {"one that cannot run", folder / "broken", "could not be started (No such file or directory)"},
    };
    // The message must appear in the log unchanged, the 300-character name included.
    const std::string message =
        "Could not save \"/tmp/x/" + std::string(300, 'n') + "\": File name too long.";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string logFile = (folder / "log.txt").string();
        // Each case starts from an empty log file, so text left by the first case cannot satisfy
        // the second.
        fs::remove(logFile);
        zarn::DebugLog log;
        log.openFile(logFile.c_str());
        DesktopFileChooser chooser(&log, c.searchPath.string());
        chooser.showError("Save Patch", message);
        log.close();

        std::ifstream in(logFile);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_NE(text.str().find(c.why), std::string::npos) << text.str();
        EXPECT_NE(text.str().find(message), std::string::npos) << text.str();
    }
}

// An error message box runs beside the caller, its text one argument as plain text, and is
// no child of the host: it stays open when its chooser goes, until the user closes it, and
// then leaves nothing behind, though nothing polls.
TEST_F(ChooserProgramTest, AnErrorMessageRunsBesideTheCallerAsNoChildOfIt)
{
    const std::string marker = (folder / "dismiss").string();
    // The box writes its process id through a .part file and a rename, so a partly written number
    // is never read.
    const std::string pidFile = (folder / "pid.txt").string();
    // Records its arguments, then stays open until the marker appears (the user's click).
    const auto install = [&](const std::string& name) {
        const fs::path program = folder / name;
        // This script also records $0, so the expected vector starts with the program's path. It
        // gives up waiting on its own after 3000 ticks of 10 ms, about thirty seconds.
        std::ofstream(program)
            << "#!/bin/sh\n"
               "for a in \"$0\" \"$@\"; do printf '%s\\0' \"$a\"; done > \"$ZARN_TEST_ARGS.part\"\n"
               "mv \"$ZARN_TEST_ARGS.part\" \"$ZARN_TEST_ARGS\"\n"
               "echo $$ > '"
            << pidFile << ".part' && mv '" << pidFile << ".part' '" << pidFile
            << "'\n"
               "i=0\n"
               "while [ ! -e '"
            << marker << "' ] && [ $i -lt 3000 ]; do sleep 0.01; i=$((i+1)); done\n";
        fs::permissions(program, fs::perms::owner_all);
        return program.string();
    };
    // Markup, quotes and a shell's specials reach the box as they are.
    const std::string text = "Could not save \"<b>a & b</b> $(id).zrn\": File too large.";
    struct Case
    {
        const char* program;
        std::vector<std::string> arguments; // after the program's path
    };
    // zenity also gets --no-markup and a width of 480, while kdialog gets the title pair before
    // --error.
    const Case cases[] = {
        {"zenity", {"--error", "--title=Save Patch", "--no-markup", "--width=480", "--text=" + text}},
        {"kdialog", {"--title", "Save Patch", "--error", text}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.program);
        fs::remove(marker);
        fs::remove(argsFile);
        fs::remove(pidFile);
        const std::string program = install(c.program);
        pid_t box = 0;
        {
            DesktopFileChooser chooser(nullptr, folder.string());
            chooser.showError("Save Patch", text);
            // Polls for the id for up to about five seconds.
            for (int tick = 0; tick < 500 && box <= 0; ++tick)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                std::ifstream(pidFile) >> box;
            }
            ASSERT_GT(box, 0);
            std::vector<std::string> expected = {program};
            expected.insert(expected.end(), c.arguments.begin(), c.arguments.end());
            EXPECT_EQ(receivedArguments(), expected);
        }
        const zarn::platformtest::ProcessStatus open = zarn::platformtest::statusOf(box);
        EXPECT_NE(open.state, '\0') << "the box went with its chooser";
        EXPECT_NE(open.state, 'Z');
        // The box is alive, has not ended, and its parent is not this process.
        EXPECT_NE(open.parent, ::getpid()) << "the box is a child of the host";

        std::ofstream(marker) << "";
        // Waits up to five seconds for the box to be gone or ended.
        for (int tick = 0; tick < 500; ++tick)
        {
            const char state = zarn::platformtest::statusOf(box).state;
            if (state == '\0' || state == 'Z')
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // No thread of this process may be left with an unreaped child once the box ends, though
        // nothing here waited for it.
        EXPECT_EQ(zarn::platformtest::zombieChildren(), "");
        fs::remove(folder / c.program);
    }
}

// The box is as wide as its text's longest line or unbroken run and as tall as its lines,
// whatever the screen: the text it is given has short lines, few of them, and a width.
TEST_F(ChooserProgramTest, AnErrorBoxFitsTheScreenWhateverTheFileName)
{
    // The path is wrapped in a sentence of 64 bytes, so a given path of n bytes gives a text of n
    // + 64 bytes.
    const auto sentence = [](const std::string& path) {
        return "Could not save \"" + path + "\": File name too long. The file was not changed.";
    };
    // Each U+97F3 is three bytes and two columns, so the name is 900 bytes and 600 columns wide.
    std::string cjk;
    for (int i = 0; i < 300; ++i)
        cjk += "\u97F3";
    std::string deep = "/home/ann";
    // Starting from 9 bytes and adding 8 at a time, the path stops at 4001 bytes; with the file
    // name and the sentence the text is 4073 bytes.
    while (deep.size() < 4000)
        deep += "/Patches";
    struct Case
    {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"a 300-character name", sentence("/home/ann/Patches/" + std::string(300, 'n') + ".zrn")},
        {"4000 characters of folders", sentence(deep + "/pad.zrn")},
        {"spaces and a long run", sentence("/home/ann/My Patches/" + std::string(90, 'W') + " pad.zrn")},
        {"wide characters", sentence("/home/ann/" + cjk + ".zrn")},
        {"accents", sentence("/home/ann/" +
                             [] {
                                 std::string name;
                                 // Each repeat is 12 characters but 14 bytes, because of the two
                                 // accented letters, so the name is 560 bytes.
                                 for (int i = 0; i < 40; ++i)
                                     name += "Bässe_Übung_";
                                 return name;
                             }() +
                             ".zrn")},
        {"a short one", "Could not load \"/tmp/x.zrn\": the file is empty. Nothing was loaded."},
    };
    // Columns, a character from U+1100 up (the wide scripts of East Asia) as two.
    const auto columns = [](const std::string& line) {
        // Only lead bytes are counted, never continuation bytes (10xxxxxx). U+1100 starts with E1
        // 84, so a lead of E1 with a next byte below 84, or any lead below E1, counts 1, and the
        // rest count 2: "ä" (lead C3) is 1 column and U+97F3 (lead E9) is 2.
        size_t count = 0;
        for (size_t i = 0; i < line.size(); ++i)
        {
            const auto byte = static_cast<unsigned char>(line[i]);
            if ((byte & 0xC0) != 0x80)
                count +=
                    byte >= 0xE1 && !(byte == 0xE1 && static_cast<unsigned char>(line[i + 1]) < 0x84) ? 2 : 1;
        }
        return count;
    };
    for (const char* program : {"zenity", "kdialog"})
    {
        // Every case runs against each program in turn. Each program is removed once its cases are
        // done, so zenity is gone before kdialog's cases run.
        installProgram(program);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(program) + ", " + c.name);
            fs::remove(argsFile);
            DesktopFileChooser chooser(nullptr, folder.string());
            chooser.showError("Save Patch", c.text);
            const std::vector<std::string> arguments = awaitArguments();
            ASSERT_FALSE(arguments.empty());
            std::string shown = arguments.back();
            if (std::string(program) == "zenity")
            {
                ASSERT_TRUE(shown.starts_with("--text="));
                // Strips the seven-byte --text= prefix. The --width= argument must be present, and
                // its eight-byte prefix is skipped to read a width of at most 640 pixels.
                shown.erase(0, 7);
                const auto width = std::find_if(arguments.begin(), arguments.end(), [](const std::string& a) {
                    return a.starts_with("--width=");
                });
                const int pixels = width != arguments.end() ? std::stoi(width->substr(8)) : 0;
                EXPECT_GT(pixels, 0) << "no width set";
                EXPECT_LE(pixels, 640);
            }
            std::vector<std::string> lines;
            std::string joined;
            std::istringstream in(shown);
            // getline drops the line breaks, so joining the lines gives back what the box shows
            // without them. Every line must fit in 64 columns, and the whole text in 14 lines.
            for (std::string line; std::getline(in, line);)
            {
                lines.push_back(line);
                joined += line;
                EXPECT_LE(columns(line), 64u) << line;
            }
            EXPECT_LE(lines.size(), 14u);
            // At 400 bytes or fewer the text must come back whole: the 300-character name gives
            // 386 bytes. Longer texts, such as the 4073-byte path, are shortened but keep their
            // first and last 60 bytes around an ellipsis, U+2026.
            if (c.text.size() <= 400)
                EXPECT_EQ(joined, c.text) << "only line breaks were added";
            else
            {
                EXPECT_TRUE(joined.starts_with(c.text.substr(0, 60))) << joined;
                EXPECT_TRUE(joined.ends_with(c.text.substr(c.text.size() - 60))) << joined;
                EXPECT_NE(joined.find("\u2026"), std::string::npos) << joined;
            }
        }
        fs::remove(folder / program);
    }
}

namespace {

// What the file dialog's and a message box's processes inherit: the host's descriptors,
// blocked and ignored signals, and environment.
TEST_F(ChooserProgramTest, TheDialogsInheritNoDescriptorsNoSignalStateAndNoLoaderSettings)
{
    const fs::path program = folder / "zenity";
    // The script writes the mask lines of its own status, the list of its open descriptors, and
    // its environment. The environment file is written last, through a rename, so its arrival
    // shows the script is done.
    std::ofstream(program) << "#!/bin/sh\n"
                              // the shell reads its own status, before it runs a child: the
                              // shell clears its mask once it has waited for one
                              "while read -r l; do case $l in SigBlk*|SigIgn*) echo \"$l\";; esac; done"
                              " < /proc/$$/status > \"$ZARN_TEST_ARGS.sig\"\n"
                              "ls /proc/$$/fd > \"$ZARN_TEST_ARGS.fd\"\n"
                              "env > \"$ZARN_TEST_ARGS.part\"\n"
                              "mv \"$ZARN_TEST_ARGS.part\" \"$ZARN_TEST_ARGS.env\"\n"
                              "echo /chosen.zrn\n";
    fs::permissions(program, fs::perms::owner_all);

    struct Case
    {
        const char* name;
        std::function<void(DesktopFileChooser&)> show;
    };
    const Case cases[] = {
        {"file dialog",
         [](DesktopFileChooser& chooser) {
             std::string path;
             EXPECT_TRUE(chooser.choose(patchRequest(FileChooserMode::kOpen), path));
             EXPECT_EQ(path, "/chosen.zrn");
         }},
        {"error box",
         [](DesktopFileChooser& chooser) {
             chooser.showError("Save Patch", "Could not save.");
         }},
    };
    auto read = [&](const char* suffix) {
        std::ifstream in(argsFile + suffix);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (const char* suffix : {".fd", ".sig", ".env"})
            fs::remove(argsFile + suffix);
        // A host descriptor without close-on-exec, numbered above any the shell opens itself.
        const int opened = ::open("/dev/null", O_RDONLY);
        // F_DUPFD gives the lowest free number of 200 or more, and the copy it makes does not
        // carry close-on-exec. The descriptor would therefore pass into the program unless the
        // chooser closes it.
        const int leaked = ::fcntl(opened, F_DUPFD, 200);
        ::close(opened);
        ASSERT_GE(leaked, 200);
        // SIGUSR1 is blocked and SIGUSR2 ignored in this thread, and the loader variables are set,
        // all before the chooser is created.
        sigset_t blocked, previous;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGUSR1);
        pthread_sigmask(SIG_BLOCK, &blocked, &previous);
        const auto previousAction = std::signal(SIGUSR2, SIG_IGN);
        setenv("LD_LIBRARY_PATH", "/nonexistent", 1);
        setenv("LD_PRELOAD", "", 1);

        DesktopFileChooser chooser(nullptr, folder.string());
        c.show(chooser);
        // The host's state is put back right after the call, so later cases and tests do not
        // inherit it.
        unsetenv("LD_LIBRARY_PATH");
        unsetenv("LD_PRELOAD");
        std::signal(SIGUSR2, previousAction);
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        ::close(leaked);
        // The dialog is read only after its environment file appears, or after about five seconds.
        for (int tick = 0; tick < 500 && !fs::exists(argsFile + ".env"); ++tick)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));

        std::vector<int> descriptors;
        std::istringstream fds(read(".fd"));
        for (int fd = 0; fds >> fd;)
            descriptors.push_back(fd);
        // The list must not be empty, since the script's own descriptors are in it.
        EXPECT_FALSE(descriptors.empty());
        for (int fd : descriptors)
            EXPECT_NE(fd, leaked) << "the host's descriptor reached the dialog";
        // The box must start with no signal blocked.
        EXPECT_NE(read(".sig").find("SigBlk:\t0000000000000000"), std::string::npos) << read(".sig");
        // The C library's own signals above 31 are its business.
        const size_t ignored = read(".sig").find("SigIgn:\t");
        ASSERT_NE(ignored, std::string::npos) << read(".sig");
        // After the eight bytes of "SigIgn:\t" come 16 hex digits, with signal n at bit n-1. The
        // mask keeps signals 1 to 31, none of which may be ignored, SIGUSR2 included.
        EXPECT_EQ(std::stoull(read(".sig").substr(ignored + 8, 16), nullptr, 16) & 0x7FFFFFFFu, 0u)
            << read(".sig");
        const std::string environment = read(".env");
        // LD_PRELOAD was set to an empty string, yet it still has to be absent from the program's
        // environment.
        EXPECT_EQ(environment.find("LD_LIBRARY_PATH="), std::string::npos);
        EXPECT_EQ(environment.find("LD_PRELOAD="), std::string::npos);
        EXPECT_NE(environment.find("ZARN_TEST_ARGS="), std::string::npos) << "the rest is kept";
    }
}

// start() returns while the dialog is open; poll() never waits and picks up the answer.
TEST_F(ChooserProgramTest, TheDialogRunsWithoutHoldingUpTheCaller)
{
    const std::string marker = (folder / "answer-now").string();
    const fs::path program = folder / "zenity";
    // The script waits up to about five seconds for the marker, and prints a path only if the
    // marker appeared.
    std::ofstream(program) << "#!/bin/sh\n"
                              "i=0\n"
                              "while [ ! -e '"
                           << marker
                           << "' ] && [ $i -lt 500 ]; do sleep 0.01; i=$((i+1)); done\n"
                              "[ -e '"
                           << marker << "' ] && echo /later.zrn\n";
    fs::permissions(program, fs::perms::owner_all);

    DesktopFileChooser chooser(nullptr, folder.string());
    // start() returns as soon as the script is running; it does not wait for an answer.
    ASSERT_TRUE(chooser.start(patchRequest(FileChooserMode::kSave)));
    std::string path;
    EXPECT_EQ(chooser.poll(path), DesktopFileChooser::Answer::kWaiting) << "the user has not answered";
    EXPECT_TRUE(chooser.isOpen());
    // A second start() is refused while the first dialog is still open.
    EXPECT_FALSE(chooser.start(patchRequest(FileChooserMode::kOpen))) << "one dialog at a time";

    std::ofstream(marker) << "";
    DesktopFileChooser::Answer answer = DesktopFileChooser::Answer::kWaiting;
    // Polls every 50 ms for up to 200 ticks, about ten seconds, stopping at the first answer other
    // than kWaiting.
    for (int tick = 0; tick < 200 && answer == DesktopFileChooser::Answer::kWaiting; ++tick)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the editor's timer
        answer = chooser.poll(path);
    }
    EXPECT_EQ(answer, DesktopFileChooser::Answer::kChosen);
    EXPECT_EQ(path, "/later.zrn");
    // Once the answer has been picked up, the dialog no longer counts as open.
    EXPECT_FALSE(chooser.isOpen());
}

} // namespace
