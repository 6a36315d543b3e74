#include "platform/DebugLog.h"
#include "platform/DesktopFileChooser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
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

FileChooserRequest patchRequest(FileChooserMode mode, std::string title = "Open")
{
    FileChooserRequest request;
    request.mode = mode;
    request.title = std::move(title);
    request.filterName = "Zarn Patch";
    request.filterPattern = "*.zrn";
    return request;
}

// A folder holding stand-ins for the chooser programs: each writes its arguments, one per
// line, to $ZARN_TEST_ARGS, prints $ZARN_TEST_ANSWER and exits with $ZARN_TEST_STATUS.
class ChooserProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() /
                 ("zarn-chooser-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        argsFile = (folder / "args.txt").string();
        setenv("ZARN_TEST_ARGS", argsFile.c_str(), 1);
        setenv("ZARN_TEST_ANSWER", "", 1);
        setenv("ZARN_TEST_STATUS", "0", 1);
    }
    void TearDown() override { fs::remove_all(folder); }

    void installProgram(const std::string& name, bool executable = true)
    {
        const fs::path program = folder / name;
        std::ofstream(program) << "#!/bin/sh\n"
                                  "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$ZARN_TEST_ARGS\"\n"
                                  "printf '%s\\n' \"$ZARN_TEST_ANSWER\"\n"
                                  "exit \"$ZARN_TEST_STATUS\"\n";
        fs::permissions(program, executable ? fs::perms::owner_all : fs::perms::owner_read);
    }

    std::vector<std::string> receivedArguments() const
    {
        std::ifstream in(argsFile);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    fs::path folder;
    std::string argsFile;
};

} // namespace

TEST(ScriptedFileChooser, AnswersInOrderAndRecordsEveryRequest)
{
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

    EXPECT_EQ(DesktopFileChooser::buildArguments("/usr/bin/zenity", open),
              (std::vector<std::string>{"/usr/bin/zenity", "--file-selection", "--title=Open",
                                        "--file-filter=Zarn Patch | *.zrn"}));
    EXPECT_EQ(DesktopFileChooser::buildArguments("/usr/bin/zenity", save),
              (std::vector<std::string>{"/usr/bin/zenity", "--file-selection", "--title=Save As",
                                        "--file-filter=Zarn Patch | *.zrn", "--save",
                                        "--filename=/home/john.doe/patches/"}));
    EXPECT_EQ(DesktopFileChooser::buildArguments("/opt/kde/kdialog", save),
              (std::vector<std::string>{"/opt/kde/kdialog", "--title", "Save As", "--getsavefilename",
                                        "/home/john.doe/patches", "*.zrn|Zarn Patch"}));
    const auto kdialogOpen = DesktopFileChooser::buildArguments("/opt/kde/kdialog", open);
    ASSERT_EQ(kdialogOpen.size(), 6u);
    EXPECT_EQ(kdialogOpen[3], "--getopenfilename");
    EXPECT_FALSE(kdialogOpen[4].empty()); // kdialog needs a start folder before its filter
}

TEST_F(ChooserProgramTest, ZenityIsPreferredAndItsAnswerComesBackVerbatim)
{
    installProgram("zenity");
    installProgram("kdialog");
    setenv("ZARN_TEST_ANSWER", "/home/john.doe/My Patches/pad; $(rm -rf x).zrn", 1);

    DesktopFileChooser chooser(nullptr, folder.string());
    std::string path;
    ASSERT_TRUE(chooser.choose(patchRequest(FileChooserMode::kOpen, "Open \"it\"; $(echo hi) `id`"), path));
    EXPECT_EQ(path, "/home/john.doe/My Patches/pad; $(rm -rf x).zrn");

    // The title reached the program as one argument, untouched by any shell.
    const auto args = receivedArguments();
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
    ASSERT_EQ(args.size(), 5u);
    EXPECT_EQ(args[2], "--getsavefilename");
    EXPECT_EQ(args[4], "*.zrn|Zarn Patch");
}

TEST_F(ChooserProgramTest, CancelOrFailureChoosesNothing)
{
    installProgram("zenity");
    DesktopFileChooser chooser(nullptr, folder.string());

    struct Case
    {
        const char* answer;
        const char* status;
    };
    for (const Case& c : {Case{"", "1"}, Case{"/tmp/x.zrn", "1"}, Case{"/tmp/x.zrn", "5"}, Case{"", "0"}})
    {
        SCOPED_TRACE(std::string(c.answer) + " / " + c.status);
        setenv("ZARN_TEST_ANSWER", c.answer, 1);
        setenv("ZARN_TEST_STATUS", c.status, 1);
        std::string path = "unchanged";
        EXPECT_FALSE(chooser.choose(patchRequest(FileChooserMode::kOpen), path));
        EXPECT_EQ(path, "unchanged");
    }
}

