// Every control, at its minimum and at its maximum, against a patch that uses every part
// of the engine: a phrase rendered with the changed control must differ from the phrase
// rendered with the patch as it is, unless the control does nothing by design.
#include "SynthTestSupport.h"

#include "catalogue/SynthCatalogue.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

namespace {

constexpr int kRate = 22050; // half rate keeps 260 renders quick; the delay still echoes
constexpr int kFrames = 15500;

// Oscillators of three kinds into a ladder and a comb, five routes, chorus and delay.
void useEverything(CVelmorSynthi& s)
{
    s.osc1TypeEnum = 2; // arithmetic: operation and bipolar amount are heard
    s.osc1OperationEnum = 0;
    s.osc2TypeEnum = 3; // four-oscillator stack: spread
    s.osc2WaveEnum = 2;
    s.osc2ModAmount = 0.5;
    s.osc3TypeEnum = 4; // FM: ratios and index
    s.osc3ModAmount = 0.3;
    s.fil1TypeEnum = 1;
    s.fil1Res = 0.3;
    s.fil1EnvAmount = 0.3;
    s.fil2TypeEnum = 7;
    s.fil2CutoffControl = 300.0;
    s.fil2Res = 0.5;
    s.fil2EnvAmount = 0.2;
    using enum zarn::synthtest::ModSource;
    using enum zarn::synthtest::ModDest;
    zarn::synthtest::setRoutes(s, {{kLfo1, kFilter1Freq, 0.5},
                                   {kLfo2, kOsc2Pitch, 0.3},
                                   {kPadX, kAmpPan, 0.8},
                                   {kPadY, kOsc3Mod, 0.8},
                                   {kVelocity, kMasterVol, 0.5}});
    s.xModControl = 0.6;
    s.yModControl = 0.6;
    s.chorusOnEnum = 1;
    s.delayOnEnum = 1;
    s.delayTime = 0.2; // the second repeat, which the feedback shapes, falls in the phrase
}

// Controls heard only in another setting of the patch: a synced rate needs its sync
// switch, a slot's parameters need the slot type that reads them.
bool giveContext(CVelmorSynthi& s, const std::string& name)
{
    if (name == "LFO1RateSyncedControl")
        s.LFO1SyncEnum = 1;
    else if (name == "LFO2RateSyncedControl")
        s.LFO2SyncEnum = 1;
    else if (name == "delayTimeSyncedControl")
        s.delaySyncEnum = 1;
    else if (name == "osc1ModAmount")
        s.osc1TypeEnum = 3;
    else if (name == "osc1CarRatioEnum" || name == "osc1ModRatioEnum")
    {
        s.osc1TypeEnum = 4;
        s.osc1ModAmount = 0.3;
    }
    else if (name == "osc2CarRatioEnum" || name == "osc2ModRatioEnum")
    {
        s.osc2TypeEnum = 4;
        s.osc2ModAmount = 0.3;
    }
    else if (name == "osc2OperationEnum" || name == "osc2ModBipolAmount")
        s.osc2TypeEnum = 2;
    else if (name == "osc3WaveEnum" || name == "osc3OperationEnum" || name == "osc3ModBipolAmount")
        s.osc3TypeEnum = 2;
    else
        return false;
    return true;
}

zarn::synthtest::Stereo playPhrase(const std::function<void(CVelmorSynthi&)>& change)
{
    zarn::pinRandomSeed(7);
    zarn::seedRandom(7);
    auto synth = zarn::synthtest::makeSynth();
    synth->sampleRate = kRate;
    useEverything(*synth);
    change(*synth);
    synth->prepareForAudio();
    zarn::synthtest::Stereo out;
    auto play = [&](int frames) {
        const zarn::synthtest::Stereo part = zarn::synthtest::render(*synth, frames);
        out.left.insert(out.left.end(), part.left.begin(), part.left.end());
        out.right.insert(out.right.end(), part.right.begin(), part.right.end());
    };
    synth->onNoteOn(0, 60, 100);
    play(3000);
    synth->onNoteOn(0, 64, 70);
    play(5000);
    synth->onNoteOff(0, 60, 0, false);
    play(1000);
    synth->onNoteOn(0, 67, 127);
    play(3000);
    synth->onNoteOff(0, 64, 0, false);
    synth->onNoteOff(0, 67, 0, false);
    play(500);
    // The first voice is idle again by now and plays this note: its LFO1 has run on.
    synth->onNoteOn(0, 72, 90);
    play(kFrames - 12500);
    zarn::unpinRandomSeed();
    return out;
}

double largestDifference(const zarn::synthtest::Stereo& a, const zarn::synthtest::Stereo& b)
{
    double d = 0.0;
    for (size_t i = 0; i < a.left.size(); ++i)
    {
        d = std::max(d, static_cast<double>(std::fabs(a.left[i] - b.left[i])));
        d = std::max(d, static_cast<double>(std::fabs(a.right[i] - b.right[i])));
    }
    return d;
}

void writeValue(CVelmorSynthi& s, const zarn::SynthControlRow& row, double value)
{
    const zarn::SynthControlBinding& b = row.binding;
    if (b.doubleMember)
        s.*b.doubleMember = value;
    else if (b.floatMember)
        s.*b.floatMember = static_cast<float>(value);
    else if (b.intMember)
        s.*b.intMember = static_cast<int32_t>(value);
    else
        s.*b.uintMember = static_cast<uint32_t>(value);
}

double readValue(const CVelmorSynthi& s, const zarn::SynthControlRow& row)
{
    const zarn::SynthControlBinding& b = row.binding;
    if (b.doubleMember)
        return s.*b.doubleMember;
    if (b.floatMember)
        return s.*b.floatMember;
    if (b.intMember)
        return s.*b.intMember;
    return s.*b.uintMember;
}

// Controls with no sound of their own: unused catalogue entries, the wave and filter-type
// ints that the update rewrites from their enumerations, and the chorus delay, which the
// chorus ignores (its base delay is fixed).
const std::set<std::string> kSilentByDesign = {
    "a",
    "osc1Mod2Amount",
    "osc2Mod2Amount",
    "osc3Mod2Amount",
    "osc4Vol",
    "ampGain",
    "noiseShelve",
    "TESTTESTTEST",
    "osc1Wave",
    "osc2Wave",
    "osc3Wave",
    "fil1TypeControl",
    "fil2TypeControl",
    "chorusDelay",
    "osc1GrainLength",
    "osc1StartSamplePercent",
    "osc1SamplePitch",
    "osc1WaveEnumReplacer",
    "initPatchTest",
};

// Actions rather than settings: tested with the triggers.
const std::set<std::string> kActions = {
    "saveEnum",       "loadEnum",       "randEnum",       "mod1ButtonEnum",
    "mod2ButtonEnum", "mod3ButtonEnum", "mod4ButtonEnum", "mod5ButtonEnum",
};

} // namespace

