/*
 * Tests randomizePatch by reseeding the shared generator and replaying the same draws with
 * drawsFrom, so each control can be checked against the formula it should be built from. uniform
 * turns a draw into r/32767 and curved bends that value as 2^u − 1; the tests rebuild each
 * expected value from them with exact equality. Separate tests check the order and count of draws,
 * the effect of a press on randEnum through onControlChange, the controls and buffers a patch must
 * leave alone or clear, and the ranges and loudness of a thousand patches in a row. isPatchValue
 * and valueOf walk the catalogue rows against the patch file's bindings.
 */
#include "SynthTestSupport.h"
#include "catalogue/SynthCatalogue.h"
#include "platform/Random.h"
#include "synth/PatchFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Seeds the generator and records the next count draws. After the same seed, randomizePatch reads
// the same sequence, so r[i] is its draw number i + 1.
std::vector<int> drawsFrom(unsigned seed, int count)
{
    zarn::seedRandom(seed);
    std::vector<int> draws;
    for (int i = 0; i < count; ++i)
        draws.push_back(zarn::randomInt());
    return draws;
}

// Divides by 32767, so a draw of 32767 gives 1.0 and 16384 gives about 0.50.
double uniform(int r)
{
    return r / 32767.0;
}
// Bends the uniform value toward the low end while keeping 0 and 1 fixed: u = 0.5 gives about
// 0.414, so a cutoff of curved × 15000 + 40 lands near 6253 rather than 7540.
double curved(int r)
{
    return std::pow(2.0, uniform(r)) - 1.0;
}

// Every control value as the catalogue row sees it, as a double.
double valueOf(const zarn::CSynthControls& c, const zarn::SynthControlRow& row)
{
    const zarn::SynthControlBinding& b = row.binding;
    if (b.doubleMember)
        return c.*b.doubleMember;
    if (b.intMember)
        return c.*b.intMember;
    if (b.uintMember)
        return c.*b.uintMember;
    return c.*b.floatMember;
}

// A row is a patch value when its double, int or uint member equals one of the kValueCount
// patch-file bindings. Float members are never compared, so every float row counts as outside the
// patch.
bool isPatchValue(const zarn::SynthControlRow& row)
{
    for (int i = 0; i < zarn::patchfile::kValueCount; ++i)
    {
        const zarn::SynthControlBinding& b = zarn::patchfile::binding(i);
        if ((b.doubleMember && b.doubleMember == row.binding.doubleMember) ||
            (b.intMember && b.intMember == row.binding.intMember) ||
            (b.uintMember && b.uintMember == row.binding.uintMember))
            return true;
    }
    return false;
}

} // namespace

