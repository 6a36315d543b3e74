// Controls that step once per host block reach the output smoothly: swept at a block rate,
// they add nothing audible far above the note.
#include "RenderPaths.h"
#include "SynthTestSupport.h"

#include "platform/Denormals.h"
#include "tests/support/HighPass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 44100;

// A control's value along a sweep: its phase -1 .. 1 at a time in seconds.
using Shape = double (*)(double seconds);
double fourHertz(double t)
{
    return std::sin(2.0 * kPi * 4.0 * t);
}
double slowRamp(double t)
{
    return -1.0 + 2.0 * t;
}

struct Sweep
{
    int note;
    int blockFrames;
    Shape shape;
    int velocity = 100;
};

// Peak above 1 kHz relative to the output's peak, in dB, of a held sine whose control `set`
// sets at the start of every block (one automation point per block) along the sweep's shape,
// the blocks rendered in 32-frame sub-blocks.
double splatterDb(const std::function<void(CVelmorSynthi&, double)>& set, const Sweep& sweep)
{
    auto synth = zarn::synthtest::makePreparedSynth(kRate);
    synth->osc1WaveEnum = 1; // sine
    synth->ampEnvSus = 1.0;
    set(*synth, sweep.shape(0.0));
    synth->applyAllControls();
    synth->delayLeft.settleGlide(); // echoes at their time from the start
    synth->delayRight.settleGlide();
    synth->onNoteOn(0, sweep.note, sweep.velocity);
    const int block = sweep.blockFrames;
    constexpr int kSkip = kRate / 4; // the note's attack and the filter's start
    zarn::test::HighPass highLeft(1000.0, kRate), highRight(1000.0, kRate);
    double peak = 0.0, highPeak = 0.0;
    std::vector<float> left(block), right(block);
    for (int done = 0; done < kRate; done += block)
    {
        set(*synth, sweep.shape(static_cast<double>(done) / kRate));
        synth->applyAllControls();
        for (int at = 0; at < block; at += 32)
            synth->processFrames(&left[at], &right[at], 32);
        for (int i = 0; i < block; ++i)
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

struct SweepCase
{
    const char* name;
    std::function<void(CVelmorSynthi&, double)> set; // phase -1 .. 1
    Sweep sweep;
};

const Sweep kSine110{45, 256, fourHertz};
const Sweep kSine55{33, 1024, fourHertz};
const Sweep kRamp55{33, 1024, slowRamp};

TEST(ControlSmoothing, BlockRateSweepsStayBelowMinus70Db)
{
    auto delayMix = [](CVelmorSynthi& s, double x) {
        s.delayOnEnum = 1;
        s.delayTime = 0.05; // the note's attack echoes before the measure starts
        s.delayFeedback = 0.0;
        s.delayDryWet = 0.5 + 0.4 * x;
    };
    auto chorusMix = [](CVelmorSynthi& s, double x) {
        s.chorusOnEnum = 1;
        s.chorusDryWet = 0.5 + 0.4 * x;
    };
    const SweepCase cases[] = {
        {"master volume", [](CVelmorSynthi& s, double x) { s.masterVoldB = -9.0 + 10.0 * x; }, kSine110},
        {"amp gain", [](CVelmorSynthi& s, double x) { s.ampGaindB = -10.0 + 10.0 * x; }, kSine110},
        {"pan", [](CVelmorSynthi& s, double x) { s.ampPan = x; }, kSine110},
        {"delay mix", delayMix, kSine55},
        {"delay mix, ramp", delayMix, kRamp55},
        {"chorus mix", chorusMix, kSine55},
        {"chorus mix, ramp", chorusMix, kRamp55},
    };
    for (const SweepCase& c : cases)
        EXPECT_LT(splatterDb(c.set, c.sweep), -70.0) << c.name;
}

// With nothing sounding through an effect its mix takes a new value at once: a note played
// after the change sounds as under a mix that was set all along, bit for bit.
TEST(ControlSmoothing, EffectMixesMovedInSilenceHoldAtOnce)
{
    struct Case
    {
        const char* name;
        uint32_t CVelmorSynthi::*effect;
        double CVelmorSynthi::*mix;
    };
    const Case cases[] = {
        {"chorus mix", &CVelmorSynthi::chorusOnEnum, &CVelmorSynthi::chorusDryWet},
        {"delay mix", &CVelmorSynthi::delayOnEnum, &CVelmorSynthi::delayDryWet},
    };
    constexpr int kChange =
        32 * 1400; // past a second: a fresh effect's ring counts as silent once written through
    constexpr int kFrames = kChange + 32 * 200;
    for (const Case& c : cases)
    {
        std::vector<float> outs[2];
        for (bool moved : {false, true})
        {
            auto synth = zarn::synthtest::makePreparedSynth(kRate);
            synth->delayTime = 0.05; // echoes within the render
            (*synth).*c.effect = 1;
            (*synth).*c.mix = moved ? 0.1 : 0.9;
            synth->applyAllControls();
            synth->delayLeft.settleGlide();
            synth->delayRight.settleGlide();
            std::vector<float> left(kFrames), right(kFrames);
            for (int done = 0; done < kFrames; done += 32)
            {
                if (done == kChange)
                {
                    (*synth).*c.mix = 0.9;
                    synth->applyAllControls();
                    synth->onNoteOn(0, 45, 100);
                }
                synth->processFrames(&left[done], &right[done], 32);
            }
            left.insert(left.end(), right.begin(), right.end());
            outs[moved] = left;
        }
        EXPECT_EQ(outs[0], outs[1]) << c.name;
    }
}

// An effect's mix moved under a sounding note comes to stand on its new control within a
// fifth of a second, at every rate and for every step, a step to 0 as soon as any other:
// from there it takes no step, the idle frames' included (smoothersStill is what they ask).
// It still glides there: a mix that jumped would stand at once. Denormals flush to zero, as
// in the processor's blocks.
TEST(ControlSmoothing, EffectMixesStandWithinAFifthOfASecond)
{
    const zarn::ScopedDenormalsOff flush;
    struct Effect
    {
        const char* name;
        uint32_t CVelmorSynthi::*on;
        double CVelmorSynthi::*mix;
        bool (*stands)(const CVelmorSynthi&);
    };
    const Effect effects[] = {
        {"chorus", &CVelmorSynthi::chorusOnEnum, &CVelmorSynthi::chorusDryWet,
         [](const CVelmorSynthi& s) {
             return s.chorusLeft.smoothersStill() && s.chorusRight.smoothersStill();
         }},
        {"delay", &CVelmorSynthi::delayOnEnum, &CVelmorSynthi::delayDryWet,
         [](const CVelmorSynthi& s) {
             return s.delayLeft.smoothersStill() && s.delayRight.smoothersStill();
         }},
    };
    struct Step
    {
        double from, to;
    };
    const Step steps[] = {{0.5, 0.0}, {1.0, 0.0},   {0.0, 1.0}, {0.1, 0.9},
                          {0.9, 0.1}, {0.33, 0.34}, {0.25, 1.0}};
    for (const int rate : {44100, 96000})
        for (const Effect& e : effects)
            for (const Step& step : steps)
            {
                SCOPED_TRACE(testing::Message() << e.name << " mix " << step.from << " -> " << step.to
                                                << " at " << rate << " Hz");
                auto synth = zarn::synthtest::makePreparedSynth(rate);
                synth->ampEnvSus = 1.0;
                synth->delayTime = 0.05; // echoes sound as the mix moves
                (*synth).*e.on = 1;
                (*synth).*e.mix = step.from;
                synth->applyAllControls();
                synth->delayLeft.settleGlide();
                synth->delayRight.settleGlide();
                synth->chorusLeft.settleMix(); // the mix it moves from, standing
                synth->chorusRight.settleMix();
                synth->delayLeft.settleMix();
                synth->delayRight.settleMix();
                synth->onNoteOn(0, 45, 100);
                float left[32], right[32];
                for (int done = 0; done < rate / 10; done += 32)
                    synth->processFrames(left, right, 32);
                ASSERT_TRUE(e.stands(*synth));

                (*synth).*e.mix = step.to;
                synth->applyAllControls();
                int frames = 0;
                for (; !e.stands(*synth) && frames < 5 * rate; ++frames)
                    synth->processFrames(left, right, 1);
                const double seconds = static_cast<double>(frames) / rate;
                EXPECT_LT(seconds, 0.2) << "stood after " << frames << " frames";
                EXPECT_GT(seconds, 0.02) << "stood after " << frames << " frames";
            }
}

// The voices' own levels, engine-wide controls that every voice applies, follow per frame too.
TEST(ControlSmoothing, VoiceLevelSweepsStayBelowMinus70Db)
{
    const Sweep soft55{33, 1024, fourHertz, 20}; // a soft note: the velocity range counts
    const Sweep softRamp55{33, 1024, slowRamp, 20};
    auto oscVolume = [](CVelmorSynthi& s, double x) {
        s.osc1VoldB = -10.0 + 10.0 * x;
    };
    auto filterDrive = [](CVelmorSynthi& s, double x) {
        s.fil1DrivedB = -10.0 + 10.0 * x;
    };
    auto velocityRange = [](CVelmorSynthi& s, double x) {
        s.velocityToGaindB = 12.0 + 12.0 * x;
    };
    const SweepCase cases[] = {
        {"oscillator volume", oscVolume, kSine55},   {"oscillator volume, ramp", oscVolume, kRamp55},
        {"filter drive", filterDrive, kSine55},      {"filter drive, ramp", filterDrive, kRamp55},
        {"velocity to gain", velocityRange, soft55}, {"velocity to gain, ramp", velocityRange, softRamp55},
    };
    for (const SweepCase& c : cases)
        EXPECT_LT(splatterDb(c.set, c.sweep), -70.0) << c.name;
}

// The effect switches cross-fade: a held low saw through a low-pass leaves little above
// 1 kHz, and switching the chorus or the delay on or off (the delay while its echoes
// sound) adds nothing audible there. The sub-blocks give what single frames give.
TEST(ControlSmoothing, EffectSwitchesCrossFade)
{
    struct Case
    {
        const char* name;
        uint32_t CVelmorSynthi::*effect;
        bool on; // the switch's new position
    };
    const Case cases[] = {
        {"chorus on", &CVelmorSynthi::chorusOnEnum, true},
        {"chorus off", &CVelmorSynthi::chorusOnEnum, false},
        {"delay on", &CVelmorSynthi::delayOnEnum, true},
        {"delay off", &CVelmorSynthi::delayOnEnum, false},
    };
    constexpr int kSwitch = 32 * 1378; // a second on: echoes sound there
    constexpr int kFrames = kSwitch + 32 * 690;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<float> outs[2];
        for (bool frames : {false, true})
        {
            auto synth = zarn::synthtest::makePreparedSynth(kRate);
            synth->fil1CutoffControl = 200.0;
            synth->ampEnvSus = 1.0;
            synth->delayTime = 0.1;     // the echoes' onset within the render
            synth->delayFeedback = 0.1; // the note's attack long gone from the echoes
            (*synth).*c.effect = c.on ? 0 : 1;
            synth->applyAllControls();
            synth->delayLeft.settleGlide(); // echoes at their time from the start
            synth->delayRight.settleGlide();
            synth->onNoteOn(0, 28, 100); // saw
            std::vector<float> left(kFrames), right(kFrames);
            for (int done = 0; done < kFrames; done += 32)
            {
                if (done == kSwitch)
                {
                    (*synth).*c.effect = c.on ? 1 : 0;
                    synth->applyAllControls();
                }
                if (frames)
                    zarn::synthtest::renderFrames(*synth, &left[done], &right[done], 32);
                else
                    synth->processFrames(&left[done], &right[done], 32);
            }
            outs[frames] = left;
        }
        EXPECT_EQ(outs[0], outs[1]);
        const std::vector<float> before(outs[0].begin(), outs[0].begin() + kSwitch);
        ASSERT_LT(zarn::test::highPeakDb(before, kSwitch / 2, 1000.0, kRate), -60.0) << "the steady sound";
        EXPECT_LT(zarn::test::highPeakDb(outs[0], kSwitch - kRate / 10, 1000.0, kRate), -40.0);
    }
}

// An effect switched off while sound rings through it forgets that sound: switched on again
// once everything is silent, with nothing playing, it gives exact silence (a filter state
// left behind would ring out as a pop). The sub-blocks give what single frames give.
TEST(ControlSmoothing, EffectsBackAfterSilenceAreSilent)
{
    struct Case
    {
        const char* name;
        uint32_t CVelmorSynthi::*effect;
        double highPass;       // the delay's
        double noteOffSeconds; // the note sounds through the effect as it switches off
    };
    const Case cases[] = {
        {"delay, high-pass 200 Hz", &CVelmorSynthi::delayOnEnum, 200.0, 0.55}, // echoes ring
        {"delay, high-pass 20 Hz", &CVelmorSynthi::delayOnEnum, 20.0, 0.55},
        {"delay, high-pass 2 kHz", &CVelmorSynthi::delayOnEnum, 2000.0, 0.55},
        {"chorus", &CVelmorSynthi::chorusOnEnum, 200.0, 1.4},
    };
    constexpr int kOff = 32 * 1378; // 1 s, on the sub-blocks' grid
    constexpr int kOn = 32 * 2756;  // 2 s
    constexpr int kFrames = kOn + 32 * 690;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<float> outs[2];
        for (bool frames : {false, true})
        {
            auto synth = zarn::synthtest::makePreparedSynth(kRate);
            synth->osc1WaveEnum = 1; // sine
            synth->delayDryWet = 0.5;
            synth->delayFeedback = 0.9;
            synth->delayTime = 0.25;
            synth->delayHPCutoff = c.highPass;
            (*synth).*c.effect = 1;
            synth->applyAllControls();
            synth->delayLeft.settleGlide(); // echoes at their time from the start
            synth->delayRight.settleGlide();
            const int noteOn = 32 * 69; // 0.05 s
            const int noteOff = 32 * static_cast<int>(c.noteOffSeconds * kRate / 32);
            std::vector<float> left(kFrames), right(kFrames);
            for (int done = 0; done < kFrames; done += 32)
            {
                if (done == noteOn)
                    synth->onNoteOn(0, 57, 100);
                if (done == noteOff)
                    synth->onNoteOff(0, 57, 0, false);
                if (done == kOff || done == kOn)
                {
                    (*synth).*c.effect = done == kOn ? 1 : 0;
                    synth->applyAllControls();
                }
                if (frames)
                    zarn::synthtest::renderFrames(*synth, &left[done], &right[done], 32);
                else
                    synth->processFrames(&left[done], &right[done], 32);
            }
            left.insert(left.end(), right.begin(), right.end());
            outs[frames] = left;
        }
        EXPECT_EQ(outs[0], outs[1]);
        const std::vector<float>& out = outs[0];
        auto peakDb = [&out](int from, int to) {
            double peak = 0.0;
            for (int side = 0; side < 2; ++side)
                for (int i = from; i < to; ++i)
                    peak = std::max(peak, std::fabs(double(out[side * kFrames + i])));
            return 20.0 * std::log10(peak);
        };
        ASSERT_GT(peakDb(kOff - kRate / 10, kOff), -40.0) << "sound through the effect as it switches off";
        ASSERT_EQ(peakDb(kOn - kRate / 10, kOn), -HUGE_VAL) << "silence before it switches on";
        EXPECT_EQ(peakDb(kOn, kFrames), -HUGE_VAL) << "dBFS after it switches on with nothing playing";
    }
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

namespace {

using zarn::synthtest::ModRoute;
using zarn::synthtest::setRoute;
using enum zarn::synthtest::ModSource;
using enum zarn::synthtest::ModDest;

// Counts the frames the frame path takes (processFrame), the sub-block call's included.
class FrameCountingSynth : public CVelmorSynthi
{
public:
    bool processFrame(float* in, float* out, uint32_t inChannels, uint32_t outChannels) override
    {
        ++frames;
        return CVelmorSynthi::processFrame(in, out, inChannels, outChannels);
    }
    int frames = 0;
};

struct MovingLevelCase
{
    const char* name;
    void (*patch)(CVelmorSynthi&);
    // The levels at phase x (-1 .. 1), written before an update.
    void (*move)(CVelmorSynthi&, double x);
    int voices;
    int frames = 6000;
};

// Renders a case's notes while its levels move, each new value at the start of the sub-block
// that holds the frame, in sub-blocks of varied lengths: through the sub-block call or frame by
// frame. framePathFrames (null: none): the frames the frame path took after the levels began
// to move.
std::vector<float> renderMovingLevels(const MovingLevelCase& c, bool subBlocks, int* framePathFrames)
{
    const int total = c.frames;
    constexpr int kLengths[] = {32, 32, 17, 128, 1, 32, 9, 64, 128, 26, 96, 5};
    constexpr int kMoveEvery = 200;
    auto synth = std::make_unique<FrameCountingSynth>();
    synth->sampleRate = kRate;
    synth->prepareForAudio();
    c.patch(*synth);
    c.move(*synth, 0.0);
    synth->applyAllControls();
    for (int v = 0; v < c.voices; ++v)
        synth->onNoteOn(0, 40 + 3 * v, 30 + 8 * v);
    std::vector<float> out(2 * total);
    int nextMove = kMoveEvery;
    for (int done = 0, k = 0; done < total; ++k)
    {
        const int n = std::min(kLengths[k % std::size(kLengths)], total - done);
        if (done + n > nextMove)
        {
            if (nextMove == kMoveEvery)
                synth->frames = 0;
            c.move(*synth, std::sin(2.0 * kPi * nextMove / 1500.0));
            synth->applyAllControls();
            nextMove += kMoveEvery;
        }
        if (done == 4000)
            for (int v = 0; v < c.voices; v += 3)
                synth->onNoteOff(0, 40 + 3 * v, 0, false);
        float* left = &out[static_cast<size_t>(done)];
        float* right = left + total;
        if (subBlocks)
            synth->processFrames(left, right, static_cast<uint32_t>(n));
        else
            zarn::synthtest::renderFrames(*synth, left, right, n);
        done += n;
    }
    if (framePathFrames != nullptr)
        *framePathFrames = synth->frames;
    return out;
}

void waveSlotsIntoLadders(CVelmorSynthi&) {} // the start-up sound

// Wavetable, stack and FM slots, both filters ladders.
void threeSlotsTwoLadders(CVelmorSynthi& s)
{
    s.osc2TypeEnum = 3;
    s.osc3TypeEnum = 4;
    s.fil2TypeEnum = 2;
    s.osc2Fil2Enum = 1;
    s.fil2AmpEnum = 1;
    s.fil1AmpEnum = 1;
}

// An LFO heard on the cutoff, filter 2 a comb, a second wavetable slot nothing hears until a
// route reads it.
void routedComb(CVelmorSynthi& s)
{
    s.osc2TypeEnum = 1;
    s.osc2WaveEnum = 2;
    s.osc2Fil1Enum = 0;
    s.fil2TypeEnum = 7;
    s.LFO1RateControl = 3.0;
    setRoute(s, 0, {kLfo1, kFilter1Freq, 0.4});
}

// The voices' levels moving through sub-blocks under several voices: the sub-block call gives
// the frame path's samples, bit for bit, on each path of the voice groups, and hands none of
// the frames to the frame path.
using MovingLevels = zarn::synthtest::RenderPathTest;
INSTANTIATE_TEST_SUITE_P(RenderPaths, MovingLevels, ::testing::ValuesIn(zarn::synthtest::kRenderPaths),
                         zarn::synthtest::renderPathName);

TEST_P(MovingLevels, RenderInSubBlocksAsFramesWithoutTheFramePath)
{
    const MovingLevelCase cases[] = {
        {"oscillator 1 volume", waveSlotsIntoLadders,
         [](CVelmorSynthi& s, double x) { s.osc1VoldB = -10.0 + 10.0 * x; }, 12},
        {"filter 1 drive", waveSlotsIntoLadders, [](CVelmorSynthi& s, double x) { s.fil1DrivedB = 3.0 * x; },
         12},
        {"velocity range", waveSlotsIntoLadders,
         [](CVelmorSynthi& s, double x) { s.velocityToGaindB = 12.0 + 12.0 * x; }, 12},
        {"every level, three kinds of slot", threeSlotsTwoLadders,
         [](CVelmorSynthi& s, double x) {
             s.osc1VoldB = -6.0 + 6.0 * x;
             s.osc2VoldB = -6.0 - 6.0 * x;
             s.osc3VoldB = -9.0 + 3.0 * x;
             s.fil1DrivedB = 2.0 * x;
             s.fil2DrivedB = -2.0 * x;
             s.velocityToGaindB = 10.0 + 10.0 * x;
         },
         8},
        {"routed, a comb and an unheard slot", routedComb,
         [](CVelmorSynthi& s, double x) {
             s.osc2VoldB = -8.0 + 8.0 * x;
             s.fil2DrivedB = 3.0 * x;
             s.velocityToGaindB = 12.0 - 6.0 * x;
             if (x > 0.9) // a route reads the unheard slot's last samples from here on
                 setRoute(s, 1, {kOsc2, kFilter2Freq, 0.2});
         },
         6},
        // one step, followed until the level stands (within a sub-block) and takes its target
        {"a volume that settles", threeSlotsTwoLadders,
         [](CVelmorSynthi& s, double x) { s.osc2VoldB = x == 0.0 ? 0.0 : -12.0; }, 12, 24000},
    };
    for (const MovingLevelCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        int framePathFrames = -1;
        const std::vector<float> frames = renderMovingLevels(c, false, nullptr);
        const std::vector<float> blocks = renderMovingLevels(c, true, &framePathFrames);
        size_t first = 0;
        while (first < frames.size() && std::memcmp(&frames[first], &blocks[first], sizeof(float)) == 0)
            ++first;
        EXPECT_EQ(first, frames.size()) << "first difference at sample " << first;
        EXPECT_EQ(framePathFrames, 0);
    }
}

} // namespace
