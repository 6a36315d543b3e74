/*
 * Exercises CExpEnvelope through its setters and its noteOn, process, noteOff and fadeOut calls.
 * The tests count samples and check outputs, the stage number in state, and the active and
 * sustainReached flags. The stage numbers checked are 0 for attack, 1 once the attack reaches 1,
 * and 2 for release. The tests cover stage lengths, the decay level, fades, clamping of bad
 * settings, and copying a stage time from another envelope.
 */
#include "dsp/ExpEnvelope.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds an envelope with every stage set. The sample rate is set before the stage times, and the
// curve and rate default to 0.809 and 44100.
CExpEnvelope envelope(double attack, double decay, double sustain, double release, double curve = 0.809,
                      double rate = 44100)
{
    CExpEnvelope env;
    env.setSampleRate(rate);
    env.setAttackTime(attack);
    env.setAttackCurve(curve);
    env.setDecayTime(decay);
    env.setSustain(sustain);
    env.setReleaseTime(release);
    return env;
}

// Number of process() calls until the attack reports exactly 1.
int attackLength(CExpEnvelope& env, double* midValue = nullptr, int mid = 0)
{
    // The counter starts at 1 after noteOn, so the default mid of 0 never records a value. The
    // loop gives up with -1 after ten million samples.
    env.noteOn();
    for (int n = 1; n < 10000000; ++n)
    {
        double v = env.process();
        if (n == mid && midValue)
            *midValue = v;
        if (v == 1.0)
            return n;
    }
    return -1;
}

// A one-second attack must reach exactly 1 after about rate samples. Its value at rate/2 depends
// on the curve (0.400 at curve 0.809, 0.269 at curve 2.0) but is the same at 44100 and 88200 for
// the same curve.
TEST(ExpEnvelope, AttackLastsItsTime)
{
    struct Case
    {
        double curve, rate, half;
    };
    const Case cases[] = {{0.809, 44100, 0.400}, {2.0, 44100, 0.269}, {0.809, 88200, 0.400}};
    for (const Case& c : cases)
    {
        CExpEnvelope env = envelope(1.0, 1.0, 1.0, 1.0, c.curve, c.rate);
        double half = 0;
        int n = attackLength(env, &half, int(c.rate / 2));
        EXPECT_NEAR(n, c.rate, 1) << c.curve << " " << c.rate;
        EXPECT_NEAR(half, c.half, 0.001);
        EXPECT_EQ(env.state, 1);
    }
}

TEST(ExpEnvelope, DecayToSustain)
{
    // With sustain at 1 there is nothing to decay, so the sample after the attack already holds 1
    // and reports the sustain reached.
    CExpEnvelope full = envelope(0.01, 1, 1.0, 1);
    attackLength(full);
    EXPECT_EQ(full.process(), 1.0);
    EXPECT_TRUE(full.sustainReached);

    CExpEnvelope env = envelope(0.01, 1, 0.2, 1);
    attackLength(env);
    double v = 0;
    for (int i = 0; i < 44100; ++i)
        v = env.process();
    // One second into the decay the output is still slightly above the 0.2 sustain, as it
    // approaches that level from above.
    EXPECT_NEAR(v, 0.2057, 0.0001);

    for (int i = 0; i < 400000 && !env.sustainReached; ++i)
        env.process();
    ASSERT_TRUE(env.sustainReached);
    // Once the sustain is reached, a new sustain level takes effect at the very next sample.
    env.setSustain(0.6);
    EXPECT_EQ(env.process(), 0.6);
}

// A one-second release from 1.0 goes inactive after 44080 samples, just short of 44100. Its last
// output is about 0.007099, and it outputs 0 after that.
TEST(ExpEnvelope, ReleaseEndsJustBeforeItsTime)
{
    CExpEnvelope env = envelope(0.01, 1, 1.0, 1);
    attackLength(env);
    // One more sample so that the release starts from the sustain at 1.0 rather than from the end
    // of the attack.
    env.process();
    env.noteOff();
    int n = 0;
    double last = 0;
    while (env.active)
    {
        last = env.process();
        ++n;
    }
    EXPECT_EQ(n, 44080);
    EXPECT_NEAR(last, 0.007099, 0.000001);
    EXPECT_EQ(env.process(), 0.0);
}

