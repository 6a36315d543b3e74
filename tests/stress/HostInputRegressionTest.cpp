// Host input beyond what the formats promise, found by the fuzz targets: each case once
// aborted under UndefinedBehaviorSanitizer. In any build they must render finite audio.

#include "framework/Processor.h"
#include "tests/support/HostDoubles.h"
#include "vst2/Vst2Abi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

extern "C" zarn::vst2::AEffect* VSTPluginMain(zarn::vst2::HostCallback host);

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace Steinberg::Vst::Mesk2VST3;

bool finite(const std::vector<float>& samples)
{
    for (float s : samples)
        if (!std::isfinite(s))
            return false;
    return true;
}

double peak(const std::vector<float>& samples)
{
    double p = 0.0;
    for (float s : samples)
        p = std::fmax(p, std::fabs(s));
    return p;
}

// Normalized values far outside 0..1 reached the float-to-int conversions of the MIDI
// pseudo-parameters and of note velocities.
TEST(HostInputRegression, PseudoParametersAndVelocitiesBeyondTheirRange)
{
    auto* processor = new Processor;
    processor->initialize(nullptr);
    ProcessSetup setup{kRealtime, kSample32, 512, 44100.0};
    processor->setupProcessing(setup);
    processor->setActive(true);

    const double values[] = {1.0e37, -1.0e300, 3.5, -0.5};
    for (double value : values)
    {
        zarn::test::StereoBlock block(512);
        zarn::test::ParameterChanges changes;
        for (ParamID id :
             {kPitchBendId, kModWheelId, kMidiVolumeId, kMidiPanId, kMidiExpressionId, kChannelPressureId})
            changes.set(id, value);
        zarn::test::EventList events;
        events.noteOn(0, 60, static_cast<float>(value));
        events.noteOn(1, 64, std::numeric_limits<float>::quiet_NaN());
        events.noteOff(300, 60, std::numeric_limits<float>::infinity());
        block.data.inputParameterChanges = &changes;
        block.data.inputEvents = &events;
        EXPECT_EQ(processor->process(block.data), kResultOk);
        EXPECT_TRUE(finite(block.left) && finite(block.right)) << "value " << value;
    }
    processor->terminate();
    processor->release();
}

// A note at offset INT32_MIN sits in a later sub-block's arithmetic: taking the frames
// already rendered from it overflowed. A negative offset plays at once, like 0.
TEST(HostInputRegression, NegativeEventOffsetsPlayAtOnce)
{
    auto* processor = new Processor;
    processor->initialize(nullptr);
    ProcessSetup setup{kRealtime, kSample32, 512, 44100.0};
    processor->setupProcessing(setup);
    processor->setActive(true);

    zarn::test::StereoBlock block(256);
    zarn::test::EventList events;
    events.noteOn(40, 57, 1.0f);
    events.noteOn(std::numeric_limits<int32>::min(), 60, 1.0f);
    events.noteOn(-1, 64, 1.0f);
    block.data.inputEvents = &events;
    EXPECT_EQ(processor->process(block.data), kResultOk);
    EXPECT_TRUE(finite(block.left) && finite(block.right));
    EXPECT_GT(peak(block.left), 0.0);
    processor->terminate();
    processor->release();
}

zarn::vst2::VstTimeInfo hostTime{};

intptr_t hostCallback(zarn::vst2::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    if (opcode == zarn::vst2::audioMasterVersion)
        return 2400;
    if (opcode == zarn::vst2::audioMasterGetTime)
        return reinterpret_cast<intptr_t>(&hostTime);
    return 0;
}

// VstEvents declares two event pointers and carries numEvents of them; reading the later
// ones indexed past the declared array.
TEST(HostInputRegression, Vst2EventListLongerThanItsDeclaredArray)
{
    using namespace zarn::vst2;
    AEffect* effect = VSTPluginMain(&hostCallback);
    ASSERT_NE(effect, nullptr);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    effect->dispatcher(effect, effSetBlockSize, 0, 512, nullptr, 0.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);

    // Only the fifth event is a note: sound proves it was read.
    constexpr int kEvents = 5;
    VstMidiEvent midi[kEvents] = {};
    for (VstMidiEvent& m : midi)
    {
        m.type = kVstSysExType;
        m.byteSize = sizeof m;
    }
    midi[4].type = kVstMidiType;
    midi[4].midiData[0] = static_cast<char>(0x90);
    midi[4].midiData[1] = 60;
    midi[4].midiData[2] = 100;
    std::vector<unsigned char> record(offsetof(VstEvents, events) + sizeof(VstEvent*) * kEvents);
    auto* list = reinterpret_cast<VstEvents*>(record.data());
    list->numEvents = kEvents;
    VstEvent** pointers = list->events;
    for (int i = 0; i < kEvents; ++i)
        pointers[i] = reinterpret_cast<VstEvent*>(&midi[i]);
    effect->dispatcher(effect, effProcessEvents, 0, 0, list, 0.0f);

    std::vector<float> left(512), right(512);
    float* outputs[2] = {left.data(), right.data()};
    double loudest = 0.0;
    for (int block = 0; block < 8; ++block)
    {
        effect->processReplacing(effect, nullptr, outputs, 512);
        ASSERT_TRUE(finite(left) && finite(right));
        loudest = std::fmax(loudest, peak(left));
    }
    EXPECT_GT(loudest, 0.0);
    effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

// A host that changes the block size while the plug-in is resumed, then calls the
// accumulating process with a buffer of the new size: the scratch buffer sized at resume
// must bound what is rendered into it.
TEST(HostInputRegression, Vst2BlockSizeGrowsWhileResumed)
{
    using namespace zarn::vst2;
    AEffect* effect = VSTPluginMain(&hostCallback);
    ASSERT_NE(effect, nullptr);
    effect->dispatcher(effect, effSetBlockSize, 0, 64, nullptr, 0.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    effect->dispatcher(effect, effSetBlockSize, 0, 1024, nullptr, 0.0f);

    std::vector<float> left(1024, 0.0f), right(1024, 0.0f);
    float* outputs[2] = {left.data(), right.data()};
    effect->process(effect, nullptr, outputs, 1024);
    effect->processReplacing(effect, nullptr, outputs, 1024);
    EXPECT_TRUE(finite(left) && finite(right));

    effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

// The plug-in stores the rate as an int32; converting an absurd host rate was undefined.
TEST(HostInputRegression, SampleRatesNoIntCanHoldAreRefused)
{
    auto* processor = new Processor;
    processor->initialize(nullptr);
    ProcessSetup good{kRealtime, kSample32, 512, 48000.0};
    ASSERT_EQ(processor->setupProcessing(good), kResultOk);
    for (double rate : {1.0e30, -44100.0, 0.0, std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity()})
    {
        ProcessSetup bad{kRealtime, kSample32, 512, rate};
        EXPECT_NE(processor->setupProcessing(bad), kResultOk) << rate;
    }
    processor->setActive(true);
    EXPECT_EQ(processor->getPlugIn()->sampleRate, 48000);

    zarn::test::StereoBlock block(512);
    zarn::test::EventList notes;
    notes.noteOn(0, 60, 0.8f);
    block.data.inputEvents = &notes;
    processor->process(block.data);
    EXPECT_TRUE(finite(block.left) && finite(block.right));
    processor->terminate();
    processor->release();
}

} // namespace