TEST_F(ChooserProgramTest, SearchSkipsEmptyEntriesAndFilesThatCannotRun)
{
    installProgram("zenity", false);
    fs::create_directories(folder / "bin");
    const fs::path program = folder / "bin" / "kdialog";
    fs::copy_file(folder / "zenity", program);
    fs::permissions(program, fs::perms::owner_all);
    fs::create_directories(folder / "dir" / "zenity");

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

    DesktopFileChooser chooser(&log, (folder / "empty").string());
    std::string path = "unchanged";
    EXPECT_FALSE(chooser.choose(patchRequest(FileChooserMode::kSave, "Save As"), path));
    EXPECT_EQ(path, "unchanged");
    log.close();

    std::ifstream in(logFile);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("zenity"), std::string::npos);
    EXPECT_NE(text.str().find("Save As"), std::string::npos);

    // Without a log the same request is dropped quietly.
    DesktopFileChooser quiet(nullptr, (folder / "empty").string());
    EXPECT_FALSE(quiet.choose(patchRequest(FileChooserMode::kOpen), path));
}

TEST_F(ChooserProgramTest, NoDialogProgramInstalledLogsTheErrorMessageItCannotShow)
{
    const std::string logFile = (folder / "log.txt").string();
    zarn::DebugLog log;
    log.openFile(logFile.c_str());
    DesktopFileChooser chooser(&log, (folder / "empty").string());
    chooser.showError("Save Patch", "Could not save \"/tmp/x/pad.zrn\": No such file or directory.");
    EXPECT_EQ(chooser.openMessages(), 0u);
    log.close();

    std::ifstream in(logFile);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Could not save \"/tmp/x/pad.zrn\": No such file or directory."),
              std::string::npos)
        << text.str();
}

// An error message box runs beside the caller, its text one argument as plain text, and is
// reaped by a later poll; one still open when the chooser goes away is closed and reaped.
TEST_F(ChooserProgramTest, AnErrorMessageRunsWithoutHoldingUpTheCaller)
{
    const std::string marker = (folder / "dismiss").string();
    const std::string pidFile = (folder / "pid.txt").string();
    // Records its arguments, then stays open until the marker appears (the user's click).
    const auto install = [&](const std::string& name) {
        const fs::path program = folder / name;
        std::ofstream(program)
            << "#!/bin/sh\n"
               "echo $$ > '"
            << pidFile
            << "'\n"
               "for a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done > \"$ZARN_TEST_ARGS\"\n"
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
    const Case cases[] = {
        {"zenity", {"--error", "--title=Save Patch", "--no-markup", "--text=" + text}},
        {"kdialog", {"--title", "Save Patch", "--error", text}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.program);
        fs::remove(marker);
        fs::remove(argsFile);
        fs::remove(pidFile);
        const std::string program = install(c.program);
        DesktopFileChooser chooser(nullptr, folder.string());
        chooser.showError("Save Patch", text);
        EXPECT_EQ(chooser.openMessages(), 1u) << "returned while the box is open";
        std::string path;
        EXPECT_EQ(chooser.poll(path), DesktopFileChooser::Answer::kWaiting);

        for (int tick = 0; tick < 200 && !fs::exists(pidFile); ++tick)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        for (int tick = 0; tick < 200 && receivedArguments().size() < c.arguments.size() + 1; ++tick)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::vector<std::string> expected = {program};
        expected.insert(expected.end(), c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(receivedArguments(), expected);
        EXPECT_EQ(chooser.openMessages(), 1u);

        std::ofstream(marker) << "";
        for (int tick = 0; tick < 200 && chooser.openMessages() > 0; ++tick)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the editor's timer
            chooser.poll(path);
        }
        EXPECT_EQ(chooser.openMessages(), 0u) << "the closed box is reaped";
        fs::remove(folder / c.program);
    }

    // A box the user never dismisses goes with its chooser.
    fs::remove(marker);
    fs::remove(pidFile);
    install("zenity");
    pid_t box = 0;
    {
        DesktopFileChooser chooser(nullptr, folder.string());
        chooser.showError("Load Patch", "Could not load.");
        for (int tick = 0; tick < 200 && box <= 0; ++tick)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::ifstream(pidFile) >> box;
        }
        ASSERT_GT(box, 0);
        EXPECT_EQ(::kill(box, 0), 0) << "still open";
    }
    EXPECT_NE(::kill(box, 0), 0) << "closed and reaped";
}

