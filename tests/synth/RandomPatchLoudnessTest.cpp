// How loud random patches play: a held chord of four notes on each, at the patch's own
// master level. The survey of a thousand patches is a measurement, run by hand:
//   test_synth --gtest_also_run_disabled_tests --gtest_filter='RandomPatchLoudness.DISABLED_*'
// It counts the patches above 0, +6 and +12 dBFS and, for each one above +12 dBFS, names
// the part of the patch whose removal quietens it most.
#include "SynthTestSupport.h"

#include "catalogue/ControlTexts.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

using Change = void (*)(CVelmorSynthi&);

// The chord held for two seconds, then its release for one, of the patch drawn from the
// seed with the change made: the peak in dBFS of both channels.
double chordPeakDb(unsigned seed, Change change = nullptr)
{
    // The pin is set before the synth is built and lifted only after rendering, so everything in
    // between runs from fixed seeds; seedRandom then fixes which patch randomizePatch draws, so a
    // seed yields the same patch with and without a change.
    zarn::pinRandomSeed(seed);
    auto synth = zarn::synthtest::makePreparedSynth();
    zarn::seedRandom(seed);
    synth->randomizePatch();
    // The change comes after the draw and before applyAllControls, so a removed part never reaches
    // the controls that are played.
    if (change != nullptr)
        change(*synth);
    synth->applyAllControls();
    constexpr int kChord[] = {48, 55, 60, 64};
    for (int note : kChord)
        synth->onNoteOn(0, note, 100);
    double peak = 0.0;
    float left[32], right[32];
    for (int f = 0; f < 3 * 44100; f += 32)
    {
        if (f == 2 * 44100)
            for (int note : kChord)
                synth->onNoteOff(0, note, 0, false);
        synth->processFrames(left, right, 32);
        // Both channels go into one peak, so a patch panned hard to one side is measured by its
        // louder side.
        for (int i = 0; i < 32; ++i)
            peak = std::max(
                {peak, std::fabs(static_cast<double>(left[i])), std::fabs(static_cast<double>(right[i]))});
    }
    zarn::unpinRandomSeed();
    // The floor keeps silence from reaching log10(0): a silent render gives 20 × log10(1e-12) =
    // −240 dBFS, and a peak of 4.0 gives about +12.04.
    return 20.0 * std::log10(std::max(peak, 1e-12));
}

// Patches that rang above +12 dBFS only through a comb whose loop grew.
TEST(RandomPatchLoudness, CombPatchesStayBelowTwelveDbfs)
{
    // Each seed is streamed with its failure, so the message names the patch that rang too loud.
    for (unsigned seed : {844u, 886u})
        EXPECT_LE(chordPeakDb(seed), 12.0) << seed;
}

// Returns the entry at index in a comma-separated list. For "a,b,c" and index 1, the comma at 1
// moves start to 2 and the next comma at 3 ends it, giving "b". Index 2 finds no closing comma and
// takes the rest, "c". Index 3 runs off the end and gives "?".
std::string item(const char* items, uint32_t index)
{
    std::string list(items);
    size_t start = 0;
    for (uint32_t i = 0; i < index && start != std::string::npos; ++i)
    {
        start = list.find(',', start);
        start = start == std::string::npos ? start : start + 1;
    }
    return start == std::string::npos ? "?" : list.substr(start, list.find(',', start) - start);
}

// r counts routes from 0 to 4. The result reads like "source -> destination +0.50", with the
// amount always signed.
std::string routeName(const CVelmorSynthi& s, int r)
{
    const uint32_t sources[5] = {s.mod1SourceEnum, s.mod2SourceEnum, s.mod3SourceEnum, s.mod4SourceEnum,
                                 s.mod5SourceEnum};
    const uint32_t destinations[5] = {s.mod1DestEnum, s.mod2DestEnum, s.mod3DestEnum, s.mod4DestEnum,
                                      s.mod5DestEnum};
    const double amounts[5] = {s.mod1Amount, s.mod2Amount, s.mod3Amount, s.mod4Amount, s.mod5Amount};
    char amount[16];
    std::snprintf(amount, sizeof amount, " %+.2f", amounts[r]);
    return item(zarn::controltext::kItemsModSources, sources[r]) + " -> " +
           item(zarn::controltext::kItemsModDestinations, destinations[r]) + amount;
}

