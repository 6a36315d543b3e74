#pragma once
// An instance of the real instrument driven as a host drives it, and what the host
// tests share: parameter lookup by title, blocks with room for output changes.

#include "framework/Processor.h"
#include "framework/ProcessorValues.h"
#include "platform/Random.h"
#include "synth/VelmorSynthi.h"
#include "tests/support/HostDoubles.h"
#include "tests/support/ScratchPatch.h"
#include "vst3/UString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace zarn::hosttest {

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace Steinberg::Vst::Mesk2VST3;

using test::ScratchPatch;

constexpr int32 kBlock = 256;

// Output changes for every control at once (the shared input double holds 64).
using OutputChanges = test::BasicParameterChanges<512>;

struct Instance
{
    explicit Instance(double rate = 44100.0)
    {
        processor = new Processor;
        processor->initialize(nullptr);
        ProcessSetup setup{kRealtime, kSample32, 4096, rate};
        processor->setupProcessing(setup);
        processor->setActive(true);
    }
    ~Instance()
    {
        processor->setActive(false);
        processor->terminate();
        processor->release();
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    CVelmorSynthi& synth() const { return *static_cast<CVelmorSynthi*>(processor->getPlugIn()); }

    ParamID id(const std::string& title) const
    {
        for (int32 i = 0; i < processor->getParameterCount(); ++i)
        {
            ParameterInfo info{};
            processor->getParameterInfo(i, info);
            std::string text;
            for (int k = 0; k < 128 && info.title[k] != 0; ++k)
                text += static_cast<char>(info.title[k]);
            if (text == title)
                return info.id;
        }
        ADD_FAILURE() << "no parameter " << title;
        return 0;
    }

    // One block; returns the interleaved-free left channel followed by the right.
    std::vector<float> render(int32 frames, test::EventList* events = nullptr,
                              IParameterChanges* changes = nullptr, IParameterChanges* outputs = nullptr)
    {
        test::StereoBlock block(frames);
        block.data.inputEvents = events;
        block.data.inputParameterChanges = changes;
        block.data.outputParameterChanges = outputs;
        EXPECT_EQ(processor->process(block.data), kResultOk);
        std::vector<float> out = block.left;
        out.insert(out.end(), block.right.begin(), block.right.end());
        return out;
    }

    // Plays a short phrase and returns every sample of it.
    std::vector<float> phrase()
    {
        std::vector<float> all;
        for (int n = 0; n < 40; ++n)
        {
            test::EventList events;
            if (n == 0)
            {
                events.noteOn(0, 60, 0.8f);
                events.noteOn(17, 64, 0.6f);
            }
            if (n == 20)
                events.noteOff(5, 60);
            const std::vector<float> block = render(kBlock, &events);
            all.insert(all.end(), block.begin(), block.end());
        }
        return all;
    }

    Processor* processor = nullptr;
};

inline std::string ascii(const TChar* text)
{
    std::string out;
    for (int k = 0; k < 128 && text[k] != 0; ++k)
        out += static_cast<char>(text[k]);
    return out;
}

// Typed text as a host hands it over.
struct Typed
{
    explicit Typed(const char* text) : text(text) {}
    TChar* get() { return const_cast<TChar*>(static_cast<const char16*>(text)); }
    UString128 text;
};

// The switches whose change acts: a random patch, a patch dialog, a cleared route.
constexpr const char* kActionSwitches[] = {"randEnum",       "loadEnum",       "saveEnum",
                                           "mod1ButtonEnum", "mod2ButtonEnum", "mod3ButtonEnum",
                                           "mod4ButtonEnum", "mod5ButtonEnum"};

// Normalized value of item `item` of a list with `items` entries.
inline double listValueOf(int item, int items)
{
    return static_cast<double>(item) / static_cast<double>(items - 1);
}

inline double peakOf(const std::vector<float>& samples)
{
    double peak = 0.0;
    for (float s : samples)
        peak = std::fmax(peak, std::fabs(s));
    return peak;
}

// Renders `blocks` blocks without events; the peak of the last one.
inline double lastBlockPeak(Instance& instance, int blocks)
{
    std::vector<float> block;
    for (int n = 0; n < blocks; ++n)
        block = instance.render(kBlock);
    return peakOf(block);
}

// Renders until the engine counts audio as running: a dialog press before that is dropped.
inline void runPastStartUp(Instance& instance)
{
    while (!instance.synth().audioRunning)
        instance.render(4096);
}

// Keeps note-on reseeding on one sequence for the test's duration (an oscillator's reset
// reseeds from the clock: two renders a second apart would draw apart).
struct PinnedRandom
{
    explicit PinnedRandom(unsigned seed = 12345)
    {
        zarn::pinRandomSeed(seed);
        zarn::seedRandom(seed);
    }
    ~PinnedRandom() { zarn::unpinRandomSeed(); }
    PinnedRandom(const PinnedRandom&) = delete;
    PinnedRandom& operator=(const PinnedRandom&) = delete;
};

} // namespace zarn::hosttest
