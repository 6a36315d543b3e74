// The host's threads and the process around the instrument: saving during playback,
// reactivation, the shared debug log and the shared random generator.

#include "HostSupport.h"

#include "platform/DebugLog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <set>
#include <thread>

namespace zarn::hosttest {
namespace {

// A host that saves (autosave, a project save) while a chord is held.
TEST(HostThreads, GetStateDuringPlaybackSilencesNoBlock)
{
    Instance instance;
    test::ParameterChanges sustain;
    sustain.set(instance.id("Sustain"), 1.0);
    test::EventList chord;
    chord.noteOn(0, 60, 1.0f);
    chord.noteOn(0, 64, 1.0f);
    chord.noteOn(0, 67, 1.0f);
    instance.render(kBlock, &chord, &sustain);
    for (int n = 0; n < 8; ++n)
        instance.render(kBlock);

    std::atomic<bool> stop{false};
    std::atomic<long> saves{0};
    std::thread ui([&] {
        while (!stop.load())
        {
            test::MemoryStream stream;
            instance.processor->getState(&stream);
            saves.fetch_add(1);
        }
    });
    int silent = 0;
    int blocks = 0;
    while (blocks < 400 || saves.load() < 200)
    {
        silent += peakOf(instance.render(kBlock)) == 0.0 ? 1 : 0;
        ++blocks;
    }
    stop = true;
    ui.join();
    EXPECT_EQ(silent, 0) << "of " << blocks << " blocks during " << saves.load() << " saves";
}

// What getState writes is what the engine holds, changes made by process included.
TEST(HostThreads, GetStateWritesTheValuesTheEngineHolds)
{
    Instance instance;
    test::ParameterChanges change;
    change.set(instance.id("Decay"), 0.3);
    change.set(instance.id("Osc 1 Type Enum"), 0.6);
    instance.render(kBlock, nullptr, &change);
    test::MemoryStream saved;
    ASSERT_EQ(instance.processor->getState(&saved), kResultOk);

    Instance other;
    saved.position = 0;
    ASSERT_EQ(other.processor->setState(&saved), kResultOk);
    EXPECT_EQ(other.synth().ampEnvDec, instance.synth().ampEnvDec);
    EXPECT_EQ(other.synth().osc1TypeEnum, instance.synth().osc1TypeEnum);
    EXPECT_NE(other.synth().ampEnvDec, 0.6);
}

TEST(HostThreads, ReactivationStartsFromSilence)
{
    Instance instance;
    test::ParameterChanges effects;
    effects.set(instance.id("ChorusOnEnum"), 1.0);
    effects.set(instance.id("DelayOnEnum"), 1.0);
    test::EventList on;
    on.noteOn(0, 60, 1.0f);
    on.noteOn(0, 67, 1.0f);
    instance.render(kBlock, &on, &effects);
    ASSERT_GT(lastBlockPeak(instance, 4), 0.01);

    instance.processor->setActive(false);
    instance.processor->setActive(true);
    for (int n = 0; n < 8; ++n)
        EXPECT_EQ(peakOf(instance.render(kBlock)), 0.0) << "block " << n << " after reactivation";
}

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Two instances share the process's log: nothing truncated, every line whole and tagged.
TEST(HostThreads, DebugLogIsOnePerProcessAppendedAndTagged)
{
    const std::string path = ::testing::TempDir() + "zarn-shared-log.txt";
    std::ofstream(path) << "earlier run\n";
    setenv("ZARN_DEBUG_LOG", path.c_str(), 1);
    {
        zarn::DebugLog first;
        first << "first " << 1;
        first.endLine();
        zarn::DebugLog second;
        second << "second " << 2.5;
        second.endLine();
        first << "first again";
        first.endLine();
        EXPECT_NE(first.tag(), second.tag());
        const std::string text = fileText(path);
        EXPECT_EQ(text, "earlier run\n[zarn " + std::to_string(first.tag()) + "] first 1\n[zarn " +
                            std::to_string(second.tag()) + "] second 2.5\n[zarn " +
                            std::to_string(first.tag()) + "] first again\n");
        EXPECT_EQ(text.find('\0'), std::string::npos);
    }
    unsetenv("ZARN_DEBUG_LOG");
    std::remove(path.c_str());
}

// A FIFO or a link at the log's path is never opened for writing (a FIFO would block the
// host's thread until some reader appeared).
TEST(HostThreads, DebugLogWritesOnlyARegularFile)
{
    const std::string fifo = ::testing::TempDir() + "zarn-log-fifo";
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string target = ::testing::TempDir() + "zarn-log-target";
    const std::string link = ::testing::TempDir() + "zarn-log-link";
    std::ofstream(target) << "";
    std::remove(link.c_str());
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);

    for (const std::string& path : {fifo, link})
    {
        zarn::DebugLog log;
        log.openFile(path.c_str());
        EXPECT_FALSE(log.isOpen()) << path;
        log << "dropped";
        log.endLine();
    }
    EXPECT_EQ(fileText(target), "");
    std::remove(fifo.c_str());
    std::remove(link.c_str());
    std::remove(target.c_str());
}

// Instances on different audio threads draw from the one sequence: each value once.
TEST(HostThreads, RandomDrawsFromSeveralThreadsLoseNoStep)
{
    constexpr int kDraws = 1000000;
    zarn::seedRandom(7);
    std::vector<int> expected;
    for (int i = 0; i < 2 * kDraws; ++i)
        expected.push_back(zarn::randomInt());

    zarn::seedRandom(7);
    std::vector<int> a, b;
    a.reserve(kDraws);
    b.reserve(kDraws);
    std::atomic<int> ready{0};
    auto draw = [&](std::vector<int>& out) {
        ready.fetch_add(1);
        while (ready.load() < 2)
        {} // both start together, so their draws interleave
        for (int i = 0; i < kDraws; ++i)
            out.push_back(zarn::randomInt());
    };
    std::thread other(draw, std::ref(b));
    draw(a);
    other.join();
    a.insert(a.end(), b.begin(), b.end());
    std::sort(a.begin(), a.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(a == expected) << "a value drawn twice means a step was lost";
}

} // namespace
} // namespace zarn::hosttest
