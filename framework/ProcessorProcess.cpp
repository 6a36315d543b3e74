#include "framework/FastApprox.h"
#include "framework/Processor.h"
#include "framework/ProcessorValues.h"

#include "vst3/IEventList.h"
#include "vst3/IParamValueQueue.h"
#include "vst3/IParameterChanges.h"

#include "platform/Denormals.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace Steinberg::Vst::Mesk2VST3 {

// ---- audio thread: no allocation, no blocking lock, no I/O ----

namespace {

static_assert(kSubBlockFrames <= static_cast<int32>(CPlugIn::kMaxSubBlockFrames));

// Silent input channels for instruments: one sub-block long, shared and never written.
float silentLeft[kSubBlockFrames] = {};
float silentRight[kSubBlockFrames] = {};
float* silentInputs[2] = {silentLeft, silentRight};

class ScopedTryLock
{
public:
    explicit ScopedTryLock(zarn::AudioLock& lock) : lock(lock), owns(lock.tryLock()) {}
    ~ScopedTryLock()
    {
        if (owns)
            lock.unlock();
    }
    ScopedTryLock(const ScopedTryLock&) = delete;
    ScopedTryLock& operator=(const ScopedTryLock&) = delete;
    bool ownsLock() const { return owns; }

private:
    zarn::AudioLock& lock;
    bool owns;
};

constexpr char16_t kRawMidiText[] = u"ZIMBMIDI";

bool isRawMidiCarrier(const Event& event)
{
    if (event.type != Event::kChordEvent || event.chord.text == nullptr)
        return false;
    for (size_t i = 0; i < sizeof kRawMidiText / sizeof kRawMidiText[0]; ++i)
        if (event.chord.text[i] != kRawMidiText[i])
            return false;
    return true;
}

// A normalized value as a 7-bit MIDI value. Hosts can send values beyond 0..1 (and
// velocities that are not numbers); converting those to int would be undefined.
int32 midiValue(ParamValue value)
{
    const ParamValue unit = value > 1.0 ? 1.0 : (value > 0.0 ? value : 0.0);
    return static_cast<int32>(static_cast<float>(unit) * 127.0f);
}

uint8 low8(int32 value)
{
    return static_cast<uint8>(value & 0xFF);
}

// The buses of a block that may be touched: the plug-in's own, as far as the host lists them.
// Some hosts count channels where buses are meant (numOutputs 2 for one stereo bus record):
// past the declared buses lies the host's memory, not a bus.
int32 busesToTouch(const AudioBusBuffers* buses, int32 hostCount, const BusList& declared)
{
    if (buses == nullptr || hostCount < 1)
        return 0;
    return hostCount < declared.size() ? hostCount : declared.size();
}

// Output channels 0 and 1 of bus 0 when the host gave usable buffers; null otherwise.
bool stereoOutputs(const ProcessData& data, int32 outputBuses, float*& left, float*& right)
{
    left = right = nullptr;
    if (outputBuses < 1)
        return false;
    const AudioBusBuffers& bus = data.outputs[0];
    if (bus.numChannels < 1 || bus.channelBuffers32 == nullptr || bus.channelBuffers32[0] == nullptr)
        return false;
    left = bus.channelBuffers32[0];
    right = bus.numChannels >= 2 ? bus.channelBuffers32[1] : nullptr;
    return true;
}

void clearOutputs(ProcessData& data, int32 outputBuses)
{
    if (data.numSamples <= 0)
        return;
    for (int32 b = 0; b < outputBuses; ++b)
    {
        const AudioBusBuffers& bus = data.outputs[b];
        if (bus.channelBuffers32 == nullptr)
            continue;
        for (int32 c = 0; c < bus.numChannels; ++c)
            if (bus.channelBuffers32[c] != nullptr)
                std::memset(bus.channelBuffers32[c], 0, sizeof(float) * static_cast<size_t>(data.numSamples));
    }
}

// Marks each output channel whose block is all zeros as silent and clears the mark of
// every other one: hosts skip work downstream of a silent channel, and a mark left from
// an earlier block must not hide sound.
// Whether every sample is +0 or -0. A sounding channel shows at its first sample most
// often; a silent one is read whole without a branch per sample: the bits or-ed eight
// samples at a time (GCC at -O2 leaves a loop of single floats scalar), the sign bits
// masked at the end.
bool allZero(const float* samples, int32 count)
{
    if (count > 0 && samples[0] != 0.0f)
        return false;
    uint64 bits = 0;
    int32 i = 0;
    for (; i + 8 <= count; i += 8)
    {
        uint64 a = 0, b = 0, c = 0, d = 0;
        std::memcpy(&a, samples + i, sizeof a);
        std::memcpy(&b, samples + i + 2, sizeof b);
        std::memcpy(&c, samples + i + 4, sizeof c);
        std::memcpy(&d, samples + i + 6, sizeof d);
        bits |= (a | b) | (c | d);
    }
    for (; i < count; ++i)
    {
        uint32 word = 0;
        std::memcpy(&word, samples + i, sizeof word);
        bits |= word;
    }
    return (bits & 0x7fffffff7fffffffull) == 0;
}

void markSilentOutputs(ProcessData& data, int32 outputBuses)
{
    for (int32 b = 0; b < outputBuses; ++b)
    {
        AudioBusBuffers& bus = data.outputs[b];
        uint64 silent = 0;
        for (int32 c = 0; c < bus.numChannels && c < 64; ++c)
        {
            const float* samples = bus.channelBuffers32 != nullptr ? bus.channelBuffers32[c] : nullptr;
            if (samples == nullptr)
                continue;
            if (allZero(samples, data.numSamples))
                silent |= uint64(1) << c;
        }
        bus.silenceFlags = silent;
    }
}

// Only a queue's last point counts: every change takes effect at the start of the block. A
// point that is not finite is no change, so the one before it stays, as it does when the
// points are applied one by one.
bool lastPointOf(IParamValueQueue* queue, ParamValue& value)
{
    if (queue == nullptr)
        return false;
    for (int32 k = queue->getPointCount() - 1; k >= 0; --k)
    {
        int32 offset = 0;
        ParamValue point = 0.0;
        if (queue->getPoint(k, offset, point) != kResultOk)
            return false;
        if (std::isfinite(point))
        {
            value = point;
            return true;
        }
    }
    return false;
}

// The host tempo when the block carries a valid, finite, positive one.
bool hostTempoOf(const ProcessData& data, float& tempo)
{
    const ProcessContext* context = data.processContext;
    if (context == nullptr || (context->state & ProcessContext::kTempoValid) == 0)
        return false;
    tempo = static_cast<float>(context->tempo);
    return std::isfinite(tempo) && tempo > 0.0f;
}

} // namespace

