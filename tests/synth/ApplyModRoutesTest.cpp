// Stages 5 to 7 of the update: route sources, destination flags and destinations.
#include "SynthTestSupport.h"

#include <gtest/gtest.h>

using zarn::synthtest::makePreparedSynth;

namespace {

// A pair of pointers to members lets a route index pick the source and destination enums of mod1
// to mod5.
struct Routes
{
    uint32_t zarn::CSynthControls::*source;
    uint32_t zarn::CSynthControls::*dest;
};
// Entry r drives modMatrix->routes[r], which the tests below rely on when they read routes[route].
constexpr Routes kRouteControls[5] = {
    {&zarn::CSynthControls::mod1SourceEnum, &zarn::CSynthControls::mod1DestEnum},
    {&zarn::CSynthControls::mod2SourceEnum, &zarn::CSynthControls::mod2DestEnum},
    {&zarn::CSynthControls::mod3SourceEnum, &zarn::CSynthControls::mod3DestEnum},
    {&zarn::CSynthControls::mod4SourceEnum, &zarn::CSynthControls::mod4DestEnum},
    {&zarn::CSynthControls::mod5SourceEnum, &zarn::CSynthControls::mod5DestEnum},
};

// route must be 0 to 4, and nothing checks it. The pointers belong to CSynthControls yet are
// applied to a CVelmorSynthi, which works because CVelmorSynthi derives from it.
void setRoute(CVelmorSynthi& synth, int route, uint32_t source, uint32_t dest)
{
    synth.*kRouteControls[route].source = source;
    synth.*kRouteControls[route].dest = dest;
}

// Counts every destination-enable flag that is on, voices and globals together.
int flagsOn(const CVelmorSynthi& synth)
{
    // Each bool adds 0 or 1. A flag set in all 12 voices therefore adds 12, and a stereo effect
    // flag adds 2 (one per channel).
    int on = 0;
    for (const CSynthVoice& voice : synth.voices)
    {
        for (const OscillatorSlot& slot : voice.oscSlots)
            on += slot.waveTableOsc.boostOn + slot.multiOsc.boostOn + slot.fmOsc.boostOn +
                  slot.noise.boostOn + slot.multiOsc.spreadModOn;
        for (const FilterSlot& slot : voice.filterSlots)
            on += slot.ladder.boostOn + slot.comb.boostOn;
        on += voice.amp.gainModOn;
    }
    on += synth.chorusLeft.rateModulated + synth.chorusRight.rateModulated;
    on += synth.delayLeft.timeModulated + synth.delayRight.timeModulated;
    on += synth.delayLeft.highPassModulated + synth.delayRight.highPassModulated;
    on += synth.masterVolIsDestination;
    return on;
}

} // namespace

