// An error box started as a host runs the plug-in: the host holds a gigabyte that a thread
// standing for its audio thread writes without pause, timing every block it writes. A start
// that copies the host's memory map (a fork) write-protects every page of it: the writer
// waits for the copy, then faults on every page it writes. A real host's audio thread lost
// 126 to 242 ms to each box so, where a block of 256 frames lasts 5.8 ms. Its own ctest
// entry, run alone: no other test's load may show as a stall.

#include "platform/DesktopFileChooser.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr size_t kHeldBytes = size_t(1) << 30;
// A block of the writer: one byte in each page of 64 MiB, about a millisecond alone; after a
// fork each of its 16384 pages faults.
constexpr size_t kBlockBytes = size_t(64) << 20;
constexpr size_t kPageBytes = 4096;

// Writes through the held memory block after block until it goes, keeping the longest block
// since it was asked to watch.
class HostWriter
{
public:
    HostWriter() : memory(new unsigned char[kHeldBytes])
    {
        std::fill_n(memory.get(), kHeldBytes, 1); // every page present, as a host's buffers are
        thread = std::thread([this] { run(); });
    }
    ~HostWriter()
    {
        running = false;
        thread.join();
    }

    // From the block under way on.
    void watch() { restart = true; }
    // The longest block since watch(), in milliseconds, and the writer's page faults in them,
    // once the block under way and the next one have ended.
    std::pair<double, long> worstSinceWatch() const
    {
        const long long seen = blocks.load();
        while (blocks.load() < seen + 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return {worstNanos.load() / 1e6, faults.load()};
    }

private:
    static long threadFaults()
    {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return usage.ru_minflt + usage.ru_majflt;
    }

    void run()
    {
        size_t at = 0;
        while (running.load(std::memory_order_relaxed))
        {
            const long faultsBefore = threadFaults();
            const auto start = Clock::now();
            for (size_t page = 0; page < kBlockBytes; page += kPageBytes)
                memory[at + page] += 1;
            const auto nanos =
                std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
            at = (at + kBlockBytes) % kHeldBytes;
            if (restart.exchange(false))
            {
                worstNanos = 0;
                faults = 0;
            }
            worstNanos = std::max<long long>(worstNanos.load(), nanos);
            faults += threadFaults() - faultsBefore;
            ++blocks;
        }
    }

    std::unique_ptr<unsigned char[]> memory;
    std::atomic<bool> running{true};
    std::atomic<bool> restart{false};
    std::atomic<long long> worstNanos{0};
    std::atomic<long> faults{0};
    std::atomic<long long> blocks{0};
    std::thread thread;
};

} // namespace

// The writer loses no more than a few milliseconds to a box's start, and the caller (the
// editor's timer tick) gets its thread back at once. The bounds leave room for a loaded
// machine's scheduling: a fork's copy of the gigabyte cost the writer 0.4 to 1.3 s here.
TEST(ErrorBoxStart, NeitherStallsAHostThreadWritingAGigabyteNorHoldsUpTheCaller)
{
    const fs::path folder = fs::temp_directory_path() / ("zarn-stall-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path box = folder / "zenity";
    std::ofstream(box) << "#!/bin/sh\nexit 0\n";
    fs::permissions(box, fs::perms::owner_all);

    HostWriter writer;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    writer.watch();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto [idleWorst, idleFaults] = writer.worstSinceWatch();
    std::printf("writer alone: worst block %.1f ms, %ld page faults\n", idleWorst, idleFaults);

    zarn::DesktopFileChooser chooser(nullptr, folder.string());
    for (int start = 0; start < 3; ++start)
    {
        SCOPED_TRACE("box " + std::to_string(start + 1));
        writer.watch();
        const auto called = Clock::now();
        chooser.showError("Save Patch", "Could not save \"/tmp/x.zrn\": File too large.");
        const double callMillis = std::chrono::duration<double, std::milli>(Clock::now() - called).count();
        const auto [worst, faults] = writer.worstSinceWatch();
        std::printf("box %d: call %.1f ms; writer's worst block %.1f ms, %ld page faults\n", start + 1,
                    callMillis, worst, faults);
        EXPECT_LT(worst, 100.0) << "the writer stalled";
        EXPECT_LT(callMillis, 250.0) << "the caller waited";
    }
    fs::remove_all(folder);
}