float Processor::normalizedToVoltOctaveFraction(float normalizedValue, const CControlDescriptor& control)
{
    const float m = control.minValue;
    const float M = control.maxValue;
    if (M == m || m == 0.0f) // a one-value range, or no octaves to count from 0
        return 0.0f;
    const float octaves = fastLog2(M / m);
    const float exponent =
        static_cast<float>(static_cast<double>(octaves) * static_cast<double>(normalizedValue));
    const float power = fastPow2(exponent);
    return (power * m - m) / (M - m);
}

float Processor::voltOctaveToNormalized(float plainValue, const CControlDescriptor& control)
{
    const float m = control.minValue;
    if (m == 0.0f)
        return 0.0f;
    const float q = plainValue / m;
    const float r = control.maxValue / m;
    const double octaves = fastLog2(r);
    if (octaves == 0.0)
        return 0.0f;
    return static_cast<float>(static_cast<double>(fastLog2(q)) / octaves);
}

tresult Processor::process(ProcessData& data)
{
    // Buffers of doubles were never agreed to (setupProcessing refuses them).
    if (data.symbolicSampleSize != kSample32)
        return kInvalidArgument;
    const zarn::ScopedDenormalsOff denormalsOff;
    const int32 outputBuses = busesToTouch(data.outputs, data.numOutputs, audioOutputs);
    if (plugIn == nullptr)
    {
        clearOutputs(data, outputBuses);
        markSilentOutputs(data, outputBuses);
        return kResultOk;
    }
    const ScopedTryLock lock(plugIn->audioLock);
    if (!lock.ownsLock())
    {
        // The UI thread is changing the plug-in: render silence, keep this block's input.
        stashBlock(data);
        clearOutputs(data, outputBuses);
        markSilentOutputs(data, outputBuses);
        return kResultOk;
    }
    flushCall = data.numSamples <= 0;
    applyPending();
    const tresult result = plugIn->isInstrument ? processInstrument(data) : processEffect(data);
    if (!flushCall)
        ++audioBlocks;
    return result;
}

void Processor::applyHostTempo(const ProcessData& data)
{
    float tempo = 0.0f;
    if (hostTempoOf(data, tempo))
        plugIn->setHostTempo(tempo);
}