// A note-off one sample into a slow attack, followed by one more sample, leaves the envelope
// inactive.
TEST(ExpEnvelope, EarlyNoteOffEndsAtOnce)
{
    CExpEnvelope env = envelope(1, 1, 1, 1);
    env.noteOn();
    env.process();
    env.noteOff();
    env.process();
    EXPECT_FALSE(env.active);
}

TEST(ExpEnvelope, NoteOffWhileIdleAndRetrigger)
{
    CExpEnvelope env = envelope(0.01, 1, 0.5, 1);
    // A note-off while idle outputs 0 and stays inactive.
    env.noteOff();
    EXPECT_EQ(env.process(), 0.0);
    EXPECT_FALSE(env.isActive());
    attackLength(env);
    env.noteOff();
    env.process();
    // A retrigger during the release resets the output to 0 and the stage to attack immediately.
    // The next sample therefore starts low instead of from the release level.
    env.noteOn();
    EXPECT_EQ(env.output, 0.0);
    EXPECT_EQ(env.state, 0);
    EXPECT_LT(env.process(), 0.01);
}

// A fade goes from where it starts to exactly 0 along a raised cosine over kFadeSeconds,
// then the envelope is idle; a note-off does not interrupt it. Started by fadeOut (from any
// stage) or, with endsWithFade, where the release crosses the end level.
TEST(ExpEnvelope, FadesToZeroWithoutAStep)
{
    struct Case
    {
        const char* name;
        double rate;
        int stage; // fadeOut called in: 0 attack, 1 sustain, 2 release; 3 the release's own end
    };
    const Case cases[] = {{"attack", 44100, 0},
                          {"sustain", 44100, 1},
                          {"release", 48000, 2},
                          {"release's end", 44100, 3},
                          {"release's end at 96 kHz", 96000, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CExpEnvelope env = envelope(0.01, 1, 0.5, 0.05, 0.809, c.rate);
        env.endsWithFade = c.stage == 3;
        env.noteOn();
        // A hundred samples stay inside the 441-sample attack. The other cases run one second so
        // that the envelope settles at its sustain.
        for (int i = 0; i < (c.stage == 0 ? 100 : int(c.rate)); ++i)
            env.process();
        if (c.stage >= 2)
            env.noteOff();
        // One sample after the note-off, so the fade starts from inside the release.
        if (c.stage == 2)
            env.process();
        double from = env.output;
        if (c.stage == 3)
        {
            // Runs the release to its own end. With endsWithFade set, its last output lies in (0,
            // kEndLevel] and the fade starts from there.
            while (env.state == 2)
                from = env.process();
            EXPECT_LE(from, CExpEnvelope::kEndLevel);
            EXPECT_GT(from, 0.0);
        }
        else
        {
            env.fadeOut();
        }
        const int frames = int(std::lround(CExpEnvelope::kFadeSeconds * c.rate));
        double previous = from;
        for (int k = 1; k <= frames; ++k)
        {
            ASSERT_TRUE(env.isActive()) << k;
            // A note-off halfway through must not bend the fade's curve.
            if (k == frames / 2)
                env.noteOff();
            const double v = env.process();
            // The raised cosine: at k = frames/2 the value is about from/2, and at k = frames it
            // is exactly 0.
            EXPECT_NEAR(v, from * 0.5 * (1.0 + std::cos(3.141592653589793 * k / frames)), 1e-15) << k;
            EXPECT_LE(v, previous) << k;
            previous = v;
        }
        EXPECT_EQ(previous, 0.0);
        EXPECT_FALSE(env.isActive());
    }
}

// Fading out straight after a note-on, while the output is still 0, ends the envelope at once.
TEST(ExpEnvelope, FadeOutFromZeroEndsAtOnce)
{
    CExpEnvelope env = envelope(0.01, 1, 0.5, 1);
    env.noteOn();
    env.fadeOut();
    EXPECT_FALSE(env.isActive());
}

// A curve of 0 is raised to 0.001, which keeps attackOffset finite.
TEST(ExpEnvelope, CurveZeroBecomesSmall)
{
    CExpEnvelope env;
    env.setAttackCurve(0);
    EXPECT_EQ(env.attackCurve, 0.001);
    EXPECT_TRUE(std::isfinite(env.attackOffset));
}

// After a shorter attack time is set mid-attack, the next sample continues upward from the current
// output instead of jumping.
TEST(ExpEnvelope, AttackTimeChangeContinuesFromCurrentOutput)
{
    CExpEnvelope env = envelope(1, 1, 1, 1);
    env.noteOn();
    for (int i = 0; i < 1000; ++i)
        env.process();
    double before = env.output;
    env.setAttackTime(0.1);
    double after = env.process();
    EXPECT_GT(after, before);
    EXPECT_LT(after, before + 0.01);
}

// Zero, negative and NaN times are all raised to kMinTime, which makes the attack about 44 samples
// long at 44100. Decay and release still scale by factors below 1. Outputs stay finite, and the
// release falls to at most the 0.5 sustain and then ends within 1000 samples.
TEST(ExpEnvelope, NonPositiveTimesAreRaisedToTheShortestControlTime)
{
    for (double t : {0.0, -1.0, std::nan("")})
    {
        CExpEnvelope env = envelope(t, t, 0.5, t);
        EXPECT_EQ(env.attackTime, CExpEnvelope::kMinTime);
        EXPECT_GT(env.decayMultiplier, 0.0);
        EXPECT_LT(env.decayMultiplier, 1.0);
        EXPECT_LT(env.releaseMultiplier, 1.0);
        int n = attackLength(env);
        EXPECT_NEAR(n, 44.1, 1.0);
        for (int i = 0; i < 1000; ++i)
            ASSERT_TRUE(std::isfinite(env.process()));
        env.noteOff();
        for (int i = 0; i < 1000; ++i)
            ASSERT_LE(env.process(), 0.5);
        EXPECT_FALSE(env.active);
    }
}

// A stage time taken from another envelope must be what the envelope's own setter gives,
// whether the model was set with the same inputs or not.
TEST(ExpEnvelope, StageTimeTakenFromAModelIsTheSetters)
{
    // setStageTimeAs must give the same fields as the plain setter. This holds whether the model
    // shares the time, curve and rate or not, and also for invalid times.
    struct Case
    {
        const char* what;
        int stage;
        double time;
        double modelTime, modelCurve, modelRate;
    };
    const Case cases[] = {
        {"same attack", 0, 0.2, 0.2, 0.809, 48000},
        {"attack, other curve", 0, 0.2, 0.2, 2.0, 48000},
        {"attack, other time", 0, 0.2, 0.3, 0.809, 48000},
        {"attack below the shortest", 0, -1.0, 0.0, 0.809, 48000},
        {"same decay", 1, 0.7, 0.7, 0.809, 48000},
        {"decay, other rate", 1, 0.7, 0.7, 0.809, 44100},
        {"decay, other time", 1, 0.7, 0.5, 0.809, 48000},
        {"same release", 2, 1.5, 1.5, 0.809, 48000},
        {"release, other rate", 2, 1.5, 1.5, 0.809, 96000},
        {"release, NaN time", 2, std::nan(""), 0.0, 0.809, 48000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const CExpEnvelope model =
            envelope(c.modelTime, c.modelTime, 0.5, c.modelTime, c.modelCurve, c.modelRate);
        CExpEnvelope taken = envelope(1, 1, 0.5, 1, 0.809, 48000);
        // The copy is taken before the change, so both envelopes start equal. Comparing all six
        // fields then also checks that the other stages were left unchanged.
        CExpEnvelope expected = taken;
        taken.setStageTimeAs(c.stage, c.time, model);
        if (c.stage == 0)
            expected.setAttackTime(c.time);
        else if (c.stage == 1)
            expected.setDecayTime(c.time);
        else
            expected.setReleaseTime(c.time);
        EXPECT_EQ(taken.attackTime, expected.attackTime);
        EXPECT_EQ(taken.attackOffset, expected.attackOffset);
        EXPECT_EQ(taken.decayTime, expected.decayTime);
        EXPECT_EQ(taken.decayMultiplier, expected.decayMultiplier);
        EXPECT_EQ(taken.releaseTime, expected.releaseTime);
        EXPECT_EQ(taken.releaseMultiplier, expected.releaseMultiplier);
    }
}

} // namespace
