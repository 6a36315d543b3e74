// The audio-thread side of the VST 2 adapter: MIDI in, parameter hand-over and
// rendering.
#include <algorithm>
#include <cmath>

#include "vst2/Vst2Adapter.h"
#include "vst3/StereoProcessData.h"

namespace zarn::vst2 {

// ---- audio thread (setParameter: any thread): no allocation, no lock, no I/O ----

void Vst2Adapter::setParameter(int32_t index, float value)
{
    // A value that is not finite is none: the parameter keeps the one it has (std::clamp
    // would let NaN through).
    if (index < 0 || index >= effect.numParams || !std::isfinite(value))
        return;
    values[static_cast<size_t>(index)].store(std::clamp(value, 0.0f, 1.0f));
    dirty[static_cast<size_t>(index)].store(true);
}

void Vst2Adapter::processEvents(const VstEvents* list)
{
    if (!list)
        return;
    // The record declares two pointers but carries numEvents of them: index past the
    // declared array through a plain pointer.
    VstEvent* const* pointers = list->events;
    for (int32_t i = 0; i < list->numEvents; ++i)
    {
        const VstEvent* e = pointers[i];
        if (e && e->type == kVstMidiType)
            processMidi(*reinterpret_cast<const VstMidiEvent*>(e));
    }
}

void Vst2Adapter::processMidi(const VstMidiEvent& midi)
{
    const uint8_t status = static_cast<uint8_t>(midi.midiData[0]);
    const uint8_t data1 = static_cast<uint8_t>(midi.midiData[1]) & 0x7F;
    const uint8_t data2 = static_cast<uint8_t>(midi.midiData[2]) & 0x7F;
    const int16 channel = status & 0x0F;

    Event e{};
    e.sampleOffset = std::max(0, midi.deltaFrames);
    e.flags = Event::kIsLive;
    auto controllerChange = [&](int32_t controllerNumber, float value) {
        const int32_t index = controllerParam[controllerNumber];
        if (index >= 0)
            setParameter(index, value);
    };

    switch (status & 0xF0)
    {
    case 0x90:
        if (data2 > 0)
        {
            e.type = Event::kNoteOnEvent;
            e.noteOn = NoteOnEvent{channel, static_cast<int16>(data1), 0.0f, data2 / 127.0f, 0, -1};
            events.addEvent(e);
            break;
        }
        [[fallthrough]]; // velocity 0 is a note-off
    case 0x80:
        e.type = Event::kNoteOffEvent;
        e.noteOff = NoteOffEvent{channel, static_cast<int16>(data1), data2 / 127.0f, -1, 0.0f};
        events.addEvent(e);
        break;
    case 0xA0:
        e.type = Event::kPolyPressureEvent;
        e.polyPressure = PolyPressureEvent{channel, static_cast<int16>(data1), data2 / 127.0f, -1};
        events.addEvent(e);
        break;
    case 0xB0:
        // Controllers reach the plug-in as the parameters its MIDI mapping names.
        controllerChange(data1, data2 / 127.0f);
        break;
    case 0xD0:
        controllerChange(kAfterTouch, data1 / 127.0f);
        break;
    case 0xE0:
        controllerChange(kPitchBend, static_cast<float>((data2 << 7) | data1) / 16383.0f);
        break;
    default:
        break;
    }
}

double Vst2Adapter::hostTempo()
{
    const intptr_t answer = host(&effect, audioMasterGetTime, 0, kVstTempoValid, nullptr, 0.0f);
    const auto* time = reinterpret_cast<const VstTimeInfo*>(answer);
    if (time && (time->flags & kVstTempoValid) && time->tempo > 0.0)
        lastTempo = time->tempo;
    return lastTempo.load();
}

void Vst2Adapter::beginBuffer()
{
    changes->clear();
    for (size_t i = 0; i < paramIds.size(); ++i)
        if (dirty[i].exchange(false))
            changes->set(paramIds[i], values[i].load());
    context = ProcessContext{};
    context.state = ProcessContext::kTempoValid;
    context.sampleRate = sampleRate.load();
    context.tempo = hostTempo();
}

void Vst2Adapter::renderSlice(float* left, float* right, int32_t start, int32_t frames, bool lastSlice)
{
    if (!processing.load())
    {
        std::fill(left, left + frames, 0.0f);
        std::fill(right, right + frames, 0.0f);
        return;
    }
    // The last slice takes the events at or past the buffer's end that a host
    // may stamp there, so no note is lost.
    events.setWindow(start, frames, lastSlice);

    zarn::StereoProcessData block(left, right, frames, kRealtime, changes.get(), &events, &context);
    outputChanges->clear();
    block.data.outputParameterChanges = outputChanges.get();
    processor->process(block.data);
    takeOutputChanges(*outputChanges, *changes);
    changes->clear(); // parameter changes travel with the first slice only
}

// Values the instrument reports (its own changes, its answers to the host's writes, the
// meters) become the host's values. Its own changes are told to the host as automation on
// its UI thread (tellHostOfEngineChanges).
void Vst2Adapter::takeOutputChanges(Vst2ParameterChanges& reported, const Vst2ParameterChanges& written)
{
    for (int32 q = 0; q < reported.getParameterCount(); ++q)
    {
        IParamValueQueue* queue = reported.getParameterData(q);
        const int32 points = queue != nullptr ? queue->getPointCount() : 0;
        int32 offset = 0;
        ParamValue value = 0.0;
        if (points <= 0 || queue->getPoint(points - 1, offset, value) != kResultOk)
            continue;
        const auto found = std::find(paramIds.begin(), paramIds.end(), queue->getParameterId());
        if (found == paramIds.end())
            continue;
        const auto index = static_cast<size_t>(found - paramIds.begin());
        values[index].store(static_cast<float>(std::clamp(value, 0.0, 1.0)));
        if ((paramFlags[index] & ParameterInfo::kIsReadOnly) != 0)
            continue;
        displayStale.store(true);
        const ParamID id = queue->getParameterId();
        if (reportKinds ? reportKinds->reportedAsOwnChange(id) : !written.holds(id))
        {
            changedOnItsOwn[index].store(true);
            automationDue.store(true);
        }
    }
    reported.clear();
}

void Vst2Adapter::endBuffer()
{
    events.clear();
}

} // namespace zarn::vst2
