// Runs a test once on each render path: the scalar parts every processor takes, and the AVX2
// lanes (skipped where the processor has no AVX2). The path in force before is restored after.
#pragma once

#include "synth/RenderPath.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace zarn {

// Names the path in test output (found by argument-dependent lookup).
inline void PrintTo(RenderPath path, std::ostream* out)
{
    *out << (path == RenderPath::kLanes ? "lanes" : "scalar");
}

} // namespace zarn

namespace zarn::synthtest {

class RenderPathTest : public ::testing::TestWithParam<RenderPath>
{
protected:
    void SetUp() override
    {
        if (!selectRenderPath(GetParam()))
            GTEST_SKIP() << "the lanes need a processor with AVX2";
    }
    void TearDown() override { selectRenderPath(before); }

private:
    const RenderPath before = renderPath();
};

// For INSTANTIATE_TEST_SUITE_P(RenderPaths, <alias>, ValuesIn(kRenderPaths), renderPathName).
inline constexpr RenderPath kRenderPaths[] = {RenderPath::kScalar, RenderPath::kLanes};

inline std::string renderPathName(const ::testing::TestParamInfo<RenderPath>& info)
{
    return info.param == RenderPath::kLanes ? "Lanes" : "Scalar";
}

} // namespace zarn::synthtest