TEST(RandomPatch, DrawsInTheFixedOrderFromTheSharedGenerator)
{
    auto synth = zarn::synthtest::makePreparedSynth();
    // Recording 95 draws leaves r[94] as the first draw after the patch. Its match with the next
    // randomInt proves randomizePatch took exactly 94.
    const std::vector<int> r = drawsFrom(99, 95);
    zarn::seedRandom(99);
    synth->randomizePatch();
    EXPECT_EQ(zarn::randomInt(), r[94]) << "exactly 94 draws";

    EXPECT_EQ(synth->osc1TypeEnum, static_cast<uint32_t>(r[0] % 6));
    EXPECT_EQ(synth->osc3Oct, r[5] % 5 - 2);
    EXPECT_DOUBLE_EQ(synth->osc2Cents, uniform(r[7]) * 100.0 - 50.0);
    // Semitones depend on a later draw: they are kept only when r[12] % 3 is 0, and are 0
    // otherwise.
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

TEST(RandomPatch, EveryDrawLandsInItsOwnControl)
{
    // The whole draw table, control by control, with exact values: a swap of two draws of
    // the same kind (X and Y, the two resonances, an LFO's reset and sync) shows here.
    auto synth = zarn::synthtest::makePreparedSynth();
    const std::vector<int> r = drawsFrom(31337, 94);
    zarn::seedRandom(31337);
    synth->randomizePatch();
    const CVelmorSynthi& s = *synth;

    // These helpers count draws from 1, so index(13, 3) reads r[12], the same draw the previous
    // test reads for semitones.
    auto index = [&](int draw, int n) {
        return static_cast<uint32_t>(r[draw - 1] % n);
    };
    auto u = [&](int draw) {
        return uniform(r[draw - 1]);
    };
    auto e = [&](int draw) {
        return curved(r[draw - 1]);
    };

    const uint32_t types[] = {s.osc1TypeEnum, s.osc2TypeEnum, s.osc3TypeEnum};
    const int32_t octaves[] = {s.osc1Oct, s.osc2Oct, s.osc3Oct};
    const double cents[] = {s.osc1Cents, s.osc2Cents, s.osc3Cents};
    const int32_t semis[] = {s.osc1Semi, s.osc2Semi, s.osc3Semi};
    const uint32_t waves[] = {s.osc1WaveEnum, s.osc2WaveEnum, s.osc3WaveEnum};
    const double modAmounts[] = {s.osc1ModAmount, s.osc2ModAmount, s.osc3ModAmount};
    const double levels[] = {s.osc1VoldB, s.osc2VoldB, s.osc3VoldB};
    const uint32_t carriers[] = {s.osc1CarRatioEnum, s.osc2CarRatioEnum, s.osc3CarRatioEnum};
    const uint32_t modulators[] = {s.osc1ModRatioEnum, s.osc2ModRatioEnum, s.osc3ModRatioEnum};
    const uint32_t operations[] = {s.osc1OperationEnum, s.osc2OperationEnum, s.osc3OperationEnum};
    const uint32_t toFilter1[] = {s.osc1Fil1Enum, s.osc2Fil1Enum, s.osc3Fil1Enum};
    const uint32_t toFilter2[] = {s.osc1Fil2Enum, s.osc2Fil2Enum, s.osc3Fil2Enum};
    const double bipolar[] = {s.osc1ModBipolAmount, s.osc2ModBipolAmount, s.osc3ModBipolAmount};
    // One draw decides for all three oscillators at once whether semitones are kept, roughly one
    // patch in three.
    const bool keepSemis = index(13, 3) == 0;
    for (int k = 0; k < 3; ++k)
    {
        SCOPED_TRACE("oscillator " + std::to_string(k + 1));
        EXPECT_EQ(types[k], index(1 + k, 6));
        EXPECT_EQ(octaves[k], static_cast<int32_t>(index(4 + k, 5)) - 2);
        // EXPECT_EQ on doubles demands exact equality, so each formula here must do the same
        // operations in the same order as randomizePatch.
        EXPECT_EQ(cents[k], u(7 + k) * 100.0 - 50.0);
        // A draw modulo 15 minus 7 spans −7 to +7.
        EXPECT_EQ(semis[k], keepSemis ? static_cast<int32_t>(index(10 + k, 15)) - 7 : 0);
        EXPECT_EQ(waves[k], index(14 + k, 17));
        EXPECT_EQ(modAmounts[k], u(17 + k));
        EXPECT_EQ(levels[k], u(20 + k) * 6.0 - 4.0);
        EXPECT_EQ(carriers[k], index(23 + k, 8));
        EXPECT_EQ(modulators[k], index(26 + k, 8));
        EXPECT_EQ(operations[k], index(29 + k, 2));
        // One draw per oscillator picks its filter: an odd draw 34 gives filter 1 a 1 and filter 2
        // a 0, so each oscillator feeds exactly one filter.
        EXPECT_EQ(toFilter1[k], index(34 + k, 2));
        EXPECT_EQ(toFilter2[k], 1 - index(34 + k, 2));
        EXPECT_EQ(bipolar[k], u(92 + k));
    }

    EXPECT_EQ(s.fil1TypeEnum, index(32, 9));
    EXPECT_EQ(s.fil2TypeEnum, index(33, 9));
    EXPECT_EQ(s.fil1Fil2Enum, index(37, 2));
    // Filter 1 goes either on to filter 2 or to the amp, by one shared draw. Filter 2 always goes
    // to the amp and costs no draw.
    EXPECT_EQ(s.fil1AmpEnum, 1 - index(37, 2));
    EXPECT_EQ(s.fil2AmpEnum, 1u);
    EXPECT_EQ(s.fil1CutoffControl, e(38) * 15000.0 + 40.0);
    EXPECT_EQ(s.fil2CutoffControl, e(39) * 15000.0 + 40.0);
    EXPECT_EQ(s.fil1Res, u(40));
    EXPECT_EQ(s.fil2Res, u(41));
    EXPECT_EQ(s.fil1EnvAmount, u(42));
    EXPECT_EQ(s.fil2EnvAmount, u(43));
    EXPECT_EQ(s.fil1DrivedB, u(44) * 6.0 - 3.0);
    EXPECT_EQ(s.fil2DrivedB, u(45) * 6.0 - 3.0);

    // Envelope times span 0.01 to 1.51 and sustains 0.001 to 0.991, since curved runs from 0 to 1.
    EXPECT_EQ(s.ampEnvAtt, e(46) * 1.5 + 0.01);
    EXPECT_EQ(s.ampEnvDec, e(47) * 1.5 + 0.01);
    EXPECT_EQ(s.ampEnvSus, e(48) * 0.99 + 0.001);
    EXPECT_EQ(s.ampEnvRel, e(49) * 1.5 + 0.01);
    EXPECT_EQ(s.filEnvAtt, e(50) * 1.5 + 0.01);
    EXPECT_EQ(s.filEnvDec, e(51) * 1.5 + 0.01);
    EXPECT_EQ(s.filEnvSus, e(52) * 0.99 + 0.001);
    EXPECT_EQ(s.filEnvRel, e(53) * 1.5 + 0.01);

    const uint32_t sources[] = {s.mod1SourceEnum, s.mod2SourceEnum, s.mod3SourceEnum, s.mod4SourceEnum,
                                s.mod5SourceEnum};
    const uint32_t destinations[] = {s.mod1DestEnum, s.mod2DestEnum, s.mod3DestEnum, s.mod4DestEnum,
                                     s.mod5DestEnum};
    const double amounts[] = {s.mod1Amount, s.mod2Amount, s.mod3Amount, s.mod4Amount, s.mod5Amount};
    for (int k = 0; k < 5; ++k)
    {
        SCOPED_TRACE("route " + std::to_string(k + 1));
        // Sources are drawn from 15 entries and destinations from 28. Amounts span −1 to +1.
        EXPECT_EQ(sources[k], index(54 + k, 15));
        EXPECT_EQ(destinations[k], index(59 + k, 28));
        EXPECT_EQ(amounts[k], u(64 + k) * 2.0 - 1.0);
    }

    EXPECT_EQ(s.xModControl, u(69));
    EXPECT_EQ(s.yModControl, u(70));
    EXPECT_EQ(s.portamento, u(71));
    // The amp gain, the synced LFO rates and the master level are set, not drawn. The last three
    // draws, 92 to 94, go to the oscillators' bipolar amounts.
    EXPECT_EQ(s.ampGaindB, 0.0);
    EXPECT_EQ(s.ampPan, u(72) - 0.5);
    EXPECT_EQ(s.velocityToGaindB, u(73));
    EXPECT_EQ(s.chorusOnEnum, index(74, 2));
    EXPECT_EQ(s.chorusRate, u(75) * 4.9 + 0.1);
    EXPECT_EQ(s.chorusAmount, u(76));
    EXPECT_EQ(s.chorusDryWet, u(77));
    EXPECT_EQ(s.delayOnEnum, index(78, 2));
    EXPECT_EQ(s.delaySyncEnum, index(79, 2));
    EXPECT_EQ(s.delayTime, u(80) * 0.29 + 0.01);
    EXPECT_EQ(s.delayFeedback, u(81));
    EXPECT_EQ(s.delayHPCutoff, e(82) * 15000.0 + 40.0);
    EXPECT_EQ(s.delayDryWet, u(83));
    EXPECT_EQ(s.LFO1ResetEnum, index(84, 2));
    EXPECT_EQ(s.LFO2ResetEnum, index(85, 2));
    EXPECT_EQ(s.LFO1SyncEnum, index(86, 2));
    EXPECT_EQ(s.LFO2SyncEnum, index(87, 2));
    EXPECT_EQ(s.LFO1WaveEnum, index(88, 12));
    EXPECT_EQ(s.LFO2WaveEnum, index(89, 12));
    EXPECT_EQ(s.LFO1RateControl, u(90) * 4.9 + 0.1);
    EXPECT_EQ(s.LFO2RateControl, u(91) * 4.9 + 0.1);
    EXPECT_EQ(s.LFO1RateSyncedControl, 0);
    EXPECT_EQ(s.LFO2RateSyncedControl, 0);
    EXPECT_EQ(s.masterVoldB, -11.0);
}

// A press draws once and leaves the switch off: writing on again is the next press, writing
// off draws nothing.
TEST(RandomPatch, OneDrawPerPressAlsoBeforeAudio)
{
    auto synth = zarn::synthtest::makePreparedSynth();
    // The synth has not started audio, so a press must still draw at once.
    ASSERT_FALSE(synth->audioRunning);
    auto reference = zarn::synthtest::makePreparedSynth();

    struct Step
    {
        uint32_t randEnum;
        bool draws;
    };
    // Each step is a value written to randEnum and whether that write should draw a patch.
    const Step steps[] = {{1, true}, {1, true}, {0, false}, {5, true}, {0, false}};
    unsigned seed = 7;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.randEnum);
        // Each step seeds both synths alike. The reference draws only when the step should, and
        // the draw that follows must match, which shows the press used the same number of draws:
        // one patch or none.
        zarn::seedRandom(++seed);
        if (step.draws)
            reference->randomizePatch();
        const int nextInReference = zarn::randomInt();

        zarn::seedRandom(seed);
        synth->randEnum = step.randEnum;
        synth->onControlChange(0);
        EXPECT_EQ(zarn::randomInt(), nextInReference);
        // On a step that draws nothing, both synths keep the previous patch, so their patch files
        // still agree.
        EXPECT_EQ(zarn::patchfile::format(*synth), zarn::patchfile::format(*reference));
        EXPECT_EQ(synth->randEnum, 0u);
    }
}

