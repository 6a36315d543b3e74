// Control changes of one grid step share one update: the samples, the control values and
// what the triggers requested must be those of an update after every single change. The
// reference applies each point and each event in a flush call of its own (so each change
// gets its own update) and renders the step's frames after them; the instance under test
// gets the same points and events in one block.

#include "HostSupport.h"

#include "tests/synth/SynthTestSupport.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace zarn::hosttest {
namespace {

constexpr int32 kStep = 32; // the grid on which changes take effect
constexpr int32 kTailBlocks = 24;

using Changes = test::BasicParameterChanges<160>;

struct Point
{
    int32 offset;
    bool event;
    int32 queue; // or the event's index
    int32 point;
};

struct Scenario
{
    const char* name;
    unsigned seed;
    bool everyControl; // each control once at offset 0; else a random subset anywhere
    bool heavy;
};

// The host id of the control bound to `member`.
template <class T>
ParamID idOf(CVelmorSynthi& synth, T zarn::CSynthControls::*member)
{
    const void* variable = &(synth.*member);
    for (int32 i = 0; i < synth.controls.count(); ++i)
    {
        const CControlDescriptor* d = synth.controls.getAt(i);
        if (d->uintVariable == variable || d->doubleVariable == variable || d->floatVariable == variable ||
            d->intVariable == variable)
            return static_cast<ParamID>(i);
    }
    ADD_FAILURE() << "no control bound to the member";
    return 0;
}

// The block under test: queues with one or more points, and notes between them.
struct Block
{
    Changes changes;
    test::EventList events;
    std::vector<Point> order; // as the adapter dispatches them

    // Points the caller wrote into `changes`, no notes.
    Block() = default;

    Block(const Scenario& scenario, int32 controls)
    {
        std::mt19937 random(scenario.seed);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        // Whole-range values, ends and middles: lists land on their items and between them.
        auto value = [&] {
            const double r = unit(random);
            return r < 0.1 ? 0.0 : r < 0.2 ? 1.0 : r < 0.3 ? 0.5 : unit(random);
        };
        std::vector<ParamID> ids(static_cast<size_t>(controls));
        for (int32 i = 0; i < controls; ++i)
            ids[static_cast<size_t>(i)] = static_cast<ParamID>(i);
        std::shuffle(ids.begin(), ids.end(), random); // switches before and after what they act on
        for (const ParamID id : ids)
        {
            if (scenario.everyControl)
            {
                changes.set(id, value());
                continue;
            }
            if (unit(random) < 0.5)
                continue;
            const int points = 1 + static_cast<int>(unit(random) * 3.0);
            std::vector<int32> offsets;
            for (int p = 0; p < points; ++p)
                offsets.push_back(static_cast<int32>(unit(random) * kBlock));
            std::sort(offsets.begin(), offsets.end());
            for (const int32 offset : offsets)
                changes.set(id, value(), offset);
        }
        if (!scenario.everyControl)
        {
            std::vector<int32> offsets;
            for (int e = 0; e < 6; ++e)
                offsets.push_back(static_cast<int32>(unit(random) * kBlock));
            std::sort(offsets.begin(), offsets.end());
            for (size_t e = 0; e < offsets.size(); ++e)
            {
                const auto pitch = static_cast<int16>(50 + 3 * (e % 3));
                if (e % 2 == 0)
                    events.noteOn(offsets[e], static_cast<int16>(pitch + 12), 0.3f + 0.1f * e);
                else
                    events.noteOff(offsets[e], pitch);
            }
        }
        sort();
    }

