#include "catalogue/SynthCatalogue.h"
#include "platform/Random.h"
#include "synth/PatchFile.h"
#include "SynthTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<int> drawsFrom(unsigned seed, int count)
{
    zarn::seedRandom(seed);
    std::vector<int> draws;
    for (int i = 0; i < count; ++i)
        draws.push_back(zarn::randomInt());
    return draws;
}

double uniform(int r) { return r / 32767.0; }
double curved(int r) { return std::pow(2.0, uniform(r)) - 1.0; }

// Every control value as the catalogue row sees it, as a double.
double valueOf(const CSynthControls& c, const SynthControlRow& row)
{
    const SynthControlBinding& b = row.binding;
    if (b.doubleMember)
        return c.*b.doubleMember;
    if (b.intMember)
        return c.*b.intMember;
    if (b.uintMember)
        return c.*b.uintMember;
    return c.*b.floatMember;
}

bool isPatchValue(const SynthControlRow& row)
{
    for (int i = 0; i < patchfile::kValueCount; ++i)
    {
        const SynthControlBinding& b = patchfile::binding(i);
        if ((b.doubleMember && b.doubleMember == row.binding.doubleMember)
            || (b.intMember && b.intMember == row.binding.intMember)
            || (b.uintMember && b.uintMember == row.binding.uintMember))
            return true;
    }
    return false;
}

} // namespace

TEST(RandomPatch, DrawsInTheFixedOrderFromTheSharedGenerator)
{
    auto synth = synthtest::makePreparedSynth();
    const std::vector<int> r = drawsFrom(99, 95);
    zarn::seedRandom(99);
    synth->randomizePatch();
    EXPECT_EQ(zarn::randomInt(), r[94]) << "exactly 94 draws";

    EXPECT_EQ(synth->osc1TypeEnum, static_cast<uint32_t>(r[0] % 6));
    EXPECT_EQ(synth->osc3Oct, r[5] % 5 - 2);
    EXPECT_DOUBLE_EQ(synth->osc2Cents, uniform(r[7]) * 100.0 - 50.0);
    EXPECT_EQ(synth->osc1Semi, r[12] % 3 == 0 ? r[9] % 15 - 7 : 0);
    EXPECT_EQ(synth->osc3WaveEnum, static_cast<uint32_t>(r[15] % 17));
    EXPECT_DOUBLE_EQ(synth->osc1VoldB, uniform(r[19]) * 6.0 - 4.0);
    EXPECT_EQ(synth->osc2ModRatioEnum, static_cast<uint32_t>(r[26] % 8));
    EXPECT_EQ(synth->fil2TypeEnum, static_cast<uint32_t>(r[32] % 9));
    EXPECT_EQ(synth->fil1Fil2Enum, static_cast<uint32_t>(r[36] % 2));
    EXPECT_DOUBLE_EQ(synth->fil1CutoffControl, curved(r[37]) * 15000.0 + 40.0);
    EXPECT_DOUBLE_EQ(synth->fil2DrivedB, uniform(r[44]) * 6.0 - 3.0);
    EXPECT_DOUBLE_EQ(synth->ampEnvSus, curved(r[47]) * 0.99 + 0.001);
    EXPECT_DOUBLE_EQ(synth->filEnvRel, curved(r[52]) * 1.5 + 0.01);
    EXPECT_EQ(synth->mod5SourceEnum, static_cast<uint32_t>(r[57] % 15));
    EXPECT_EQ(synth->mod1DestEnum, static_cast<uint32_t>(r[58] % 28));
    EXPECT_DOUBLE_EQ(synth->mod5Amount, uniform(r[67]) * 2.0 - 1.0);
    EXPECT_DOUBLE_EQ(synth->portamento, uniform(r[70]));
    EXPECT_DOUBLE_EQ(synth->ampPan, uniform(r[71]) - 0.5);
    EXPECT_DOUBLE_EQ(synth->chorusRate, uniform(r[74]) * 4.9 + 0.1);
    EXPECT_DOUBLE_EQ(synth->delayTime, uniform(r[79]) * 0.29 + 0.01);
    EXPECT_DOUBLE_EQ(synth->delayHPCutoff, curved(r[81]) * 15000.0 + 40.0);
    EXPECT_EQ(synth->LFO2WaveEnum, static_cast<uint32_t>(r[88] % 12));
    EXPECT_DOUBLE_EQ(synth->LFO2RateControl, uniform(r[90]) * 4.9 + 0.1);
    EXPECT_DOUBLE_EQ(synth->osc3ModBipolAmount, uniform(r[93]));
}