TEST(RandomPatch, FixedValuesRoutingAndUntouchedControls)
{
    auto synth = zarn::synthtest::makePreparedSynth();
    // Every control outside the patch, and the delay division, holds a marker value.
    synth->delayTimeSyncedControl = 3;
    synth->chorusDelay = 0.04;
    synth->osc1Mod2Amount = 9;
    synth->mod2ButtonEnum = 1;
    synth->loadEnum = 1;
    synth->a = 0.5f;
    // The snapshot is taken before the rings are filled, since only the controls are compared with
    // it.
    const zarn::CSynthControls before = *synth;
    // Scattered samples and the written flags give the delay something to clear. Every sample must
    // read 0 afterwards.
    for (int i = 0; i < 8; ++i)
        synth->delayLeft.ring[i * 1000] = synth->delayRight.ring[i * 999] = 0.75;
    synth->delayLeft.ringWritten = synth->delayRight.ringWritten = true;
    const double chorusSample = synth->chorusLeft.ring[10] = 0.5;
    // The refresh flag starts at 0, so a 1 afterwards can only come from randomizePatch.
    synth->guiRefreshRequested.store(0);

    zarn::seedRandom(4242);
    synth->randomizePatch();

    for (const zarn::SynthControlRow& row : zarn::synthControlRows())
    {
        // Every row outside the patch, and the one delay division, must hold its marker.
        if (!isPatchValue(row) || row.binding.intMember == &zarn::CSynthControls::delayTimeSyncedControl)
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

// The oscillators reseed the generator at every note-on from the clock; pinned, the run is
// the same every time. Each patch is drawn from its own seed so that the pinned reseeding
// does not make the patches repeat. The gain modulations are held to their stated ranges,
// so nothing may come out louder than +120 dBFS, the most those ranges multiply to.
TEST(RandomPatch, AThousandPatchesInARowArePlayableAndBounded)
{
    // An amplitude of 10^6 is 20 × log10(10^6) = 120 dB above full scale.
    constexpr double kLoudest = 1e6; // +120 dBFS
    zarn::pinRandomSeed(77);
    auto synth = zarn::synthtest::makePreparedSynth();
    synth->audioRunning = true;
    double loudest = 0.0;
    int loudestPatch = -1;
    for (int n = 0; n < 1000; ++n)
    {
        SCOPED_TRACE("patch " + std::to_string(n));
        // Each pass reseeds from its own offset, so the patches differ while note-on reseeding
        // stays pinned.
        zarn::seedRandom(20240601u + static_cast<unsigned>(n));
        // The toggle writes 1 whenever the switch reads 0; since OneDrawPerPressAlsoBeforeAudio
        // expects a press to leave it at 0, each pass draws a new patch.
        synth->randEnum = synth->randEnum == 0 ? 1 : 0;
        synth->onControlChange(0);

        // Every patch value within its control's range, the routing complete.
        for (const zarn::SynthControlRow& row : zarn::synthControlRows())
        {
            if (!isPatchValue(row))
                continue;
            const double value = valueOf(*synth, row);
            ASSERT_TRUE(std::isfinite(value)) << row.variableName;
            // Each patch value must fall within its catalogue row's minimum and maximum, ends
            // included.
            ASSERT_GE(value, row.minimum) << row.variableName;
            ASSERT_LE(value, row.maximum) << row.variableName;
        }
        // Each oscillator feeds exactly one filter, filter 1 goes on to exactly one place, and
        // filter 2 always reaches the amp.
        ASSERT_EQ(synth->osc1Fil1Enum + synth->osc1Fil2Enum, 1u);
        ASSERT_EQ(synth->osc2Fil1Enum + synth->osc2Fil2Enum, 1u);
        ASSERT_EQ(synth->osc3Fil1Enum + synth->osc3Fil2Enum, 1u);
        ASSERT_EQ(synth->fil1Fil2Enum + synth->fil1AmpEnum, 1u);
        ASSERT_EQ(synth->fil2AmpEnum, 1u);
        ASSERT_TRUE(std::abs(synth->osc1Semi) <= 7 && std::abs(synth->osc2Semi) <= 7 &&
                    std::abs(synth->osc3Semi) <= 7);

        // A short phrase: a chord held, then released.
        synth->onNoteOn(0, 48 + n % 24, 100);
        // The note numbers move with n, the first over 48 to 71 and the second over 55 to 66, so
        // the patches are heard across a range of pitches.
        synth->onNoteOn(0, 55 + n % 12, 64);
        const auto held = zarn::synthtest::render(*synth, 384);
        synth->onNoteOff(0, 48 + n % 24, 0, false);
        synth->onNoteOff(0, 55 + n % 12, 0, false);
        const auto released = zarn::synthtest::render(*synth, 128);
        // Both blocks are scanned for non-finite samples and for the loudest sample, along with
        // the patch that made it.
        for (const auto* block : {&held, &released})
            for (size_t i = 0; i < block->left.size(); ++i)
            {
                ASSERT_TRUE(std::isfinite(block->left[i]) && std::isfinite(block->right[i])) << i;
                const double level = std::max(std::fabs(block->left[i]), std::fabs(block->right[i]));
                if (level > loudest)
                {
                    loudest = level;
                    loudestPatch = n;
                }
            }
    }
    // The pin is lifted so that later tests get the clock-seeded generator again.
    zarn::unpinRandomSeed();
    // The failure message gives the level in dBFS: a peak of 2 × 10^6 would print about 126.
    EXPECT_LT(loudest, kLoudest) << "patch " << loudestPatch << " reached " << 20.0 * std::log10(loudest)
                                 << " dBFS";
}
