/*
 * Tests conversions in Parameter, RangeParameter and StringListParameter between normalized
 * values, plain values and text. Each object is created with new and adopted by IPtr with false,
 * so the test holds the only reference. Text is read through the text helper, and change
 * notifications through a ChangeCounter registered as a dependent. Range cases check plain = min +
 * normalized * (max - min) in both directions, and list cases check that index i of n items maps
 * to i / (n - 1).
 */
#include <gtest/gtest.h>

#include <string>

#include "vst3/Parameter.h"
#include "vst3/StringListParameter.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Renders v with the parameter's toString into a String128 and copies the null-terminated result
// into a u16string.
std::u16string text(const Parameter& p, ParamValue v)
{
    String128 s;
    p.toString(v, s);
    return s;
}

// Counts the update calls a parameter sends to its dependents.
class ChangeCounter : public FObject
{
public:
    void update(FUnknown*, int32) override { ++calls; }
    int calls = 0;
};

TEST(Parameter, SetNormalizedClampsAndSignalsOnlyRealChanges)
{
    IPtr<Parameter> p(new Parameter(u"P", 7), false);
    ChangeCounter counter;
    p->addDependent(&counter);
    // 1.5 is clamped to 1.0 and counts as a change. Setting 1.0 again is no change and sends no
    // update, so only two updates arrive.
    EXPECT_TRUE(p->setNormalized(1.5));
    EXPECT_EQ(p->getNormalized(), 1.0);
    EXPECT_FALSE(p->setNormalized(1.0));
    EXPECT_TRUE(p->setNormalized(-2.0));
    EXPECT_EQ(p->getNormalized(), 0.0);
    EXPECT_EQ(counter.calls, 2);
    p->removeDependent(&counter);
}

TEST(Parameter, InfoFieldsAreCutAndTerminated)
{
    const std::u16string longTitle(200, u'T');
    IPtr<Parameter> p(
        new Parameter(longTitle.c_str(), 3, u"Hz", 0.25, 0, ParameterInfo::kCanAutomate, 1, u"S"), false);
    const ParameterInfo& info = p->getInfo();
    // A 200-character title is cut to 127 characters, leaving room for the terminator in the
    // 128-unit title field.
    EXPECT_EQ(std::u16string(info.title).size(), 127u);
    EXPECT_EQ(std::u16string(info.units), u"Hz");
    EXPECT_EQ(std::u16string(info.shortTitle), u"S");
    EXPECT_EQ(info.id, 3u);
    EXPECT_EQ(info.unitId, 1);
    EXPECT_EQ(info.defaultNormalizedValue, 0.25);
    EXPECT_EQ(p->getNormalized(), 0.25);
    // With no precision set, 4 is the default.
    EXPECT_EQ(p->getPrecision(), 4);
}

TEST(Parameter, TwoStateTextIsOnOff)
{
    // A step count of 1 means two states, which render as Off and On rather than as numbers.
    IPtr<Parameter> p(new Parameter(u"Switch", 1, nullptr, 0., 1), false);
    EXPECT_EQ(text(*p, 0.0), u"Off");
    EXPECT_EQ(text(*p, 1.0), u"On");
}

struct RangeCase
{
    double min, max, normalized, plain;
};

TEST(RangeParameter, LinearConversionsBothWays)
{
    // For -24..24 at 0.25: -24 + 0.25 * 48 = -12. For 20..20000 the ends map straight to min and
    // max.
    const RangeCase cases[] = {
        {0, 1, 0.5, 0.5}, {20, 20000, 0, 20}, {20, 20000, 1, 20000}, {-24, 24, 0.25, -12}, {0, 10, 0.3, 3},
    };
    for (const RangeCase& c : cases)
    {
        IPtr<RangeParameter> p(new RangeParameter(u"R", 1, nullptr, c.min, c.max, c.min), false);
        EXPECT_DOUBLE_EQ(p->toPlain(c.normalized), c.plain);
        EXPECT_DOUBLE_EQ(p->toNormalized(c.plain), c.normalized);
    }
}

TEST(RangeParameter, DefaultIsStoredNormalized)
{
    IPtr<RangeParameter> p(new RangeParameter(u"Joystick", 32773, nullptr, 0, 1, 0.5, 0, 1), false);
    EXPECT_EQ(p->getInfo().defaultNormalizedValue, 0.5);
    EXPECT_EQ(p->getNormalized(), 0.5);
}

