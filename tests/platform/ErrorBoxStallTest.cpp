// An error box started as a host runs the plug-in: the host holds a gigabyte that a thread
// standing for its audio thread writes without pause. A start that copies the host's memory
// map (a fork) write-protects every page of it: the writer then faults on every page it
// writes, and the caller spends its own processor time copying the page tables. A real
// host's audio thread lost 126 to 242 ms to each box so, where a block of 256 frames lasts
// 5.8 ms. The test judges by those faults and that processor time, which a busy machine
// leaves as they are; the wall-clock figures it prints are for reading only, since a loaded
// machine stalls an idle thread for as long as a fork does. Its own ctest entry, run alone.

#include "platform/DesktopFileChooser.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr size_t kHeldBytes = size_t(1) << 30;
// A block of the writer: one byte in each page of 64 MiB; after a fork each of its 16384
// pages faults.
constexpr size_t kBlockBytes = size_t(64) << 20;
constexpr size_t kPageBytes = 4096;

// Measured here, quiet and with twice as many busy threads as processors: a start that
// shares the host's memory cost the writer no fault and the caller 0.2 to 2.5 ms of its own
// processor time; a fork cost the writer 24797 to 32771 faults and the caller 21 to 118 ms.
constexpr long kMaxWriterFaults = 2000;
constexpr double kMaxCallerCpuMillis = 8.0;

double threadCpuMillis()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Writes through the held memory block after block until it goes, counting its page faults
// and keeping the longest block since it was asked to watch.
class HostWriter
{
public:
    HostWriter()
    {
        void* const held =
            mmap(nullptr, kHeldBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (held == MAP_FAILED)
            return;
        memory = static_cast<unsigned char*>(held);
        // Pages of 4 KiB whatever the system's huge-page setting: a fork's cost to the writer
        // is then one fault per page, not one per 2 MiB.
        madvise(memory, kHeldBytes, MADV_NOHUGEPAGE);
        std::fill_n(memory, kHeldBytes, 1); // every page present, as a host's buffers are
        thread = std::thread([this] { run(); });
    }
    ~HostWriter()
    {
        running = false;
        if (thread.joinable())
            thread.join();
        if (memory != nullptr)
            munmap(memory, kHeldBytes);
    }
    HostWriter(const HostWriter&) = delete;
    HostWriter& operator=(const HostWriter&) = delete;

    bool holds() const { return memory != nullptr; }

    // From the block under way on.
    void watch() { restart = true; }
    // The writer's page faults in the blocks since watch(), and the longest of them in
    // milliseconds, once the block under way and the next one have ended.
    std::pair<long, double> sinceWatch() const
    {
        const long long seen = blocks.load();
        while (blocks.load() < seen + 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return {faults.load(), worstNanos.load() / 1e6};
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

    unsigned char* memory = nullptr;
    std::atomic<bool> running{true};
    std::atomic<bool> restart{false};
    std::atomic<long long> worstNanos{0};
    std::atomic<long> faults{0};
    std::atomic<long long> blocks{0};
    std::thread thread;
};

} // namespace

TEST(ErrorBoxStart, NeitherWriteProtectsTheHostsPagesNorCopiesItsPageTables)
{
    const fs::path folder = fs::temp_directory_path() / ("zarn-stall-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path box = folder / "zenity";
    std::ofstream(box) << "#!/bin/sh\nexit 0\n";
    fs::permissions(box, fs::perms::owner_all);

    HostWriter writer;
    ASSERT_TRUE(writer.holds()) << "no gigabyte to hold";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    writer.watch();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto [idleFaults, idleWorst] = writer.sinceWatch();
    std::printf("writer alone: %ld page faults, worst block %.1f ms\n", idleFaults, idleWorst);

    zarn::DesktopFileChooser chooser(nullptr, folder.string());
    for (int start = 0; start < 3; ++start)
    {
        SCOPED_TRACE("box " + std::to_string(start + 1));
        writer.watch();
        const double cpuBefore = threadCpuMillis();
        const auto called = Clock::now();
        chooser.showError("Save Patch", "Could not save \"/tmp/x.zrn\": File too large.");
        const double callMillis = std::chrono::duration<double, std::milli>(Clock::now() - called).count();
        const double callerCpuMillis = threadCpuMillis() - cpuBefore;
        const auto [faults, worst] = writer.sinceWatch();
        std::printf("box %d: writer %ld page faults, caller %.2f ms of processor time; "
                    "wall clock: call %.1f ms, writer's worst block %.1f ms\n",
                    start + 1, faults, callerCpuMillis, callMillis, worst);
        EXPECT_LT(faults, kMaxWriterFaults) << "the host's pages were write-protected";
        EXPECT_LT(callerCpuMillis, kMaxCallerCpuMillis) << "the caller copied the host's page tables";
    }
    fs::remove_all(folder);
}
