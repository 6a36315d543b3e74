/*
 * Hosts a VST 2 effect. load dlopens the library, calls VSTPluginMain with the static callback,
 * stores its own address in the effect's user field, then opens the effect. The callback finds its
 * host object through that field, or through the thread-local loading pointer while VSTPluginMain
 * is still running, and answers version, time, product and counter requests. After load, start
 * configures and resumes the effect, sendMidi queues events for the next buffer and
 * processReplacing renders it. The destructor suspends, closes and unloads in that order.
 */
#include "tools/hostlib/Vst2Plugin.h"

#include <dlfcn.h>

#include <cstddef>
#include <cstring>

#include "tools/hostlib/PluginModule.h"

namespace zarn::host {

using namespace zarn::vst2;

namespace {

using MainProc = AEffect* (*)(HostCallback);

// VSTPluginMain runs before the host can tie the record to its object.
thread_local Vst2Plugin* loading = nullptr;

} // namespace

intptr_t Vst2Plugin::callback(AEffect* effect, int32_t opcode, int32_t, intptr_t, void* ptr, float)
{
    // With neither user nor loading set, version requests get 2400 and time requests 0.
    Vst2Plugin* self = effect && effect->user ? static_cast<Vst2Plugin*>(effect->user) : loading;
    switch (opcode)
    {
    case audioMasterVersion:
        // Options.hostVersion lets a test report another version, such as 0.
        return self ? self->options.hostVersion : 2400;
    case audioMasterGetTime:
        if (!self)
            return 0;
        ++self->timeRequests;
        self->timeInfo.tempo = self->options.tempo;
        self->timeInfo.flags = kVstTempoValid | kVstTransportPlaying;
        // The address points into this object; the next request rewrites the same tempo and flags
        // there.
        return reinterpret_cast<intptr_t>(&self->timeInfo);
    case audioMasterGetProductString:
        // Writes only when a buffer is passed, and reports 1 either way.
        if (ptr)
            std::strcpy(static_cast<char*>(ptr), "zarn-host");
        return 1;
    case audioMasterUpdateDisplay:
        if (self)
            ++self->updateDisplayCalls;
        return 1;
    case audioMasterAutomate:
        if (self)
            ++self->automateCalls;
        return 0;
    // Every capability query is answered with 0.
    case audioMasterCanDo:
        return 0;
    default:
        return 0;
    }
}

std::unique_ptr<Vst2Plugin> Vst2Plugin::load(const std::string& path, const Options& options,
                                             std::string& error)
{
    std::unique_ptr<Vst2Plugin> plugin(new Vst2Plugin);
    plugin->options = options;
    const std::string library = PluginModule::libraryPath(path);
    plugin->handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!plugin->handle)
    {
        const char* reason = dlerror();
        error = "cannot load " + library + ": " + (reason ? reason : "unknown error");
        return nullptr;
    }
    auto entry = reinterpret_cast<MainProc>(dlsym(plugin->handle, "VSTPluginMain"));
    if (!entry)
    {
        error = "the module exports no VSTPluginMain";
        return nullptr;
    }
    // Set only around the call, so callbacks made inside VSTPluginMain, before user is assigned,
    // reach this object; being thread_local, it is not seen by loads on other threads.
    loading = plugin.get();
    plugin->fx = entry(&Vst2Plugin::callback);
    loading = nullptr;
    if (!plugin->fx)
    {
        error = "VSTPluginMain returned no effect";
        return nullptr;
    }
    // From here on the callback finds this object through user, so effOpen's callbacks reach the
    // counters.
    plugin->fx->user = plugin.get();
    plugin->dispatch(effOpen);
    return plugin;
}

Vst2Plugin::~Vst2Plugin()
{
    // stop sends effMainsChanged 0 only if start ran; effClose follows, and the library is
    // unloaded last.
    if (fx)
    {
        stop();
        dispatch(effClose);
    }
    if (handle)
        dlclose(handle);
}

intptr_t Vst2Plugin::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    // fx is non-null for every object load returns.
    return fx->dispatcher(fx, opcode, index, value, ptr, opt);
}

std::string Vst2Plugin::text(int32_t opcode, int32_t index)
{
    // Far larger than any fixed size, and pre-filled, to show where the plug-in stops writing.
    char buffer[256];
    // A plug-in that writes "Gain" leaves its own NUL, so the string ends there; one that writes
    // nothing yields 255 'X' characters.
    std::memset(buffer, 'X', sizeof buffer);
    buffer[sizeof buffer - 1] = '\0';
    dispatch(opcode, index, 0, buffer);
    return std::string(buffer);
}

void Vst2Plugin::start(float sampleRate, int32_t blockSize)
{
    // The sample rate travels in the float argument and the block size in value; effMainsChanged
    // with value 1 resumes processing.
    dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
    dispatch(effSetBlockSize, 0, blockSize);
    dispatch(effMainsChanged, 0, 1);
    running = true;
}

void Vst2Plugin::stop()
{
    if (running)
        dispatch(effMainsChanged, 0, 0);
    running = false;
}

VstMidiEvent Vst2Plugin::midiEvent(int32_t frame, uint8_t status, uint8_t data1, uint8_t data2)
{
    VstMidiEvent e{};
    e.type = kVstMidiType;
    e.byteSize = sizeof(VstMidiEvent);
    e.deltaFrames = frame;
    e.midiData[0] = static_cast<char>(status);
    e.midiData[1] = static_cast<char>(data1);
    e.midiData[2] = static_cast<char>(data2);
    return e;
}

void Vst2Plugin::sendMidi(const std::vector<VstMidiEvent>& midi)
{
    // VstEvents ends in a pointer array of the events' count.
    std::vector<unsigned char> storage(sizeof(VstEvents) + midi.size() * sizeof(VstEvent*));
    // The buffer holds the header followed by one pointer per event, e.g. three events add three
    // pointers after it.
    auto* list = reinterpret_cast<VstEvents*>(storage.data());
    list->numEvents = static_cast<int32_t>(midi.size());
    // copies and storage live only until dispatch returns, so the pointers are valid just during
    // effProcessEvents.
    std::vector<VstMidiEvent> copies = midi;
    // offsetof finds the pointer array inside the header, so slot i sits where the plug-in reads
    // events[i].
    auto** slots = reinterpret_cast<VstEvent**>(storage.data() + offsetof(VstEvents, events));
    for (size_t i = 0; i < copies.size(); ++i)
        slots[i] = reinterpret_cast<VstEvent*>(&copies[i]);
    dispatch(effProcessEvents, 0, 0, list);
}

void Vst2Plugin::processReplacing(float* left, float* right, int32_t frames)
{
    float* outputs[2] = {left, right};
    // Inputs are null; only the two output channels are passed.
    fx->processReplacing(fx, nullptr, outputs, frames);
}

} // namespace zarn::host