bool Processor::processParameterChanges(ProcessData& data)
{
    applyHostTempo(data);
    IParameterChanges* changes = data.inputParameterChanges;
    if (changes == nullptr)
        return false;
    const int32 count = changes->getParameterCount();
    bool applied = false;
    for (int32 i = 0; i < count; ++i)
    {
        IParamValueQueue* queue = changes->getParameterData(i);
        ParamValue value = 0.0;
        if (!lastPointOf(queue, value))
            continue;
        applyParameterChange(queue->getParameterId(), value);
        applied = true;
    }
    return applied;
}

void Processor::applyParameterChange(ParamID id, ParamValue value)
{
    // Hosts send values beyond 0..1, and some that are no number at all.
    if (!unitValueOf(value, value))
        return;
    const CControlDescriptor* control =
        id <= static_cast<ParamID>(kMaxInt32) ? controlAt(static_cast<int32>(id)) : nullptr;
    if (control != nullptr)
    {
        const auto index = static_cast<int32>(id);
        const auto at = static_cast<size_t>(index);
        hostWroteInCall = true;
        takeHostEdit(at);
        if (repeatsAnsweredWrite(at, *control, value))
        {
            // The host's copy of a write already acted on: the control keeps its answer,
            // which the host is told again.
            hostWrites[at].block = audioBlocks;
            reportedBits[at] = ~hostWrites[at].answerBits;
            if (writeMarks[at] == kNotWritten)
                writeMarks[at] = kEcho;
            return;
        }
        // A write the plug-in's update only has to see by the end of the step waits for
        // that update; a write that acts first gets the update the earlier writes are owed,
        // which must not see it yet.
        const double before = zarn::plainValueOf(*control);
        double stored = storeControlValue(index, *control, value);
        const bool acts = !plugIn->updatesFromValuesOnly(*control);
        const bool defer = deferUpdates && at < deferredEntry.size() && !acts;
        if (!defer && deferredCount > 0)
        {
            plugIn->setPlainControlValue(index, before);
            flushControlUpdate();
            stored = storeControlValue(index, *control, value);
        }
        if (defer)
        {
            int32& entry = deferredEntry[at];
            if (entry < 0)
                entry = static_cast<int32>(deferredCount++);
            deferredControls[static_cast<size_t>(entry)] = {index, value, stored};
            deferredControlId = control->controlId;
            return;
        }
        plugIn->onControlChange(control->controlId);
        noteReportedValue(index, *control, value, stored);
        noteHostWrite(at, *control, value, acts, stored);
        return;
    }
    flushControlUpdate();
    if (const int32 k = storedPseudoIndex(id); k >= 0)
        pseudoValues[static_cast<size_t>(k)].store(value, std::memory_order_relaxed);
    switch (id)
    {
    case kPitchBendId:
    {
        const double bend = 2.0 * value - 1.0;
        const int32 amount = bend == -1.0 ? -8192 : static_cast<int32>(bend * 8191.0);
        plugIn->onPitchBend(0, amount, static_cast<float>(bend));
        break;
    }
    case kModWheelId:
        plugIn->onModWheel(0, low8(midiValue(value)));
        break;
    case kMidiVolumeId:
        plugIn->onMidiMessage(0, 0xB0, 7, low8(midiValue(value)));
        break;
    case kMidiPanId:
        plugIn->onMidiMessage(0, 0xB0, 10, low8(midiValue(value)));
        break;
    case kMidiExpressionId:
        plugIn->onMidiMessage(0, 0xB0, 11, low8(midiValue(value)));
        break;
    case kSustainPedalId:
        plugIn->onMidiMessage(0, 0xB0, 64, value > 0.5 ? 127 : 0);
        break;
    case kChannelPressureId:
        plugIn->onMidiMessage(0, 0xD0, low8(midiValue(value)), 0);
        break;
    case kAllNotesOffId:
        plugIn->onNoteOff(0, 0, 0, true);
        break;
    case kBypassId:
        bypass = value != 0.0;
        break;
    case kAssignButton1Id:
        plugIn->onControlChange(CPlugIn::kAssignButtonIds[0]);
        break;
    case kAssignButton2Id:
        plugIn->onControlChange(CPlugIn::kAssignButtonIds[1]);
        break;
    case kAssignButton3Id:
        plugIn->onControlChange(CPlugIn::kAssignButtonIds[2]);
        break;
    case kJoystickXId:
        joystickX = value;
        break;
    case kJoystickYId:
        joystickY = value;
        break;
    case kFactoryPresetsId:
    {
        // A program change, only to another program (hosts write the current one again with
        // every parameter): the engine's new values reach the host as output changes.
        const int32 program = presetIndexOf(value);
        if (program != currentProgram)
        {
            currentProgram = program;
            applyFactoryPreset(program);
        }
        break;
    }
    default:
        break; // alpha wheel and LCD value live on the controller side
    }
}

