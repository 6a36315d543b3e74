// Controls that step once per host block reach the output smoothly: swept at a block rate,
// they add nothing audible far above the note.
#include "SynthTestSupport.h"

#include "tests/support/HighPass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 44100;

// Peak above 1 kHz relative to the output's peak, in dB, of a held 110 Hz sine whose
// control `sweep` sets at the start of every 256-frame block (phase of a 4 Hz sweep).
double splatterDb(const std::function<void(CVelmorSynthi&, double)>& sweep)
{
    auto synth = zarn::synthtest::makePreparedSynth(kRate);
    synth->osc1WaveEnum = 1; // sine
    synth->ampEnvSus = 1.0;
    sweep(*synth, 0.0);
    synth->applyAllControls();
    synth->onNoteOn(0, 45, 100);
    constexpr int kBlock = 256;
    constexpr int kSkip = kRate / 4; // the note's attack and the filter's start
    zarn::test::HighPass highLeft(1000.0, kRate), highRight(1000.0, kRate);
    double peak = 0.0, highPeak = 0.0;
    float left[kBlock], right[kBlock];
    for (int done = 0; done < kRate; done += kBlock)
    {
        sweep(*synth, std::sin(2.0 * kPi * 4.0 * done / kRate));
        synth->applyAllControls();
        for (int at = 0; at < kBlock; at += 32)
            synth->processFrames(left + at, right + at, 32);
        for (int i = 0; i < kBlock; ++i)
        {
            const double hl = highLeft.process(left[i]), hr = highRight.process(right[i]);
            if (done + i < kSkip)
                continue;
            peak = std::max({peak, std::fabs(double(left[i])), std::fabs(double(right[i]))});
            highPeak = std::max({highPeak, std::fabs(hl), std::fabs(hr)});
        }
    }
    return 20.0 * std::log10(highPeak / peak);
}

TEST(ControlSmoothing, BlockRateSweepsStayBelowMinus70Db)
{
    struct Case
    {
        const char* name;
        std::function<void(CVelmorSynthi&, double)> sweep; // phase -1 .. 1
    };
    const Case cases[] = {
        {"master volume",
         [](CVelmorSynthi& s, double x) {
             s.masterVoldB = -9.0 + 10.0 * x;
         }},
        {"amp gain",
         [](CVelmorSynthi& s, double x) {
             s.ampGaindB = -10.0 + 10.0 * x;
         }},
        {"pan",
         [](CVelmorSynthi& s, double x) {
             s.ampPan = x;
         }},
    };
    for (const Case& c : cases)
        EXPECT_LT(splatterDb(c.sweep), -70.0) << c.name;
}

} // namespace

namespace {

// Seconds until the filter-1 cutoff follower is within 1 % of a 4 kHz step.
double cutoffSettleSeconds(int rate)
{
    auto synth = zarn::synthtest::makePreparedSynth(rate);
    float left[1], right[1];
    zarn::synthtest::renderFrames(*synth, left, right, 1);
    const double target = synth->smoothedFil1Cutoff + 4000.0;
    synth->fil1CutoffControl = target;
    synth->applyAllControls();
    int frames = 0;
    while (std::fabs(synth->smoothedFil1Cutoff - target) > 40.0 && frames < 10 * rate)
    {
        zarn::synthtest::renderFrames(*synth, left, right, 1);
        ++frames;
    }
    return static_cast<double>(frames) / rate;
}

TEST(ControlSmoothing, CutoffStepSettlesInTheSameSecondsAtEveryRate)
{
    const double at44 = cutoffSettleSeconds(44100);
    EXPECT_GT(at44, 0.1);
    EXPECT_NEAR(cutoffSettleSeconds(96000), at44, 0.001);
}

} // namespace
