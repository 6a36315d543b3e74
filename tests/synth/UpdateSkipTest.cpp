// The render skips the voices' update steps (pitch to increment, cutoff to coefficients, LFO
// tables) while the settings serial stands still and no running route feeds them. Each case
// here drives one engine as a host does and a reference engine the same way, except that the
// reference opens a settings write before every frame, so none of its frames skips a step.
// A path that changes settings without moving the serial, or a route whose step is not known
// to be fed, leaves the first engine playing a stale pitch or cutoff: the frames part.
#include "RenderPaths.h"
#include "SynthTestSupport.h"

#include "catalogue/ControlTexts.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

// Names the step in test output (found by argument-dependent lookup).
void PrintTo(CVelmorSynthi::RouteStep step, std::ostream* out)
{
    static const char* const kNames[] = {"none",     "osc 1",    "osc 2", "osc 3",
                                         "filter 1", "filter 2", "LFO 1", "LFO 2"};
    *out << kNames[static_cast<int>(step)];
}

namespace {

using zarn::synthtest::makePreparedSynth;
using zarn::synthtest::ModDest;
using zarn::synthtest::ModSource;
using zarn::synthtest::setRoute;
using enum zarn::synthtest::ModSource;
using enum zarn::synthtest::ModDest;
using RouteStep = CVelmorSynthi::RouteStep;

constexpr int kFrames = 512;

enum class Delivery
{
    kFrames,    // processFrame, one frame per call
    kSubBlocks, // processFrames, 32 frames per call
    kUnskipped  // one frame per call, each after a settings write
};

constexpr unsigned kSeed = 20261214;

// Noise draws from one process-wide sequence: each render starts it afresh, so engines that
// take turns draw the same noise.
std::vector<float> renderBy(CVelmorSynthi& synth, Delivery delivery, int frames = kFrames)
{
    zarn::seedRandom(kSeed);
    std::vector<float> out(2 * static_cast<size_t>(frames));
    for (int i = 0; i < frames;)
    {
        if (delivery == Delivery::kSubBlocks)
        {
            const int n = std::min(static_cast<int>(CPlugIn::kMaxSubBlockFrames), frames - i);
            float left[CPlugIn::kMaxSubBlockFrames];
            float right[CPlugIn::kMaxSubBlockFrames];
            synth.processFrames(left, right, static_cast<uint32_t>(n));
            for (int k = 0; k < n; ++k)
            {
                out[2 * (i + k)] = left[k];
                out[2 * (i + k) + 1] = right[k];
            }
            i += n;
            continue;
        }
        if (delivery == Delivery::kUnskipped)
            (void)synth.writeSettings();
        float in[2] = {0.0f, 0.0f};
        float frame[2] = {0.0f, 0.0f};
        synth.processFrame(in, frame, 2, 2);
        out[2 * i] = frame[0];
        out[2 * i + 1] = frame[1];
        ++i;
    }
    return out;
}

// Index of the first sample whose bits differ, or -1.
long firstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
            return static_cast<long>(i);
    return -1;
}

// ---- writes through the engine's public paths ----

struct WriteCase
{
    const char* name;
    void (*setUp)(CVelmorSynthi&); // runs the update itself; notes follow it
    void (*write)(CVelmorSynthi&);
};

void oneNote(CVelmorSynthi& s)
{
    s.applyAllControls();
    s.onNoteOn(0, 57, 100);
}

// LFO 1 heard through the first oscillator's pitch.
void lfo1OnPitch(CVelmorSynthi& s)
{
    setRoute(s, 0, {kLfo1, kOsc1Pitch, 0.9});
    oneNote(s);
}

void syncedLfo1OnPitch(CVelmorSynthi& s)
{
    s.LFO1SyncEnum = 1;
    lfo1OnPitch(s);
}

void lfo2OnOsc2Pitch(CVelmorSynthi& s)
{
    s.osc2TypeEnum = 1;
    setRoute(s, 0, {kLfo2, kOsc2Pitch, 0.9});
    oneNote(s);
}

void everyVoiceSounding(CVelmorSynthi& s)
{
    s.applyAllControls();
    for (int n = 0; n < CVelmorSynthi::kVoiceCount; ++n)
        s.onNoteOn(0, 45 + 2 * n, 100);
}

void noteHeldByThePedal(CVelmorSynthi& s)
{
    oneNote(s);
    s.onMidiMessage(0, 0xB0, 64, 127);
    s.onNoteOff(0, 57, 0, false);
}