// Sources 1 to 14 must all activate a route. Per-voice sources must point each of the 12 voice
// slots at that voice's value, and global sources must fill slot 0 with one shared address.
TEST(ApplyModSources, SourceTable)
{
    auto synth = makePreparedSynth();
    CVelmorSynthi& s = *synth;
    struct Case
    {
        uint32_t source;
        bool active;
        bool perVoice;
        // The lambda returns the address the route should hold for voice v, because the test
        // compares pointers, not the values behind them.
        const double* (*value)(CVelmorSynthi&, int voice);
    };
    const Case cases[] = {
        {1, true, true,
         [](CVelmorSynthi& x, int v) -> const double* {
             return &x.osc1Out[v];
         }},
        {2, true, true,
         [](CVelmorSynthi& x, int v) -> const double* {
             return &x.osc2Out[v];
         }},
        {3, true, true,
         [](CVelmorSynthi& x, int v) -> const double* {
             return &x.osc3Out[v];
         }},
        {4, true, true,
         [](CVelmorSynthi& x, int v) -> const double* {
             return &x.fil1Out[v];
         }},
        {5, true, true,
         [](CVelmorSynthi& x, int v) -> const double* {
             return &x.fil2Out[v];
         }},
        {6, true, true,
         [](CVelmorSynthi& x, int v) -> const double* {
             return &x.ampEnvOut[v];
         }},
        {7, true, true,
         [](CVelmorSynthi& x, int v) -> const double* {
             return &x.filterEnvOut[v];
         }},
        {8, true, true,
         [](CVelmorSynthi& x, int v) -> const double* {
             return &x.lfo1Out[v];
         }},
        {9, true, false,
         [](CVelmorSynthi& x, int) -> const double* {
             return &x.lfo2Out;
         }},
        {10, true, true,
         [](CVelmorSynthi& x, int v) -> const double* {
             return &x.voices[v].key;
         }},
        {11, true, true,
         [](CVelmorSynthi& x, int v) -> const double* {
             return &x.voices[v].velocity;
         }},
        {12, true, false,
         [](CVelmorSynthi& x, int) -> const double* {
             return &x.smoothedX;
         }},
        {13, true, false,
         [](CVelmorSynthi& x, int) -> const double* {
             return &x.smoothedY;
         }},
        {14, true, false,
         [](CVelmorSynthi& x, int) -> const double* {
             return &x.constantOne;
         }},
    };
    // Both filters get non-zero types so that sources 4 and 5 (the filter outputs) are not
    // switched off by the bypass guard shown in the Guards test.
    s.fil1TypeEnum = 1;
    s.fil2TypeEnum = 3;
    for (int route = 0; route < 5; ++route)
    {
        for (const Case& c : cases)
        {
            // Destination 1 never forms a self-feeding pair with these sources, so active depends
            // on the source alone here.
            setRoute(s, route, c.source, 1);
            s.applyAllControls();
            const CModRoute& r = s.modMatrix->routes[route];
            EXPECT_EQ(r.active, c.active) << "route " << route << " source " << c.source;
            EXPECT_EQ(r.voiceSources, c.perVoice) << "source " << c.source;
            // Global sources are checked only in slot 0, since that is the only slot they fill.
            const int count = c.perVoice ? 12 : 1;
            for (int v = 0; v < count; ++v)
                EXPECT_EQ(r.sources[v], c.value(s, v)) << "source " << c.source << " voice " << v;
        }
        // The route goes back to source 0 and destination 0 before the next route is tested, so
        // only one route is set at a time.
        setRoute(s, route, 0, 0);
    }
}

// Route 1 is first pointed at source 9 (lfo2Out). Each invalid source then clears active, but
// sources[0] still holds &lfo2Out, so the active flag alone keeps a stale route from running.
TEST(ApplyModSources, OutOfListSourcesDeactivateAndKeepTheirPointers)
{
    auto synth = makePreparedSynth();
    synth->mod2SourceEnum = 9;
    synth->mod2DestEnum = 25;
    synth->applyAllControls();
    for (uint32_t source : {0u, 15u, 200u})
    {
        synth->mod2SourceEnum = source;
        synth->applyAllControls();
        EXPECT_FALSE(synth->modMatrix->routes[1].active) << source;
        EXPECT_EQ(synth->modMatrix->routes[1].sources[0], &synth->lfo2Out);
    }
}

TEST(ApplyModSources, Guards)
{
    auto synth = makePreparedSynth();
    struct Case
    {
        uint32_t source, dest, fil1Type, fil2Type;
        bool active;
    };
    // The cases come in pairs that flip one condition. Osc1 into Osc1Vol (dest 7) is refused,
    // while Osc2 into 8 and Osc3 into 9 pass. Filter2Out with filter 1 set to 7 and filter 2 set
    // to 0 is refused. Filter1Out with type 9, which the filter table treats as neither ladder nor
    // comb, still passes.
    const Case cases[] = {
        {1, 7, 1, 0, false},                       // Osc1 into Osc1Vol
        {1, 1, 1, 0, true},  {2, 8, 1, 0, true},   // only slot 1 is guarded
        {3, 9, 1, 0, true},  {4, 10, 0, 1, false}, // Filter1Out with filter 1 bypassed
        {4, 10, 7, 0, true}, {5, 10, 7, 0, false}, // Filter2Out tests filter 2 only
        {5, 10, 0, 2, true}, {4, 25, 9, 0, true},  // only 0 counts as bypass here
    };
    // Every case rewrites all four controls on route index 2, so no earlier case affects the next.
    for (const Case& c : cases)
    {
        synth->mod3SourceEnum = c.source;
        synth->mod3DestEnum = c.dest;
        synth->fil1TypeEnum = c.fil1Type;
        synth->fil2TypeEnum = c.fil2Type;
        synth->applyAllControls();
        const CModRoute& r = synth->modMatrix->routes[2];
        EXPECT_EQ(r.active, c.active) << "source " << c.source << " dest " << c.dest;
        // The sources are filled in before the guard decides, so a blocked route still has valid
        // pointers.
        EXPECT_TRUE(r.voiceSources) << "a guarded route still gets its sources";
    }
}

