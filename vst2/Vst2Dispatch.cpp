// The dispatcher opcodes of the VST 2 adapter. All but effProcessEvents come on
// the host's UI thread.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "vst2/Vst2Adapter.h"
#include "vst2/Vst2Support.h"

#include "platform/Window.h"

namespace zarn::vst2 {

namespace {

// Larger blocks are no host's; beyond int32 a size would wrap to 0 or below.
constexpr intptr_t kLargestBlock = 1 << 20;

bool isBlockSize(intptr_t value)
{
    return value >= 1 && value <= kLargestBlock;
}

// A rate the host may set: positive and finite; anything else keeps the last good one.
bool isSampleRate(float value)
{
    return std::isfinite(value) && value > 0.0f;
}

} // namespace

intptr_t Vst2Adapter::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    if (opcode != effProcessEvents)
        tellHostOfEngineChanges();
    switch (opcode)
    {
    case effOpen:
        return 0;
    case effSetProgram:
        setProgram(static_cast<int32_t>(value));
        return 0;
    case effGetProgram:
        return currentProgram;
    case effGetProgramName:
        copyText(static_cast<char*>(ptr), programNames[static_cast<size_t>(currentProgram)],
                 kVstMaxProgNameLen);
        return 0;
    case effGetProgramNameIndexed:
        if (index < 0 || index >= effect.numPrograms)
            return 0;
        copyText(static_cast<char*>(ptr), programNames[static_cast<size_t>(index)], kVstMaxProgNameLen);
        return 1;
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName:
        parameterText(index, opcode, static_cast<char*>(ptr));
        return 0;
    case effCanBeAutomated:
        return index >= 0 && index < effect.numParams &&
               (paramFlags[static_cast<size_t>(index)] & ParameterInfo::kCanAutomate) != 0;
    case effString2Parameter:
    {
        if (index < 0 || index >= effect.numParams || !ptr)
            return 0;
        String128 text{};
        const char* in = static_cast<const char*>(ptr);
        for (size_t i = 0; i < 127 && in[i]; ++i)
            text[i] = static_cast<char16>(static_cast<unsigned char>(in[i]));
        ParamValue normalized = 0.0;
        if (controller->getParamValueByString(paramIds[static_cast<size_t>(index)], text, normalized) !=
            kResultOk)
            return 0;
        setParameter(index, static_cast<float>(normalized));
        return 1;
    }
    case effSetSampleRate:
        if (isSampleRate(opt))
            sampleRate = opt;
        return 0;
    case effSetBlockSize:
        if (isBlockSize(value))
            blockSize = static_cast<int32_t>(value);
        return 0;
    case effSetBlockSizeAndSampleRate:
        if (isBlockSize(value))
            blockSize = static_cast<int32_t>(value);
        if (isSampleRate(opt))
            sampleRate = opt;
        return 0;
    case effMainsChanged:
        if (value)
            resume();
        else
            suspend();
        return 0;
    case effGetChunk:
        return getChunk(static_cast<void**>(ptr));
    case effSetChunk:
        return setChunk(ptr, value);
    case effProcessEvents:
        processEvents(static_cast<const VstEvents*>(ptr));
        return 1;
    case effGetOutputProperties:
    {
        if (index != 0 || !ptr)
            return 0;
        auto* pin = static_cast<VstPinProperties*>(ptr);
        std::memset(pin, 0, sizeof *pin);
        copyText(pin->label, effectName.empty() ? "Output" : effectName + " Out", kVstMaxLabelLen - 1);
        copyText(pin->shortLabel, "Out", kVstMaxShortLabelLen - 1);
        pin->flags = kVstPinIsActive | kVstPinIsStereo;
        pin->arrangementType = kSpeakerArrStereo;
        return 1;
    }
    case effGetParameterProperties:
    {
        if (index < 0 || index >= effect.numParams || !ptr)
            return 0;
        auto* properties = static_cast<VstParameterProperties*>(ptr);
        std::memset(properties, 0, sizeof *properties);
        copyText(properties->label, paramTitles[static_cast<size_t>(index)], kVstMaxLabelLen - 1);
        copyText(properties->shortLabel, paramNames[static_cast<size_t>(index)], kVstMaxShortLabelLen - 1);
        return 1;
    }
    case effGetPlugCategory:
        return kPlugCategSynth;
    case effGetEffectName:
        copyText(static_cast<char*>(ptr), effectName, kVstMaxEffectNameLen);
        return 1;
    case effGetProductString:
        copyText(static_cast<char*>(ptr), effectName, kVstMaxProductStrLen);
        return 1;
    case effGetVendorString:
        copyText(static_cast<char*>(ptr), vendorName, kVstMaxVendorStrLen);
        return 1;
    case effGetVendorVersion:
        return vendorVersion;
    case effCanDo:
    {
        const char* what = static_cast<const char*>(ptr);
        if (!what)
            return 0;
        return std::strcmp(what, "receiveVstEvents") == 0 || std::strcmp(what, "receiveVstMidiEvent") == 0;
    }
    case effGetTailSize:
        return processor->getTailSamples();
    case effGetVstVersion:
        return kVstVersion;
    case effSetProcessPrecision:
        return value == 0; // 32-bit only
    case effGetNumMidiInputChannels:
        return 16;
    case effEditGetRect:
    {
        if (ptr == nullptr || !editor)
            return 0;
        ERect* rect = nullptr;
        if (!editor->getRect(rect))
            return 0;
        *static_cast<ERect**>(ptr) = rect;
        return 1;
    }
    case effEditOpen:
        // `value` is the host's Display*: its new parent window may still sit in its buffer.
        if (editor && value != 0)
            zarn::platform::syncHostDisplay(reinterpret_cast<void*>(value));
        return editor && editor->open(ptr) ? 1 : 0;
    case effEditClose:
        if (editor)
            editor->close();
        return 0;
    case effEditIdle:
        if (editor)
            editor->idle();
        return 0;
    default:
        return 0;
    }
}

