// Values written straight into the control variables (patch files, host states) are kept
// inside their ranges before any of them reaches the DSP.
#include "SynthTestSupport.h"

#include "catalogue/SynthCatalogue.h"

#include <gtest/gtest.h>

#include <limits>

using zarn::synthtest::makePreparedSynth;

// Finite values are clamped to the nearest bound: 5 becomes 1.0, and 1e9 becomes 18000. NaN and
// infinities are instead replaced by a fixed value, so +inf cutoff becomes 1000, not 18000, and
// -inf dB becomes -9. In-range values like 12.9 cents pass unrounded.
TEST(ApplyRange, NumbersAreClampedAndNonFiniteValuesRefused)
{
    auto synth = makePreparedSynth();
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double zarn::CSynthControls::*member;
        double written;
        double expected;
    };
    const Case cases[] = {
        {&zarn::CSynthControls::delayTime, 5.0, 1.0},
        {&zarn::CSynthControls::delayTime, -1.0, 0.01},
        {&zarn::CSynthControls::delayTime, nan, 0.5},
        {&zarn::CSynthControls::fil1CutoffControl, inf, 1000.0},
        {&zarn::CSynthControls::fil1CutoffControl, 1e9, 18000.0},
        {&zarn::CSynthControls::masterVoldB, -inf, -9.0},
        {&zarn::CSynthControls::masterVoldB, 400.0, 12.0},
        {&zarn::CSynthControls::mod2Amount, -3.0, -1.0},
        {&zarn::CSynthControls::ampEnvDec, 0.0, 0.01},
        {&zarn::CSynthControls::osc1Cents, 12.9, 12.9},
    };
    for (const Case& c : cases)
    {
        // Each case writes straight into the control through a member pointer, bypassing any
        // setter.
        synth.get()->*c.member = c.written;
        synth->applyAllControls();
        EXPECT_EQ(synth.get()->*c.member, c.expected) << "written " << c.written;
    }
    // After the last case wrote -inf and then 400 dB, the derived gain must still be finite.
    EXPECT_TRUE(std::isfinite(synth->masterGain));
}

TEST(ApplyRange, IntegersAreClampedButIndexControlsKeepTheirFallbacks)
{
    auto synth = makePreparedSynth();
    // Plain integers are clamped (9 to 2, -40 to -12). The synced-rate indices are left as
    // written, and their derived values use a fallback row instead.
    synth->osc2Oct = 9;
    synth->osc3Semi = -40;
    synth->LFO1RateSyncedControl = 18;  // "any other value": one whole note
    synth->delayTimeSyncedControl = -5; // "any other value": 3/8
    synth->osc1WaveEnum = 25;
    synth->applyAllControls();
    EXPECT_EQ(synth->osc2Oct, 2);
    EXPECT_EQ(synth->osc3Semi, -12);
    EXPECT_EQ(synth->LFO1RateSyncedControl, 18);
    EXPECT_EQ(synth->delayTimeSyncedControl, -5);
    EXPECT_DOUBLE_EQ(synth->lfo1SyncedRate, 0.5);
    EXPECT_DOUBLE_EQ(synth->delaySyncedTime, 0.75);
    // The wave enum is mapped rather than clamped, so 25 becomes 35.
    EXPECT_EQ(synth->osc1Wave, 35) << "mapped rows go beyond the wave control's own range";
}

// Out-of-list enums remain in the controls, but the values derived from them (slot type, LFO2
// waveform) fall back to 0.
TEST(ApplyRange, EnumerationsKeepOutOfListValues)
{
    auto synth = makePreparedSynth();
    synth->osc2TypeEnum = 6;
    synth->LFO2WaveEnum = 16;
    synth->mod1DestEnum = 33;
    synth->applyAllControls();
    EXPECT_EQ(synth->osc2TypeEnum, 6u);
    EXPECT_EQ(synth->LFO2WaveEnum, 16u);
    EXPECT_EQ(synth->mod1DestEnum, 33u);
    EXPECT_EQ(synth->wiring->osc2SlotType, 0);
    EXPECT_EQ(synth->lfo2Waveform, 0);
}

TEST(ApplyRange, EveryDefaultIsLeftAsItIs)
{
    // The clamp must not move a value the catalogue itself sets.
    auto synth = makePreparedSynth();
    // This copies only the CSynthControls part of the synth, which holds every catalogue member
    // compared below.
    zarn::CSynthControls before = *synth;
    synth->applyAllControls();
    for (const zarn::SynthControlRow& row : zarn::synthControlRows())
    {
        const zarn::SynthControlBinding& b = row.binding;
        // A row can bind a double member or a float member, so each pointer is checked before use.
        if (b.doubleMember)
        {
            EXPECT_EQ(before.*b.doubleMember, synth.get()->*b.doubleMember) << row.variableName;
        }
        if (b.floatMember)
        {
            EXPECT_EQ(before.*b.floatMember, synth.get()->*b.floatMember) << row.variableName;
        }
    }
}
