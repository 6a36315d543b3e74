// Pins the engine's output bit for bit: a fixed phrase on three sounds is rendered and
// hashed. Any change to the audio path that alters a single output bit (reordered float
// arithmetic, a skipped update that was not a no-op, a cached value gone stale) fails here.
// The hashes were recorded from the straightforward per-sample implementation; re-record
// them only for a deliberate change of the sound.
#include "RenderPaths.h"
#include "SynthTestSupport.h"

#include "platform/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

using zarn::synthtest::ModRoute;
using zarn::synthtest::setRoute;
using zarn::synthtest::setRoutes;
using enum zarn::synthtest::ModSource;
using enum zarn::synthtest::ModDest;

constexpr int kFrames = 44100;
constexpr unsigned kSeed = 20240611;

void startupSound(CVelmorSynthi&) {}

// Arithmetic wavetable, multi stack and FM into a ladder and a comb; chorus, delay and
// five routes (LFO1, LFO2, filter envelope, velocity and X as sources).
void heavySound(CVelmorSynthi& s)
{
    s.osc1TypeEnum = 2;
    s.osc1WaveEnum = 4;
    s.osc2TypeEnum = 3;
    s.osc2WaveEnum = 0;
    s.osc3TypeEnum = 4;
    s.osc2ModAmount = 0.5;
    s.osc3ModAmount = 0.4;
    s.osc1ModBipolAmount = 0.3;
    s.fil1TypeEnum = 1;
    s.fil1Res = 0.6;
    s.fil1EnvAmount = 0.3;
    s.fil2TypeEnum = 7;
    s.fil2Res = 0.7;
    s.fil2EnvAmount = 0.2;
    s.fil1AmpEnum = 1;
    s.chorusOnEnum = 1;
    s.delayOnEnum = 1;
    s.xModControl = 0.4;
    setRoutes(s, {{kLfo1, kFilter1Freq, 0.5},
                  {kLfo2, kOsc2Pitch, 0.95},
                  {kFilterEnv, kFilter2Freq, 0.5},
                  {kVelocity, kAmpGain, 0.5},
                  {kPadX, kChorusAmount, 0.5}});
    s.applyAllControls();
}

// Glide across noise, a detuned stack with a modulated spread and a wavetable with a
// modulated second read; a high-pass ladder and the negative comb; the delay modulated.
void glideSound(CVelmorSynthi& s)
{
    s.portamento = 0.4;
    s.osc1TypeEnum = 5;
    s.noiseShelve = 0.3;
    s.osc2TypeEnum = 3;
    s.osc2WaveEnum = 2;
    s.osc2ModAmount = 0.3;
    s.osc3TypeEnum = 2;
    s.osc3OperationEnum = 1;
    s.osc3WaveEnum = 6;
    s.fil1TypeEnum = 5;
    s.fil1CutoffControl = 400.0;
    s.fil2TypeEnum = 8;
    s.fil2CutoffControl = 220.0;
    s.fil2Res = 0.5;
    s.fil1AmpEnum = 1;
    s.delayOnEnum = 1;
    s.delayTime = 0.12;
    s.yModControl = 0.6;
    setRoutes(s, {{kLfo2, kOsc2Mod, 0.7},
                  {kLfo1, kOsc3Mod, 0.6},
                  {kAmpEnv, kOsc1Vol, 0.4},
                  {kPadY, kDelayTime, 0.3},
                  {kNote, kDelayHPFreq, 0.5}});
    s.applyAllControls();
}

uint64_t hashBits(uint64_t h, float x)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    for (int i = 0; i < 4; ++i)
    {
        h ^= (bits >> (8 * i)) & 0xffu;
        h *= 1099511628211ull;
    }
    return h;
}

// Twelve staggered notes of rising velocity; every other one is released before the end.
// Rendered frame by frame, or through the sub-block call in sub-blocks of up to 32 frames
// that start at every event, as the adapter cuts them.
uint64_t renderPhrase(void (*setUp)(CVelmorSynthi&), double& energy, bool subBlocks = false)
{
    constexpr int kRelease = 30000;
    zarn::pinRandomSeed(kSeed);
    auto synth = zarn::synthtest::makePreparedSynth();
    setUp(*synth);
    zarn::seedRandom(kSeed);

    uint64_t hash = 14695981039346656037ull;
    energy = 0.0;
    int next = 0;
    float left[CPlugIn::kMaxSubBlockFrames] = {};
    float right[CPlugIn::kMaxSubBlockFrames] = {};
    for (int i = 0; i < kFrames;)
    {
        if (next < CVelmorSynthi::kVoiceCount && i == next * 700)
        {
            synth->onNoteOn(0, 40 + 3 * next, 40 + 7 * next);
            ++next;
        }
        if (i == kRelease)
            for (int n = 0; n < CVelmorSynthi::kVoiceCount; n += 2)
                synth->onNoteOff(0, 40 + 3 * n, 0, false);
        int n = 1;
        if (subBlocks)
        {
            const int nextEvent = next < CVelmorSynthi::kVoiceCount ? next * 700
                                  : i < kRelease                    ? kRelease
                                                                    : kFrames;
            n = std::min({static_cast<int>(CPlugIn::kMaxSubBlockFrames), nextEvent - i, kFrames - i});
            synth->processFrames(left, right, static_cast<uint32_t>(n));
        }
        else
        {
            float in[2] = {0.0f, 0.0f};
            float out[2] = {0.0f, 0.0f};
            synth->processFrame(in, out, 2, 2);
            left[0] = out[0];
            right[0] = out[1];
        }
        for (int k = 0; k < n; ++k)
        {
            hash = hashBits(hashBits(hash, left[k]), right[k]);
            energy += double(left[k]) * left[k] + double(right[k]) * right[k];
        }
        i += n;
    }
    zarn::unpinRandomSeed();
    return hash;
}

struct GoldenCase
{
    const char* name;
    void (*setUp)(CVelmorSynthi&);
    uint64_t hash;
};

const GoldenCase kCases[] = {
    {"startup", startupSound, 0xc0ce27e77b4deda9ull},
    {"heavy", heavySound, 0xd8212bb62ed7d589ull},
    {"glide", glideSound, 0x8cd99180f4aa7415ull},
};

using GoldenRender = zarn::synthtest::RenderPathTest;
INSTANTIATE_TEST_SUITE_P(RenderPaths, GoldenRender, ::testing::ValuesIn(zarn::synthtest::kRenderPaths),
                         zarn::synthtest::renderPathName);

TEST_P(GoldenRender, PhrasesRenderBitIdentical)
{
    for (const GoldenCase& c : kCases)
    {
        double energy = 0.0;
        const uint64_t hash = renderPhrase(c.setUp, energy);
        EXPECT_GT(energy, 1.0) << c.name << ": the phrase must be audible to pin anything";
        EXPECT_EQ(hash, c.hash) << c.name << std::hex << ": rendered 0x" << hash;
        const uint64_t subBlockHash = renderPhrase(c.setUp, energy, true);
        EXPECT_EQ(subBlockHash, c.hash)
            << c.name << std::hex << " in sub-blocks: rendered 0x" << subBlockHash;
    }
}

} // namespace