TEST(RangeParameter, EmptyOrInvertedRangesStayFinite)
{
    // When min equals max, the normalized value is 0 rather than the result of dividing by zero.
    IPtr<RangeParameter> empty(new RangeParameter(u"E", 1, nullptr, 3, 3, 3), false);
    EXPECT_EQ(empty->toNormalized(3), 0.0);
    // For the inverted range 0..-1, the same formula gives 0 + 1 * (-1 - 0) = -1.
    IPtr<RangeParameter> inverted(new RangeParameter(u"Alpha Wheel", 1, nullptr, 0, -1, 0), false);
    EXPECT_EQ(inverted->toNormalized(0), 0.0);
    EXPECT_EQ(inverted->toPlain(1.0), -1.0);
}

TEST(RangeParameter, TextUsesPlainValueAndPrecision)
{
    IPtr<RangeParameter> p(new RangeParameter(u"Cutoff", 1, u"Hz", 0, 1000, 0), false);
    p->setPrecision(1);
    // Text shows the plain value with setPrecision digits: 0.5 of 0..1000 is 500, shown as 500.0
    // with one digit.
    EXPECT_EQ(text(*p, 0.5), u"500.0");
    p->setPrecision(0);
    EXPECT_EQ(text(*p, 0.25), u"250");

    ParamValue v = -1;
    // Parsing reads the leading number and ignores the unit. 5000 lies above the range and comes
    // back as 1.0, while unparsable text returns false and leaves v untouched.
    EXPECT_TRUE(p->fromString(u"250 Hz", v));
    EXPECT_DOUBLE_EQ(v, 0.25);
    EXPECT_TRUE(p->fromString(u"5000", v));
    EXPECT_DOUBLE_EQ(v, 1.0);
    v = -1;
    EXPECT_FALSE(p->fromString(u"loud", v));
    EXPECT_EQ(v, -1);
}

TEST(StringListParameter, ItemsAndPositions)
{
    IPtr<StringListParameter> p(new StringListParameter(u"Wave", 4), false);
    EXPECT_EQ(p->getInfo().flags, ParameterInfo::kCanAutomate | ParameterInfo::kIsList);
    p->appendString(u"OFF");
    p->appendString(u"ON");
    p->appendString(u"SYNC");
    // stepCount is the item count minus one, so three items give 2 and normalized 0.5 picks index
    // 1.
    EXPECT_EQ(p->getInfo().stepCount, 2);
    EXPECT_EQ(p->toPlain(1.0), 2.0);
    EXPECT_EQ(p->toNormalized(2.0), 1.0);
    EXPECT_EQ(text(*p, 0.0), u"OFF");
    EXPECT_EQ(text(*p, 0.5), u"ON");
    EXPECT_EQ(text(*p, 1.0), u"SYNC");

    ParamValue v = -1;
    ASSERT_TRUE(p->fromString(u"ON", v));
    EXPECT_DOUBLE_EQ(v, 0.5);
    v = -1;
    // Matching is case-sensitive, so on does not find ON.
    EXPECT_FALSE(p->fromString(u"on", v));
    EXPECT_EQ(v, -1);

    EXPECT_TRUE(p->replaceString(1, u"MID"));
    EXPECT_EQ(text(*p, 0.5), u"MID");
    // Index 3 lies past the three items and is refused.
    EXPECT_FALSE(p->replaceString(3, u"X"));
}

// A list index turned into a normalized value and back to text, as the program queries do.
TEST(StringListParameter, IndexToTextThroughNormalized)
{
    struct Case
    {
        int itemCount;
        int index;
        std::u16string expected;
    };
    // With one item, every index, even -1 or 7, gives item0. With more items, an index past the
    // end gives the last item, while -1 gives empty text.
    const Case cases[] = {
        {1, 0, u"item0"}, {1, 7, u"item0"}, {1, -1, u"item0"}, {3, 1, u"item1"},
        {3, 2, u"item2"}, {3, 9, u"item2"}, {3, -1, u""},      {2, -1, u""},
    };
    for (const Case& c : cases)
    {
        IPtr<StringListParameter> p(new StringListParameter(u"List", 1), false);
        for (int i = 0; i < c.itemCount; ++i)
            p->appendString((u"item" + std::u16string(1, char16(u'0' + i))).c_str());
        EXPECT_EQ(text(*p, p->toNormalized(c.index)), c.expected)
            << c.itemCount << " items, index " << c.index;
    }
}

TEST(StringListParameter, EmptyListSelectsNothing)
{
    IPtr<StringListParameter> p(new StringListParameter(u"Empty", 1), false);
    // An empty list has plain value 0 and empty text for any normalized input, even -1e300.
    EXPECT_EQ(p->toPlain(1.0), 0.0);
    EXPECT_EQ(text(*p, 0.5), u"");
    EXPECT_EQ(text(*p, -1e300), u"");
}

} // namespace