namespace {

// What the dialog's process inherits: its descriptors, blocked signals and environment.
TEST_F(ChooserProgramTest, TheDialogInheritsNoDescriptorsNoSignalMaskAndNoLoaderSettings)
{
    const fs::path program = folder / "zenity";
    std::ofstream(program) << "#!/bin/sh\n"
                              "ls /proc/$$/fd > \"$ZARN_TEST_ARGS.fd\"\n"
                              // the shell reads its own status: no child of it is half-forked
                              "while read -r l; do case $l in SigBlk*) echo \"$l\";; esac; done"
                              " < /proc/$$/status > \"$ZARN_TEST_ARGS.sig\"\n"
                              "env > \"$ZARN_TEST_ARGS.env\"\n"
                              "echo /chosen.zrn\n";
    fs::permissions(program, fs::perms::owner_all);

    // A host descriptor without close-on-exec, numbered above any the shell opens itself.
    const int opened = ::open("/dev/null", O_RDONLY);
    const int leaked = ::fcntl(opened, F_DUPFD, 200);
    ::close(opened);
    ASSERT_GE(leaked, 200);
    sigset_t blocked, previous;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    setenv("LD_LIBRARY_PATH", "/nonexistent", 1);
    setenv("LD_PRELOAD", "", 1);

    DesktopFileChooser chooser(nullptr, folder.string());
    std::string path;
    const bool chosen = chooser.choose(patchRequest(FileChooserMode::kOpen), path);
    unsetenv("LD_LIBRARY_PATH");
    unsetenv("LD_PRELOAD");
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ::close(leaked);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(path, "/chosen.zrn");

    auto read = [&](const char* suffix) {
        std::ifstream in(argsFile + suffix);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    std::vector<int> descriptors;
    std::istringstream fds(read(".fd"));
    for (int fd = 0; fds >> fd;)
        descriptors.push_back(fd);
    for (int fd : descriptors)
        EXPECT_NE(fd, leaked) << "the host's descriptor reached the dialog";
    EXPECT_NE(read(".sig").find("0000000000000000"), std::string::npos) << read(".sig");
    const std::string environment = read(".env");
    EXPECT_EQ(environment.find("LD_LIBRARY_PATH="), std::string::npos);
    EXPECT_EQ(environment.find("LD_PRELOAD="), std::string::npos);
    EXPECT_NE(environment.find("ZARN_TEST_ARGS="), std::string::npos) << "the rest is kept";
}

// start() returns while the dialog is open; poll() never waits and picks up the answer.
TEST_F(ChooserProgramTest, TheDialogRunsWithoutHoldingUpTheCaller)
{
    const std::string marker = (folder / "answer-now").string();
    const fs::path program = folder / "zenity";
    std::ofstream(program) << "#!/bin/sh\n"
                              "i=0\n"
                              "while [ ! -e '"
                           << marker
                           << "' ] && [ $i -lt 500 ]; do sleep 0.01; i=$((i+1)); done\n"
                              "[ -e '"
                           << marker << "' ] && echo /later.zrn\n";
    fs::permissions(program, fs::perms::owner_all);

    DesktopFileChooser chooser(nullptr, folder.string());
    ASSERT_TRUE(chooser.start(patchRequest(FileChooserMode::kSave)));
    std::string path;
    EXPECT_EQ(chooser.poll(path), DesktopFileChooser::Answer::kWaiting) << "the user has not answered";
    EXPECT_TRUE(chooser.isOpen());
    EXPECT_FALSE(chooser.start(patchRequest(FileChooserMode::kOpen))) << "one dialog at a time";

    std::ofstream(marker) << "";
    DesktopFileChooser::Answer answer = DesktopFileChooser::Answer::kWaiting;
    for (int tick = 0; tick < 200 && answer == DesktopFileChooser::Answer::kWaiting; ++tick)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the editor's timer
        answer = chooser.poll(path);
    }
    EXPECT_EQ(answer, DesktopFileChooser::Answer::kChosen);
    EXPECT_EQ(path, "/later.zrn");
    EXPECT_FALSE(chooser.isOpen());
}

} // namespace
