// Smoothers keep their times in seconds at every rate: the glide of a delay line or a comb,
// the chorus's depth and mix and the amplifier's gain and pan take as long at 96 kHz as at
// 44.1 kHz, and at 44.1 kHz their per-sample factors are the ones the renders were made with.
#include "dsp/SmoothingTime.h"
#include "dsp/FourTapChorus.h"
#include "dsp/HighPassDelay.h"
#include "dsp/TunedComb.h"
#include "dsp/VoiceAmp.h"
#include "platform/Denormals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// One smoother set up at a rate: a step of one sample and the value it follows with.
struct Smoother
{
    std::function<void()> step;
    std::function<double()> value;
    double target;
};

// Seconds until the distance to the target has fallen to 1/e of where it started.
double timeConstant(const std::function<Smoother(double)>& make, double rate)
{
    const Smoother s = make(rate);
    const double start = std::fabs(s.value() - s.target);
    int frames = 0;
    while (std::fabs(s.value() - s.target) > start / std::exp(1.0) && frames < 10 * static_cast<int>(rate))
    {
        s.step();
        ++frames;
    }
    return frames / rate;
}

TEST(SmoothingTime, SameSecondsAtEveryRate)
{
    struct Case
    {
        const char* name;
        std::function<Smoother(double)> make;
    };
    const Case cases[] = {
        {"amplifier gain",
         [](double rate) {
             auto amp = std::make_shared<CVoiceAmp>();
             amp->setSampleRate(rate);
             amp->gainTarget = 0.0;
             return Smoother{[amp] { amp->process(0.0, nullptr); }, [amp] { return amp->gain; }, 0.0};
         }},
        {"amplifier pan",
         [](double rate) {
             auto amp = std::make_shared<CVoiceAmp>();
             amp->setSampleRate(rate);
             amp->setPan(1.0);
             return Smoother{[amp] { amp->process(0.0, nullptr); }, [amp] { return amp->pan; }, 1.0};
         }},
        {"comb delay",
         [](double rate) {
             auto comb = std::make_shared<CTunedComb>();
             comb->setSampleRate(rate);
             comb->delayTarget = 100.0;
             return Smoother{[comb] { comb->process(0.0); }, [comb] { return comb->delaySmoothed; }, 100.0};
         }},
        {"delay time",
         [](double rate) {
             auto delay = std::make_shared<CHighPassDelay>();
             delay->setSampleRate(rate);
             delay->setDelaySeconds(0.5);
             const double target = delay->delayTarget;
             return Smoother{[delay] { delay->process(0.0); }, [delay] { return delay->delaySmoothed; },
                             target};
         }},
        {"chorus depth",
         [](double rate) {
             auto chorus = std::make_shared<CFourTapChorus>();
             chorus->setSampleRate(rate);
             chorus->setAmount(1.0);
             return Smoother{[chorus] { chorus->process(0.0); }, [chorus] { return chorus->depthSmoothed; },
                             1.0};
         }},
        {"chorus mix",
         [](double rate) {
             auto chorus = std::make_shared<CFourTapChorus>();
             chorus->setSampleRate(rate);
             chorus->setDryWet(1.0);
             return Smoother{[chorus] { chorus->process(0.0); }, [chorus] { return chorus->mix.value; }, 1.0};
         }},
    };
    for (const Case& c : cases)
    {
        const double at44 = timeConstant(c.make, 44100.0);
        const double at96 = timeConstant(c.make, 96000.0);
        EXPECT_GT(at44, 0.0) << c.name;
        // Within the sample the count falls on.
        EXPECT_NEAR(at96, at44, 1.0 / 44100.0 + 0.002 * at44) << c.name;
    }
}

// An effect's mix moved while the effect idles moves in the idle runs (silentSteps, a
// sub-block at a time) as under frames of silence, bit for bit, and stands on its control as
// soon: within a fifth of a second at every rate, on 0 too. Denormals flush to zero, as in
// the processor's blocks.
template <typename Effect>
void idleMixStands(const char* name)
{
    const zarn::ScopedDenormalsOff flush;
    for (const double rate : {44100.0, 96000.0})
        for (const double to : {0.0, 0.3, 1.0})
        {
            SCOPED_TRACE(testing::Message() << name << " mix 0.6 -> " << to << " at " << rate << " Hz");
            auto idle = std::make_unique<Effect>();
            auto frames = std::make_unique<Effect>();
            for (Effect* effect : {idle.get(), frames.get()})
            {
                effect->setSampleRate(rate);
                effect->setDryWet(0.6);
                effect->settleMix();
                effect->setDryWet(to);
            }
            int done = 0;
            for (; done < rate / 5 && !idle->mix.at(to); done += 32)
            {
                idle->silentSteps(32, false);
                for (int f = 0; f < 32; ++f)
                    frames->process(0.0);
                ASSERT_EQ(idle->mix.stage, frames->mix.stage) << "after " << done + 32 << " frames";
                ASSERT_EQ(idle->mix.value, frames->mix.value) << "after " << done + 32 << " frames";
            }
            EXPECT_TRUE(idle->mix.at(to))
                << "still moving after " << done << " frames, at " << idle->mix.value;
        }
}

TEST(SmoothingTime, IdleEffectMixesStandWithinAFifthOfASecond)
{
    idleMixStands<CFourTapChorus>("chorus");
    idleMixStands<CHighPassDelay>("delay");
}

TEST(SmoothingTime, FactorsAt441kHzAreExact)
{
    for (const double factor : {0.9, 0.99, 0.999, 0.9999})
        EXPECT_EQ(zarn::smoothingFactorAt(factor, 44100.0), factor);
    EXPECT_EQ(zarn::smoothingStepAt(0.0005, 44100.0), 0.0005);
    CTunedComb comb;
    comb.setSampleRate(44100.0);
    EXPECT_EQ(comb.glide, 0.999);
    CVoiceAmp amp;
    amp.setSampleRate(44100.0);
    EXPECT_EQ(amp.smoothing, 0.9);
}

} // namespace
