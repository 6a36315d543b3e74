/*
 * Drives one single-component plug-in through its lifecycle. create gets the component from the
 * module's factory, initializes it with the host application and queries processor, controller and
 * the optional MIDI mapping from it. processBlock turns pending edits and timed MIDI into the
 * block's parameter changes, events and process context, while framesDone carries the position
 * across blocks.
 */
#include "tools/hostlib/PluginInstance.h"
#include "vst3/StereoProcessData.h"

#include <algorithm>

namespace zarn::host {

std::unique_ptr<PluginInstance> PluginInstance::create(PluginModule& module, const ClassInfo& cls,
                                                       std::string& error)
{
    std::unique_ptr<PluginInstance> instance(new PluginInstance);
    void* obj = nullptr;
    if (!module.factory() ||
        module.factory()->createInstance(cls.cid.data(), IComponent::iid, &obj) != kResultOk || !obj)
    {
        error = "the factory could not create " + cls.name;
        return nullptr;
    }
    // Adopts the reference the factory created, without an extra addRef.
    instance->componentPtr = IPtr<IComponent>(static_cast<IComponent*>(obj), false);

    if (instance->componentPtr->initialize(&instance->hostApp) != kResultOk)
    {
        error = "initialize failed";
        return nullptr;
    }
    // Set only after initialize succeeds, so the destructor calls terminate exactly when
    // initialize did, including for an instance that create abandons on a later failure.
    instance->initialized = true;

    instance->processorPtr = queryTo<IAudioProcessor>(instance->componentPtr.get());
    instance->controllerPtr = queryTo<IEditController>(instance->componentPtr.get());
    if (!instance->processorPtr || !instance->controllerPtr)
    {
        error = "the instance is not a single component with processor and controller";
        return nullptr;
    }
    // The mapping is optional; without it mapController reports nothing and controllers are
    // dropped.
    instance->midiMappingPtr = queryTo<IMidiMapping>(instance->controllerPtr.get());
    instance->controllerPtr->setComponentHandler(&instance->handler);
    return instance;
}

PluginInstance::~PluginInstance()
{
    // Deactivation and detaching the handler come before terminate, and the interface pointers are
    // reset in the body, so the instance's references are gone before hostApp and handler are
    // destroyed.
    deactivate();
    if (controllerPtr)
        controllerPtr->setComponentHandler(nullptr);
    if (initialized && componentPtr)
        componentPtr->terminate();
    midiMappingPtr = nullptr;
    controllerPtr = nullptr;
    processorPtr = nullptr;
    componentPtr = nullptr;
}

bool PluginInstance::activate(double sampleRate, int32 maxBlockSize, std::string& error)
{
    SpeakerArrangement stereo = SpeakerArr::kStereo;
    if (processorPtr->setBusArrangements(nullptr, 0, &stereo, 1) != kResultOk)
    {
        error = "the plug-in refused a stereo output without input";
        return false;
    }
    componentPtr->activateBus(kAudio, kOutput, 0, true);
    if (componentPtr->getBusCount(kEvent, kInput) > 0)
        componentPtr->activateBus(kEvent, kInput, 0, true);
    if (processorPtr->canProcessSampleSize(kSample32) != kResultTrue)
    {
        error = "the plug-in cannot process 32-bit samples";
        return false;
    }
    ProcessSetup setup{kOffline, kSample32, maxBlockSize, sampleRate};
    if (processorPtr->setupProcessing(setup) != kResultOk)
    {
        error = "setupProcessing failed";
        return false;
    }
    if (componentPtr->setActive(true) != kResultOk)
    {
        error = "setActive failed";
        return false;
    }
    processorPtr->setProcessing(true); // kNotImplemented is a valid answer
    rate = sampleRate;
    // Resetting framesDone restarts the reported project time at 0 on each activation.
    framesDone = 0;
    isActive = true;
    return true;
}

void PluginInstance::deactivate()
{
    if (!isActive)
        return;
    processorPtr->setProcessing(false);
    componentPtr->setActive(false);
    isActive = false;
}

void PluginInstance::setParameter(ParamID id, ParamValue normalized)
{
    controllerPtr->setParamNormalized(id, normalized);
    // Several calls before one block land at offset 0 and replace each other, so the processor
    // sees only the last value.
    pending.add(id, 0, normalized);
}

bool PluginInstance::mapController(int16 channel, int32 controllerNumber, ParamID& id)
{
    return midiMappingPtr && midiMappingPtr->getMidiControllerAssignment(
                                 0, channel, static_cast<CtrlNumber>(controllerNumber), id) == kResultTrue;
}

void PluginInstance::addMidi(const TimedMidi& m, int32 offset)
{
    Event e{};
    e.busIndex = 0;
    e.sampleOffset = offset;
    const int16 channel = m.channel();
    auto mapped = [&](int32 controllerNumber, ParamValue value) {
        ParamID id = 0;
        if (mapController(channel, controllerNumber, id))
            changes.add(id, offset, value);
    };
    switch (m.kind())
    {
    case 0x90:
        // Velocity 100 is sent as 100/127 ≈ 0.787.
        if (m.data2 > 0)
        {
            e.type = Event::kNoteOnEvent;
            e.noteOn = NoteOnEvent{channel, static_cast<int16>(m.data1), 0.0f, m.data2 / 127.0f, 0, -1};
            events.addEvent(e);
            break;
        }
        [[fallthrough]]; // velocity 0 is a note-off
    case 0x80:
        e.type = Event::kNoteOffEvent;
        e.noteOff = NoteOffEvent{channel, static_cast<int16>(m.data1), m.data2 / 127.0f, -1, 0.0f};
        events.addEvent(e);
        break;
    case 0xA0:
        e.type = Event::kPolyPressureEvent;
        e.polyPressure = PolyPressureEvent{channel, static_cast<int16>(m.data1), m.data2 / 127.0f, -1};
        events.addEvent(e);
        break;
    case 0xB0:
        // Goes only to the parameter the mapping names, value 64 as 0.504; unmapped controllers
        // are dropped.
        mapped(m.data1, m.data2 / 127.0);
        break;
    case 0xD0:
        // Channel pressure has one data byte, so the value comes from data1.
        mapped(kAfterTouch, m.data1 / 127.0);
        break;
    case 0xE0:
        // 14-bit bend with data2 as the high seven bits: centre (data1 0, data2 64) gives
        // 8192/16383 ≈ 0.50003.
        mapped(kPitchBend, ((m.data2 << 7) | m.data1) / 16383.0);
        break;
    default:
        break; // program changes: the plug-in's presets are chosen through its parameter
    }
}

tresult PluginInstance::processBlock(float* left, float* right, int32 frames, std::span<const TimedMidi> midi,
                                     double tempo)
{
    changes.clear();
    events.clear();
    for (int32 i = 0; i < pending.getParameterCount(); ++i)
    {
        IParamValueQueue* q = pending.getParameterData(i);
        int32 offset = 0;
        ParamValue value = 0;
        // Only the latest point of each pending queue is passed on, at offset 0.
        if (q->getPoint(q->getPointCount() - 1, offset, value) == kResultOk)
            changes.add(q->getParameterId(), 0, value);
    }
    pending.clear();
    // Pending edits go in before the MIDI, so a mapped controller at offset 0 on the same
    // parameter replaces the pending value for that block.
    for (const TimedMidi& m : midi)
        addMidi(m, static_cast<int32>(std::clamp<int64>(m.frame, 0, std::max(0, frames - 1))));

    context = ProcessContext{};
    context.state =
        ProcessContext::kPlaying | ProcessContext::kTempoValid | ProcessContext::kProjectTimeMusicValid;
    context.sampleRate = rate;
    context.projectTimeSamples = framesDone;
    context.continousTimeSamples = framesDone;
    context.tempo = tempo;
    // Musical time in quarter notes: 44100 frames done at 44100 Hz and 120 BPM gives 2.0.
    context.projectTimeMusic = static_cast<double>(framesDone) / rate * tempo / 60.0;
    context.timeSigNumerator = 4;
    context.timeSigDenominator = 4;

    zarn::StereoProcessData block(left, right, frames, kOffline, &changes, &events, &context);
    const tresult result = processorPtr->process(block.data);
    // The position advances whatever process returns.
    framesDone += frames;
    return result;
}

bool PluginInstance::saveState(std::vector<uint8_t>& bytes)
{
    MemoryStream stream;
    if (componentPtr->getState(&stream) != kResultOk)
        return false;
    // The stream is local, so its bytes are copied out before it goes away.
    bytes = stream.bytes();
    return true;
}

bool PluginInstance::loadState(const std::vector<uint8_t>& bytes)
{
    // Each side reads from its own stream starting at 0, and the controller is updated only after
    // the component accepts the state.
    MemoryStream forComponent(bytes);
    if (componentPtr->setState(&forComponent) != kResultOk)
        return false;
    MemoryStream forController(bytes);
    return controllerPtr->setComponentState(&forController) == kResultOk;
}

} // namespace zarn::host
