// Host input at the edges of what the format promises, through the real instrument:
// flush calls, bypass, values and texts that are no number or out of range, the host's
// locale, sample sizes that were never agreed, and host objects that throw.

#include "HostSupport.h"

#include "tests/support/HighPass.h"

#include <clocale>
#include <limits>
#include <new>

namespace zarn::hosttest {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(HostInput, NoteOffInAFlushReleasesTheNote)
{
    Instance instance;
    test::EventList on;
    on.noteOn(0, 60, 1.0f);
    instance.render(kBlock, &on);
    ASSERT_GT(lastBlockPeak(instance, 4), 0.01);

    test::EventList off;
    off.noteOff(0, 60);
    instance.render(0, &off); // a flush: no frames
    // Release 0.1 s: one second later the note is gone.
    EXPECT_LT(lastBlockPeak(instance, 180), 1e-6);
}

TEST(HostInput, BypassSilencesReleasesAndUnbypassPlaysAgain)
{
    Instance instance;
    const ParamID bypassId = kBypassId;
    test::EventList on;
    on.noteOn(0, 60, 1.0f);
    instance.render(kBlock, &on);
    ASSERT_GT(lastBlockPeak(instance, 2), 0.01);

    test::ParameterChanges bypassOn;
    bypassOn.set(bypassId, 1.0);
    // Silent once the fade (a few milliseconds) is over.
    instance.render(kBlock, nullptr, &bypassOn);
    EXPECT_EQ(lastBlockPeak(instance, 3), 0.0);
    EXPECT_EQ(lastBlockPeak(instance, 4), 0.0);

    test::ParameterChanges bypassOff;
    bypassOff.set(bypassId, 0.0);
    EXPECT_EQ(peakOf(instance.render(kBlock, nullptr, &bypassOff)), 0.0) << "the held note was released";
    test::EventList again;
    again.noteOn(0, 64, 1.0f);
    instance.render(kBlock, &again);
    EXPECT_GT(lastBlockPeak(instance, 2), 0.01);
}

TEST(HostInput, SilenceFlagsMarkExactlyTheSilentChannels)
{
    Instance instance;
    // The host's buffers come with whatever mark they had: every block sets or clears it.
    auto render = [&](test::EventList* events, uint64 staleFlags, int32 frames = kBlock) {
        test::StereoBlock block(frames);
        block.bus.silenceFlags = staleFlags;
        block.data.inputEvents = events;
        EXPECT_EQ(instance.processor->process(block.data), kResultOk);
        uint64 silent = 0;
        if (peakOf(block.left) == 0.0)
            silent |= 1;
        if (peakOf(block.right) == 0.0)
            silent |= 2;
        EXPECT_EQ(block.bus.silenceFlags, silent);
        return silent;
    };
    EXPECT_EQ(render(nullptr, 0), 3u) << "nothing played yet";
    // Sound only in the frames after the last whole eight of the block.
    test::EventList lastThree;
    lastThree.noteOn(kBlock, 67, 1.0f);
    EXPECT_EQ(render(&lastThree, ~uint64(0), kBlock + 3), 0u)
        << "a note in the last three frames of an odd block";
    test::EventList late;
    late.noteOn(kBlock - 16, 60, 1.0f);
    EXPECT_EQ(render(&late, ~uint64(0)), 0u) << "a note in the block's last frames";
    test::EventList on;
    on.noteOn(0, 60, 1.0f);
    EXPECT_EQ(render(&on, ~uint64(0)), 0u) << "a note";
    test::EventList off;
    off.noteOff(0, 60);
    off.noteOff(0, 67);
    render(&off, ~uint64(0));
    // The release and the delay's echoes die away; then the output is exactly zero again.
    uint64 last = 0;
    for (int n = 0; n < 1000 && last != 3u; ++n)
        last = render(nullptr, n % 2 == 0 ? 0 : ~uint64(0));
    EXPECT_EQ(last, 3u);
}

// Bypass fades a held sine out, and back in when it is lifted before the fade is over:
// nothing of either edge stands out above 1 kHz.
TEST(HostInput, BypassEdgesAreFaded)
{
    struct Case
    {
        const char* name;
        int32 offFrames; // frames from bypass on to bypass off; 0 for never
    };
    const Case cases[] = {{"out", 0}, {"out and back in", 64}};
    for (const Case& c : cases)
    {
        Instance instance;
        CVelmorSynthi& synth = instance.synth();
        synth.osc1WaveEnum = 1; // sine
        synth.ampEnvSus = 1.0;
        synth.applyAllControls();
        test::EventList on;
        on.noteOn(0, 45, 1.0f);
        std::vector<float> left;
        auto keep = [&](const std::vector<float>& block) {
            left.insert(left.end(), block.begin(), block.begin() + static_cast<long>(block.size() / 2));
        };
        keep(instance.render(kBlock, &on));
        for (int n = 0; n < 40; ++n)
            keep(instance.render(kBlock));
        const size_t edge = left.size();
        test::ParameterChanges bypassOn;
        bypassOn.set(kBypassId, 1.0);
        test::ParameterChanges bypassOff;
        bypassOff.set(kBypassId, 0.0);
        if (c.offFrames > 0)
        {
            keep(instance.render(c.offFrames, nullptr, &bypassOn));
            keep(instance.render(kBlock, nullptr, &bypassOff));
        }
        else
        {
            keep(instance.render(kBlock, nullptr, &bypassOn));
        }
        for (int n = 0; n < 8; ++n)
            keep(instance.render(kBlock));
        EXPECT_LT(test::highPeakDb(left, edge - 4 * kBlock, 1000.0, 44100.0), -40.0) << c.name;
    }
}

TEST(HostInput, ControllerRefusesNumbersThatAreNotFiniteAndClampsTheRest)
{
    Instance instance;
    Processor& p = *instance.processor;
    const ParamID volume = instance.id("VOLUME");
    ASSERT_EQ(p.setParamNormalized(volume, 0.4), kResultOk);
    for (const double refused : {kNaN, kInf, -kInf})
    {
        EXPECT_NE(p.setParamNormalized(volume, refused), kResultOk) << refused;
        EXPECT_EQ(p.getParamNormalized(volume), 0.4) << refused;
    }
    const struct
    {
        double value;
        double stored;
    } cases[] = {{1.5, 1.0}, {-2.0, 0.0}, {1e300, 1.0}};
    for (const auto& c : cases)
    {
        p.setParamNormalized(volume, c.value);
        EXPECT_EQ(p.getParamNormalized(volume), c.stored) << c.value;
    }

    // Typed text: a finite number is clamped into the range, anything else refused.
    for (const char* text : {"1e9", "-1e9", "0.5"})
    {
        ParamValue value = -1.0;
        EXPECT_EQ(p.getParamValueByString(volume, Typed(text).get(), value), kResultTrue) << text;
        EXPECT_TRUE(value >= 0.0 && value <= 1.0) << text << " gave " << value;
    }
    for (const char* text : {"inf", "-inf", "nan", "1e999", "loud", ""})
    {
        ParamValue value = -1.0;
        EXPECT_EQ(p.getParamValueByString(volume, Typed(text).get(), value), kResultFalse) << text;
    }
}

TEST(HostInput, ProcessClampsNormalizedValuesBeforeTheTaper)
{
    Instance instance;
    const ParamID cutoff = instance.id("Fil 1 Cut");
    test::ParameterChanges top;
    top.set(cutoff, 1.0);
    instance.render(0, nullptr, &top);
    const double atTop = instance.synth().fil1CutoffControl;
    EXPECT_NEAR(atTop, 18000.0, 20.0);
    for (double beyond : {1.5, 20.0, 1e300})
    {
        test::ParameterChanges low;
        low.set(cutoff, 0.3);
        instance.render(0, nullptr, &low);
        test::ParameterChanges high;
        high.set(cutoff, beyond);
        instance.render(0, nullptr, &high);
        EXPECT_EQ(instance.synth().fil1CutoffControl, atTop) << beyond;
    }
    test::ParameterChanges below;
    below.set(cutoff, -3.0);
    instance.render(0, nullptr, &below);
    EXPECT_NEAR(instance.synth().fil1CutoffControl, 20.0, 0.01);
}

// Hosts build a control from the plain values at both ends of the normalized range; one
// whose top lay below its bottom came out inverted and empty.
TEST(HostInput, EveryParameterRunsUpwardFromItsBottom)
{
    Instance instance;
    Processor& p = *instance.processor;
    for (int32 i = 0; i < p.getParameterCount(); ++i)
    {
        ParameterInfo info{};
        ASSERT_EQ(p.getParameterInfo(i, info), kResultTrue);
        EXPECT_GE(p.normalizedParamToPlain(info.id, 1.0), p.normalizedParamToPlain(info.id, 0.0))
            << ascii(info.title);
    }
}

// A number that is not finite is no value: every entry that takes one from the host refuses
// it or answers a value inside the range, and what the host and the engine hold stays.
TEST(HostInput, NumbersThatAreNotFiniteChangeNoValue)
{
    Instance instance;
    Processor& p = *instance.processor;
    instance.render(kBlock);
    std::vector<ParamID> ids;
    for (int32 i = 0; i < p.getParameterCount(); ++i)
    {
        ParameterInfo info{};
        ASSERT_EQ(p.getParameterInfo(i, info), kResultTrue);
        ids.push_back(info.id);
    }
    auto shownValues = [&] {
        std::vector<ParamValue> values;
        for (const ParamID id : ids)
            values.push_back(p.getParamNormalized(id));
        return values;
    };
    test::MemoryStream stateBefore;
    ASSERT_EQ(p.getState(&stateBefore), kResultOk);
    const std::vector<ParamValue> shownBefore = shownValues();

    for (const double value : {kNaN, kInf, -kInf})
    {
        for (const ParamID id : ids)
        {
            EXPECT_NE(p.setParamNormalized(id, value), kResultOk) << id << ", " << value;
            String128 text{};
            EXPECT_NE(p.getParamStringByValue(id, value, text), kResultTrue)
                << id << ", " << value << " shown as " << ascii(text);
            const ParamValue bottom = p.normalizedParamToPlain(id, 0.0);
            const ParamValue top = p.normalizedParamToPlain(id, 1.0);
            const ParamValue plain = p.normalizedParamToPlain(id, value);
            EXPECT_TRUE(plain >= std::fmin(bottom, top) && plain <= std::fmax(bottom, top))
                << id << ", " << value << " gave " << plain;
            const ParamValue normalized = p.plainParamToNormalized(id, value);
            EXPECT_TRUE(normalized >= 0.0 && normalized <= 1.0)
                << id << ", " << value << " gave " << normalized;
        }
        // Every parameter's point in one block, then in a flush.
        OutputChanges points;
        for (const ParamID id : ids)
            points.set(id, value);
        instance.render(kBlock, nullptr, &points);
        instance.render(0, nullptr, &points);
    }

    test::MemoryStream stateAfter;
    ASSERT_EQ(p.getState(&stateAfter), kResultOk);
    EXPECT_EQ(stateAfter.bytes, stateBefore.bytes);
    const std::vector<ParamValue> shownAfter = shownValues();
    for (size_t k = 0; k < ids.size(); ++k)
        EXPECT_EQ(shownAfter[k], shownBefore[k]) << ids[k];
}

// Value texts and typed values read the same under a locale with a decimal comma.
TEST(HostInput, TextsIgnoreTheHostsNumericLocale)
{
    Instance instance;
    Processor& p = *instance.processor;
    const ParamID cutoff = instance.id("Fil 1 Cut");
    String128 before{};
    p.getParamStringByValue(cutoff, 0.7, before);

    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "no German locale installed (Debian: locales-all)";
    String128 text{};
    p.getParamStringByValue(cutoff, 0.7, text);
    ParamValue typed = 0.0;
    const tresult parsed = p.getParamValueByString(cutoff, Typed("440.5").get(), typed);
    String128 meter{};
    p.getParamStringByValue(kLcdValueId, 0.5, meter);
    std::setlocale(LC_NUMERIC, saved.c_str());

    EXPECT_EQ(ascii(text), ascii(before));
    EXPECT_NE(ascii(text).find('.'), std::string::npos);
    EXPECT_NE(ascii(meter).find('.'), std::string::npos);
    ASSERT_EQ(parsed, kResultTrue);
    EXPECT_NEAR(p.normalizedParamToPlain(cutoff, typed), 440.5, 0.05);
}

TEST(HostInput, SampleBuffersOfDoublesAreRefused)
{
    Instance instance;
    ProcessSetup setup{kRealtime, kSample64, 512, 44100.0};
    EXPECT_NE(instance.processor->setupProcessing(setup), kResultOk);

    std::vector<double> left(64, 7.0), right(64, 7.0);
    double* channels[2] = {left.data(), right.data()};
    AudioBusBuffers bus;
    bus.numChannels = 2;
    bus.channelBuffers64 = channels;
    ProcessData data;
    data.symbolicSampleSize = kSample64;
    data.numSamples = 64;
    data.numOutputs = 1;
    data.outputs = &bus;
    test::EventList on;
    on.noteOn(0, 60, 1.0f);
    data.inputEvents = &on;
    EXPECT_EQ(instance.processor->process(data), kInvalidArgument);
    EXPECT_EQ(left[63], 7.0) << "nothing written as floats into doubles";
}

// A host stream that throws (a C++ host's allocation failing inside write or read).
class ThrowingStream : public test::StackObject<IBStream>
{
public:
    tresult read(void*, int32, int32*) override { throw std::bad_alloc(); }
    tresult write(void*, int32, int32*) override { throw std::bad_alloc(); }
    tresult seek(int64, int32, int64*) override { throw std::bad_alloc(); }
    tresult tell(int64*) override { throw std::bad_alloc(); }
};

TEST(HostInput, NoExceptionCrossesIntoTheHost)
{
    Instance instance;
    ThrowingStream stream;
    EXPECT_NO_THROW(EXPECT_EQ(instance.processor->getState(&stream), kResultFalse));
    EXPECT_NO_THROW(EXPECT_EQ(instance.processor->setState(&stream), kResultFalse));
    EXPECT_NO_THROW(EXPECT_EQ(instance.processor->setComponentState(&stream), kResultFalse));
}

} // namespace
} // namespace zarn::hosttest