void Vst2Adapter::parameterText(int32_t index, int opcode, char* text)
{
    if (!text)
        return;
    text[0] = '\0';
    if (index < 0 || index >= effect.numParams)
        return;
    const ParamID id = paramIds[static_cast<size_t>(index)];
    String128 wide{};
    if (opcode == effGetParamName)
    {
        copyText(text, paramNames[static_cast<size_t>(index)], kVstMaxParamStrLen);
        return;
    }
    if (opcode == effGetParamDisplay)
    {
        controller->getParamStringByValue(id, values[static_cast<size_t>(index)].load(), wide);
    }
    else
    {
        ParameterInfo info{};
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            if (controller->getParameterInfo(i, info) == kResultOk && info.id == id)
                break;
        }
        std::memcpy(wide, info.units, sizeof wide);
    }
    copyText(text, narrow(wide), kVstMaxParamStrLen);
}

void Vst2Adapter::setProgram(int32_t program)
{
    // Hosts select the current program again after restoring a chunk: that must not
    // recall the preset over the restored values.
    if (program < 0 || program >= effect.numPrograms || program == currentProgram)
        return;
    currentProgram = program;
    if (!hasProgramParam)
        return;
    const int32_t last = effect.numPrograms - 1;
    // The recall sets the plug-in and the controller and asks for a restart,
    // which refreshes the values the host reads.
    controller->setParamNormalized(programParam, last > 0 ? double(program) / last : 0.0);
    refreshValues();
}

void Vst2Adapter::resume()
{
    if (processing.load())
        return;
    scratch.assign(static_cast<size_t>(blockSize.load()) * 2, 0.0f);
    ProcessSetup setup{kRealtime, kSample32, blockSize.load(), sampleRate.load()};
    processor->setupProcessing(setup);
    component->setActive(true);
    processor->setProcessing(true);
    events.clear();
    processing.store(true);
}

void Vst2Adapter::suspend()
{
    if (!processing.exchange(false))
        return;
    processor->setProcessing(false);
    component->setActive(false);
}

// While suspended no buffer carries the host's edits to the processor; hand
// them over in an empty block so a chunk saved now already holds them, and take
// what the instrument reports back as a buffer does.
void Vst2Adapter::flushPendingChanges()
{
    flushChanges->clear();
    for (size_t i = 0; i < paramIds.size(); ++i)
        if (dirty[i].exchange(false))
            flushChanges->set(paramIds[i], values[i].load());
    if (flushChanges->getParameterCount() == 0)
        return;
    float silence[2] = {};
    float* channels[2] = {&silence[0], &silence[1]};
    AudioBusBuffers output;
    output.numChannels = 2;
    output.channelBuffers32 = channels;
    ProcessData data;
    data.numSamples = 0;
    data.numOutputs = 1;
    data.outputs = &output;
    data.inputParameterChanges = flushChanges.get();
    flushOutputChanges->clear();
    data.outputParameterChanges = flushOutputChanges.get();
    ProcessContext flushContext{};
    flushContext.tempo = lastTempo.load();
    flushContext.sampleRate = sampleRate.load();
    data.processContext = &flushContext;
    processor->process(data);
    takeOutputChanges(*flushOutputChanges, *flushChanges);
    flushChanges->clear();
}

// While buffers run, the host's edits wait for the next one, which may come after the chunk:
// the controller takes them as a VST 3 host's edits, which the state holds until a block
// brings them. They stay due for that buffer.
void Vst2Adapter::showPendingChanges()
{
    for (size_t i = 0; i < paramIds.size(); ++i)
        if (dirty[i].load())
            controller->setParamNormalized(paramIds[i], values[i].load());
}

void Vst2Adapter::tellHostOfEngineChanges()
{
    // Marks set after the summary was taken raise it again for the next call.
    if (automationDue.exchange(false))
        for (size_t i = 0; i < paramIds.size(); ++i)
            if (changedOnItsOwn[i].exchange(false))
                host(&effect, audioMasterAutomate, static_cast<int32_t>(i), 0, nullptr, values[i].load());
    if (displayStale.exchange(false))
        host(&effect, audioMasterUpdateDisplay, 0, 0, nullptr, 0.0f);
}

intptr_t Vst2Adapter::getChunk(void** data)
{
    if (!data)
        return 0;
    if (!processing.load())
        flushPendingChanges();
    else
        showPendingChanges();
    chunk.clear();
    ChunkStream stream(chunk);
    if (component->getState(&stream) != kResultOk)
    {
        *data = nullptr;
        return 0;
    }
    *data = chunk.data();
    return static_cast<intptr_t>(chunk.size());
}

intptr_t Vst2Adapter::setChunk(const void* data, intptr_t size)
{
    if (!data || size <= 0)
        return 0;
    std::vector<uint8_t> bytes(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    ChunkStream forComponent(bytes);
    const bool ok = component->setState(&forComponent) == kResultOk;
    ChunkStream forController(bytes);
    controller->setComponentState(&forController);
    // Discard edits made before the chunk: the chunk's values win.
    for (size_t i = 0; i < paramIds.size(); ++i)
        dirty[i].store(false);
    refreshValues();
    return ok ? 1 : 0;
}

} // namespace zarn::vst2