TEST(ApplyModDestinations, OscillatorTable)
{
    enum Which
    {
        kNone,
        kWavePitch,
        kMultiPitch,
        kFmPitch,
        kWaveOffset,
        kMultiSpread,
        kFmIndex,
        kNoiseColor,
        kWaveVol,
        kMultiVol,
        kFmVol,
        kNoiseVol
    };
    // Row: kind (0 pitch, 1 modulation, 2 volume); columns: type 0..6.
    const Which table[3][7] = {
        {kNone, kWavePitch, kWavePitch, kMultiPitch, kFmPitch, kNone, kNone},
        {kNone, kNone, kWaveOffset, kMultiSpread, kFmIndex, kNoiseColor, kNone},
        {kNone, kWaveVol, kWaveVol, kMultiVol, kFmVol, kNoiseVol, kNone},
    };
    auto synth = makePreparedSynth();
    CVelmorSynthi& s = *synth;
    uint32_t zarn::CSynthControls::*typeControls[3] = {&zarn::CSynthControls::osc1TypeEnum,
                                                       &zarn::CSynthControls::osc2TypeEnum,
                                                       &zarn::CSynthControls::osc3TypeEnum};
    // Source 14 (constantOne, a global) never trips a guard, so whether the route is enabled
    // depends only on the destination.
    s.mod4SourceEnum = 14;
    for (int kind = 0; kind < 3; ++kind)
    {
        for (int slot = 0; slot < 3; ++slot)
        {
            for (uint32_t type = 0; type <= 6; ++type)
            {
                // The destination id is 1 + 3 * kind + slot. For example, volume (kind 2) on slot
                // 0 gives 7, and modulation (kind 1) on slot 2 gives 6.
                s.mod4DestEnum = static_cast<uint32_t>(1 + 3 * kind + slot);
                s.*typeControls[slot] = type;
                // Row 3 is nulled before each apply, so the kNone branch can tell whether a
                // disabled route wrote its row.
                for (double*& entry : s.modDestinations[3])
                    entry = nullptr;
                s.applyAllControls();
                const CModRoute& r = s.modMatrix->routes[3];
                // The lookup is by kind and type. Type 2 gives kWavePitch for pitch but
                // kWaveOffset for modulation, and types 0 and 6 give nothing.
                const Which which = table[kind][type];
                const std::string where = "kind " + std::to_string(kind) + " slot " + std::to_string(slot) +
                                          " type " + std::to_string(type);
                if (which == kNone)
                {
                    EXPECT_FALSE(r.enabled) << where;
                    EXPECT_EQ(s.modDestinations[3][0], nullptr) << "disabled rows are not written";
                    // A count of zero also shows that apply cleared the flags set in the previous
                    // iteration.
                    EXPECT_EQ(flagsOn(s), 0) << where;
                    continue;
                }
                EXPECT_TRUE(r.enabled) << where;
                EXPECT_TRUE(r.active);
                EXPECT_TRUE(r.voiceDestinations);
                EXPECT_FALSE(r.destinationPair);
                EXPECT_EQ(r.pass, 1);
                // Pitch, offset, FM index and noise colour have no enable flag, so their total
                // stays 0. Spread and the volume boosts add one flag per voice (12), which proves
                // no other flag is set.
                int expectedFlags = 0;
                for (int v = 0; v < 12; ++v)
                {
                    const OscillatorSlot& o = s.voices[v].oscSlots[slot];
                    const double* expected = nullptr;
                    switch (which)
                    {
                    case kWavePitch:
                        expected = &o.waveTableOsc.pitchMod;
                        break;
                    case kMultiPitch:
                        expected = &o.multiOsc.pitchMod;
                        break;
                    case kFmPitch:
                        expected = &o.fmOsc.pitchMod;
                        break;
                    case kWaveOffset:
                        expected = &o.waveTableOsc.secondReadOffsetMod;
                        break;
                    case kMultiSpread:
                        expected = &o.multiOsc.spreadMod;
                        EXPECT_TRUE(o.multiOsc.spreadModOn);
                        expectedFlags = 12;
                        break;
                    case kFmIndex:
                        expected = &o.fmOsc.indexModulation;
                        break;
                    case kNoiseColor:
                        expected = &o.noise.colorMod;
                        break;
                    case kWaveVol:
                        expected = &o.waveTableOsc.boostAmount;
                        EXPECT_TRUE(o.waveTableOsc.boostOn);
                        expectedFlags = 12;
                        break;
                    case kMultiVol:
                        expected = &o.multiOsc.boostAmount;
                        EXPECT_TRUE(o.multiOsc.boostOn);
                        expectedFlags = 12;
                        break;
                    case kFmVol:
                        expected = &o.fmOsc.boostAmount;
                        EXPECT_TRUE(o.fmOsc.boostOn);
                        expectedFlags = 12;
                        break;
                    case kNoiseVol:
                        expected = &o.noise.boostAmount;
                        EXPECT_TRUE(o.noise.boostOn);
                        expectedFlags = 12;
                        break;
                    case kNone:
                        break;
                    }
                    EXPECT_EQ(r.destinations[v], expected) << where << " voice " << v;
                }
                EXPECT_EQ(flagsOn(s), expectedFlags) << where;
            }
            // The slot's type goes back to 0 so each slot is tested from the same starting state.
            s.*typeControls[slot] = 0;
        }
    }
}

