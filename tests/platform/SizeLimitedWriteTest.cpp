#include "platform/SizeLimitedWrite.h"
#include "platform/DebugLog.h"
#include "tests/synth/FileSizeLimitChild.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class SizeLimitedWrite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("zarn-size-limit-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // A file of `size` bytes, its path.
    std::string fileOf(size_t size) const
    {
        const fs::path path = folder / "file";
        std::ofstream(path) << std::string(size, 'a');
        return path.string();
    }

    fs::path folder;
};

constexpr rlim_t kLimit = 64;

// A write the limit refuses fails as an error and ends nothing, whether it starts at the
// limit or crosses it, and leaves the signal state as it was.
TEST_F(SizeLimitedWrite, AWriteOverTheLimitFailsAndTheProcessLivesOn)
{
    struct Case
    {
        const char* name;
        size_t before;
        size_t written;
        int error;
        size_t after;
    };
    const Case cases[] = {
        {"from the limit on", kLimit, 10, EFBIG, kLimit},
        {"across the limit", kLimit - 4, 10, EFBIG, kLimit},
        {"up to the limit", kLimit - 10, 10, 0, kLimit},
    };
    for (const Case& c : cases)
    {
        const std::string path = fileOf(c.before);
        const std::string problems = zarn::synthtest::inChildUnderFileSizeLimit(kLimit, [&] {
            const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            const auto before = zarn::synthtest::SignalState::now();
            const std::string text(c.written, 'b');
            const int error = zarn::writeAllWithinSizeLimit(fd, text.data(), text.size());
            ::close(fd);
            std::string problems = zarn::synthtest::SignalState::now().differenceFrom(before);
            if (error != c.error)
                problems += "error " + std::to_string(error) + "; ";
            return problems;
        });
        EXPECT_EQ(problems, "") << c.name;
        EXPECT_EQ(fs::file_size(path), c.after) << c.name;
    }
}

// The debug log of a host running under a file-size limit: a log grown past it loses its
// lines, and the host goes on.
TEST_F(SizeLimitedWrite, ALogPastTheLimitLosesItsLinesNotTheHost)
{
    const std::string path = fileOf(kLimit);
    const std::string problems = zarn::synthtest::inChildUnderFileSizeLimit(kLimit, [&] {
        zarn::DebugLog log;
        log.openFile(path.c_str());
        log << "Save Patch: could not save";
        log.endLine();
        return std::string();
    });
    EXPECT_EQ(problems, "");
    EXPECT_EQ(fs::file_size(path), kLimit);
}

} // namespace