// A patch that retunes the first oscillator and sharpens the first filter, written when missing.
std::string retunedPatch()
{
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("zarn-skip-" + std::to_string(::getpid()) + ".zrn");
    if (!std::filesystem::exists(file))
    {
        auto source = makePreparedSynth();
        source->osc1Semi = -5;
        source->fil1Res = 0.7;
        source->applyAllControls();
        EXPECT_TRUE(source->savePatchFile(file.string()));
    }
    return file.string();
}

const WriteCase kWrites[] = {
    {"control: oscillator semitones", oneNote,
     [](CVelmorSynthi& s) {
         s.osc1Semi = 7;
         s.onControlChange(0);
     }},
    {"control: filter resonance", oneNote,
     [](CVelmorSynthi& s) {
         s.fil1Res = 0.8;
         s.onControlChange(0);
     }},
    {"control: LFO rate a route hears", lfo1OnPitch,
     [](CVelmorSynthi& s) {
         s.LFO1RateControl = 7.0;
         s.onControlChange(0);
     }},
    {"control: route moved to the other oscillator", lfo2OnOsc2Pitch,
     [](CVelmorSynthi& s) {
         s.mod1DestEnum = static_cast<uint32_t>(kOsc1Pitch);
         s.onControlChange(0);
     }},
    {"patch file loaded", oneNote,
     [](CVelmorSynthi& s) {
         EXPECT_TRUE(s.loadPatchFile(retunedPatch()));
     }},
    {"tempo with a synced LFO", syncedLfo1OnPitch,
     [](CVelmorSynthi& s) {
         s.setHostTempo(77.0f);
     }},
    {"note-on in a free voice", oneNote,
     [](CVelmorSynthi& s) {
         s.onNoteOn(0, 64, 90);
     }},
    {"note-on that steals a sounding voice", everyVoiceSounding,
     [](CVelmorSynthi& s) {
         s.onNoteOn(0, 80, 90);
     }},
    {"note-off", oneNote,
     [](CVelmorSynthi& s) {
         s.onNoteOff(0, 57, 0, false);
     }},
    {"pedal up", noteHeldByThePedal,
     [](CVelmorSynthi& s) {
         s.onMidiMessage(0, 0xB0, 64, 0);
     }},
    {"preparation at another rate", oneNote,
     [](CVelmorSynthi& s) {
         s.sampleRate = 48000;
         s.prepareForAudio();
     }},
};

using SettingsWrites = zarn::synthtest::RenderPathTest;
INSTANTIATE_TEST_SUITE_P(RenderPaths, SettingsWrites, ::testing::ValuesIn(zarn::synthtest::kRenderPaths),
                         zarn::synthtest::renderPathName);

TEST_P(SettingsWrites, EachPathMovesTheSerialAndPlaysAsAnUnskippedRender)
{
    for (const WriteCase& c : kWrites)
    {
        for (Delivery delivery : {Delivery::kFrames, Delivery::kSubBlocks})
        {
            SCOPED_TRACE(::testing::Message()
                         << c.name << (delivery == Delivery::kFrames ? " (frames)" : " (sub-blocks)"));
            auto synth = makePreparedSynth();
            auto reference = makePreparedSynth();
            auto unwritten = makePreparedSynth();
            for (CVelmorSynthi* s : {synth.get(), reference.get(), unwritten.get()})
                c.setUp(*s);
            ASSERT_EQ(firstDifference(renderBy(*synth, delivery), renderBy(*reference, Delivery::kUnskipped)),
                      -1);
            (void)renderBy(*unwritten, delivery);

            const uint32_t before = synth->settingsSerial;
            c.write(*synth);
            c.write(*reference);
            EXPECT_NE(synth->settingsSerial, before);

            const std::vector<float> written = renderBy(*synth, delivery);
            EXPECT_EQ(firstDifference(written, renderBy(*reference, Delivery::kUnskipped)), -1);
            // The write must be heard, or the case proves nothing.
            EXPECT_NE(firstDifference(written, renderBy(*unwritten, delivery)), -1);
        }
    }
    std::filesystem::remove(retunedPatch());
}

// ---- the step each route destination feeds ----

// Slot and filter types under which the destinations run: together, every generator type in
// every slot and both filter kinds in both slots.
struct Layout
{
    uint32_t oscTypes[3]; // "None,Wavetable,Arithmetic,Multi,FM,Noise"
    uint32_t filterTypes[2];
};

constexpr uint32_t kWave = 1, kArithmetic = 2, kMulti = 3, kFm = 4, kNoise = 5;
constexpr uint32_t kLadder = 1, kComb = 7;

