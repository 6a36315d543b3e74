#include "vst2/Vst2Adapter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "framework/ModuleEntry.h"
#include "vst2/Vst2Support.h"
#include "vst3/IPluginFactory2.h"

namespace zarn::vst2 {

namespace {

// "1.0.0.0" -> 1000
int32_t versionNumber(const char* text)
{
    int parts[4] = {};
    std::sscanf(text, "%d.%d.%d.%d", &parts[0], &parts[1], &parts[2], &parts[3]);
    return parts[0] * 1000 + parts[1] * 100 + parts[2] * 10 + parts[3];
}

// A title without its spaces and, when that is still longer than `width`, without the
// lower-case vowels after its first letter: "Release Filter" -> "RlsFltr". Not cut.
std::string compacted(const std::string& title, size_t width)
{
    std::string text;
    for (char c : title)
        if (c != ' ')
            text += c;
    if (text.size() <= width)
        return text;
    std::string consonants = text.substr(0, 1);
    for (size_t i = 1; i < text.size(); ++i)
        if (std::strchr("aeiou", text[i]) == nullptr)
            consonants += text[i];
    return consonants;
}

// The first `width` characters, without the spaces a cut leaves at the end: hosts show
// "Sustain " as "Sustain".
std::string cutTo(const std::string& text, size_t width)
{
    std::string cut = text.substr(0, width);
    while (!cut.empty() && cut.back() == ' ')
        cut.pop_back();
    return cut;
}

bool sharedIn(const std::vector<std::string>& names, size_t i)
{
    return std::count(names.begin(), names.end(), names[i]) > 1;
}

// Names of at most `width` characters, no two alike, as VST 2 hosts list parameters by
// them. A title that fits stays whole and a cut that is unambiguous stays; titles cut to
// the same name are compacted instead, keeping their last character when the compacted
// names meet too ("VctrJysX", "VctrJysY"); what still meets an earlier name ends in a
// number. The result depends on the titles alone, so it is the same in every session.
std::vector<std::string> distinctShortNames(const std::vector<std::string>& titles, size_t width)
{
    std::vector<std::string> cut;
    for (const std::string& title : titles)
        cut.push_back(cutTo(title, width));
    std::vector<std::string> names = cut;
    std::vector<std::string> compact(titles.size());
    for (size_t i = 0; i < titles.size(); ++i)
        if (titles[i].size() > width && sharedIn(cut, i))
        {
            compact[i] = compacted(titles[i], width);
            names[i] = cutTo(compact[i], width);
        }
    const std::vector<std::string> firstTry = names;
    for (size_t i = 0; i < titles.size(); ++i)
        if (compact[i].size() > width && sharedIn(firstTry, i))
            names[i] = compact[i].substr(0, width - 1) + compact[i].back();
    for (size_t i = 0; i < names.size(); ++i)
    {
        const std::string base = names[i];
        auto takenBefore = [&] {
            return std::find(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(i), names[i]) !=
                   names.begin() + static_cast<std::ptrdiff_t>(i);
        };
        for (int number = 2; takenBefore(); ++number)
        {
            const std::string suffix = std::to_string(number);
            names[i] = cutTo(base, width - suffix.size()) + suffix;
        }
    }
    return names;
}

} // namespace

// ---- UI thread: creation and teardown ----

Vst2Adapter::Vst2Adapter(HostCallback hostCallback, int32_t uniqueId) : host(hostCallback)
{
    effect.dispatcher = &dispatchProc;
    effect.process = &processAccumulatingProc;
    effect.setParameter = &setParameterProc;
    effect.getParameter = &getParameterProc;
    effect.processReplacing = &processReplacingProc;
    effect.numInputs = 0;
    effect.numOutputs = 2;
    effect.flags = effFlagsIsSynth | effFlagsProgramChunks | effFlagsCanReplacing;
    effect.uniqueID = uniqueId;
    effect.object = this;
    std::fill(std::begin(controllerParam), std::end(controllerParam), -1);
}

Vst2Adapter::~Vst2Adapter()
{
    editor.reset(); // the view holds the controller: close it before the instance goes
    suspend();
    if (controller)
        controller->setComponentHandler(nullptr);
    if (initialized)
        component->terminate();
}

AEffect* Vst2Adapter::create(IPluginFactory* factory, const TUID classId, int32_t uniqueId, HostCallback host)
{
    if (!factory || !host)
        return nullptr;
    Vst2Adapter* adapter = new (std::nothrow) Vst2Adapter(host, uniqueId);
    if (!adapter)
        return nullptr;
    if (!adapter->open(factory, classId))
    {
        delete adapter;
        return nullptr;
    }
    return &adapter->effect;
}

bool Vst2Adapter::open(IPluginFactory* factory, const TUID classId)
{
    void* obj = nullptr;
    if (factory->createInstance(classId, IComponent::iid, &obj) != kResultOk || !obj)
        return false;
    component = IPtr<IComponent>(static_cast<IComponent*>(obj), false);
    if (component->initialize(static_cast<IHostApplication*>(this)) != kResultOk)
        return false;
    initialized = true;
    processor = queryTo<IAudioProcessor>(component.get());
    controller = queryTo<IEditController>(component.get());
    if (!processor || !controller)
        return false;
    midiMapping = queryTo<IMidiMapping>(controller.get());
    unitInfo = queryTo<IUnitInfo>(controller.get());
    reportKinds = queryTo<zarn::IReportedChanges>(component.get());
    controller->setComponentHandler(static_cast<IComponentHandler*>(this));
    if (Vst2Editor::available(controller.get()))
    {
        effect.flags |= effFlagsHasEditor;
        editor = std::make_unique<Vst2Editor>(controller.get());
    }

    SpeakerArrangement stereo = SpeakerArr::kStereo;
    if (processor->setBusArrangements(nullptr, 0, &stereo, 1) != kResultOk)
        return false;
    component->activateBus(kAudio, kOutput, 0, true);
    if (component->getBusCount(kEvent, kInput) > 0)
        component->activateBus(kEvent, kInput, 0, true);

    if (auto factory2 = queryTo<IPluginFactory2>(factory))
    {
        for (int32 i = 0; i < factory->countClasses(); ++i)
        {
            PClassInfo2 info{};
            if (factory2->getClassInfo2(i, &info) == kResultOk && std::memcmp(info.cid, classId, 16) == 0)
            {
                effectName.assign(info.name, strnlen(info.name, sizeof info.name));
                vendorVersion = versionNumber(info.version);
            }
        }
    }
    PFactoryInfo factoryInfo{};
    if (factory->getFactoryInfo(&factoryInfo) == kResultOk)
        vendorName.assign(factoryInfo.vendor, strnlen(factoryInfo.vendor, sizeof factoryInfo.vendor));
    effect.version = vendorVersion;
    effect.initialDelay = static_cast<int32_t>(processor->getLatencySamples());

    readParameters();
    readPrograms();
    return true;
}

void Vst2Adapter::readParameters()
{
    const int32 count = controller->getParameterCount();
    for (int32 i = 0; i < count; ++i)
    {
        ParameterInfo info{};
        if (controller->getParameterInfo(i, info) != kResultOk)
            continue;
        if (info.flags & ParameterInfo::kIsProgramChange)
        {
            // Programs are served by the program opcodes, not as a parameter.
            programParam = info.id;
            hasProgramParam = true;
            continue;
        }
        paramIds.push_back(info.id);
        paramFlags.push_back(info.flags);
        paramTitles.push_back(narrow(info.title));
    }
    paramNames = distinctShortNames(paramTitles, kVstMaxParamStrLen);
    const size_t n = paramIds.size();
    values.reset(new std::atomic<float>[n]);
    dirty.reset(new std::atomic<bool>[n]);
    changedOnItsOwn.reset(new std::atomic<bool>[n]);
    for (size_t i = 0; i < n; ++i)
    {
        values[i].store(static_cast<float>(controller->getParamNormalized(paramIds[i])));
        dirty[i].store(false);
        changedOnItsOwn[i].store(false);
    }
    changes = std::make_unique<Vst2ParameterChanges>(static_cast<int32>(n));
    outputChanges = std::make_unique<Vst2ParameterChanges>(static_cast<int32>(n));
    flushChanges = std::make_unique<Vst2ParameterChanges>(static_cast<int32>(n));
    flushOutputChanges = std::make_unique<Vst2ParameterChanges>(static_cast<int32>(n));
    effect.numParams = static_cast<int32_t>(n);

    // The mapping is fixed once the controller is initialised: resolve it now so
    // the audio thread only looks it up.
    for (int32 cc = 0; midiMapping && cc < kCountCtrlNumber; ++cc)
    {
        ParamID id = 0;
        if (midiMapping->getMidiControllerAssignment(0, 0, static_cast<CtrlNumber>(cc), id) != kResultTrue)
            continue;
        auto it = std::find(paramIds.begin(), paramIds.end(), id);
        if (it != paramIds.end())
            controllerParam[cc] = static_cast<int32_t>(it - paramIds.begin());
    }
}

void Vst2Adapter::readPrograms()
{
    // The root unit names the program list that holds the presets.
    for (int32 u = 0; unitInfo && u < unitInfo->getUnitCount(); ++u)
    {
        UnitInfo info{};
        if (unitInfo->getUnitInfo(u, info) == kResultOk && info.id == kRootUnitId)
            programList = info.programListId;
    }
    for (int32 l = 0; unitInfo && programList != kNoProgramListId && l < unitInfo->getProgramListCount(); ++l)
    {
        ProgramListInfo info{};
        if (unitInfo->getProgramListInfo(l, info) != kResultOk || info.id != programList)
            continue;
        for (int32 p = 0; p < info.programCount; ++p)
        {
            String128 name{};
            unitInfo->getProgramName(programList, p, name);
            programNames.push_back(narrow(name));
        }
    }
    if (programNames.empty())
        programNames.push_back("Default");
    effect.numPrograms = static_cast<int32_t>(programNames.size());
}

void Vst2Adapter::refreshValues()
{
    for (size_t i = 0; i < paramIds.size(); ++i)
        values[i].store(static_cast<float>(controller->getParamNormalized(paramIds[i])));
}

// ---- the VST 3 side calling the host ----

tresult Vst2Adapter::queryInterface(const TUID _iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (queryInterfaceAs<IHostApplication>(this, _iid, obj) ||
        queryInterfaceAs<IComponentHandler>(this, _iid, obj) ||
        queryInterfaceAs<FUnknown>(static_cast<IHostApplication*>(this), _iid, obj))
        return kResultOk;
    *obj = nullptr;
    return kNoInterface;
}

tresult Vst2Adapter::getName(String128 name)
{
    // Not asked of the host: some hosts cannot answer before VSTPluginMain returns.
    const char* text = "VST 2.4 host";
    size_t i = 0;
    for (; text[i]; ++i)
        name[i] = static_cast<char16>(text[i]);
    name[i] = 0;
    return kResultOk;
}

tresult Vst2Adapter::createInstance(TUID, TUID, void** obj)
{
    if (obj)
        *obj = nullptr;
    return kResultFalse;
}

tresult Vst2Adapter::beginEdit(ParamID id)
{
    auto it = std::find(paramIds.begin(), paramIds.end(), id);
    if (it == paramIds.end())
        return kInvalidArgument;
    host(&effect, audioMasterBeginEdit, static_cast<int32_t>(it - paramIds.begin()), 0, nullptr, 0.0f);
    return kResultOk;
}

tresult Vst2Adapter::performEdit(ParamID id, ParamValue valueNormalized)
{
    auto it = std::find(paramIds.begin(), paramIds.end(), id);
    if (it == paramIds.end())
        return kInvalidArgument;
    const int32_t index = static_cast<int32_t>(it - paramIds.begin());
    setParameter(index, static_cast<float>(valueNormalized));
    host(&effect, audioMasterAutomate, index, 0, nullptr, static_cast<float>(valueNormalized));
    return kResultOk;
}

tresult Vst2Adapter::endEdit(ParamID id)
{
    auto it = std::find(paramIds.begin(), paramIds.end(), id);
    if (it == paramIds.end())
        return kInvalidArgument;
    host(&effect, audioMasterEndEdit, static_cast<int32_t>(it - paramIds.begin()), 0, nullptr, 0.0f);
    return kResultOk;
}

tresult Vst2Adapter::restartComponent(int32 flags)
{
    if (flags & kParamValuesChanged)
    {
        // The host's own calls (a chunk, a program) take their values at once: what differs
        // here the instrument changed outside process (a patch it loaded). A value the host
        // wrote that no buffer has taken yet stays the host's.
        for (size_t i = 0; i < paramIds.size(); ++i)
        {
            if (dirty[i].load())
                continue;
            const auto now = static_cast<float>(controller->getParamNormalized(paramIds[i]));
            if (values[i].exchange(now) != now && (paramFlags[i] & ParameterInfo::kIsReadOnly) == 0)
                host(&effect, audioMasterAutomate, static_cast<int32_t>(i), 0, nullptr, now);
        }
        host(&effect, audioMasterUpdateDisplay, 0, 0, nullptr, 0.0f);
    }
    return kResultOk;
}

// ---- entry points the host calls through the record ----

Vst2Adapter* Vst2Adapter::from(AEffect* effect)
{
    return effect ? static_cast<Vst2Adapter*>(effect->object) : nullptr;
}

intptr_t Vst2Adapter::dispatchProc(AEffect* e, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                   float opt)
{
    Vst2Adapter* adapter = from(e);
    if (!adapter)
        return 0;
    if (opcode == effClose)
    {
        delete adapter;
        DeinitModule();
        return 1;
    }
    try
    {
        return adapter->dispatch(opcode, index, value, ptr, opt);
    }
    catch (...)
    { // chunks and names allocate; no exception crosses the module boundary
        return 0;
    }
}

void Vst2Adapter::processReplacingProc(AEffect* e, float** inputs, float** outputs, int32_t frames)
{
    (void)inputs;
    Vst2Adapter* adapter = from(e);
    if (!adapter || !outputs || frames <= 0)
        return;
    adapter->beginBuffer();
    const int32_t block = adapter->blockSize.load();
    for (int32_t done = 0; done < frames; done += block)
    {
        const int32_t n = std::min(block, frames - done);
        adapter->renderSlice(outputs[0] + done, outputs[1] + done, done, n, done + n == frames);
    }
    adapter->endBuffer();
}

void Vst2Adapter::processAccumulatingProc(AEffect* e, float** inputs, float** outputs, int32_t frames)
{
    (void)inputs;
    Vst2Adapter* adapter = from(e);
    if (!adapter || !outputs || frames <= 0 || adapter->scratch.empty())
        return;
    // Render into scratch, then add: old hosts mix several effects into one buffer. Slices
    // fit the scratch sized at resume, even when the host changed the block size since.
    const int32_t block = static_cast<int32_t>(adapter->scratch.size() / 2);
    float* left = adapter->scratch.data();
    float* right = left + block;
    adapter->beginBuffer();
    for (int32_t done = 0; done < frames; done += block)
    {
        const int32_t n = std::min(block, frames - done);
        adapter->renderSlice(left, right, done, n, done + n == frames);
        for (int32_t i = 0; i < n; ++i)
        {
            outputs[0][done + i] += left[i];
            outputs[1][done + i] += right[i];
        }
    }
    adapter->endBuffer();
}

void Vst2Adapter::setParameterProc(AEffect* e, int32_t index, float value)
{
    if (Vst2Adapter* adapter = from(e))
        adapter->setParameter(index, value);
}

float Vst2Adapter::getParameterProc(AEffect* e, int32_t index)
{
    Vst2Adapter* adapter = from(e);
    if (!adapter || index < 0 || index >= adapter->effect.numParams)
        return 0.0f;
    return adapter->values[static_cast<size_t>(index)].load();
}

} // namespace zarn::vst2
