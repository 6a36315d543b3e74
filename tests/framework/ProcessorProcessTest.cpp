/*
 * Drives Processor::process with a fake plug-in and checks, through the calls the fake records,
 * how host input becomes plug-in work. Each case fills a ProcessData from StereoBlock buffers, an
 * EventList, ParameterChanges and sometimes a ProcessContext, calls process, then reads the fake's
 * HookCall log, its framesRendered counter, its stored control values and the output samples. The
 * expected frames pin a grid of 32-frame steps: events and parameter points move back to the start
 * of the step holding their offset, and quiet runs of steps merge into calls of up to 128 frames.
 * Cases needing another plug-in set the makeTestPlugIn factory, build their own Processor with
 * initialize, and release it when done. Others lock the fake's audioLock so that process takes its
 * locked-out path and stores its input for the next block.
 */
#include "ProcessorFixture.h"
#include "tests/support/AllocationCounter.h"

#include <xmmintrin.h>

#include <cmath>
#include <iterator>
#include <string>

namespace zarn::test {

using namespace Steinberg::Vst::Mesk2VST3;

// Seven notes in one 100-frame block: offsets 0 and 31 both land on frame 0, 32 and 50 on frame
// 32, and 99 on frame 96. The note at offset 10 is listed after the one at 50, so it goes out in
// list order with it at 32 rather than back at 0.
TEST_F(ProcessorTest, RendersSubBlocksAndTimesEventsOnTheirGrid)
{
    StereoBlock block(100);
    EventList events;
    events.noteOn(0, 60, 1.0f);
    events.noteOn(31, 61, 0.5f);
    events.noteOn(32, 62, 1.0f);
    events.noteOn(50, 63, 1.0f);
    events.noteOn(10, 64, 1.0f); // behind a later event: waits for it
    events.noteOn(99, 65, 1.0f);
    events.noteOn(100, 66, 1.0f); // past the block: applied after it, never lost
    block.data.inputEvents = &events;
    ASSERT_EQ(processor->process(block.data), kResultOk);

    struct Expect
    {
        int32_t note;
        uint32_t frame;
    };
    // Frames follow offset / 32 * 32, except for the out-of-order note, which rides with the event
    // ahead of it, and the late note, which keeps its own offset of 100.
    const Expect expected[] = {{60, 0}, {61, 0}, {62, 32}, {63, 32}, {64, 32}, {65, 96}, {66, 100}};
    ASSERT_EQ(plugIn()->countOf(HookCall::kNoteOn), 7);
    // k advances only on note-on calls, so any other recorded call in between does not shift the
    // comparison.
    int k = 0;
    for (int i = 0; i < plugIn()->callCount; ++i)
    {
        const HookCall& call = plugIn()->calls[i];
        if (call.kind != HookCall::kNoteOn)
            continue;
        EXPECT_EQ(call.b, expected[k].note);
        EXPECT_EQ(call.frame, expected[k].frame) << "note " << call.b;
        ++k;
    }
    // calls[1] is the second recorded call, the note 61 at velocity 0.5; 0.5 * 127 is 63.5 and the
    // field holds 63.
    EXPECT_EQ(plugIn()->calls[1].c, 63); // velocity 0.5 truncates
    // All 100 frames render, even though the events split the block at 32 and 96.
    EXPECT_EQ(plugIn()->framesRendered, 100u);
    // Both entries of lastFrameChannels read 2, the StereoBlock's two channels.
    EXPECT_EQ(plugIn()->lastFrameChannels[0], 2u);
    EXPECT_EQ(plugIn()->lastFrameChannels[1], 2u);
    // The fake's output reaches the block's last frame, with 99 on the left and its negative on
    // the right.
    EXPECT_EQ(block.left[99], 99.0f);
    EXPECT_EQ(block.right[99], -99.0f);
}

// A flush: the host's changes and events apply as the next frame would take them.
TEST_F(ProcessorTest, ZeroFrameBlockAppliesChangesAndEventsButRendersNothing)
{
    // numSamples is 0, yet control 1 at 0.5 reads back as 5.0 and the note arrives; framesRendered
    // stays 0.
    StereoBlock block(0);
    ParameterChanges changes;
    changes.set(1, 0.5);
    EventList events;
    events.noteOn(0, 60, 1.0f);
    block.data.inputParameterChanges = &changes;
    block.data.inputEvents = &events;
    processor->process(block.data);
    EXPECT_EQ(plugIn()->floats[0], 5.0f);
    EXPECT_EQ(plugIn()->countOf(HookCall::kNoteOn), 1);
    EXPECT_EQ(plugIn()->framesRendered, 0u);

    // Without any output buffer, too.
    EventList off;
    off.noteOff(0, 60);
    // A default ProcessData has no buses at all, and the note-off is still delivered.
    ProcessData bare;
    bare.inputEvents = &off;
    processor->process(bare);
    EXPECT_EQ(plugIn()->countOf(HookCall::kNoteOff), 1);
}

TEST_F(ProcessorTest, ParameterChangesWithoutOutputBuffersAreApplied)
{
    // Control 0 is an int control: host value 0.3 reads back as 3, applied although the data has
    // zero samples and no outputs.
    ProcessData data;
    ParameterChanges changes;
    changes.set(0, 0.3);
    data.inputParameterChanges = &changes;
    processor->process(data);
    EXPECT_EQ(plugIn()->ints[0], 3);
}

TEST_F(ProcessorTest, EveryQueueIsAppliedAndOnlyItsLastPoint)
{
    ParameterChanges changes;
    // set on one id appends points to a single queue, so these three share a queue and only 0.7
    // lands, as 7.0.
    changes.set(1, 0.1);
    changes.set(1, 0.2);
    changes.set(1, 0.7); // three points on one queue: the last counts
    changes.set(kBypassId, 1.0);
    int32 index = 0;
    // addParameterData with id 3 adds a queue holding no points. The queues after it must still be
    // read, so control 0's change behind it arrives as 10.
    changes.addParameterData(3, index); // an empty queue
    changes.set(0, 1.0);                // behind the empty queue and the bypass change
    StereoBlock block(8);
    block.data.inputParameterChanges = &changes;
    processor->process(block.data);
    // 7.0, bypass on and 10 together show that each queue was read, including those after the
    // bypass queue and the empty one.
    EXPECT_EQ(plugIn()->floats[0], 7.0f);
    EXPECT_TRUE(processor->isBypassed());
    EXPECT_EQ(plugIn()->ints[0], 10);
}

// Parameter points act at the start of the sub-block that holds their offset, in offset
// order with the events (points first at one offset). Of a value control's points in one
// sub-block only the last needs applying; a control that acts on each change gets them all.
TEST_F(ProcessorTest, ParameterPointsActOnTheSubBlockGridInOrderWithEvents)
{
    // The note-off at 10 lands on frame 0. The note-on at 40 and the pedal's first point at 40
    // both land on 32, with the point going first.
    EventList events;
    events.noteOff(10, 60);
    events.noteOn(40, 61, 1.0f);
    ParameterChanges changes;
    int32 index = 0;
    int32 point = 0;
    // The pedal's points at 40 and 100 go out as controller messages with status 0xB0, at frames
    // 32 and 96.
    IParamValueQueue* pedal = changes.addParameterData(kSustainPedalId, index);
    pedal->addPoint(40, 1.0, point);
    pedal->addPoint(100, 0.0, point);
    IParamValueQueue* value = changes.addParameterData(1, index); // a float control
    // Points at 33, 34 and 35 carry 0.1, 0.2 and 0.3, all inside the step starting at 32. Only the
    // last applies, as one control change at 32 that leaves floats[0] at 3.0.
    for (const int32 offset : {33, 34, 35})
        value->addPoint(offset, 0.1 * (offset - 32), point);
    // Points at 64 and 65 on the int control both act. That gives two control changes at frame 64
    // and a final ints[0] of 2.
    IParamValueQueue* steps = changes.addParameterData(0, index); // an int control
    steps->addPoint(64, 0.1, point);
    steps->addPoint(65, 0.2, point);
    StereoBlock block(128);
    block.data.inputEvents = &events;
    block.data.inputParameterChanges = &changes;
    processor->process(block.data);

    // Control-change calls carry the plug-in's controlId in a, so the expected ids are read from
    // the fake's control list rather than taken as host parameter ids.
    const int32_t valueId = plugIn()->controls.getAt(1)->controlId;
    const int32_t stepsId = plugIn()->controls.getAt(0)->controlId;
    struct Expect
    {
        HookCall::Kind kind;
        int32_t b;
        uint32_t frame;
    };
    const Expect expected[] = {{HookCall::kNoteOff, 60, 0},        {HookCall::kControlChange, 0, 32},
                               {HookCall::kMidiMessage, 0xB0, 32}, {HookCall::kNoteOn, 61, 32},
                               {HookCall::kControlChange, 0, 64},  {HookCall::kControlChange, 0, 64},
                               {HookCall::kMidiMessage, 0xB0, 96}};
    // Entries of 0 stand where the call is not a control change; for those calls b is compared
    // instead.
    const int32_t controlIds[] = {0, valueId, 0, 0, stepsId, stepsId, 0};
    int k = 0;
    // Tempo calls are filtered out, so the sequence covers only events and parameter points.
    for (const HookCall& call : plugIn()->callsBesides(HookCall::kTempo))
    {
        ASSERT_LT(k, static_cast<int>(std::size(expected)));
        EXPECT_EQ(call.kind, expected[k].kind) << "call " << k;
        EXPECT_EQ(call.frame, expected[k].frame) << "call " << k;
        if (call.kind == HookCall::kControlChange)
            EXPECT_EQ(call.a, controlIds[k]) << "call " << k;
        else
            EXPECT_EQ(call.b, expected[k].b) << "call " << k;
        ++k;
    }
    // k must reach the end of expected. A missing call fails here, and an extra one fails at the
    // ASSERT_LT in the loop.
    EXPECT_EQ(k, static_cast<int>(std::size(expected)));
    EXPECT_EQ(plugIn()->floats[0], 3.0f);
    EXPECT_EQ(plugIn()->ints[0], 2);
}

// Writes whose update only follows the values share one update per sub-block; a change that
// acts, an event and the end of the sub-block each get the update owed before them, which
// does not yet see the acting value.
TEST_F(ProcessorTest, ValueWritesOfOneSubBlockShareOneUpdate)
{
    // Bits 0 and 1 mark controls 0 and 1 as value-only, so their writes can wait for a shared
    // update, while control 3 acts on its own change.
    plugIn()->valueOnlyControls = 0b11; // Int and Float; Mode acts
    EventList events;
    events.noteOn(6, 60, 1.0f);
    ParameterChanges changes;
    changes.set(1, 0.5);     // Float 5
    changes.set(0, 0.3);     // Int 3
    changes.set(3, 1.0);     // Mode 2
    // set with an offset adds a point to the queue already holding 0.5. Offsets 0, 5 and 40 fall
    // in steps 0, 0 and 32.
    changes.set(1, 0.2, 5);  // Float 2, before the note
    changes.set(1, 0.9, 40); // Float 9 and Int 7 in the next sub-block
    changes.set(0, 0.7, 40);
    StereoBlock block(64);
    block.data.inputEvents = &events;
    block.data.inputParameterChanges = &changes;
    processor->process(block.data);

    struct Expect
    {
        HookCall::Kind kind;
        uint32_t frame;
        // mode, steps and value are what the fake's update saw, read from the c, d and value
        // fields of the control-change call.
        int32_t mode; // what an update saw
        int32_t steps;
        float value;
    };
    // In step 0, the update owed for Float 5 and Int 3 runs before Mode acts, so it sees mode 0,
    // and Mode's own call then sees 2. The point at 5 owes another update, which must run before
    // the note at 6 and sees value 2. In step 32, Float 9 and Int 7 share a single update.
    const Expect expected[] = {
        {HookCall::kControlChange, 0, 0, 3, 5.0f}, // Float and Int, without Mode
        {HookCall::kControlChange, 0, 2, 3, 5.0f}, // Mode
        {HookCall::kControlChange, 0, 2, 3, 2.0f}, // before the note
        {HookCall::kNoteOn, 0, 0, 0, 0.0f},        {HookCall::kControlChange, 32, 2, 7, 9.0f},
    };
    int k = 0;
    for (const HookCall& call : plugIn()->callsBesides(HookCall::kTempo))
    {
        ASSERT_LT(k, static_cast<int>(std::size(expected)));
        const Expect& e = expected[k];
        EXPECT_EQ(call.kind, e.kind) << "call " << k;
        EXPECT_EQ(call.frame, e.frame) << "call " << k;
        if (call.kind == HookCall::kControlChange)
        {
            EXPECT_EQ(call.c, e.mode) << "call " << k;
            EXPECT_EQ(call.d, e.steps) << "call " << k;
            EXPECT_EQ(call.value, e.value) << "call " << k;
        }
        ++k;
    }
    EXPECT_EQ(k, static_cast<int>(std::size(expected)));
}

TEST_F(ProcessorTest, TapersTurnHostValuesIntoFractions)
{
    ParameterChanges changes;
    changes.set(4, 0.5); // log taper, range 0..1
    changes.set(2, 1.0); // volt/octave 20..18000
    StereoBlock block(1);
    block.data.inputParameterChanges = &changes;
    processor->process(block.data);
    // Host 0.5 on the log taper reads back as log10(5.5), about 0.740, not the linear 0.5.
    EXPECT_NEAR(plugIn()->doubles[1], std::log10(5.5), 1e-6);
    // At host value 1.0 the volt/octave control lands at about 0.99988 of its span, just short of
    // the 18000 top.
    EXPECT_NEAR((plugIn()->doubles[0] - 20.0) / (18000.0 - 20.0), 0.99988, 1e-4);
}

TEST_F(ProcessorTest, PseudoParametersReachTheMidiHooks)
{
    struct Case
    {
        ParamID id;
        double value;
        HookCall::Kind kind;
        int32_t a, b, c, d;
        float f;
    };
    // Pitch bend maps 0, 0.5 and 1 to -8192, 0 and 8191, with value -1, 0 and 1, and maps 0.25 to
    // -4095 with -0.5. The pedal reads 0.5 as off and 0.51 as on. All-notes-off shows as a
    // note-off with d set to 1, and the second assign button as control change 51.
    const Case cases[] = {
        {kPitchBendId, 0.0, HookCall::kPitchBend, 0, -8192, 0, 0, -1.0f},
        {kPitchBendId, 0.5, HookCall::kPitchBend, 0, 0, 0, 0, 0.0f},
        {kPitchBendId, 1.0, HookCall::kPitchBend, 0, 8191, 0, 0, 1.0f},
        {kPitchBendId, 0.25, HookCall::kPitchBend, 0, -4095, 0, 0, -0.5f},
        {kModWheelId, 1.0, HookCall::kModWheel, 0, 127, 0, 0, 0.0f},
        {kMidiVolumeId, 1.0, HookCall::kMidiMessage, 0, 0xB0, 7, 127, 0.0f},
        {kMidiPanId, 0.5, HookCall::kMidiMessage, 0, 0xB0, 10, 63, 0.0f},
        {kMidiExpressionId, 0.0, HookCall::kMidiMessage, 0, 0xB0, 11, 0, 0.0f},
        {kSustainPedalId, 0.5, HookCall::kMidiMessage, 0, 0xB0, 64, 0, 0.0f},
        {kSustainPedalId, 0.51, HookCall::kMidiMessage, 0, 0xB0, 64, 127, 0.0f},
        {kChannelPressureId, 1.0, HookCall::kMidiMessage, 0, 0xD0, 127, 0, 0.0f},
        {kAllNotesOffId, 1.0, HookCall::kNoteOff, 0, 0, 0, 1, 0.0f},
        {kAssignButton2Id, 1.0, HookCall::kControlChange, 51, 0, 0, 0, 0.0f},
    };
    for (const Case& c : cases)
    {
        // forget clears the recorded calls, so firstOf sees only this row's call.
        plugIn()->forget();
        ParameterChanges changes;
        changes.set(c.id, c.value);
        StereoBlock block(1);
        block.data.inputParameterChanges = &changes;
        processor->process(block.data);
        const HookCall* call = plugIn()->firstOf(c.kind);
        ASSERT_NE(call, nullptr) << "id " << c.id << " value " << c.value;
        EXPECT_EQ(call->a, c.a) << "id " << c.id;
        EXPECT_EQ(call->b, c.b) << "id " << c.id << " value " << c.value;
        EXPECT_EQ(call->c, c.c) << "id " << c.id;
        EXPECT_EQ(call->d, c.d) << "id " << c.id;
        EXPECT_FLOAT_EQ(call->value, c.f) << "id " << c.id;
    }
}

TEST_F(ProcessorTest, BypassSilencesAndReleasesAndJoystickIsStored)
{
    ParameterChanges changes;
    // A host value of 0.3 already counts as bypass on.
    changes.set(kBypassId, 0.3);
    changes.set(kJoystickXId, 0.25);
    StereoBlock block(1024);
    block.data.inputParameterChanges = &changes;
    processor->process(block.data);
    EXPECT_TRUE(processor->isBypassed());
    EXPECT_EQ(processor->getJoystickX(), 0.25);
    // The output fades (the plug-in writes its frame count) and then the instrument plays
    // nothing: silent, every voice released.
    EXPECT_GT(block.left[64], 0.0f);
    EXPECT_LT(block.left[64], 64.0f);
    EXPECT_LT(plugIn()->framesRendered, 1024u);
    // The frames rendered during the fade are kept, to check that turning bypass off adds exactly
    // one full block on top of them.
    const uint32_t rendered = plugIn()->framesRendered;
    EXPECT_EQ(block.left[1023], 0.0f);
    EXPECT_EQ(block.right[1023], 0.0f);
    const HookCall* release = plugIn()->firstOf(HookCall::kNoteOff);
    ASSERT_NE(release, nullptr);
    EXPECT_EQ(release->d, 1) << "every voice released";

    ParameterChanges off;
    off.set(kBypassId, 0.0);
    block.data.inputParameterChanges = &off;
    processor->process(block.data);
    EXPECT_FALSE(processor->isBypassed());
    // With bypass off again, all 1024 frames render.
    EXPECT_EQ(plugIn()->framesRendered, rendered + 1024u);
}

TEST_F(ProcessorTest, TempoNeedsAValidContext)
{
    struct Case
    {
        bool context;
        uint32 state;
        double tempo;
        bool delivered;
    };
    // Only rows with a context, the kTempoValid flag and a finite positive tempo deliver; 140
    // arrives as 140.0f. A missing flag, 0, -5, NaN and infinity are all dropped.
    const Case cases[] = {
        {false, 0, 0.0, false},
        {true, 0, 140.0, false},
        {true, ProcessContext::kTempoValid, 140.0, true},
        {true, ProcessContext::kTempoValid, 0.0, false},
        {true, ProcessContext::kTempoValid, -5.0, false},
        {true, ProcessContext::kTempoValid, std::nan(""), false},
        {true, ProcessContext::kTempoValid, INFINITY, false},
    };
    for (const Case& c : cases)
    {
        plugIn()->forget();
        ProcessContext context{};
        context.state = c.state;
        context.tempo = c.tempo;
        StereoBlock block(4);
        // A null processContext gives the first row's case of no context at all.
        block.data.processContext = c.context ? &context : nullptr;
        processor->process(block.data);
        EXPECT_EQ(plugIn()->countOf(HookCall::kTempo), c.delivered ? 1 : 0) << c.tempo;
        if (c.delivered)
        {
            EXPECT_EQ(plugIn()->firstOf(HookCall::kTempo)->value, static_cast<float>(c.tempo));
        }
    }
}

TEST_F(ProcessorTest, RawMidiCarrierEvents)
{
    EventList events;
    // Pitch-bend data of 0,0 and 127,127 must give the extremes -8192 and 8191, with -1.0 and 1.0;
    // channel 3 arrives in a.
    events.rawMidi(0, 3, 0xE0, 0, 0);
    events.rawMidi(0, 3, 0xE0, 127, 127);
    // Controller 1 becomes the mod-wheel hook, controller 123 a note-off that releases every
    // voice, and status 0xF8 the MIDI clock hook.
    events.rawMidi(0, 2, 0xB0, 1, 100);
    events.rawMidi(0, 2, 0xB0, 123, 0);
    events.rawMidi(0, 0, 0xF8, 0, 0);
    events.rawMidi(0, 1, 0xB0, 7, 90);
    // The same controller 7 message with the text "OTHER" or a null text is not delivered, so
    // controller 7 reaches the message hook only once.
    events.rawMidi(0, 1, 0xB0, 7, 90, u"OTHER");
    events.rawMidi(0, 1, 0xB0, 7, 90, nullptr);
    StereoBlock block(1);
    block.data.inputEvents = &events;
    processor->process(block.data);

    const CFakePlugIn& p = *plugIn();
    ASSERT_EQ(p.countOf(HookCall::kPitchBend), 2);
    // Calls are read by position, so each delivered event here must yield exactly one call, in
    // list order.
    EXPECT_EQ(p.calls[0].a, 3);
    EXPECT_EQ(p.calls[0].b, -8192);
    EXPECT_EQ(p.calls[0].value, -1.0f);
    EXPECT_EQ(p.calls[1].b, 8191);
    EXPECT_EQ(p.calls[1].value, 1.0f);
    EXPECT_EQ(p.calls[2].kind, HookCall::kModWheel);
    EXPECT_EQ(p.calls[2].b, 100);
    EXPECT_EQ(p.calls[3].kind, HookCall::kNoteOff);
    EXPECT_EQ(p.calls[3].d, 1);
    EXPECT_EQ(p.calls[4].kind, HookCall::kMidiClock);
    ASSERT_EQ(p.countOf(HookCall::kMidiMessage), 1); // other texts do nothing
    EXPECT_EQ(p.calls[5].c, 7);
}

TEST(ProcessorRawMidi, OtherControllersNeedPassAllMidi)
{
    // The factory builds the default fake and turns its passAllMidi off, so this Processor gets a
    // plug-in that declines other controllers.
    makeTestPlugIn = [] {
        auto* p = static_cast<CFakePlugIn*>(makeDefaultFakePlugIn());
        p->passAllMidi = false;
        return static_cast<CPlugIn*>(p);
    };
    auto* processor = new Processor;
    processor->initialize(nullptr);
    processor->setActive(true);
    EventList events;
    events.rawMidi(0, 1, 0xB0, 7, 90);
    StereoBlock block(1);
    block.data.inputEvents = &events;
    processor->process(block.data);
    // With passAllMidi off, controller 7 never reaches the message hook.
    EXPECT_EQ(static_cast<CFakePlugIn*>(processor->getPlugIn())->countOf(HookCall::kMidiMessage), 0);
    processor->release();
    // Restores the default factory, so later processors again build the ordinary fake.
    makeTestPlugIn = makeDefaultFakePlugIn;
}

TEST_F(ProcessorTest, NoteOffAndPolyPressure)
{
    EventList events;
    // A note-off at velocity 0 gives c of 0 and d of 0, unlike the d of 1 that marks releasing
    // every voice.
    events.noteOff(0, 60, 0.0f);
    // Poly pressure of 1.0 on channel 2, pitch 64, becomes message 0xA0 with 2 in a, 64 in c and
    // 127 in d.
    Event pressure{};
    pressure.type = Event::kPolyPressureEvent;
    pressure.polyPressure.channel = 2;
    pressure.polyPressure.pitch = 64;
    pressure.polyPressure.pressure = 1.0f;
    events.addEvent(pressure);
    StereoBlock block(1);
    block.data.inputEvents = &events;
    processor->process(block.data);
    const CFakePlugIn& p = *plugIn();
    EXPECT_EQ(p.calls[0].kind, HookCall::kNoteOff);
    EXPECT_EQ(p.calls[0].c, 0);
    EXPECT_EQ(p.calls[0].d, 0);
    EXPECT_EQ(p.calls[1].kind, HookCall::kMidiMessage);
    EXPECT_EQ(p.calls[1].a, 2);
    EXPECT_EQ(p.calls[1].b, 0xA0);
    EXPECT_EQ(p.calls[1].c, 64);
    EXPECT_EQ(p.calls[1].d, 127);
}

// A point that is not finite is no value: it replaces neither the point before it in its
// step nor a change kept from a block that could not take the lock.
TEST_F(ProcessorTest, PointsThatAreNotFiniteReplaceNoValue)
{
    // Each refused value runs the same four phases, starting from a known Float of 1.0.
    for (const double refused : {std::nan(""), double(INFINITY), -double(INFINITY)})
    {
        ParameterChanges start;
        start.set(1, 0.1);
        StereoBlock first(32);
        first.data.inputParameterChanges = &start;
        processor->process(first.data);
        ASSERT_EQ(plugIn()->floats[0], 1.0f);

        ParameterChanges sameStep;
        int32 index = 0;
        int32 point = 0;
        IParamValueQueue* queue = sameStep.addParameterData(1, index);
        // 0.3 at offset 0 and the refused point at 5 share step 0. The refused point is dropped,
        // leaving 3.0.
        queue->addPoint(0, 0.3, point);
        queue->addPoint(5, refused, point);
        StereoBlock block(32);
        block.data.inputParameterChanges = &sameStep;
        processor->process(block.data);
        EXPECT_EQ(plugIn()->floats[0], 3.0f) << refused;

        ParameterChanges kept;
        kept.set(1, 0.4);
        ParameterChanges later;
        later.set(1, refused);
        StereoBlock lockedOut(32);
        // With the lock held, both blocks are locked out and stored. The later refused value must
        // not overwrite the kept 0.4, so the next unlocked block applies 4.0.
        plugIn()->audioLock.lock();
        lockedOut.data.inputParameterChanges = &kept;
        processor->process(lockedOut.data);
        lockedOut.data.inputParameterChanges = &later;
        processor->process(lockedOut.data);
        plugIn()->audioLock.unlock();
        // next carries no changes, so any value applied in it comes from the stored blocks.
        StereoBlock next(32);
        processor->process(next.data);
        EXPECT_EQ(plugIn()->floats[0], 4.0f) << refused;

        // One queue ending in the refused point, held over: its last finite point applies,
        // as it does in a block that takes the lock.
        ParameterChanges endsRefused;
        // index and point are reused, since addParameterData and addPoint write them as
        // out-parameters.
        IParamValueQueue* held = endsRefused.addParameterData(1, index);
        held->addPoint(0, 0.25, point);
        // The queue ends in the refused point after 0.25, so its last finite point, 0.25, applies
        // as 2.5 when the stored block is replayed.
        held->addPoint(9, refused, point);
        StereoBlock heldOver(32);
        heldOver.data.inputParameterChanges = &endsRefused;
        plugIn()->audioLock.lock();
        processor->process(heldOver.data);
        plugIn()->audioLock.unlock();
        processor->process(next.data);
        EXPECT_EQ(plugIn()->floats[0], 2.5f) << refused;
    }
}

TEST_F(ProcessorTest, RefusesOutputsItCannotWriteSafely)
{
    float left[8] = {};
    // Both channel pointers are null: process still returns kResultOk but renders nothing.
    float* onlyNull[2] = {nullptr, nullptr};
    AudioBusBuffers bus;
    bus.numChannels = 2;
    bus.channelBuffers32 = onlyNull;
    ProcessData data;
    data.numSamples = 8;
    data.numOutputs = 1;
    data.outputs = &bus;
    EXPECT_EQ(processor->process(data), kResultOk);
    EXPECT_EQ(plugIn()->framesRendered, 0u);

    // On a single-channel bus, the block renders all 8 frames into left alone, and left[7] reads
    // 7.
    float* mono[1] = {left};
    bus.numChannels = 1;
    bus.channelBuffers32 = mono;
    processor->process(data); // one channel: left only, nothing written past it
    EXPECT_EQ(plugIn()->framesRendered, 8u);
    EXPECT_EQ(left[7], 7.0f);

    // With no output bus the block renders nothing, so framesRendered stays at 8.
    data.numOutputs = 0;
    processor->process(data);
    EXPECT_EQ(plugIn()->framesRendered, 8u);
}

TEST_F(ProcessorTest, LockedOutBlockIsSilentAndKeepsItsInput)
{
    ParameterChanges changes;
    changes.set(1, 0.2);
    changes.set(1, 0.4);
    EventList events;
    events.noteOn(5, 60, 1.0f);
    events.noteOff(40, 60);
    ProcessContext context{};
    context.state = ProcessContext::kTempoValid;
    context.tempo = 90.0;
    StereoBlock block(64);
    block.data.inputParameterChanges = &changes;
    block.data.inputEvents = &events;
    block.data.processContext = &context;

    plugIn()->audioLock.lock(); // the UI thread is mid-change
    processor->process(block.data);
    plugIn()->audioLock.unlock();
    // While locked out, process makes no plug-in call and leaves zeros across the output.
    EXPECT_EQ(plugIn()->callCount, 0);
    EXPECT_EQ(plugIn()->framesRendered, 0u);
    EXPECT_EQ(block.left[10], 0.0f);
    EXPECT_EQ(block.right[63], 0.0f);

    // The next block replays the stored input: 0.4 as 4.0, one tempo call, and both notes. The
    // note-off lands at frame 0 instead of its offset of 40.
    StereoBlock next(16);
    processor->process(next.data);
    EXPECT_EQ(plugIn()->floats[0], 4.0f);
    EXPECT_EQ(plugIn()->countOf(HookCall::kTempo), 1);
    EXPECT_EQ(plugIn()->countOf(HookCall::kNoteOn), 1);
    EXPECT_EQ(plugIn()->countOf(HookCall::kNoteOff), 1); // no hanging note
    EXPECT_EQ(plugIn()->firstOf(HookCall::kNoteOff)->frame, 0u);
}

TEST_F(ProcessorTest, ProcessAllocatesNothing)
{
    ParameterChanges changes;
    changes.set(1, 0.5);
    changes.set(2, 0.5);
    changes.set(kPitchBendId, 0.7);
    EventList events;
    events.noteOn(3, 60, 1.0f);
    events.rawMidi(10, 0, 0xB0, 7, 1);
    events.noteOff(70, 60);
    ProcessContext context{};
    context.state = ProcessContext::kTempoValid;
    context.tempo = 120.0;
    StereoBlock block(256);
    block.data.inputParameterChanges = &changes;
    block.data.inputEvents = &events;
    block.data.processContext = &context;
    ParameterChanges output;
    block.data.outputParameterChanges = &output;

    int allocations = 0;
    {
        // First proves that the counter sees an allocation; otherwise the zero below would prove
        // nothing.
        AllocationScope probe;
        std::vector<int> grown;
        grown.push_back(1);
        ASSERT_GE(probe.count(), 1) << "the counter must see allocations";
    }
    {
        // The scope covers a normal block, a locked-out block that stores its input, and the block
        // that replays it. None of the three may allocate.
        AllocationScope scope;
        processor->process(block.data);
        plugIn()->audioLock.lock();
        processor->process(block.data); // locked out: stores the block
        plugIn()->audioLock.unlock();
        processor->process(block.data); // replays it
        allocations = scope.count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(plugIn()->countOf(HookCall::kNoteOn), 3); // the stored one and two live ones
}

TEST_F(ProcessorTest, DenormalModeIsScopedToProcess)
{
    const unsigned int before = _mm_getcsr();
    // Probe reads MXCSR from inside processFrame, while process is running.
    struct Probe : CFakePlugIn
    {
        bool processFrame(float*, float* out, uint32_t, uint32_t) override
        {
            csr = _mm_getcsr();
            out[0] = out[1] = 0.0f;
            return true;
        }
        unsigned int csr = 0;
    };
    makeTestPlugIn = [] {
        auto* p = new Probe;
        p->isInstrument = true;
        return static_cast<CPlugIn*>(p);
    };
    auto* probeProcessor = new Processor;
    probeProcessor->initialize(nullptr);
    StereoBlock block(2);
    probeProcessor->process(block.data);
    const auto* probe = static_cast<Probe*>(probeProcessor->getPlugIn());
    // 0x8040 holds the flush-to-zero and denormals-are-zero bits. Both must be set during the
    // frame, and the register must hold its earlier value after process returns.
    EXPECT_EQ(probe->csr & 0x8040u, 0x8040u);
    EXPECT_EQ(_mm_getcsr(), before);
    probeProcessor->release();
}

// Grid steps with nothing to dispatch between them render in one call, up to the longest the
// plug-in takes; an event, a parameter point or a bypass fade keeps the steps apart.
TEST_F(ProcessorTest, StepsWithNothingBetweenThemRenderInOneCall)
{
    // Recorder logs the frame count of each render call, whether through the frame path or the
    // buffer path.
    struct Recorder : CFakePlugIn
    {
        void processFrames(float* left, float* right, uint32_t frames) override
        {
            lengths.push_back(static_cast<int>(frames));
            CFakePlugIn::processFrames(left, right, frames);
        }
        bool processChannelBuffers(float** in, float** out, uint32_t channels, uint32_t frames) override
        {
            lengths.push_back(static_cast<int>(frames));
            return CFakePlugIn::processChannelBuffers(in, out, channels, frames);
        }
        std::vector<int> lengths;
    };
    // With 32-frame grid steps, the longest merged call is 128 frames.
    static_assert(CPlugIn::kMaxSubBlockFrames == 4 * CPlugIn::kGridFrames, "the lengths below");
    struct Case
    {
        const char* name;
        int32 frames;
        int32 eventAt; // -1: none
        int32 pointAt; // -1: none
        bool buffers;  // the plug-in takes buffer calls
        bool bypass;   // bypass switched on at the block's start
        std::vector<int> lengths;
    };
    // For the event at 100, the event moves to step 96, so frames 0..95 render as 96, then 96..223
    // as 128, then 224..299 as 76. A point at 40 splits at 32, the start of its step. Buffer calls
    // get one call per 32-frame step. A bypass fade renders one step and then no call.
    const Case cases[] = {
        {"no event", 300, -1, -1, false, false, {128, 128, 44}},
        {"an event at 100", 300, 100, -1, false, false, {96, 128, 76}},
        {"an event at 0 and a point at 40", 100, 0, 40, false, false, {32, 68}},
        {"a short block", 20, -1, -1, false, false, {20}},
        {"buffer calls", 100, -1, -1, true, false, {32, 32, 32, 4}},
        {"a bypass fading out", 100, -1, -1, false, true, {32}}, // then silence, no call
    };
    // Static, because the factory lambda below has no captures and can reach the case's flag only
    // this way.
    static bool buffers = false;
    for (const Case& c : cases)
    {
        buffers = c.buffers;
        makeTestPlugIn = [] {
            auto* p = new Recorder;
            p->isInstrument = true;
            p->wantsBufferCalls = buffers;
            p->addControl(zarn::kControlFloat, 0.0f, 1.0f, "Level");
            return static_cast<CPlugIn*>(p);
        };
        auto* recorded = new Processor;
        recorded->initialize(nullptr);
        EventList events;
        if (c.eventAt >= 0)
            events.noteOn(c.eventAt, 60, 1.0f);
        ParameterChanges changes;
        int32 index = 0;
        int32 point = 0;
        if (c.pointAt >= 0)
            changes.addParameterData(0, index)->addPoint(c.pointAt, 0.5, point);
        if (c.bypass)
            changes.addParameterData(kBypassId, index)->addPoint(0, 1.0, point);
        StereoBlock block(c.frames);
        block.data.inputEvents = &events;
        block.data.inputParameterChanges = &changes;
        recorded->process(block.data);
        auto* recorder = static_cast<Recorder*>(recorded->getPlugIn());
        EXPECT_EQ(recorder->lengths, c.lengths) << c.name;
        if (c.eventAt >= 0)
        {
            ASSERT_NE(recorder->firstOf(HookCall::kNoteOn), nullptr) << c.name;
            // The note-on goes out at its offset rounded down to a multiple of 32.
            EXPECT_EQ(recorder->firstOf(HookCall::kNoteOn)->frame, static_cast<uint32_t>(c.eventAt / 32 * 32))
                << c.name;
        }
        recorded->release();
    }
}

TEST_F(ProcessorTest, InstrumentInputFrameIsSilentAtEverySubBlock)
{
    // A plug-in that scribbles on its input frame sees silence again at each sub-block.
    struct Scribbler : CFakePlugIn
    {
        // Records the input it was handed, then overwrites it with 1.0. A later frame therefore
        // sees 1.0 unless the processor cleared the input first.
        bool processFrame(float* in, float* out, uint32_t, uint32_t) override
        {
            if (seen < 64)
                inputs[seen++] = in[0];
            in[0] = in[1] = 1.0f;
            out[0] = out[1] = 0.0f;
            return true;
        }
        float inputs[64] = {};
        int seen = 0;
    };
    makeTestPlugIn = [] {
        auto* p = new Scribbler;
        p->isInstrument = true;
        return static_cast<CPlugIn*>(p);
    };
    auto* scribbleProcessor = new Processor;
    scribbleProcessor->initialize(nullptr);
    StereoBlock block(40);
    scribbleProcessor->process(block.data);
    const auto* scribbler = static_cast<Scribbler*>(scribbleProcessor->getPlugIn());
    ASSERT_EQ(scribbler->seen, 40);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(scribbler->inputs[i], (i == 0 || i == 32) ? 0.0f : 1.0f) << "frame " << i;
    scribbleProcessor->release();
}

namespace {

// Builds an effect whose controls are a meter, a Gain float and a second meter, in that order.
CPlugIn* makeMeteredEffect()
{
    auto* p = new CFakePlugIn;
    p->isInstrument = false;
    CControlDescriptor& meter = p->addControl(zarn::kControlNone, 0.0f, 1.0f, "Meter");
    meter.controlType = zarn::kControlTypeMeter;
    // Both meters point at the fake's one meter field, so one value feeds two reported parameters.
    meter.meterVariable = &p->meter;
    p->addControl(zarn::kControlFloat, 0.0f, 1.0f, "Gain");
    CControlDescriptor& second = p->addControl(zarn::kControlNone, 0.0f, 1.0f, "Meter2");
    second.controlType = zarn::kControlTypeMeter;
    second.meterVariable = &p->meter;
    return p;
}

} // namespace

TEST_F(ProcessorTest, EffectBypassCopiesAndMetersReportAtOffsetZero)
{
    // The fixture's processor is torn down, and the fixture starts again with the metered effect.
    processor->terminate();
    processor->release();
    processor = nullptr;
    start(makeMeteredEffect);
    // The meters sit at control indexes 0 and 2, skipping Gain.
    EXPECT_EQ(processor->getMeterIndices(), (std::vector<int32>{0, 2}));
    SpeakerArrangement mono = SpeakerArr::kMono;
    // Mono in and mono out, so the bus records below carry one channel each.
    ASSERT_EQ(processor->setBusArrangements(&mono, 1, &mono, 1), kResultOk);

    float in[4] = {1, 2, 3, 4};
    float out[4] = {};
    float* inChannels[1] = {in};
    float* outChannels[1] = {out};
    AudioBusBuffers inBus, outBus;
    inBus.numChannels = outBus.numChannels = 1;
    inBus.channelBuffers32 = inChannels;
    outBus.channelBuffers32 = outChannels;
    ParameterChanges changes;
    changes.set(kBypassId, 1.0);
    ParameterChanges meters;
    ProcessData data;
    data.numSamples = 4;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    data.inputParameterChanges = &changes;
    data.outputParameterChanges = &meters;
    plugIn()->meter = 0.8f;
    processor->process(data);
    // Bypassed, the effect copies its input: out[3] equals in[3], 4.
    EXPECT_EQ(out[3], 4.0f);
    ASSERT_EQ(meters.count, 2);
    EXPECT_EQ(meters.queues[1].id, 2u);
    EXPECT_EQ(meters.queues[1].offsets[0], 0);
    // While bypassed, the second meter reports 0 at offset 0, even though the meter field holds
    // 0.8.
    EXPECT_EQ(meters.queues[1].values[0], 0.0);

    ParameterChanges unbypass;
    unbypass.set(kBypassId, 0.0);
    ParameterChanges meters2;
    data.inputParameterChanges = &unbypass;
    data.outputParameterChanges = &meters2;
    processor->process(data);
    // Once unbypassed, the plug-in renders with the one mono channel, and the first meter reports
    // 0.8 at offset 0.
    EXPECT_EQ(plugIn()->lastFrameChannels[0], 1u);
    ASSERT_EQ(meters2.count, 2);
    EXPECT_EQ(meters2.queues[0].offsets[0], 0);
    EXPECT_FLOAT_EQ(static_cast<float>(meters2.queues[0].values[0]), 0.8f);
}

namespace {

// Builds an effect with a single Gain float control and no meters.
CPlugIn* makeStereoEffect()
{
    auto* p = new CFakePlugIn;
    p->isInstrument = false;
    p->addControl(zarn::kControlFloat, 0.0f, 1.0f, "Gain");
    return p;
}

} // namespace

// Some hosts give their channel count as the number of buses, with a single bus record
// behind it: no path of a block reads or writes past the buses the plug-in declared (the
// record past the one given lies on a page that faults).
TEST_F(ProcessorTest, BlocksTouchOnlyTheBusesThePlugInDeclared)
{
    // silenceFlags is what the single output bus must show after a nonempty block. It is 0 once
    // the plug-in or bypass wrote output, and 3, both channels silent, when locked out or with no
    // plug-in.
    struct Case
    {
        const char* name;
        CPlugIn* (*make)();
        int32 frames;
        bool lockedOut;
        bool bypass;
        uint64 silenceFlags; // of the one output bus afterwards
    };
    // The last row's factory returns null, giving a Processor with no plug-in that must still
    // answer kResultOk and mark its output silent.
    const Case cases[] = {
        {"instrument block", makeDefaultFakePlugIn, 40, false, false, 0},
        {"instrument flush", makeDefaultFakePlugIn, 0, false, false, 0},
        {"instrument locked out", makeDefaultFakePlugIn, 40, true, false, 3},
        {"effect block", makeStereoEffect, 40, false, false, 0},
        {"effect bypassed", makeStereoEffect, 40, false, true, 0},
        {"effect flush", makeStereoEffect, 0, false, false, 0},
        {"effect locked out", makeStereoEffect, 40, true, false, 3},
        {"no plug-in", [] { return static_cast<CPlugIn*>(nullptr); }, 40, false, false, 3},
    };
    for (const Case& c : cases)
        for (const int32 hostCount : {2, 8})
        {
            const std::string name = std::string(c.name) + ", host count " + std::to_string(hostCount);
            makeTestPlugIn = c.make;
            auto* host = new Processor;
            host->initialize(nullptr);
            // Realtime processing, 32-bit samples, at most 1024 frames per block, at 44.1 kHz.
            ProcessSetup setup{kRealtime, kSample32, 1024, 44100.0};
            host->setupProcessing(setup);
            host->setActive(true);

            float in[2][64];
            float out[2][64];
            // Output starts at 7.0 and input at 0.25, so both a write and a bypass copy show in
            // the samples.
            for (int i = 0; i < 64; ++i)
            {
                in[0][i] = in[1][i] = 0.25f;
                out[0][i] = out[1][i] = 7.0f;
            }
            float* inChannels[2] = {in[0], in[1]};
            float* outChannels[2] = {out[0], out[1]};
            BusAtPageEnd inputs, outputs;
            ASSERT_NE(inputs.bus, nullptr);
            ASSERT_NE(outputs.bus, nullptr);
            inputs.bus->numChannels = outputs.bus->numChannels = 2;
            inputs.bus->channelBuffers32 = inChannels;
            outputs.bus->channelBuffers32 = outChannels;
            // 0xF0 matches no expected outcome, so a field left unwritten fails the check.
            outputs.bus->silenceFlags = 0xF0;
            ParameterChanges changes;
            changes.set(0, 0.5);
            if (c.bypass)
                changes.set(kBypassId, 1.0);
            EventList events;
            events.noteOn(0, 60, 1.0f);
            ProcessData data;
            data.numSamples = c.frames;
            data.numInputs = data.numOutputs = hostCount;
            data.inputs = inputs.bus;
            data.outputs = outputs.bus;
            data.inputParameterChanges = &changes;
            data.inputEvents = &events;

            auto* plugIn = static_cast<CFakePlugIn*>(host->getPlugIn());
            // Holding the lock sends the block down the locked-out path.
            if (c.lockedOut)
                plugIn->audioLock.lock();
            EXPECT_EQ(host->process(data), kResultOk) << name;
            if (c.lockedOut)
                plugIn->audioLock.unlock();
            // A zero-frame flush is not checked for silence flags.
            if (c.frames > 0)
            {
                EXPECT_EQ(outputs.bus->silenceFlags, c.silenceFlags) << name;
            }
            // framesRendered is not checked when locked out or with no plug-in; a bypassed effect
            // renders 0 frames.
            if (plugIn != nullptr && !c.lockedOut)
            {
                EXPECT_EQ(plugIn->framesRendered, static_cast<uint32_t>(c.bypass ? 0 : c.frames)) << name;
            }
            if (c.bypass)
            {
                // Bypassed, the effect copies the 0.25 input into the second output channel up to
                // the block's last frame, 39.
                EXPECT_EQ(out[1][39], 0.25f) << name;
            }
            host->terminate();
            host->release();
        }
}

} // namespace zarn::test