    // By offset; points before events of the same offset; queues in list order.
    void sort()
    {
        order.clear();
        for (int32 q = 0; q < changes.count; ++q)
            for (int32 p = 0; p < changes.queues[q].count; ++p)
                order.push_back({changes.queues[q].offsets[p], false, q, p});
        for (int32 e = 0; e < events.count; ++e)
            order.push_back({events.events[e].sampleOffset, true, e, 0});
        std::stable_sort(order.begin(), order.end(), [](const Point& a, const Point& b) {
            if (a.offset != b.offset)
                return a.offset < b.offset;
            if (a.event != b.event)
                return !a.event;
            return a.queue < b.queue;
        });
    }
};

struct Outcome
{
    std::vector<float> samples;
    std::vector<uint64_t> values; // every control's plain value, bit for bit
    bool saveRequested = false;
    bool loadRequested = false;
    std::vector<int32_t> readModes; // of every voice's wavetable oscillators
};

void holdChord(Instance& instance)
{
    test::EventList chord;
    chord.noteOn(0, 50, 0.9f);
    chord.noteOn(0, 53, 0.7f);
    chord.noteOn(0, 56, 0.5f);
    instance.render(kBlock, &chord);
    for (int n = 0; n < 8; ++n)
        instance.render(kBlock);
}

void append(std::vector<float>& to, const std::vector<float>& block)
{
    to.insert(to.end(), block.begin(), block.end());
}

void finish(Instance& instance, Outcome& outcome)
{
    CVelmorSynthi& synth = instance.synth();
    for (int32 i = 0; i < synth.controls.count(); ++i)
    {
        const double plain = synth.getPlainControlValue(i);
        uint64_t bits = 0;
        std::memcpy(&bits, &plain, sizeof bits);
        outcome.values.push_back(bits);
    }
    outcome.saveRequested = synth.saveDialogRequested.load();
    outcome.loadRequested = synth.loadDialogRequested.load();
    for (const CSynthVoice& voice : synth.voices)
        for (const OscillatorSlot& slot : voice.oscSlots)
            outcome.readModes.push_back(slot.waveTableOsc.readMode);
    // What the update left in the engine shows in the notes that follow.
    for (int n = 0; n < kTailBlocks; ++n)
    {
        test::EventList notes;
        if (n == 4)
            notes.noteOff(3, 53);
        if (n == 8)
            notes.noteOn(9, 67, 0.8f);
        if (n == 16)
            notes.noteOff(0, 50);
        append(outcome.samples, instance.render(kBlock, &notes));
    }
}

using Prepare = void (*)(Instance&);

Outcome eachChangeAlone(Prepare setup, unsigned seed, const Block& block)
{
    Instance instance;
    setup(instance);
    const PinnedRandom pinned(seed);
    Outcome outcome;
    std::vector<float> left;
    std::vector<float> right;
    size_t next = 0;
    for (int32 start = 0; start < kBlock; start += kStep)
    {
        for (; next < block.order.size() && block.order[next].offset < start + kStep; ++next)
        {
            const Point& p = block.order[next];
            if (p.event)
            {
                test::EventList one;
                Event e = block.events.events[p.queue];
                e.sampleOffset = 0;
                one.addEvent(e);
                instance.render(0, &one);
                continue;
            }
            const test::ValueQueue& queue = block.changes.queues[p.queue];
            Changes one;
            one.set(queue.id, queue.values[p.point]);
            instance.render(0, nullptr, &one);
        }
        const std::vector<float> step = instance.render(kStep);
        left.insert(left.end(), step.begin(), step.begin() + kStep);
        right.insert(right.end(), step.begin() + kStep, step.end());
    }
    append(outcome.samples, left);
    append(outcome.samples, right);
    finish(instance, outcome);
    return outcome;
}

Outcome oneBlock(Prepare setup, unsigned seed, Block& block)
{
    Instance instance;
    setup(instance);
    const PinnedRandom pinned(seed);
    Outcome outcome;
    append(outcome.samples, instance.render(kBlock, &block.events, &block.changes));
    finish(instance, outcome);
    return outcome;
}

void expectSame(const Outcome& actual, const Outcome& expected)
{
    ASSERT_EQ(actual.values.size(), expected.values.size());
    for (size_t i = 0; i < expected.values.size(); ++i)
        EXPECT_EQ(actual.values[i], expected.values[i]) << "control " << i;
    EXPECT_EQ(actual.saveRequested, expected.saveRequested);
    EXPECT_EQ(actual.loadRequested, expected.loadRequested);
    EXPECT_EQ(actual.readModes, expected.readModes);
    ASSERT_EQ(actual.samples.size(), expected.samples.size());
    size_t first = 0;
    while (first < expected.samples.size() &&
           std::memcmp(&actual.samples[first], &expected.samples[first], sizeof(float)) == 0)
        ++first;
    EXPECT_EQ(first, expected.samples.size()) << "first differing sample";
}

TEST(StepUpdate, ChangesOfOneStepLeaveWhatAnUpdateAfterEachLeaves)
{
    const Scenario scenarios[] = {
        {"every control, start-up sound", 11, true, false},
        {"every control, heavy sound", 12, true, true},
        {"every control, other values", 13, true, false},
        {"random points and notes", 21, false, false},
        {"random points and notes, heavy sound", 22, false, true},
        {"random points and notes, other seed", 23, false, false},
        {"random points and notes, third seed", 24, false, true},
    };
    int32 controls = 0;
    {
        Instance probe;
        controls = probe.synth().controls.count();
    }
    for (const Scenario& scenario : scenarios)
    {
        SCOPED_TRACE(scenario.name);
        Block block(scenario, controls);
        const Prepare setup = scenario.heavy ? +[](Instance& instance) {
            synthtest::setHeavySound(instance.synth());
            holdChord(instance);
        }
                                           : +[](Instance& instance) { holdChord(instance); };
        const Outcome expected = eachChangeAlone(setup, scenario.seed, block);
        const Outcome actual = oneBlock(setup, scenario.seed, block);
        expectSame(actual, expected);
    }
}

// A note played and released, rendered until no voice sounds; the effects that are on ring on.
void ringOut(Instance& instance, bool chorus, bool delay)
{
    CVelmorSynthi& synth = instance.synth();
    {
        std::lock_guard<zarn::AudioLock> hold(synth.audioLock);
        synth.chorusOnEnum = chorus ? 1 : 0;
        synth.delayOnEnum = delay ? 1 : 0;
        synth.delayFeedback = 0.8;
        synth.ampEnvRel = 0.01;
        synth.applyAllControls();
    }
    test::EventList on;
    on.noteOn(0, 60, 1.0f);
    instance.render(kBlock, &on);
    test::EventList off;
    off.noteOff(0, 60);
    instance.render(kStep, &off);
    auto sounding = [&] {
        for (const CSynthVoice& voice : synth.voices)
            if (voice.isActive())
                return true;
        return false;
    };
    for (int n = 0; n < 400 && sounding(); ++n)
        instance.render(kStep);
    ASSERT_FALSE(sounding());
    if (chorus)
    {
        ASSERT_FALSE(synth.chorusLeft.silent()) << "the chorus should still ring";
    }
    if (delay)
    {
        // On to the first echo, so the lines hold what is heard.
        for (int n = 0; n < 2000 && peakOf(instance.render(kStep)) < 1e-3; ++n)
        {}
        ASSERT_FALSE(synth.delayLeft.silent()) << "the delay should still ring";
    }
}

// Changes whose effect depends on the moment they are applied, each with its own update
// among the value changes of the same step.
TEST(StepUpdate, ChangesThatActKeepTheirOwnUpdate)
{
    using V = zarn::CSynthControls;
    struct Case
    {
        const char* name;
        Prepare setup;
        void (*write)(CVelmorSynthi& synth, Changes& changes);
    };
    const Case cases[] = {
        {"the delay switched off and on again clears its lines",
         [](Instance& instance) { ringOut(instance, false, true); },
         [](CVelmorSynthi& s, Changes& c) {
             c.set(idOf(s, &V::delayOnEnum), 0.0);
             c.set(idOf(s, &V::delayOnEnum), 1.0);
         }},
        {"the chorus switched off and on lets the silent engine's gain jump",
         [](Instance& instance) { ringOut(instance, true, false); },
         [](CVelmorSynthi& s, Changes& c) {
             c.set(idOf(s, &V::masterVoldB), 0.9);
             c.set(idOf(s, &V::chorusOnEnum), 0.0);
             c.set(idOf(s, &V::chorusOnEnum), 1.0);
         }},
        {"a route's clear button clears what was set before it, not after",
         [](Instance& instance) {
             synthtest::setHeavySound(instance.synth());
             holdChord(instance);
         },
         [](CVelmorSynthi& s, Changes& c) {
             c.set(idOf(s, &V::mod1ButtonEnum), 1.0);
             c.set(idOf(s, &V::mod1SourceEnum), 9.0 / 14.0);
             c.set(idOf(s, &V::mod1Amount), 0.9);
         }},
        {"an oscillator type passed through keeps the read mode it set",
         [](Instance& instance) { holdChord(instance); },
         [](CVelmorSynthi& s, Changes& c) {
             c.set(idOf(s, &V::osc1TypeEnum), 2.0 / 5.0); // arithmetic: difference
             c.set(idOf(s, &V::osc1TypeEnum), 3.0 / 5.0); // multi: keeps it
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Block block;
        {
            Instance probe;
            c.write(probe.synth(), block.changes);
        }
        block.sort();
        const Outcome expected = eachChangeAlone(c.setup, 5, block);
        const Outcome actual = oneBlock(c.setup, 5, block);
        expectSame(actual, expected);
    }
}

} // namespace
} // namespace zarn::hosttest