double Processor::storeControlValue(int32 index, const CControlDescriptor& control, ParamValue value)
{
    plugIn->setPlainControlValue(index, plainOfHostValue(index, control, value, zarn::plainValueOf(control)));
    return zarn::plainValueOf(control);
}

double Processor::plainOfHostValue(int32 index, const CControlDescriptor& control, ParamValue value,
                                   double held) const
{
    const auto at = static_cast<size_t>(index);
    // What the host was told for the value held (a reopened project writes it back): the
    // tapers' way back is not exact, so the held value stays as it is.
    if (static_cast<float>(value) == static_cast<float>(hostNormalizedOf(control, held)))
        return held;
    // The host's default is the control's exact default, not its taper's rounding.
    if (at < defaultNormalized.size() && value == defaultNormalized[at])
        return defaultPlainOf(control);
    float fraction = static_cast<float>(value);
    if (control.logTaper)
        fraction = static_cast<float>(std::log10(9.0 * static_cast<float>(value) + 1.0));
    else if (control.voltOctaveTaper)
        fraction = normalizedToVoltOctaveFraction(static_cast<float>(value), control);
    return plugIn->storedNormalizedValue(index, fraction);
}

void Processor::noteReportedValue(int32 index, const CControlDescriptor& control, ParamValue value,
                                  double stored)
{
    const auto at = static_cast<size_t>(index);
    if (at >= reportedBits.size())
        return;
    // The host is shown what it sent only while the control plays the value the sent one
    // denotes: the update may rewrite a control from another one (a filter type from its
    // list, a wave row from its item) or hold it to its range. An int or a list plays the whole value the
    // engine's rounding picks, which a host value between two does not denote (the text of
    // an int rounds it); within the engine's own snap of a whole value (an editor's float
    // k / (n - 1)) every side shows that value already.
    const double held = zarn::plainValueOf(control);
    bool asSent = held == stored;
    if (asSent && (control.dataType == kControlInt || control.dataType == kControlUint))
    {
        const double range = static_cast<double>(control.maxValue) - control.minValue;
        asSent = std::fabs(hostNormalizedOf(control, held) - value) * range < 1e-4;
    }
    // The host knows this value; what the update changed beside it is reported. A value that
    // does not play is not what the host should keep: the value held is reported back, so
    // host, editor page, option menu and sound agree.
    const uint64 bits = publishedBitsOf(held);
    reportedBits[at] = asSent ? bits : ~bits;
    if (asSent)
    {
        sentNormalized[at] = value;
        sentBits[at] = bits;
    }
}

bool Processor::repeatsAnsweredWrite(size_t index, const CControlDescriptor& control, ParamValue value) const
{
    if (index >= hostWrites.size() || flushCall)
        return false;
    // The same value in this block or one of the two before it, while the control still holds
    // the plug-in's answer. Writes of the host's own between blocks (a flush) always count, and
    // so does the same value again after two blocks without it: each click of a button, each
    // time a lane turns on again.
    const HostWrite& last = hostWrites[index];
    return last.answered && last.value == value && audioBlocks - last.block <= 2 &&
           publishedBitsOf(zarn::plainValueOf(control)) == last.answerBits;
}

void Processor::noteHostWrite(size_t index, const CControlDescriptor& control, ParamValue value, bool acted,
                              double stored)
{
    if (index >= hostWrites.size())
        return;
    const double held = zarn::plainValueOf(control);
    const bool answered = acted && held != stored;
    hostWrites[index] = {value, audioBlocks, publishedBitsOf(held), answered};
    if (answered)
        actedInCall = true;
    writeMarks[index] = answered ? kOwnAnswer : kEcho;
}

void Processor::flushControlUpdate()
{
    if (deferredCount == 0)
        return;
    plugIn->onControlChange(deferredControlId);
    for (size_t i = 0; i < deferredCount; ++i)
    {
        const DeferredControl& d = deferredControls[i];
        deferredEntry[static_cast<size_t>(d.index)] = -1;
        if (const CControlDescriptor* control = controlAt(d.index))
        {
            noteReportedValue(d.index, *control, d.value, d.stored);
            noteHostWrite(static_cast<size_t>(d.index), *control, d.value, false, d.stored);
        }
    }
    deferredCount = 0;
}

bool Processor::processEvent(const Event& event)
{
    return dispatchEvent(event, isRawMidiCarrier(event));
}