TEST(ApplyModDestinations, FilterAndAmplifierTable)
{
    auto synth = makePreparedSynth();
    CVelmorSynthi& s = *synth;
    // Source 8 is the per-voice lfo1Out, so every destination gets 12 pointers.
    s.mod2SourceEnum = 8;
    for (uint32_t dest = 10; dest <= 15; ++dest)
    {
        // Destinations 10 to 15 alternate between the two filters and group in pairs by kind. Dest
        // 14 gives slot 0, kind 2 (the drive boost), and dest 13 gives slot 1, kind 1.
        const int slot = static_cast<int>((dest - 10) % 2);
        const int kind = static_cast<int>((dest - 10) / 2);
        uint32_t& typeEnum = slot == 0 ? s.fil1TypeEnum : s.fil2TypeEnum;
        for (uint32_t type = 0; type <= 9; ++type)
        {
            s.mod2DestEnum = dest;
            typeEnum = type;
            s.applyAllControls();
            const CModRoute& r = s.modMatrix->routes[1];
            // Types 1 to 6 select the ladder and types 7 and 8 the comb. Types 0 and 9 leave the
            // route disabled with no flags set.
            const bool ladder = type >= 1 && type <= 6;
            const bool comb = type == 7 || type == 8;
            const std::string where = "dest " + std::to_string(dest) + " type " + std::to_string(type);
            EXPECT_EQ(r.enabled, ladder || comb) << where;
            if (!ladder && !comb)
            {
                EXPECT_EQ(flagsOn(s), 0) << where;
                continue;
            }
            EXPECT_TRUE(r.voiceDestinations);
            EXPECT_EQ(r.pass, 1);
            for (int v = 0; v < 12; ++v)
            {
                const FilterSlot& f = s.voices[v].filterSlots[slot];
                // The first index is the filter family (ladder or comb) and the second is the
                // kind: cutoff or pitch, resonance or feedback, and boost.
                const double* const expected[2][3] = {
                    {&f.ladder.cutoffMod, &f.ladder.resonanceMod, &f.ladder.boostAmount},
                    {&f.comb.pitchMod, &f.comb.feedbackMod, &f.comb.boostAmount}};
                EXPECT_EQ(r.destinations[v], expected[comb ? 1 : 0][kind]) << where << " voice " << v;
                // Only a boost route sets a flag, and only on the family the type selects. The
                // other family's flag stays off.
                EXPECT_EQ(f.ladder.boostOn, kind == 2 && ladder) << where;
                EXPECT_EQ(f.comb.boostOn, kind == 2 && comb) << where;
            }
        }
        // The type goes back to 0 so the next destination, which may target the other filter, does
        // not inherit it.
        typeEnum = 0;
    }

    // The amplifier does not depend on the filter types.
    s.fil1TypeEnum = 0;
    s.fil2TypeEnum = 0;
    // Dest 16 targets gainMod and sets gainModOn. Dest 17 targets panMod, which has no flag.
    for (uint32_t dest : {16u, 17u})
    {
        s.mod2DestEnum = dest;
        s.applyAllControls();
        const CModRoute& r = s.modMatrix->routes[1];
        EXPECT_TRUE(r.enabled);
        EXPECT_EQ(r.pass, 1);
        for (int v = 0; v < 12; ++v)
        {
            const CVoiceAmp& amp = s.voices[v].amp;
            EXPECT_EQ(r.destinations[v], dest == 16 ? &amp.gainMod : &amp.panMod);
            EXPECT_EQ(amp.gainModOn, dest == 16);
        }
    }
}