TEST(RandomPatch, OneDrawPerSwitchEdgeAlsoBeforeAudio)
{
    auto synth = synthtest::makePreparedSynth();
    ASSERT_FALSE(synth->audioRunning);
    auto reference = synthtest::makePreparedSynth();

    struct Step
    {
        uint32_t randEnum;
        bool draws;
    };
    const Step steps[] = {{1, true}, {1, false}, {0, true}, {0, false}, {5, true}, {3, false}};
    unsigned seed = 7;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.randEnum);
        zarn::seedRandom(++seed);
        if (step.draws)
            reference->randomizePatch();
        const int nextInReference = zarn::randomInt();

        zarn::seedRandom(seed);
        synth->randEnum = step.randEnum;
        synth->onControlChange(0);
        EXPECT_EQ(zarn::randomInt(), nextInReference);
        EXPECT_EQ(patchfile::format(*synth), patchfile::format(*reference));
    }
}

TEST(RandomPatch, FixedValuesRoutingAndUntouchedControls)
{
    auto synth = synthtest::makePreparedSynth();
    // Every control outside the patch, and the delay division, holds a marker value.
    synth->delayTimeSyncedControl = 3;
    synth->chorusDelay = 0.04;
    synth->osc1Mod2Amount = 9;
    synth->mod2ButtonEnum = 1;
    synth->loadEnum = 1;
    synth->a = 0.5f;
    const CSynthControls before = *synth;
    for (int i = 0; i < 8; ++i)
        synth->delayLeft.ring[i * 1000] = synth->delayRight.ring[i * 999] = 0.75;
    const double chorusSample = synth->chorusLeft.ring[10] = 0.5;
    synth->guiRefreshRequested.store(0);

    zarn::seedRandom(4242);
    synth->randomizePatch();

    for (const SynthControlRow& row : synthControlRows())
    {
        if (!isPatchValue(row) || row.binding.intMember == &CSynthControls::delayTimeSyncedControl)
        {
            EXPECT_EQ(valueOf(*synth, row), valueOf(before, row)) << row.variableName;
        }
    }
    EXPECT_EQ(synth->ampGaindB, 0.0);
    EXPECT_EQ(synth->masterVoldB, -11.0);
    EXPECT_EQ(synth->LFO1RateSyncedControl, 0);
    EXPECT_EQ(synth->LFO2RateSyncedControl, 0);
    EXPECT_EQ(synth->guiRefreshRequested.load(), 1);
    for (double sample : synth->delayLeft.ring)
        ASSERT_EQ(sample, 0.0);
    for (double sample : synth->delayRight.ring)
        ASSERT_EQ(sample, 0.0);
    EXPECT_EQ(synth->chorusLeft.ring[10], chorusSample); // the chorus keeps its sound
}

TEST(RandomPatch, AThousandPatchesInARowArePlayable)
{
    auto synth = synthtest::makePreparedSynth();
    synth->audioRunning = true;
    zarn::seedRandom(20240601);
    for (int n = 0; n < 1000; ++n)
    {
        SCOPED_TRACE("patch " + std::to_string(n));
        synth->randEnum = synth->randEnum == 0 ? 1 : 0;
        synth->onControlChange(0);

        // Every patch value within its control's range, the routing complete.
        for (const SynthControlRow& row : synthControlRows())
        {
            if (!isPatchValue(row))
                continue;
            const double value = valueOf(*synth, row);
            ASSERT_TRUE(std::isfinite(value)) << row.variableName;
            ASSERT_GE(value, row.minimum) << row.variableName;
            ASSERT_LE(value, row.maximum) << row.variableName;
        }
        ASSERT_EQ(synth->osc1Fil1Enum + synth->osc1Fil2Enum, 1u);
        ASSERT_EQ(synth->osc2Fil1Enum + synth->osc2Fil2Enum, 1u);
        ASSERT_EQ(synth->osc3Fil1Enum + synth->osc3Fil2Enum, 1u);
        ASSERT_EQ(synth->fil1Fil2Enum + synth->fil1AmpEnum, 1u);
        ASSERT_EQ(synth->fil2AmpEnum, 1u);
        ASSERT_TRUE(std::abs(synth->osc1Semi) <= 7 && std::abs(synth->osc2Semi) <= 7
                    && std::abs(synth->osc3Semi) <= 7);

        // A short phrase: a chord held, then released.
        synth->onNoteOn(0, 48 + n % 24, 100);
        synth->onNoteOn(0, 55 + n % 12, 64);
        const auto held = synthtest::render(*synth, 384);
        synth->onNoteOff(0, 48 + n % 24, 0, false);
        synth->onNoteOff(0, 55 + n % 12, 0, false);
        const auto released = synthtest::render(*synth, 128);
        for (const auto* block : {&held, &released})
            for (size_t i = 0; i < block->left.size(); ++i)
                ASSERT_TRUE(std::isfinite(block->left[i]) && std::isfinite(block->right[i]));
    }
}