// A control whose point only sets a value: a later point of the same grid step leaves the
// same state behind. Switches, triggers and MIDI messages act on each change.
bool Processor::isValueOnly(ParamID id) const
{
    if (id == kPitchBendId || id == kJoystickXId || id == kJoystickYId)
        return true;
    const CControlDescriptor* control =
        id <= static_cast<ParamID>(kMaxInt32) ? controlAt(static_cast<int32>(id)) : nullptr;
    return control != nullptr &&
           (control->dataType == zarn::kControlDouble || control->dataType == zarn::kControlFloat);
}

bool Processor::dispatchEvent(const Event& event, bool rawMidi)
{
    switch (event.type)
    {
    case Event::kNoteOnEvent:
        plugIn->onNoteOn(event.noteOn.channel, event.noteOn.pitch, midiValue(event.noteOn.velocity));
        return true;
    case Event::kNoteOffEvent:
        plugIn->onNoteOff(event.noteOff.channel, event.noteOff.pitch, midiValue(event.noteOff.velocity),
                          false);
        return true;
    case Event::kPolyPressureEvent:
        plugIn->onMidiMessage(low8(event.polyPressure.channel), 0xA0, low8(event.polyPressure.pitch),
                              low8(midiValue(event.polyPressure.pressure)));
        return false;
    case Event::kChordEvent:
        break;
    default:
        return false;
    }
    if (!rawMidi)
        return false;
    // A raw MIDI message: channel in root, status in bassNote, data in mask and textLen.
    const int32 channel = event.chord.root;
    const int32 status = event.chord.bassNote;
    const int32 data1 = event.chord.mask;
    const int32 data2 = event.chord.textLen;
    if (status == 0xB0 && data1 == 1)
    {
        plugIn->onModWheel(channel, data2);
    }
    else if (status == 0xB0 && data1 == 123)
    {
        plugIn->onNoteOff(channel, 0, 0, true);
    }
    else if (status == 0xF8)
    {
        plugIn->onMidiClock();
    }
    else if (status == 0xE0)
    {
        const int32 bend = (data2 & 0x7F) * 128 + (data1 & 0x7F) - 8192;
        const float normalized = static_cast<float>((bend == -8192 ? -8191 : bend) / 8191.0);
        plugIn->onPitchBend(channel, bend, normalized);
    }
    else if (plugIn->passAllMidi)
    {
        plugIn->onMidiMessage(low8(channel), low8(status), low8(data1), low8(data2));
    }
    return false;
}

void Processor::stashBlock(ProcessData& data)
{
    float tempo = 0.0f;
    if (hostTempoOf(data, tempo))
        pendingTempo = tempo;

    if (IParameterChanges* changes = data.inputParameterChanges)
    {
        const int32 count = changes->getParameterCount();
        for (int32 i = 0; i < count; ++i)
        {
            IParamValueQueue* queue = changes->getParameterData(i);
            ParamValue value = 0.0;
            if (!lastPointOf(queue, value))
                continue;
            const ParamID id = queue->getParameterId();
            size_t slot = 0;
            while (slot < pendingParameterCount && pendingParameters[slot].id != id)
                ++slot;
            if (slot == pendingParameterCount)
            {
                if (pendingParameterCount == pendingParameters.size())
                    continue; // an id beyond every parameter the host was shown
                ++pendingParameterCount;
            }
            pendingParameters[slot] = {id, value};
        }
    }

    if (IEventList* events = data.inputEvents)
    {
        const int32 count = events->getEventCount();
        for (int32 i = 0; i < count && pendingEventCount < pendingEvents.size(); ++i)
        {
            Event event{};
            if (events->getEvent(i, event) != kResultOk)
                break;
            const bool rawMidi = isRawMidiCarrier(event);
            if (event.type == Event::kChordEvent)
            {
                if (!rawMidi)
                    continue;
                event.chord.text = nullptr; // host memory, gone after this call
            }
            pendingEvents[pendingEventCount++] = {event, rawMidi};
        }
    }
}

void Processor::applyPending()
{
    if (pendingTempo > 0.0f)
    {
        plugIn->setHostTempo(pendingTempo);
        pendingTempo = 0.0f;
    }
    for (size_t i = 0; i < pendingParameterCount; ++i)
        applyParameterChange(pendingParameters[i].id, pendingParameters[i].value);
    pendingParameterCount = 0;
    for (size_t i = 0; i < pendingEventCount; ++i)
        dispatchEvent(pendingEvents[i].event, pendingEvents[i].rawMidi);
    pendingEventCount = 0;
}

