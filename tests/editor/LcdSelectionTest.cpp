/*
 * Checks the free functions behind the LCD selector: the position a selector's normalized value
 * gives, the one-based index text, and the text-edit maximum taken from a step count.
 */
#include "editor/LcdSelection.h"

#include <gtest/gtest.h>

using namespace zarn;
using Steinberg::Vst::RangeParameter;

namespace {

// "Alpha Wheel" over a list of n parameters: 0 .. n - 1, no steps.
struct Selector
{
    // A range of 0 .. n − 1 with 0 steps maps normalized x to x × (n − 1) before truncation.
    explicit Selector(int n) : parameter(u"Alpha Wheel", 32771, u"", 0.0, n - 1.0, 0.0, 0) {}
    int32_t at(double normalized)
    {
        parameter.setNormalized(normalized);
        return lcd::selectedPosition(parameter);
    }
    RangeParameter parameter;
};

} // namespace

TEST(LcdSelection, PositionsAndIndexTexts)
{
    struct Case
    {
        int count;
        double normalized;
        const char* text;
    };
    // 0.5 × 11 = 5.5 gives position 5, text 6/12, and 0.999 × 11 ≈ 10.99 gives 11/12. With one
    // parameter the span is 0, so every value gives 1/1.
    const Case cases[] = {
        {12, 0.5, "6/12"},        {12, 0.999, "11/12"}, {12, 1.0, "12/12"}, {12, 0.0, "1/12"},
        {12, 3.0 / 11.0, "4/12"}, {1, 0.0, "1/1"},      {1, 0.7, "1/1"},    {1, 1.0, "1/1"},
    };
    for (const Case& c : cases)
    {
        Selector selector(c.count);
        const int32_t position = selector.at(c.normalized);
        EXPECT_EQ(lcd::indexText(position, std::to_string(c.count)), c.text)
            << c.count << " " << c.normalized;
    }
}

TEST(LcdSelection, AnEmptyListSelectsNoParameterPosition)
{
    // With no parameters the selector spans 0 .. -1, truncated toward zero.
    struct Case
    {
        double normalized;
        int32_t position;
    };
    Selector selector(0);
    Steinberg::Vst::ParameterContainer empty;
    // Only normalized 1.0 reaches −1. getParameterByIndex returns null for −1 as well as for 0.
    for (const Case c : {Case{0.0, 0}, Case{0.5, 0}, Case{0.999, 0}, Case{1.0, -1}})
    {
        const int32_t position = selector.at(c.normalized);
        EXPECT_EQ(position, c.position) << c.normalized;
        EXPECT_EQ(empty.getParameterByIndex(position), nullptr) << c.normalized;
    }
}

TEST(LcdSelection, TextEditMaximumFromStepCount)
{
    struct Case
    {
        int32_t steps;
        float maximum;
    };
    // Step counts of 1 or less, negative ones included, give a maximum of 1; larger counts give
    // themselves.
    for (const Case c : {Case{0, 1.0f}, Case{1, 1.0f}, Case{3, 3.0f}, Case{7, 7.0f}, Case{-2, 1.0f}})
        EXPECT_EQ(lcd::textEditMaximum(c.steps), c.maximum) << c.steps;
}

TEST(LcdSelection, ExtremePositionsFormat)
{
    // Adding one to the largest 32-bit position does not wrap, and −1 shows as 0/0.
    EXPECT_EQ(lcd::indexText(2147483647, "3"), "2147483648/3");
    EXPECT_EQ(lcd::indexText(-1, "0"), "0/0");
}
