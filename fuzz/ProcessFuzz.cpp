// process() with host input drawn from the bytes: sample rate, block sizes, tempo,
// parameter changes (any id, values in and beyond 0..1) and events (out-of-range pitches,
// channels, velocities and sample offsets, raw MIDI carriers). Every block must render
// finite samples and leave every float and double control inside its range.

#include "fuzz/FuzzSupport.h"
#include "tests/support/HostDoubles.h"

#include <cmath>
#include <limits>

namespace {

using namespace zarn::fuzz;
using namespace Steinberg::Vst::Mesk2VST3;

// Blocks stay short: rendering is what a run spends its time on, and every path through
// the block (offsets, splits, flushes) is there at any size.
constexpr int32 kMaxBlock = 64;
// What an instability needs to show: a runaway filter or feedback loop leaves the
// finite range within a few dozen samples of its start.
constexpr int32 kTailFrames = 64;
// Most inputs keep the start-up rate: a change of rate sizes the delay lines afresh (up to
// megabytes at the highest rates), which would cost more than the rest of the input.
constexpr double kRates[] = {44100.0, 48000.0, 22050.0, 96000.0, 192000.0, 8000.0, 11025.0, 384000.0};

ParamID drawParameterId(ByteReader& in)
{
    static constexpr ParamID kPseudo[] = {
        kPitchBendId,     kModWheelId,        kMidiVolumeId,  kMidiPanId,  kMidiExpressionId,
        kSustainPedalId,  kChannelPressureId, kAllNotesOffId, kBypassId,   kAssignButton1Id,
        kAssignButton2Id, kAssignButton3Id,   kAlphaWheelId,  kLcdValueId, kJoystickXId,
        kJoystickYId,     kFactoryPresetsId};
    switch (in.below(4))
    {
    case 0:
    case 1:
        return in.below(130); // the controls
    case 2:
        return kPseudo[in.below(sizeof kPseudo / sizeof kPseudo[0])];
    default:
        return in.raw<ParamID>();
    }
}

ParamValue drawParameterValue(ByteReader& in)
{
    switch (in.below(8))
    {
    case 0:
        return in.raw<double>(); // anything, non-finite included
    case 1:
        return in.below(2) ? 1.0 : 0.0;
    case 2:
        return 4.0 * in.unit() - 2.0; // beyond the normalized range
    default:
        return in.unit();
    }
}

int16 drawPitch(ByteReader& in)
{
    return in.below(4) == 0 ? in.raw<int16>() : static_cast<int16>(in.below(128));
}

int32 drawOffset(ByteReader& in, int32 frames)
{
    if (in.below(4) == 0)
        return in.raw<int32>();
    return frames > 0 ? static_cast<int32>(in.below(static_cast<uint32>(frames))) : 0;
}

void drawEvent(ByteReader& in, int32 frames, zarn::test::EventList& events)
{
    Event e{};
    e.busIndex = in.below(3) == 0 ? in.raw<int32>() : 0;
    e.sampleOffset = drawOffset(in, frames);
    const int16 channel = in.below(4) == 0 ? in.raw<int16>() : static_cast<int16>(in.below(16));
    // Velocities and pressures: mostly 0..1, sometimes beyond or not a number at all.
    const float amount = in.below(8) == 0 ? in.raw<float>() : static_cast<float>(1.5 * in.unit() - 0.25);
    switch (in.below(5))
    {
    case 0:
    case 1:
        e.type = Event::kNoteOnEvent;
        e.noteOn = {channel, drawPitch(in), 0.0f, amount, in.raw<int32>(), in.raw<int32>()};
        break;
    case 2:
        e.type = Event::kNoteOffEvent;
        e.noteOff = {channel, drawPitch(in), amount, in.raw<int32>(), 0.0f};
        break;
    case 3:
        e.type = Event::kPolyPressureEvent;
        e.polyPressure = {channel, drawPitch(in), amount, in.raw<int32>()};
        break;
    default:
        events.rawMidi(e.sampleOffset, channel, in.raw<int16>(), in.raw<int16>(), in.raw<uint16>());
        return;
    }
    events.addEvent(e);
}

void drawContext(ByteReader& in, ProcessContext& context)
{
    context = ProcessContext{};
    context.state = in.below(4) == 0 ? in.raw<uint32>() : ProcessContext::kTempoValid;
    switch (in.below(4))
    {
    case 0:
        context.tempo = in.raw<double>();
        break;
    case 1:
        context.tempo = in.below(2) ? 0.0 : -120.0;
        break;
    default:
        context.tempo = 20.0 + 400.0 * in.unit();
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One instance for the whole run, reset between inputs as a host reuses an instance.
    static HostedProcessor host(44100.0, kMaxBlock);
    static const std::vector<unsigned char> startup = host.state();
    ByteReader in(data, size);
    const uint32 rate = in.below(4 * (sizeof kRates / sizeof kRates[0]));
    host.reset(rate < sizeof kRates / sizeof kRates[0] ? kRates[rate] : 44100.0, startup);
    const int blocks = 1 + static_cast<int>(in.below(8));
    for (int block = 0; block < blocks && !in.empty(); ++block)
    {
        const int32 frames = in.below(8) == 0 ? 0 : static_cast<int32>(in.below(kMaxBlock + 1));
        // Reused: they are large and every field that counts is set again.
        static zarn::test::ParameterChanges changes;
        changes.count = 0;
        for (uint32 n = in.below(12); n > 0; --n)
            changes.set(drawParameterId(in), drawParameterValue(in), drawOffset(in, frames));
        static zarn::test::EventList events;
        events.count = 0;
        for (uint32 n = in.below(24); n > 0; --n)
            drawEvent(in, frames, events);
        ProcessContext context;
        drawContext(in, context);
        if (!host.process(frames, &events, &changes, in.below(8) == 0 ? nullptr : &context))
            fail("non-finite sample in block", block);
        requireControlsInRange(*host->getPlugIn(), false);
    }
    // Let whatever was started ring on for a moment: many instabilities blow up at once.
    if (!host.process(kTailFrames))
        fail("non-finite sample in the tail");
    return 0;
}