tresult Processor::processInstrument(ProcessData& data)
{
    applyHostTempo(data);

    // Every point of every queue, cursors in fixed storage.
    int32 queueCount = 0;
    // While every queue lists its points in order, none left lies before the end of the
    // last dispatch: a point there is the earliest, and the search for it can stop.
    bool inOrder = true;
    int64 floorOffset = 0;
    int32 firstLive = 0; // the cursors before it have no points left
    auto advance = [&inOrder](QueueCursor& cursor) {
        if (++cursor.next >= cursor.count)
            return false;
        const int32 previous = cursor.offset;
        if (cursor.queue->getPoint(cursor.next, cursor.offset, cursor.value) != kResultOk)
        {
            cursor.next = cursor.count;
            return false;
        }
        if (cursor.offset < 0)
            cursor.offset = 0;
        if (cursor.offset < previous)
            inOrder = false;
        return true;
    };
    if (IParameterChanges* changes = data.inputParameterChanges)
    {
        const int32 count = changes->getParameterCount();
        for (int32 i = 0; i < count; ++i)
        {
            IParamValueQueue* queue = changes->getParameterData(i);
            if (queue == nullptr)
                continue;
            if (static_cast<size_t>(queueCount) == queueCursors.size())
            {
                // More queues than parameters: the extra ones at once, their last point.
                ParamValue value = 0.0;
                if (lastPointOf(queue, value))
                    applyParameterChange(queue->getParameterId(), value);
                continue;
            }
            QueueCursor& cursor = queueCursors[static_cast<size_t>(queueCount)];
            cursor = {queue, queue->getParameterId(), queue->getPointCount(), -1, 0, 0.0, false};
            cursor.valueOnly = isValueOnly(cursor.id);
            if (advance(cursor))
                ++queueCount;
        }
    }

    IEventList* events = data.inputEvents;
    const int32 eventCount = events != nullptr ? events->getEventCount() : 0;
    int32 eventIndex = 0;
    Event event{};
    // A negative offset plays at once, as 0 does.
    auto readEvent = [&](int32 index) {
        if (index >= eventCount || events->getEvent(index, event) != kResultOk)
            return false;
        if (event.sampleOffset < 0)
            event.sampleOffset = 0;
        return true;
    };
    bool haveEvent = readEvent(0);

    // A value point that a later point of its queue in the same step replaces, with nothing
    // between them that acts on a change (an event, a switch, a MIDI message): applying it
    // would leave the same state behind.
    auto replacedInStep = [&](int32 q, int64 end) {
        const QueueCursor& cursor = queueCursors[static_cast<size_t>(q)];
        if (!cursor.valueOnly || cursor.next + 1 >= cursor.count)
            return false;
        int32 later = 0;
        ParamValue value = 0.0;
        if (cursor.queue->getPoint(cursor.next + 1, later, value) != kResultOk || !std::isfinite(value))
            return false; // a point that changes nothing replaces nothing
        later = later < 0 ? 0 : later;
        if (later >= end || (haveEvent && event.sampleOffset < later))
            return false;
        for (int32 r = 0; r < queueCount; ++r)
        {
            const QueueCursor& other = queueCursors[static_cast<size_t>(r)];
            if (other.next < other.count && !other.valueOnly &&
                (other.offset < later || (other.offset == later && r < q)))
                return false;
        }
        return true;
    };

    // What lies before `end`, by sample offset: events in list order (one that lies later
    // holds back those behind it), parameter points before events of the same offset.
    // Value writes wait for one update at the end of their step, or before anything else
    // that reaches the plug-in.
    auto dispatchUntil = [&](int64 end) {
        deferUpdates = true;
        for (;;)
        {
            while (firstLive < queueCount && queueCursors[static_cast<size_t>(firstLive)].next >=
                                                 queueCursors[static_cast<size_t>(firstLive)].count)
                ++firstLive;
            int32 first = -1;
            for (int32 q = firstLive; q < queueCount; ++q)
            {
                const QueueCursor& cursor = queueCursors[static_cast<size_t>(q)];
                if (cursor.next < cursor.count && cursor.offset < end &&
                    (first < 0 || cursor.offset < queueCursors[static_cast<size_t>(first)].offset))
                {
                    first = q;
                    if (inOrder && cursor.offset <= floorOffset)
                        break; // nothing lies earlier, and a tie goes to the lower queue
                }
            }
            if (haveEvent && event.sampleOffset < end &&
                (first < 0 || event.sampleOffset < queueCursors[static_cast<size_t>(first)].offset))
            {
                flushControlUpdate();
                processEvent(event);
                haveEvent = readEvent(++eventIndex);
                continue;
            }
            if (first < 0)
                break;
            QueueCursor& cursor = queueCursors[static_cast<size_t>(first)];
            if (!replacedInStep(first, end))
                applyParameterChange(cursor.id, cursor.value);
            advance(cursor);
        }
        flushControlUpdate();
        deferUpdates = false;
        floorOffset = end;
    };

    const int32 outputBuses = busesToTouch(data.outputs, data.numOutputs, audioOutputs);
    float* left = nullptr;
    float* right = nullptr;
    const bool haveOutputs = stereoOutputs(data, outputBuses, left, right);
    const int32 frames = haveOutputs && data.numSamples > 0 ? data.numSamples : 0;
    if (frames > 0)
    {
        std::memset(left, 0, sizeof(float) * static_cast<size_t>(frames));
        if (right != nullptr)
            std::memset(right, 0, sizeof(float) * static_cast<size_t>(frames));
    }

    // The offset of the next thing dispatchUntil would hand over: the current event, or the
    // earliest parameter point still waiting.
    auto nextOffset = [&]() {
        int64 next = haveEvent ? event.sampleOffset : std::numeric_limits<int64>::max();
        for (int32 q = firstLive; q < queueCount; ++q)
        {
            const QueueCursor& cursor = queueCursors[static_cast<size_t>(q)];
            if (cursor.next < cursor.count && cursor.offset < next)
                next = cursor.offset;
        }
        return next;
    };

    // Changes and events take effect at the start of the sub-block that holds their offset:
    // the same grid whatever the host's block length. Grid steps with nothing to dispatch
    // render in one call with the step before (the plug-in's per-call work once for them):
    // frame by frame as the grid's calls would, while no bypass fade or buffer call counts
    // the steps.
    const bool joinSteps = !plugIn->wantsBufferCalls;
    for (int32 done = 0; done < frames;)
    {
        int32 n = frames - done < kSubBlockFrames ? frames - done : kSubBlockFrames;
        dispatchUntil(done + n);
        if (joinSteps && !bypass.load() && bypassFadeGain == 1.0 && bypassFadeStage == 1.0)
        {
            const int64 next = nextOffset();
            while (done + n < frames &&
                   n + kSubBlockFrames <= static_cast<int32>(CPlugIn::kMaxSubBlockFrames))
            {
                const int32 step = frames - done - n < kSubBlockFrames ? frames - done - n : kSubBlockFrames;
                if (next < done + n + step)
                    break;
                n += step;
                dispatchUntil(done + n); // hands over nothing; the grid moves on
            }
        }
        renderSubBlock(left + done, right != nullptr ? right + done : nullptr, n);
        done += n;
    }
    // A flush (no frames, or no buffers) and offsets past the block: they apply as the next
    // frame would take them, so a note-off never hangs its note. A bypass change among them
    // fades in the next block that has frames.
    dispatchUntil(static_cast<int64>(kMaxInt32) + 1);
    markSilentOutputs(data, outputBuses);
    sendMeterValues(data, bypass.load());
    publishControlValues(data.outputParameterChanges, ChangedBy::kProcess);
    return kResultOk;
}

