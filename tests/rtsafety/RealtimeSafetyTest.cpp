// The audio path allocates nothing, waits on no lock and touches no file: a long phrase
// with automation of every control, pedal, bends, tempo changes and a stretch of blocks
// during which the UI thread holds the plug-in, counted call by call on the audio thread.

#include "RealtimeProbe.h"

#include "framework/Processor.h"
#include "tests/support/HostDoubles.h"
#include "tests/support/HostedProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace Steinberg::Vst::Mesk2VST3;

constexpr int32 kBlock = 256;
constexpr double kRate = 44100.0;
constexpr int kPhraseBlocks = static_cast<int>(30 * kRate / kBlock); // thirty seconds

// Holds the plug-in's audio lock on its own thread, as a UI-thread state restore does.
class UiHold
{
public:
    explicit UiHold(zarn::AudioLock& lock)
        : thread([this, &lock] {
            lock.lock();
            held = true;
            while (!release.load())
                std::this_thread::yield();
            lock.unlock();
        })
    {
        while (!held.load())
            std::this_thread::yield();
    }
    ~UiHold()
    {
        release = true;
        thread.join();
    }

private:
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread thread;
};

// Block n of the phrase: a chord every half second, a melody line over it, and three
// control moves that step through every control's range (enumerations included).
void writeBlock(int n, int32 controls, zarn::test::EventList& events, zarn::test::ParameterChanges& changes)
{
    static constexpr int16 kChords[4][3] = {{48, 52, 55}, {45, 48, 52}, {41, 45, 48}, {43, 47, 50}};
    const int chordLength = static_cast<int>(0.5 * kRate / kBlock);
    if (n % chordLength == 0)
    {
        const auto& previous = kChords[(n / chordLength + 3) % 4];
        const auto& chord = kChords[(n / chordLength) % 4];
        for (int16 pitch : previous)
            events.noteOff(0, pitch);
        for (int k = 0; k < 3; ++k)
            events.noteOn(8 * k, chord[k], 0.6f + 0.1f * static_cast<float>(k));
    }
    if (n % 5 == 0)
        events.noteOn(100, static_cast<int16>(60 + (n / 5) % 24), 0.9f);
    if (n % 5 == 3)
        events.noteOff(200, static_cast<int16>(60 + (n / 5) % 24));

    for (int k = 0; k < 3; ++k)
    {
        const int step = 3 * n + k;
        const auto id = static_cast<ParamID>(step % controls);
        changes.set(id, static_cast<double>((step / controls) % 9) / 8.0, (k * 50) % kBlock);
    }
    changes.set(kPitchBendId, 0.5 + 0.4 * std::sin(0.02 * n));
    changes.set(kModWheelId, 0.5 + 0.5 * std::sin(0.013 * n));
    changes.set(kSustainPedalId, (n / 200) % 2 == 0 ? 0.0 : 1.0);
    if (n % 700 == 699)
        changes.set(kAllNotesOffId, 1.0);
}

TEST(RealtimeSafety, LongAutomatedPhraseNeitherAllocatesNorBlocksNorTouchesFiles)
{
    zarn::test::HostedProcessor host(kRate, kBlock);
    Processor* processor = host.get();
    CPlugIn* plugIn = processor->getPlugIn();
    ASSERT_NE(plugIn, nullptr);
    const int32 controls = plugIn->controls.count();

    zarn::test::StereoBlock block(kBlock);
    ProcessContext context{};
    context.state = ProcessContext::kTempoValid;
    block.data.processContext = &context;
    zarn::test::EventList events;
    zarn::test::ParameterChanges changes;
    block.data.inputEvents = &events;
    block.data.inputParameterChanges = &changes;

    zarn::rtprobe::Counts total;
    double peak = 0.0;
    for (int n = 0; n < kPhraseBlocks; ++n)
    {
        events.count = 0;
        changes.count = 0;
        writeBlock(n, controls, events, changes);
        context.tempo = 100.0 + 10.0 * ((n / 400) % 5);
        // Around block 1000 the UI thread holds the plug-in: those blocks are kept for later.
        const bool uiHolds = n >= 1000 && n < 1010;
        UiHold* hold = uiHolds ? new UiHold(plugIn->audioLock) : nullptr;
        {
            zarn::rtprobe::Scope probe;
            processor->process(block.data);
            const zarn::rtprobe::Counts c = probe.counts();
            total.allocations += c.allocations;
            total.frees += c.frees;
            total.lockWaits += c.lockWaits;
            total.fileOperations += c.fileOperations;
        }
        delete hold;
        for (int32 i = 0; i < kBlock; ++i)
            peak = std::fmax(peak, std::fabs(block.left[static_cast<size_t>(i)]));
    }

    EXPECT_EQ(total.allocations, 0);
    EXPECT_EQ(total.frees, 0);
    EXPECT_EQ(total.lockWaits, 0);
    EXPECT_EQ(total.fileOperations, 0);
    EXPECT_GT(peak, 0.0) << "the phrase must have sounded for the counts to mean anything";
}

// The probe itself must see what it is meant to catch, or zero above proves nothing.
TEST(RealtimeSafety, ProbeSeesAllocationsLocksAndFiles)
{
    std::mutex mutex;
    zarn::rtprobe::Scope probe;
    delete new int(1);
    mutex.lock();
    mutex.unlock();
    if (FILE* file = std::fopen("/dev/null", "w"))
        std::fclose(file);
    const zarn::rtprobe::Counts c = probe.counts();
    EXPECT_GE(c.allocations, 1);
    EXPECT_GE(c.frees, 1);
    EXPECT_GE(c.lockWaits, 1);
    EXPECT_GE(c.fileOperations, 1);
}

} // namespace