TEST(ApplyModDestinations, GlobalTable)
{
    auto synth = makePreparedSynth();
    CVelmorSynthi& s = *synth;
    struct Case
    {
        uint32_t dest;
        const double* left;
        const double* right; // null: a single destination
        bool perVoice;
        uint8_t pass;
    };
    // The stereo effects (18 to 24) write the left and right channels into destinations[0] and [1]
    // as a pair. Master volume (25) takes one pointer. The two LFO pitch destinations run on pass
    // 0 rather than 1, and only LFO1's is per voice.
    const Case cases[] = {
        {18, &s.chorusLeft.rateModulation, &s.chorusRight.rateModulation, false, 1},
        {19, &s.chorusLeft.depthModulation, &s.chorusRight.depthModulation, false, 1},
        {20, &s.chorusLeft.mixModulation, &s.chorusRight.mixModulation, false, 1},
        {21, &s.delayLeft.timeModulation, &s.delayRight.timeModulation, false, 1},
        {22, &s.delayLeft.feedbackModulation, &s.delayRight.feedbackModulation, false, 1},
        {23, &s.delayLeft.highPassModulation, &s.delayRight.highPassModulation, false, 1},
        {24, &s.delayLeft.dryWetModulation, &s.delayRight.dryWetModulation, false, 1},
        {25, &s.masterVolMod, nullptr, false, 1},
        {26, &s.voices[0].lfo1.pitchMod, nullptr, true, 0},
        {27, &s.lfo2->pitchMod, nullptr, false, 0},
    };
    // Source 6 is the per-voice ampEnvOut.
    s.mod5SourceEnum = 6;
    for (const Case& c : cases)
    {
        s.mod5DestEnum = c.dest;
        s.applyAllControls();
        const CModRoute& r = s.modMatrix->routes[4];
        EXPECT_TRUE(r.enabled) << c.dest;
        EXPECT_EQ(r.pass, c.pass) << c.dest;
        EXPECT_EQ(r.destinationPair, c.right != nullptr) << c.dest;
        EXPECT_EQ(r.destinations[0], c.left) << c.dest;
        if (c.right)
        {
            EXPECT_EQ(r.destinations[1], c.right) << c.dest;
        }
        if (c.perVoice)
        {
            EXPECT_TRUE(r.voiceDestinations);
            for (int v = 0; v < 12; ++v)
                EXPECT_EQ(r.destinations[v], &s.voices[v].lfo1.pitchMod);
        }
        else if (!c.right)
        {
            EXPECT_FALSE(r.voiceDestinations) << c.dest;
        }
        // Among the globals, only chorus rate, delay time, delay high-pass and master volume carry
        // flags. Depth, mix, feedback and dry/wet routes leave every flag off.
        EXPECT_EQ(s.chorusLeft.rateModulated && s.chorusRight.rateModulated, c.dest == 18);
        EXPECT_EQ(s.delayLeft.timeModulated && s.delayRight.timeModulated, c.dest == 21);
        EXPECT_EQ(s.delayLeft.highPassModulated && s.delayRight.highPassModulated, c.dest == 23);
        EXPECT_EQ(s.masterVolIsDestination, c.dest == 25);
        // Only this route's row is written.
        for (int other = 0; other < 4; ++other)
            EXPECT_EQ(s.modDestinations[other][0], nullptr);
    }
}

