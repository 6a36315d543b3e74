/*
 * Checks fastPow2 and fastLog2 at fixed points and against std::exp2 and std::log2 over wide
 * ranges. It pins the small biases they carry, such as fastLog2(1) coming out just below zero and
 * fastPow2 clamping its input at -126.
 */
#include "framework/FastApprox.h"

#include <gtest/gtest.h>

#include <cmath>

using Steinberg::Vst::Mesk2VST3::fastLog2;
using Steinberg::Vst::Mesk2VST3::fastPow2;

TEST(FastApprox, PowerOfTwoAtKnownPoints)
{
    EXPECT_FLOAT_EQ(fastPow2(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(fastPow2(1.0f), 2.0f);
    EXPECT_NEAR(fastPow2(-1.0f), 0.50001f, 1e-5f);
    EXPECT_EQ(fastPow2(-200.0f), fastPow2(-126.0f)); // clamped below
    EXPECT_NEAR(fastPow2(-126.0f), 1.1755e-38f, 1e-41f);
    EXPECT_TRUE(std::isfinite(fastPow2(10.5f)));
}

TEST(FastApprox, LogarithmAtKnownPoints)
{
    EXPECT_NEAR(fastLog2(2.0f), 0.9999976f, 1e-6f);
    EXPECT_NEAR(fastLog2(1.0f), -2.4e-6f, 1e-6f);
    EXPECT_LT(fastLog2(1.0f), 0.0f);
}

TEST(FastApprox, StaysCloseToTheExactFunctions)
{
    // The log sweep grows geometrically and allows an absolute error of 2e-4. The power sweep
    // compares by ratio, because its values span many orders of magnitude.
    for (float x = 0.01f; x < 1000.0f; x *= 1.37f)
        EXPECT_NEAR(fastLog2(x), std::log2(x), 2e-4f) << x;
    for (float p = -20.0f; p < 20.0f; p += 0.37f)
        EXPECT_NEAR(fastPow2(p) / std::exp2(p), 1.0f, 1e-4f) << p;
}
