#include "platform/DebugLog.h"
#include "platform/DesktopFileChooser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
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
