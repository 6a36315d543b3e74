#include "framework/ControlRange.h"
#include "framework/Processor.h"
#include "framework/ProcessorValues.h"

#include "vst3/IBStreamer.h"

#include <cmath>
#include <limits>
#include <vector>

namespace Steinberg::Vst::Mesk2VST3 {

// ---- UI thread: host state and factory-preset recall ----
//
// The stream: a uint64 header (written 0, ignored on reading), each control's plain value
// in its own type in list order (int32, float, double or uint32), then bypass as an int16.
// Little-endian throughout; no count or version, so reader and writer share one list.
// Then, read by newer builds only (older ones stop after bypass): a uint32 tag, an int32
// count and that many records of a uint32 pseudo-parameter id and its normalized double.
// A stream without that tail keeps the pseudo-parameters as they are.

namespace {

// One control's value as read from a stream, before anything is applied.
union StoredValue
{
    int32 i;
    float f;
    double d;
    uint32 u;
};

// Reads one control's value in the stream's form for its data type; false on a short
// read. A record of another data type occupies no bytes.
bool readStoredValue(IBStreamer& streamer, int32_t dataType, StoredValue& value)
{
    switch (dataType)
    {
    case kControlInt:
        return streamer.readInt32(value.i);
    case kControlFloat:
        return streamer.readFloat(value.f);
    case kControlDouble:
        return streamer.readDouble(value.d);
    case kControlUint:
        return streamer.readInt32u(value.u);
    default:
        return true;
    }
}

double plainValueOf(const StoredValue& value, int32_t dataType)
{
    switch (dataType)
    {
    case kControlInt:
        return value.i;
    case kControlFloat:
        return value.f;
    case kControlDouble:
        return value.d;
    case kControlUint:
        return value.u;
    default:
        return 0.0;
    }
}

bool isStoredType(int32_t dataType)
{
    return dataType == kControlInt || dataType == kControlFloat || dataType == kControlDouble ||
           dataType == kControlUint;
}

// The value a restore stores: the stored one held inside the control's range.
StoredValue clampedValueOf(const StoredValue& value, const CControlDescriptor& control)
{
    const double min = control.minValue;
    const double max = control.maxValue;
    StoredValue clamped = value;
    switch (control.dataType)
    {
    case kControlInt:
        clamped.i = zarn::clampIntToRange(value.i, min, max);
        break;
    case kControlFloat:
        clamped.f = zarn::clampToRange(value.f, min, max);
        break;
    case kControlDouble:
        clamped.d = zarn::clampToRange(value.d, min, max);
        break;
    case kControlUint:
        clamped.u = zarn::clampUintToRange(value.u, min, max);
        break;
    default:
        break;
    }
    return clamped;
}

// The one reader of both restores (processor and controller side): the header, each
// record's value in list order (a missing record reads nothing and keeps a zero value),
// then bypass. False on a short stream or on any value that is not finite, so a damaged
// stream changes nothing on either side and the two never disagree.
bool readState(IBStream* state, const CControlList& records, std::vector<StoredValue>& values, bool& bypassOn)
{
    IBStreamer streamer(state, kLittleEndian);
    uint64 header = 0;
    if (!streamer.readInt64u(header))
        return false;
    values.assign(static_cast<size_t>(records.count()), StoredValue{});
    for (int32 i = 0; i < records.count(); ++i)
    {
        const CControlDescriptor* record = records.getAt(i);
        if (record == nullptr)
            continue;
        StoredValue& value = values[static_cast<size_t>(i)];
        if (!readStoredValue(streamer, record->dataType, value) ||
            !std::isfinite(plainValueOf(value, record->dataType)))
            return false;
        value = clampedValueOf(value, *record);
    }
    return streamer.readBool(bypassOn);
}

constexpr uint32 kPseudoTailTag = 0x6F647370; // "psdo"
constexpr int32 kMaxPseudoRecords = 64;

using PseudoValues = std::vector<std::pair<ParamID, ParamValue>>;

// Reads the pseudo-parameter tail where the stream's controls and bypass end. A stream
// that ends there, or a tail that is cut short or not ours, gives no values.
void readPseudoTail(IBStream* state, PseudoValues& values)
{
    values.clear();
    IBStreamer streamer(state, kLittleEndian);
    uint32 tag = 0;
    int32 count = 0;
    if (!streamer.readInt32u(tag) || tag != kPseudoTailTag || !streamer.readInt32(count) || count < 0 ||
        count > kMaxPseudoRecords)
        return;
    PseudoValues read;
    for (int32 k = 0; k < count; ++k)
    {
        uint32 id = 0;
        double value = 0.0;
        if (!streamer.readInt32u(id) || !streamer.readDouble(value))
            return;
        read.emplace_back(id, value);
    }
    values.swap(read);
}

} // namespace

tresult Processor::getState(IBStream* state)
{
    if (state == nullptr || plugIn == nullptr)
        return kResultFalse;
    try
    {
        // The published snapshot: a host that saves while playing never holds up a block.
        std::vector<uint64> bits;
        readPublishedValues(bits);
        const bool bypassOn = bypass.load();

        IBStreamer streamer(state, kLittleEndian);
        if (!streamer.writeInt64u(0))
            return kResultFalse;
        for (size_t i = 0; i < bits.size(); ++i)
        {
            const CControlDescriptor* control = controlAt(static_cast<int32>(i));
            if (control == nullptr)
                continue;
            const double plain = savedPlainOf(static_cast<int32>(i), *control, publishedPlainOf(bits[i]));
            bool written = true;
            switch (control->dataType)
            {
            case kControlInt:
                written = streamer.writeInt32(static_cast<int32>(plain));
                break;
            case kControlFloat:
                written = streamer.writeFloat(static_cast<float>(plain));
                break;
            case kControlDouble:
                written = streamer.writeDouble(plain);
                break;
            case kControlUint:
                written = streamer.writeInt32u(static_cast<uint32>(plain));
                break;
            default:
                break;
            }
            if (!written)
                return kResultFalse;
        }
        if (!streamer.writeBool(bypassOn) || !streamer.writeInt32u(kPseudoTailTag) ||
            !streamer.writeInt32(static_cast<int32>(kStoredPseudoIds.size())))
            return kResultFalse;
        for (size_t k = 0; k < kStoredPseudoIds.size(); ++k)
            if (!streamer.writeInt32u(kStoredPseudoIds[k]) || !streamer.writeDouble(pseudoValues[k].load()))
                return kResultFalse;
        return kResultOk;
    }
    catch (...)
    { // no exception crosses into the host
        return kResultFalse;
    }
}

tresult Processor::setState(IBStream* state)
{
    if (state == nullptr || plugIn == nullptr)
        return kResultFalse;
    try
    {
        return restoreState(state);
    }
    catch (...)
    { // no exception crosses into the host
        return kResultFalse;
    }
}

tresult Processor::restoreState(IBStream* state)
{
    // Read everything first: a short or malformed stream changes nothing.
    std::vector<StoredValue> values;
    bool bypassOn = false;
    if (!readState(state, plugIn->controls, values, bypassOn))
        return kResultFalse;
    PseudoValues pseudo;
    readPseudoTail(state, pseudo);
    const int32 count = static_cast<int32>(values.size());
    dropHostEdits();

    plugIn->audioLock.lock();
    for (int32 i = 0; i < count; ++i)
    {
        const CControlDescriptor* control = controlAt(i);
        if (control == nullptr)
            continue;
        const StoredValue& value = values[static_cast<size_t>(i)];
        switch (control->dataType)
        {
        case kControlInt:
            if (control->intVariable)
                *control->intVariable = value.i;
            break;
        case kControlFloat:
            if (control->floatVariable)
                *control->floatVariable = value.f;
            break;
        case kControlDouble:
            if (control->doubleVariable)
                *control->doubleVariable = value.d;
            break;
        case kControlUint:
            if (control->uintVariable)
                *control->uintVariable = value.u;
            break;
        default:
            break;
        }
    }
    bypass = bypassOn;
    plugIn->onStateRestored();
    // A value the plug-in turned as it took the state (an action switch an older build kept
    // on) is its own change: the host, which counts the state as told, hears of it in the
    // next block as of any other.
    for (int32 i = 0; i < count; ++i)
        if (const CControlDescriptor* control = controlAt(i);
            control != nullptr && isStoredType(control->dataType) &&
            publishedBitsOf(zarn::plainValueOf(*control)) !=
                publishedBitsOf(plainValueOf(values[static_cast<size_t>(i)], control->dataType)))
            writeMarks[static_cast<size_t>(i)] = kOwnAnswer;
    // One update so the sound follows the restored values.
    if (const CControlDescriptor* first = controlAt(0))
        plugIn->onControlChange(first->controlId);
    publishControlValues(nullptr, ChangedBy::kHost);
    for (int32 i = 0; i < count; ++i)
        if (writeMarks[static_cast<size_t>(i)] == kOwnAnswer)
            if (const CControlDescriptor* control = controlAt(i))
                reportedBits[static_cast<size_t>(i)] =
                    publishedBitsOf(plainValueOf(values[static_cast<size_t>(i)], control->dataType));
    plugIn->audioLock.unlock();
    // The controller shows those switches off at once: a host that reads every value back
    // after a state and writes what differs from its copy must not find one on and press it.
    for (int32 i = 0; i < count; ++i)
        if (const CControlDescriptor* control = controlAt(i);
            control != nullptr && plugIn->turnedOffByRestore(*control))
            setParamFromPlain(static_cast<ParamID>(i), 0.0);
    restorePseudoValues(pseudo);
    return kResultOk;
}

tresult Processor::setComponentState(IBStream* state)
{
    if (state == nullptr || plugIn == nullptr)
        return kResultFalse;
    try
    {
        return restoreControllerState(state);
    }
    catch (...)
    { // no exception crosses into the host
        return kResultFalse;
    }
}

tresult Processor::restoreControllerState(IBStream* state)
{
    // The processor side's reader and rule: the controller shows what the engine holds, a
    // switch the restore turns off included.
    std::vector<StoredValue> values;
    bool bypassOn = false;
    if (!readState(state, plugIn->controls, values, bypassOn))
        return kResultFalse;
    PseudoValues pseudo;
    readPseudoTail(state, pseudo);
    dropHostEdits();
    for (size_t i = 0; i < values.size(); ++i)
    {
        const CControlDescriptor* control = controlAt(static_cast<int32>(i));
        if (control == nullptr || !isStoredType(control->dataType))
            continue;
        const double plain =
            plugIn->turnedOffByRestore(*control) ? 0.0 : plainValueOf(values[i], control->dataType);
        setParamFromPlain(static_cast<ParamID>(i), plain);
    }
    if (Parameter* parameter = getParameterObject(kBypassId))
        EditController::setParamNormalized(kBypassId, parameter->toNormalized(bypassOn ? 1.0 : 0.0));
    restorePseudoValues(pseudo);
    return kResultOk;
}

void Processor::restorePseudoValues(const std::vector<std::pair<ParamID, ParamValue>>& values)
{
    // Only what the host shows and the next state saves: a restore neither presses a
    // button nor replays a performance gesture into the sound.
    for (const auto& [id, stored] : values)
    {
        const int32 k = storedPseudoIndex(id);
        ParamValue value = 0.0;
        if (k < 0 || !unitValueOf(stored, value))
            continue;
        pseudoValues[static_cast<size_t>(k)].store(value);
        EditController::setParamNormalized(id, value);
        if (id == kJoystickXId)
            joystickX = value;
        else if (id == kJoystickYId)
            joystickY = value;
    }
}

void Processor::noteHostEdit(ParamID tag, ParamValue value, ParamValue shown)
{
    const CControlDescriptor* control = controlAt(static_cast<int32>(tag));
    // An action switch is saved off whatever the host set: it acts when the host brings it.
    if (control == nullptr || !control->isHostParameter() || plugIn->turnedOffByRestore(*control))
        return;
    // Some hosts keep values as floats. The value the host is shown, set again (as hosts do
    // with every value after a restart), changes nothing.
    const auto same = [value](double other) {
        return static_cast<float>(value) == static_cast<float>(other);
    };
    double edit = hostEdits[tag].load(std::memory_order_relaxed);
    if (std::isnan(edit) && same(shown))
        return;
    // The host's copy of the plug-in's last report of a value it has not written since: the
    // host holds the plug-in's value, newer than an echo of an earlier report taken for an edit.
    if (same(toldSinceHostWrite[tag].load(std::memory_order_relaxed)))
    {
        hostEdits[tag].compare_exchange_strong(edit, std::numeric_limits<double>::quiet_NaN(),
                                               std::memory_order_relaxed);
        return;
    }
    toldSinceHostWrite[tag].store(std::numeric_limits<double>::quiet_NaN(), std::memory_order_relaxed);
    hostEdits[tag].store(value, std::memory_order_relaxed);
}

void Processor::takeHostEdit(size_t at)
{
    toldSinceHostWrite[at].store(std::numeric_limits<double>::quiet_NaN(), std::memory_order_relaxed);
    // An edit set after the one this write brings stays for the next state.
    double edit = hostEdits[at].load(std::memory_order_relaxed);
    if (!std::isnan(edit))
        hostEdits[at].compare_exchange_strong(edit, std::numeric_limits<double>::quiet_NaN(),
                                              std::memory_order_relaxed);
}

void Processor::dropHostEdits()
{
    for (size_t i = 0; i < publishedCopy.size(); ++i)
        hostEdits[i].store(std::numeric_limits<double>::quiet_NaN(), std::memory_order_relaxed);
}

double Processor::savedPlainOf(int32 index, const CControlDescriptor& control, double published) const
{
    const double edit = hostEdits[static_cast<size_t>(index)].load(std::memory_order_relaxed);
    return std::isnan(edit) ? published : plainOfHostValue(index, control, edit, published);
}

tresult Processor::setParamFromPlain(ParamID tag, ParamValue plain)
{
    Parameter* parameter = getParameterObject(tag);
    if (parameter == nullptr)
        return kResultFalse;
    if (tag < publishedCopy.size())
        controllerBehind[tag].store(false, std::memory_order_release); // the host's value is newer
    return EditController::setParamNormalized(tag, parameter->toNormalized(plain));
}

tresult Processor::setParamNormalized(ParamID tag, ParamValue value)
{
    if (!unitValueOf(value, value))
        return kResultFalse;
    try
    {
        return setParamNormalizedChecked(tag, value);
    }
    catch (...)
    { // no exception crosses into the host
        return kResultFalse;
    }
}

tresult Processor::setParamNormalizedChecked(ParamID tag, ParamValue value)
{
    // A value the host (or the editor) writes is newer than a change the plug-in made on
    // its own; the resync clears its own marks.
    if (!resyncing && tag < publishedCopy.size() && getParameterObject(tag) != nullptr)
    {
        noteHostEdit(tag, value, getParamNormalized(tag));
        controllerBehind[tag].store(false, std::memory_order_release);
    }
    const tresult result = EditController::setParamNormalized(tag, value);
    if (const int32 k = storedPseudoIndex(tag); k >= 0 && result == kResultOk)
        pseudoValues[static_cast<size_t>(k)].store(getParamNormalized(tag));
    const bool isPresetList = tag == kFactoryPresetsId;
    debugLog.endLine();
    debugLog << "setParamNormalized()";
    debugLog.endLine();
    debugLog.endLine();
    debugLog << (result == kResultOk ? "1" : "0") << (isPresetList ? "1" : "0");
    debugLog.endLine();
    if (isPresetList)
        for (int i = 0; i < 16; ++i)
        {
            debugLog.endLine();
            debugLog << "HIER";
        }
    if (result != kResultOk || !isPresetList)
        return result;

    const int32 presetIndex = presetIndexOf(value);
    debugLog << " 1";
    if (plugIn == nullptr)
        return result;
    debugLog << " 2";
    // Hosts write the program with every other parameter, after a state too: only a new
    // program recalls. The host hears of the values from the next block's output changes
    // and of the restart at the next safe point, never from inside this call.
    if (recallFactoryPreset(presetIndex))
        requestRestart(kParamValuesChanged);
    return result;
}

int32 Processor::presetIndexOf(ParamValue normalized) const
{
    int32 presets = 0;
    if (plugIn != nullptr)
        for (const char* name : plugIn->presetNames)
            presets += name != nullptr && name[0] != '\0' ? 1 : 0;
    // As the list parameter reads it; a stray value never selects past the 16 slots.
    const double position = (normalized > 0.0 ? (normalized < 1.0 ? normalized : 1.0) : 0.0) * presets;
    const int32 index = static_cast<int32>(position);
    const int32 last = (presets > 0 ? presets : 1) - 1;
    return index > last ? last : (index > CPlugIn::kPresetSlots - 1 ? CPlugIn::kPresetSlots - 1 : index);
}

void Processor::applyFactoryPreset(int32 presetIndex)
{
    plugIn->onStateRestoreBegin();
    const int32 count = plugIn->controls.count();
    for (int32 i = 0; i < count; ++i)
        if (const CControlDescriptor* control = controlAt(i))
            plugIn->setPlainControlValue(i, control->presetValues[presetIndex]);
    plugIn->onStateRestored();
    // One update so the sound follows the recalled values.
    if (const CControlDescriptor* first = controlAt(0))
        plugIn->onControlChange(first->controlId);
}

bool Processor::recallFactoryPreset(int32 presetIndex)
{
    plugIn->audioLock.lock();
    if (presetIndex == currentProgram)
    {
        plugIn->audioLock.unlock();
        return false;
    }
    currentProgram = presetIndex;
    dropHostEdits();
    applyFactoryPreset(presetIndex);
    publishControlValues(nullptr, ChangedBy::kProgram);
    plugIn->audioLock.unlock();
    syncParametersFromPlugIn(true);
    const int32 count = plugIn->controls.count();
    for (int32 i = 0; i < count; ++i)
    {
        debugLog << " 3";
        const CControlDescriptor* control = controlAt(i);
        if (control == nullptr)
            continue;
        debugLog << " 4";
        const double plain = control->presetValues[presetIndex];
        const float range = control->maxValue - control->minValue;
        const float d = range != 0.0f ? (static_cast<float>(plain) - control->minValue) / range : 0.0f;
        debugLog << "Nr: " << static_cast<int>(i) << " dNormalizedValue: " << static_cast<double>(d)
                 << " fGUIWarpedVariable: " << hostNormalizedOf(*control, plain);
        debugLog.endLine();
    }
    return true;
}

} // namespace Steinberg::Vst::Mesk2VST3