TEST(ApplyControlSweep, EveryControlIsHeardAtItsExtremesUnlessSilentByDesign)
{
    const zarn::synthtest::Stereo plain = playPhrase([](CVelmorSynthi&) {});
    ASSERT_GT(zarn::synthtest::peak(plain.left), 0.01);

    int checked = 0;
    for (const zarn::SynthControlRow& row : zarn::synthControlRows())
    {
        const std::string name = row.variableName;
        if (kActions.count(name))
            continue;
        auto base = [&](CVelmorSynthi& s) {
            giveContext(s, name);
        };
        auto probe = zarn::synthtest::makeSynth();
        useEverything(*probe);
        const bool ownContext = giveContext(*probe, name);
        const double current = readValue(*probe, row);
        const zarn::synthtest::Stereo reference = ownContext ? playPhrase(base) : plain;

        bool heard = false;
        for (double extreme : {row.minimum, row.maximum})
        {
            if (extreme == current)
                continue;
            const zarn::synthtest::Stereo changed = playPhrase([&](CVelmorSynthi& s) {
                base(s);
                writeValue(s, row, extreme);
            });
            const double difference = largestDifference(changed, reference);
            EXPECT_TRUE(std::isfinite(zarn::synthtest::peak(changed.left))) << name << " = " << extreme;
            if (kSilentByDesign.count(name))
            {
                EXPECT_EQ(difference, 0.0) << name << " = " << extreme << " changed the sound";
            }
            heard = heard || difference > 1e-5;
            ++checked;
        }
        if (!kSilentByDesign.count(name))
        {
            EXPECT_TRUE(heard) << name << " has no audible effect at its minimum or maximum";
        }
    }
    EXPECT_GT(checked, 0);
}
