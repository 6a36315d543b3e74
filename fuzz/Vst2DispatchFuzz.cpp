// The VST 2 face driven by a host made of the fuzzer's bytes: any opcode with any index,
// value and float; opcodes that take a pointer get a valid buffer of fuzzed bytes, the
// others a pointer that must never be touched. Parameter calls and both process calls run
// in between, and every rendered sample must be finite.

#include "fuzz/FuzzSupport.h"
#include "vst2/Vst2Abi.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" zarn::vst2::AEffect* VSTPluginMain(zarn::vst2::HostCallback host);

namespace {

using namespace zarn::vst2;
using zarn::fuzz::ByteReader;
using zarn::fuzz::fail;

VstTimeInfo hostTime{};

intptr_t hostCallback(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    switch (opcode)
    {
    case audioMasterVersion:
        return 2400;
    case audioMasterGetTime:
        return reinterpret_cast<intptr_t>(&hostTime);
    case audioMasterGetSampleRate:
        return 44100;
    case audioMasterGetBlockSize:
        return 512;
    default:
        return 0;
    }
}

// Opcodes whose ptr (or, for the speaker arrangement and the editor, value too) the plug-in
// may use.
bool takesPointer(int32_t opcode)
{
    switch (opcode)
    {
    case effSetProgramName:
    case effGetProgramName:
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName:
    case effEditGetRect:
    case effEditOpen:
    case effGetChunk:
    case effSetChunk:
    case effProcessEvents:
    case effString2Parameter:
    case effGetProgramNameIndexed:
    case effGetInputProperties:
    case effGetOutputProperties:
    case effSetSpeakerArrangement:
    case effGetEffectName:
    case effGetVendorString:
    case effGetProductString:
    case effVendorSpecific:
    case effCanDo:
    case effGetParameterProperties:
        return true;
    default:
        // The later, rarer opcodes with pointers (MIDI program names, speaker queries,
        // bank and program loading) are all answered with a buffer too.
        return opcode >= 41 && opcode != effGetTailSize && opcode != effGetVstVersion &&
               opcode != effStartProcess && opcode != effStopProcess && opcode != effSetProcessPrecision &&
               opcode != effGetNumMidiInputChannels && opcode != effGetNumMidiOutputChannels &&
               opcode != effSetBlockSizeAndSampleRate && opcode != effSetBypass &&
               opcode != effGetVendorVersion && opcode != effGetPlugCategory;
    }
}

constexpr const char* kCanDos[] = {"receiveVstEvents", "receiveVstMidiEvent", "sendVstEvents", "bypass", ""};

// A pointer-taking opcode's arguments: a roomy buffer holding fuzzed bytes, terminated.
struct PointerArguments
{
    std::vector<uint8_t> buffer;
    std::vector<VstMidiEvent> midi;
    std::vector<VstEvent*> eventPointers;
    std::vector<uint8_t> eventsRecord;
    void* chunkOut = nullptr;
};

void* pointerFor(int32_t opcode, ByteReader& in, intptr_t& value, PointerArguments& args)
{
    if (opcode == effProcessEvents)
    {
        const size_t count = in.below(40);
        args.midi.resize(count);
        args.eventPointers.resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            VstMidiEvent& m = args.midi[i];
            m = VstMidiEvent{};
            m.type = in.below(6) == 0 ? in.raw<int32_t>() : kVstMidiType;
            m.byteSize = sizeof m;
            m.deltaFrames = in.below(4) == 0 ? in.raw<int32_t>() : static_cast<int32_t>(in.below(1024));
            for (char& b : m.midiData)
                b = static_cast<char>(in.byte());
            args.eventPointers[i] = reinterpret_cast<VstEvent*>(&m);
        }
        args.eventsRecord.assign(offsetof(VstEvents, events) + sizeof(VstEvent*) * (count + 2), 0);
        auto* list = reinterpret_cast<VstEvents*>(args.eventsRecord.data());
        list->numEvents = static_cast<int32_t>(count);
        if (count > 0)
            std::memcpy(list->events, args.eventPointers.data(), sizeof(VstEvent*) * count);
        return list;
    }
    if (opcode == effGetChunk)
        return &args.chunkOut;
    if (opcode == effCanDo)
        return const_cast<char*>(kCanDos[in.below(sizeof kCanDos / sizeof kCanDos[0])]);
    // Text and record buffers: larger than any the ABI fixes, filled and terminated.
    const size_t length = opcode == effSetChunk ? in.below(4096) : 1024;
    args.buffer.assign(length + 1, 0);
    for (size_t i = 0; i < length && !in.empty(); ++i)
        args.buffer[i] = in.byte();
    args.buffer[length] = 0;
    if (opcode == effSetChunk)
        value = static_cast<intptr_t>(length); // the host passes the chunk's true size
    else if (opcode == effEditOpen)
        value = 0; // a host's X display or none: no display here
    else if (opcode == effSetSpeakerArrangement)
        value = reinterpret_cast<intptr_t>(args.buffer.data());
    return args.buffer.data();
}