std::string filterName(uint32_t type, double res, double drive)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s res %.2f drive %+.1f dB",
                  item(zarn::controltext::kItemsFilterTypes, type).c_str(), res, drive);
    return text;
}

TEST(RandomPatchLoudness, DISABLED_Survey)
{
    // A part of the patch, paired with the change that takes it out by setting its selector to 0.
    struct Part
    {
        const char* name;
        Change remove;
    };
    const Part parts[] = {
        {"route 1",
         [](CVelmorSynthi& s) {
             s.mod1DestEnum = 0;
         }},
        {"route 2",
         [](CVelmorSynthi& s) {
             s.mod2DestEnum = 0;
         }},
        {"route 3",
         [](CVelmorSynthi& s) {
             s.mod3DestEnum = 0;
         }},
        {"route 4",
         [](CVelmorSynthi& s) {
             s.mod4DestEnum = 0;
         }},
        {"route 5",
         [](CVelmorSynthi& s) {
             s.mod5DestEnum = 0;
         }},
        {"filter 1",
         [](CVelmorSynthi& s) {
             s.fil1TypeEnum = 0;
         }},
        {"filter 2",
         [](CVelmorSynthi& s) {
             s.fil2TypeEnum = 0;
         }},
        {"chorus",
         [](CVelmorSynthi& s) {
             s.chorusOnEnum = 0;
         }},
        {"delay",
         [](CVelmorSynthi& s) {
             s.delayOnEnum = 0;
         }},
    };
    constexpr unsigned kPatches = 1000;
    int above[3] = {};
    const double limits[3] = {0.0, 6.0, 12.0};
    for (unsigned seed = 1; seed <= kPatches; ++seed)
    {
        const double db = chordPeakDb(seed);
        for (int k = 0; k < 3; ++k)
            above[k] += db > limits[k] ? 1 : 0;
        // Only patches above +12 dBFS get the search, which costs nine more renders each.
        if (db <= 12.0)
            continue;
        // The search keeps the part whose removal leaves the lowest peak. With the strict
        // comparison, a tie keeps the earlier part.
        int loudest = 0;
        double quietest = HUGE_VAL;
        for (int p = 0; p < static_cast<int>(std::size(parts)); ++p)
        {
            const double without = chordPeakDb(seed, parts[p].remove);
            if (without < quietest)
            {
                quietest = without;
                loudest = p;
            }
        }
        // The rendering synth is gone by now, so the same seed redraws the patch on a fresh synth,
        // only to read its values.
        auto patch = zarn::synthtest::makeSynth();
        zarn::seedRandom(seed);
        patch->randomizePatch();
        std::string path = parts[loudest].name;
        // Indices 0 to 4 are the routes, 5 and 6 the filters. Chorus and delay print their name
        // alone.
        if (loudest < 5)
            path += " (" + routeName(*patch, loudest) + ")";
        else if (loudest == 5)
            path += " (" + filterName(patch->fil1TypeEnum, patch->fil1Res, patch->fil1DrivedB) + ")";
        else if (loudest == 6)
            path += " (" + filterName(patch->fil2TypeEnum, patch->fil2Res, patch->fil2DrivedB) + ")";
        std::printf("seed %4u %+6.1f dBFS: %s, without it %+.1f\n", seed, db, path.c_str(), quietest);
    }
    std::printf("%u patches: %d above 0 dBFS, %d above +6 dBFS, %d above +12 dBFS\n", kPatches, above[0],
                above[1], above[2]);
}

} // namespace