TEST(ApplyModDestinations, DestAndOutOfListValuesDisableAndClearEveryFlag)
{
    auto synth = makePreparedSynth();
    CVelmorSynthi& s = *synth;
    s.osc1TypeEnum = 5;
    s.fil1TypeEnum = 2;
    // Each of the five routes turns on a different kind of flag: noise boost, ladder boost, amp
    // gain, delay time (two flags) and master volume. This makes the count well above 0 before the
    // reset.
    setRoute(s, 0, 14, 7);  // Osc1Vol on noise
    setRoute(s, 1, 14, 14); // Filter1Drive on a ladder
    setRoute(s, 2, 14, 16);
    setRoute(s, 3, 14, 21);
    setRoute(s, 4, 14, 25);
    s.applyAllControls();
    EXPECT_GT(flagsOn(s), 0);
    const double* before = s.modDestinations[4][0];
    // Dest 0 and the out-of-range values 28 and 33 all disable every route and clear every flag.
    // Route 4's row still points where destination 25 aimed it.
    for (uint32_t dest : {0u, 28u, 33u})
    {
        for (int r = 0; r < 5; ++r)
            setRoute(s, r, 14, dest);
        s.applyAllControls();
        EXPECT_EQ(flagsOn(s), 0) << dest;
        for (int r = 0; r < 5; ++r)
            EXPECT_FALSE(s.modMatrix->routes[r].enabled) << "route " << r << " dest " << dest;
        EXPECT_EQ(s.modDestinations[4][0], before) << "a disabled route's row keeps its pointers";
    }
}

TEST(ApplyModDestinations, RoutesOnOneInputShareItsFlag)
{
    auto synth = makePreparedSynth();
    CVelmorSynthi& s = *synth;
    // enabled follows the destination and active follows the source, so a route with no source
    // still claims the master flag.
    setRoute(s, 0, 0, 25); // no source: the flag is still set and the route enabled
    setRoute(s, 1, 14, 25);
    s.applyAllControls();
    EXPECT_TRUE(s.masterVolIsDestination);
    EXPECT_TRUE(s.modMatrix->routes[0].enabled);
    EXPECT_FALSE(s.modMatrix->routes[0].active);
    // The flag stays set as long as any route still targets master volume, and it clears only once
    // none does.
    setRoute(s, 1, 14, 0);
    s.applyAllControls();
    EXPECT_TRUE(s.masterVolIsDestination) << "route 1 still aims at it";
    setRoute(s, 0, 0, 0);
    s.applyAllControls();
    EXPECT_FALSE(s.masterVolIsDestination);
}

TEST(ApplyModRoutes, ConstantDrivesWithTheCubedAmount)
{
    auto synth = makePreparedSynth();
    CVelmorSynthi& s = *synth;
    setRoute(s, 0, 14, 25); // Constant -> MasterVol
    setRoute(s, 1, 14, 17); // Constant -> AmpPan
    s.mod1Amount = 0.5;
    s.mod2Amount = -0.5;
    s.applyAllControls();
    // Pass 1 computes constantOne times the cubed amount: 0.5³ = 0.125 and (-0.5)³ = -0.125. Both
    // are exact in binary, so EXPECT_EQ holds.
    s.modMatrix->process(s.lastVoiceIndex, 1);
    EXPECT_EQ(s.masterVolMod, 0.125);
    for (const CSynthVoice& voice : s.voices)
        EXPECT_EQ(voice.amp.panMod, -0.125);
    s.modMatrix->zeroDestinations(1);
}