// Bypassed: silence and released voices; events still apply so no note hangs.
void Processor::applyBypassSilence()
{
    plugIn->onNoteOff(0, 0, 0, true);
    plugIn->clearAudioState();
    bypassApplied = true;
    bypassFadeStage = bypassFadeGain = 0.0;
}

void Processor::renderSubBlock(float* left, float* right, int32 frames)
{
    const bool bypassed = bypass.load();
    if (bypassed && bypassApplied)
        return; // the outputs hold silence
    bypassApplied = false;
    if (plugIn->wantsBufferCalls && right != nullptr)
    {
        float* outputs[2] = {left, right};
        plugIn->processChannelBuffers(silentInputs, outputs, 2, static_cast<uint32>(frames));
    }
    else
    {
        plugIn->processFrames(left, right, static_cast<uint32>(frames));
    }
    if (!bypassed && bypassFadeGain == 1.0 && bypassFadeStage == 1.0)
        return;
    const double target = bypassed ? 0.0 : 1.0;
    const double factor = bypassFadeFactor;
    for (int32 i = 0; i < frames; ++i)
    {
        bypassFadeStage = (bypassFadeStage - target) * factor + target;
        bypassFadeGain = (bypassFadeGain - bypassFadeStage) * factor + bypassFadeStage;
        left[i] = static_cast<float>(left[i] * bypassFadeGain);
        if (right != nullptr)
            right[i] = static_cast<float>(right[i] * bypassFadeGain);
    }
    // Below -80 dB the rest of the fade is silence.
    constexpr double kSilentGain = 1e-4;
    if (bypassed && bypassFadeGain < kSilentGain && bypassFadeStage < kSilentGain)
        applyBypassSilence();
}