constexpr Layout kLayouts[] = {
    {{kWave, kArithmetic, kMulti}, {kLadder, kLadder}}, {{kArithmetic, kMulti, kFm}, {kLadder, kComb}},
    {{kMulti, kFm, kNoise}, {kComb, kLadder}},          {{kFm, kNoise, kWave}, {kLadder, kLadder}},
    {{kNoise, kWave, kArithmetic}, {kComb, kComb}},
};

void setUpRoute(CVelmorSynthi& s, const Layout& layout, ModDest destination, ModSource source)
{
    s.osc1TypeEnum = layout.oscTypes[0];
    s.osc2TypeEnum = layout.oscTypes[1];
    s.osc3TypeEnum = layout.oscTypes[2];
    s.fil1TypeEnum = layout.filterTypes[0];
    s.fil2TypeEnum = layout.filterTypes[1];
    s.fil1Fil2Enum = 1;
    s.fil2AmpEnum = 1;
    s.osc1Fil2Enum = 1; // the second filter hears the oscillators even when the first is a comb
    s.chorusOnEnum = 1;
    s.delayOnEnum = 1;
    setRoute(s, 0, {source, destination, 0.9});
    // A second, moving route keeps the LFO 2 step in use wherever LFO 1 is the source, and a
    // third makes LFO 1 heard, so that its rate's step shows.
    setRoute(s, 1, {kLfo2, kAmpPan, 0.5});
    setRoute(s, 2, {kLfo1, kAmpGain, 0.5});
    s.applyAllControls();
    s.onNoteOn(0, 50, 100);
    s.onNoteOn(0, 62, 80);
}

using RouteSteps = zarn::synthtest::RenderPathTest;
INSTANTIATE_TEST_SUITE_P(RenderPaths, RouteSteps, ::testing::ValuesIn(zarn::synthtest::kRenderPaths),
                         zarn::synthtest::renderPathName);

// Every item of the destination list, as the control offers it: under each layout where the
// route runs, a render that skips steps plays as one that skips none.
TEST_P(RouteSteps, EachDestinationFeedsItsStepAndPlaysAsAnUnskippedRender)
{
    constexpr const char* kItems = zarn::controltext::kItemsModDestinations;
    zarn::pinRandomSeed(kSeed); // a noise slot's restart reseeds
    for (int d = 1; d < zarn::controltext::itemCount(kItems); ++d)
    {
        const auto destination = static_cast<ModDest>(d);
        // LFO 2 into its own rate reads back what it moves; LFO 1 drives that case.
        const ModSource source = destination == kLfo2Rate ? kLfo1 : kLfo2;
        int running = 0;
        for (const Layout& layout : kLayouts)
        {
            SCOPED_TRACE(::testing::Message()
                         << zarn::controltext::itemText(kItems, d) << ", types " << layout.oscTypes[0]
                         << layout.oscTypes[1] << layout.oscTypes[2] << "/" << layout.filterTypes[0]
                         << layout.filterTypes[1]);
            auto synth = makePreparedSynth();
            setUpRoute(*synth, layout, destination, source);
            if (!synth->modMatrix->routes[0].enabled)
                continue;
            ++running;
            auto reference = makePreparedSynth();
            setUpRoute(*reference, layout, destination, source);
            EXPECT_EQ(firstDifference(renderBy(*synth, Delivery::kSubBlocks),
                                      renderBy(*reference, Delivery::kUnskipped)),
                      -1);
        }
        EXPECT_GT(running, 0) << zarn::controltext::itemText(kItems, d) << " runs under no layout";
    }
    zarn::unpinRandomSeed();
}

// A route without a destination under the slot's type feeds nothing, whatever it fed before.
TEST(RouteStepRecord, AnUnreachableDestinationFeedsNoStep)
{
    auto synth = makePreparedSynth();
    setRoute(*synth, 0, {kLfo2, kFilter2Freq, 0.9});
    synth->fil2TypeEnum = 1;
    synth->applyAllControls();
    ASSERT_EQ((*synth->routeSteps)[0], RouteStep::kFilter2);
    synth->fil2TypeEnum = 0; // bypass
    synth->applyAllControls();
    EXPECT_EQ((*synth->routeSteps)[0], RouteStep::kNone);
    synth->mod1DestEnum = 0;
    synth->fil2TypeEnum = 1;
    synth->applyAllControls();
    EXPECT_EQ((*synth->routeSteps)[0], RouteStep::kNone);
}

} // namespace
