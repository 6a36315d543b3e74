/*
 * Checks how the parameter classes map between normalized and plain values, and how they write and
 * read text. It also checks the processor's static volt-octave helpers on a bare descriptor. Owned
 * holds each test's single reference and releases it at scope end. Several expectations pin the
 * small errors of the fast taper rather than exact ends, such as a default that sits just below 0.
 */
#include "framework/Parameters.h"
#include "framework/Processor.h"

#include "tests/support/HostDoubles.h"
#include "vst3/UString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace Steinberg::Vst::Mesk2VST3;
using zarn::test::ascii;

namespace {

// Parameters are reference counted; the tests own one reference each.
template <class P>
struct Owned
{
    // Forwards the arguments to P's constructor. The destructor's release drops the one reference
    // the test holds.
    template <class... Args>
    explicit Owned(Args&&... args) : p(new P(std::forward<Args>(args)...))
    {}
    ~Owned() { p->release(); }
    P* operator->() const { return p; }
    P* p;
};

const UString128 kTitle("Cutoff");
const UString128 kUnits("Hz");

} // namespace

TEST(LogParameter, MapsThroughLog10)
{
    Owned<LogParameter> log(kTitle, 7, kUnits, 0.0, 1.0, 0.0, 0, 1, 0);
    EXPECT_EQ(log->toPlain(0.0), 0.0);
    EXPECT_EQ(log->toPlain(1.0), 1.0);
    // The expected value is log10(5.5) rounded through float, so the mapping is checked as a
    // single-precision result.
    EXPECT_DOUBLE_EQ(log->toPlain(0.5), static_cast<double>(static_cast<float>(std::log10(5.5))));
    EXPECT_NEAR(log->toNormalized(log->toPlain(0.5)), 0.5, 1e-6);
    EXPECT_EQ(log->toNormalized(0.0), 0.0);
    EXPECT_NEAR(log->toNormalized(1.0), 1.0, 1e-7);
    EXPECT_EQ(log->getInfo().id, 7u);
    EXPECT_EQ(ascii(log->getInfo().units), "Hz");

    // With min, max and default all 3 there is no range to divide by, and toNormalized gives 0.
    Owned<LogParameter> flat(kTitle, 8, nullptr, 3.0, 3.0, 3.0, 0, 1, 0); // no range to spread over
    EXPECT_EQ(flat->toNormalized(3.0), 0.0);
}

TEST(VoltOctaveParameter, FastExponentialTaper)
{
    Owned<VoltOctaveParameter> pitch(kTitle, 2, kUnits, 20.0, 18000.0, 20.0, 0, 1, 0);
    EXPECT_EQ(pitch->toNormalized(18000.0), 1.0);
    EXPECT_LT(pitch->toNormalized(20.0), 0.0);
    EXPECT_GT(pitch->toNormalized(20.0), -1e-6);
    EXPECT_EQ(pitch->toPlain(0.0), 20.0);
    EXPECT_NEAR(pitch->toPlain(1.0), 17997.8, 0.5);
    // Plain values at the ends come out near, not at, 20 and 18000 because of the fast
    // approximation. Normalized 0.5 lands near 600, the geometric middle of 20 and 18000 (the
    // square root of 360000).
    EXPECT_NEAR(pitch->toPlain(0.5), 599.95, 0.05);
    // The default at the minimum is kept as computed: slightly below 0, not clamped.
    EXPECT_LT(pitch->getInfo().defaultNormalizedValue, 0.0);
    EXPECT_EQ(pitch->getNormalized(), pitch->getInfo().defaultNormalizedValue);
}

TEST(TaperedParameter, TextShowsTheArgumentAndReadsANumber)
{
    // A precision of 2 shows the minimum as "20.00".
    Owned<VoltOctaveParameter> pitch(kTitle, 2, kUnits, 20.0, 18000.0, 440.0, 0, 1, 0);
    pitch->setPrecision(2);
    String128 low{}, high{};
    pitch->toString(0.0, low);
    pitch->toString(1.0, high);
    EXPECT_EQ(ascii(low), "20.00");
    EXPECT_NE(ascii(low), ascii(high));

    ParamValue normalized = -5.0;
    // A number followed by units still parses. Text with no number fails and leaves the output
    // untouched.
    EXPECT_TRUE(pitch->fromString(UString128("440 Hz"), normalized));
    EXPECT_NEAR(normalized, pitch->toNormalized(440.0), 1e-9);
    ParamValue unchanged = -5.0;
    EXPECT_FALSE(pitch->fromString(UString128("Hz"), unchanged));
    EXPECT_EQ(unchanged, -5.0);
    // Beyond the range reads as its end: the taper is not defined past it.
    EXPECT_TRUE(pitch->fromString(UString128("40000"), normalized));
    EXPECT_EQ(normalized, pitch->toNormalized(18000.0));
    // Infinity and NaN are refused rather than being clamped to an end.
    EXPECT_FALSE(pitch->fromString(UString128("inf"), unchanged));
    EXPECT_FALSE(pitch->fromString(UString128("nan"), unchanged));
}

TEST(PeakParameter, ShowsDecibels)
{
    // A read-only peak parameter. Its default normalized value is 0.5, yet its current value
    // starts at 1.0.
    Owned<PeakParameter> peak(ParameterInfo::kIsReadOnly, 32772, UString128("LCD Value"));
    EXPECT_EQ(peak->getInfo().defaultNormalizedValue, 0.5);
    EXPECT_EQ(peak->getNormalized(), 1.0);
    struct Case
    {
        double value;
        const char* text;
    };
    // Text is 20 times log10 of the value, to three decimals: 0.5 gives -6.021 and 0.001 gives
    // -60.000. At 0.0001 and below, zero and negative values included, one fixed text is shown
    // instead of a number.
    const Case cases[] = {{1.0, "0.000"},         {0.5, "-6.021"},
                          {0.001, "-60.000"},     {0.0001, "-\xE2\x88\x9E"},
                          {0.0, "-\xE2\x88\x9E"}, {-1.0, "-\xE2\x88\x9E"}};
    for (const Case& c : cases)
    {
        String128 text{};
        peak->toString(c.value, text);
        EXPECT_EQ(ascii(text), c.text) << c.value;
    }
    ParamValue v = 0.0;
    // The peak parameter reads no text back, and toPlain passes values through unchanged.
    EXPECT_FALSE(peak->fromString(UString128("1"), v));
    EXPECT_EQ(peak->toPlain(0.3), 0.3);
}

TEST(ProcessorTapers, WorkOnTheDescriptorRange)
{
    CControlDescriptor control;
    control.minValue = 20.0f;
    control.maxValue = 18000.0f;
    EXPECT_EQ(Processor::normalizedToVoltOctaveFraction(0.0f, control), 0.0f);
    // At normalized 1 the fraction is 0.99988, not 1, from the fast approximation. A plain 600
    // maps to about 0.5.
    EXPECT_NEAR(Processor::normalizedToVoltOctaveFraction(1.0f, control), 0.99988f, 1e-4f);
    EXPECT_NEAR(Processor::voltOctaveToNormalized(600.0f, control), 0.5f, 1e-3f);

    // When min equals max, or when min is 0, the helpers return 0 instead of computing.
    control.maxValue = 20.0f; // no range: no division by zero
    EXPECT_EQ(Processor::normalizedToVoltOctaveFraction(0.5f, control), 0.0f);
    control.minValue = 0.0f;
    EXPECT_EQ(Processor::voltOctaveToNormalized(5.0f, control), 0.0f);
}