tresult Processor::processEffect(ProcessData& data)
{
    processParameterChanges(data);
    const int32 inputBuses = busesToTouch(data.inputs, data.numInputs, audioInputs);
    const int32 outputBuses = busesToTouch(data.outputs, data.numOutputs, audioOutputs);
    if (inputBuses < 1 || outputBuses < 1 || data.numSamples <= 0)
        return kResultOk;
    SpeakerArrangement arrangement = 0;
    getBusArrangement(kOutput, 0, arrangement);
    const int32 channels = getChannelCount(arrangement);
    const AudioBusBuffers& in = data.inputs[0];
    const AudioBusBuffers& out = data.outputs[0];
    // Every channel the loop touches must be there; wider layouts are not served.
    if (channels < 1 || channels > 2 || in.numChannels < channels || out.numChannels < channels ||
        in.channelBuffers32 == nullptr || out.channelBuffers32 == nullptr)
        return kResultOk;
    for (int32 c = 0; c < channels; ++c)
        if (in.channelBuffers32[c] == nullptr || out.channelBuffers32[c] == nullptr)
            return kResultOk;
    const int32 frames = data.numSamples;
    const size_t bytes = sizeof(float) * static_cast<size_t>(frames);

    if (bypass)
    {
        for (int32 c = 0; c < channels; ++c)
            if (in.channelBuffers32[c] != out.channelBuffers32[c])
                std::memmove(out.channelBuffers32[c], in.channelBuffers32[c], bytes);
        markSilentOutputs(data, outputBuses);
        sendMeterValues(data, true);
        return kResultOk;
    }

    AuxInputInfo aux;
    const AudioBusBuffers* side = nullptr;
    if (auxInput && inputBuses >= 2)
    {
        const Bus* bus = audioInputs.at(1);
        const AudioBusBuffers& candidate = data.inputs[1];
        if (bus != nullptr && bus->isActive() && candidate.channelBuffers32 != nullptr &&
            candidate.numChannels >= 1 && candidate.channelBuffers32[0] != nullptr &&
            (candidate.numChannels < 2 || candidate.channelBuffers32[1] != nullptr))
            side = &candidate;
    }

    if (plugIn->wantsBufferCalls)
    {
        if (side != nullptr)
        {
            aux.channelBuffers = side->channelBuffers32;
            aux.channelCount = side->numChannels;
            aux.valid = true;
            plugIn->processAuxInput(&aux);
        }
        plugIn->processChannelBuffers(in.channelBuffers32, out.channelBuffers32,
                                      static_cast<uint32>(channels), static_cast<uint32>(frames));
    }
    else
    {
        float inFrame[2] = {0.0f, 0.0f};
        float outFrame[2] = {0.0f, 0.0f};
        float sideFrame[2] = {0.0f, 0.0f};
        for (int32 i = 0; i < frames; ++i)
        {
            if (side != nullptr)
            {
                sideFrame[0] = side->channelBuffers32[0][i];
                if (side->numChannels == 2)
                    sideFrame[1] = side->channelBuffers32[1][i];
                aux.frame = sideFrame;
                aux.channelCount = side->numChannels;
                aux.valid = true;
                plugIn->processAuxInput(&aux);
            }
            inFrame[0] = in.channelBuffers32[0][i];
            if (channels == 2)
                inFrame[1] = in.channelBuffers32[1][i];
            plugIn->processFrame(inFrame, outFrame, static_cast<uint32>(channels),
                                 static_cast<uint32>(channels));
            out.channelBuffers32[0][i] = outFrame[0];
            if (channels == 2)
                out.channelBuffers32[1][i] = outFrame[1];
        }
    }
    markSilentOutputs(data, outputBuses);
    sendMeterValues(data, false);
    publishControlValues(data.outputParameterChanges, ChangedBy::kProcess);
    return kResultOk;
}

void Processor::sendMeterValues(ProcessData& data, bool bypassed)
{
    if (plugIn == nullptr || data.outputParameterChanges == nullptr)
        return;
    for (const int32 index : meterIndices)
    {
        const CControlDescriptor* control = controlAt(index);
        if (control == nullptr)
            continue;
        int32 queueIndex = 0;
        const ParamID id = static_cast<ParamID>(index);
        IParamValueQueue* queue = data.outputParameterChanges->addParameterData(id, queueIndex);
        if (queue == nullptr || control->meterVariable == nullptr)
            continue;
        int32 pointIndex = 0;
        const ParamValue level = bypassed ? 0.0 : static_cast<double>(*control->meterVariable);
        queue->addPoint(0, level, pointIndex);
    }
}

} // namespace Steinberg::Vst::Mesk2VST3