void render(AEffect* effect, ByteReader& in, bool accumulating)
{
    // Mostly short calls (rendering is what a run spends its time on), now and then one
    // longer than the block size the reset announces (512), cut into slices.
    const int32_t frames = static_cast<int32_t>(in.below(32) == 0 ? in.below(1025) : in.below(65));
    static std::vector<float> left, right; // reused: no allocation per call
    left.assign(static_cast<size_t>(frames) + 1, 0.0f);
    right.assign(static_cast<size_t>(frames) + 1, 0.0f);
    float* outputs[2] = {left.data(), right.data()};
    if (accumulating)
        effect->process(effect, nullptr, outputs, frames);
    else
        effect->processReplacing(effect, nullptr, outputs, frames);
    if (!zarn::fuzz::allFinite(left.data(), left.size()) ||
        !zarn::fuzz::allFinite(right.data(), right.size()))
        fail("non-finite sample from the VST 2 process call", frames);
}

// The state the effect had when it was opened, as its chunk.
std::vector<uint8_t> initialChunk;

void closeEffect();

AEffect* openEffect()
{
    AEffect* effect = VSTPluginMain(&hostCallback);
    if (effect == nullptr)
        fail("VSTPluginMain refused a version 2400 host");
    void* chunk = nullptr;
    const intptr_t size = effect->dispatcher(effect, effGetChunk, 0, 0, &chunk, 0.0f);
    if (size <= 0 || chunk == nullptr)
        fail("no chunk from a fresh effect");
    initialChunk.assign(static_cast<uint8_t*>(chunk), static_cast<uint8_t*>(chunk) + size);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    std::atexit(closeEffect);
    return effect;
}

AEffect* openedEffect = nullptr;

void closeEffect()
{
    if (openedEffect != nullptr)
        openedEffect->dispatcher(openedEffect, effClose, 0, 0, nullptr, 0.0f);
    openedEffect = nullptr;
}

// What a host does before it reuses an effect: suspend, set the rate and block size up
// again, restore the first state, resume, and send all notes off.
void resetEffect(AEffect* effect)
{
    openedEffect = effect;
    effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effSetBypass, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    effect->dispatcher(effect, effSetBlockSize, 0, 512, nullptr, 0.0f);
    static std::vector<uint8_t> chunk;
    chunk = initialChunk; // the effect may keep reading while it parses
    effect->dispatcher(effect, effSetChunk, 0, static_cast<intptr_t>(chunk.size()), chunk.data(), 0.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);

    VstMidiEvent allNotesOff{};
    allNotesOff.type = kVstMidiType;
    allNotesOff.byteSize = sizeof allNotesOff;
    allNotesOff.midiData[0] = static_cast<char>(0xB0);
    allNotesOff.midiData[1] = 123;
    alignas(VstEvents) static uint8_t record[offsetof(VstEvents, events) + 2 * sizeof(VstEvent*)] = {};
    auto* list = reinterpret_cast<VstEvents*>(record);
    list->numEvents = 1;
    list->events[0] = reinterpret_cast<VstEvent*>(&allNotesOff);
    effect->dispatcher(effect, effProcessEvents, 0, 0, list, 0.0f);
    float left[1] = {}, right[1] = {};
    float* outputs[2] = {left, right};
    effect->processReplacing(effect, nullptr, outputs, 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ByteReader in(data, size);
    hostTime = VstTimeInfo{};
    hostTime.sampleRate = 44100.0;
    hostTime.tempo = in.below(4) == 0 ? in.raw<double>() : 60.0 + 180.0 * in.unit();
    hostTime.flags = in.below(4) == 0 ? in.raw<int32_t>() : kVstTempoValid;

    // One effect for the whole run, reset between inputs as a host reuses an instance.
    static AEffect* const effect = openEffect();
    resetEffect(effect);

    for (int step = 0; step < 64 && !in.empty(); ++step)
    {
        switch (in.below(8))
        {
        case 0:
            effect->setParameter(effect, in.raw<int32_t>() % (effect->numParams + 8),
                                 static_cast<float>(in.unit() * 1.5 - 0.25));
            break;
        case 1:
            effect->getParameter(effect, in.raw<int32_t>() % (effect->numParams + 8));
            break;
        case 2:
            render(effect, in, false);
            break;
        case 3:
            render(effect, in, true);
            break;
        default:
        {
            int32_t opcode = static_cast<int32_t>(in.below(4) == 0 ? in.raw<int32_t>() : in.below(80));
            if (opcode == effClose)
                opcode = effOpen; // closing ends the instance: done once, at exit
            const int32_t index = in.below(2) == 0 ? in.raw<int32_t>() : static_cast<int32_t>(in.below(140));
            intptr_t value = in.below(2) == 0 ? in.raw<intptr_t>() : static_cast<intptr_t>(in.below(4096));
            const float opt = in.below(2) == 0 ? in.raw<float>() : static_cast<float>(in.below(200000));
            static PointerArguments args; // reused: its buffers keep their room
            args.chunkOut = nullptr;
            // A pointer that faults if touched: opcodes without one must leave it alone.
            void* ptr = reinterpret_cast<void*>(static_cast<uintptr_t>(0x10 + in.below(0x1000)));
            if (takesPointer(opcode))
                ptr = pointerFor(opcode, in, value, args);
            effect->dispatcher(effect, opcode, index, value, ptr, opt);
            break;
        }
        }
    }
    return 0;
}
