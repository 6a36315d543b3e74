/*
 * Builds what the host sees of the component when it initializes it: audio and event buses, one
 * parameter per host-visible engine control, fixed pseudo parameters for MIDI and UI, and units
 * with an optional factory preset list. initialize only wraps initializeChecked so no exception
 * escapes. The order in initializeChecked matters: addParametersFromControls fills lcdParameters
 * before addPseudoParameters sizes the Alpha Wheel from it, and watchParameters runs after every
 * parameter exists so each id gets a shown slot. Initialization ends by publishing the engine's
 * values and copying them into the controller.
 */
#include "framework/Parameters.h"
#include "framework/Processor.h"
#include "framework/ProcessorValues.h"

#include "vst3/StringListParameter.h"
#include "vst3/UString.h"

#include <cstring>

namespace Steinberg::Vst::Mesk2VST3 {

namespace {

// Titles, units and items reach the host as UTF-16 made from the 8-bit text.
struct Text16 : UString128
{
    // A null title or unit becomes an empty string, so the UString128 constructor is never given
    // null.
    explicit Text16(const char* text) : UString128(text != nullptr ? text : "") {}
};

// Every range built here starts at 0 and has no units; only the upper end, the plain default and
// the flags vary.
RangeParameter* makeRange(const char* title, ParamID id, double max, double defaultPlain, int32 precision,
                          int32 flags = ParameterInfo::kCanAutomate)
{
    auto* parameter = new RangeParameter(Text16(title), id, nullptr, 0.0, max, defaultPlain, 0, flags, 0);
    // A negative precision, as Bypass passes, leaves the parameter's own precision in place.
    if (precision >= 0)
        parameter->setPrecision(precision);
    return parameter;
}

} // namespace

// ---- UI thread ----

bool Processor::getEnumItem(const char* text, int32 index, char* item)
{
    // Item `index` of a comma-separated list is copied into `item`, which must hold kTextCapacity
    // bytes. For "SAW,SQUARE,SWITCH_ON" and index 2, two commas are skipped and "SWITCH_ON" is
    // copied, then shown as "ON". Index 3 returns false at the third strchr. An empty text at
    // index 0 gives an empty item and true.
    if (text == nullptr || item == nullptr || index < 0)
        return false;
    const char* start = text;
    for (int32 position = 0; position < index; ++position)
    {
        const char* comma = std::strchr(start, ',');
        if (comma == nullptr)
            return false;
        start = comma + 1;
    }
    const char* comma = std::strchr(start, ',');
    size_t length = comma != nullptr ? static_cast<size_t>(comma - start) : std::strlen(start);
    // Longer items are cut to kTextCapacity - 1 characters so the terminator always fits.
    if (length > static_cast<size_t>(CControlDescriptor::kTextCapacity - 1))
        length = CControlDescriptor::kTextCapacity - 1;
    std::memcpy(item, start, length);
    item[length] = '\0';
    if (std::strcmp(item, "SWITCH_OFF") == 0)
        std::strcpy(item, "OFF");
    else if (std::strcmp(item, "SWITCH_ON") == 0)
        std::strcpy(item, "ON");
    return true;
}

tresult Processor::initialize(FUnknown* context)
{
    try
    {
        return initializeChecked(context);
    }
    catch (...)
    { // no exception crosses into the host
        return kResultFalse;
    }
}

tresult Processor::initializeChecked(FUnknown* context)
{
    // The base initialize runs first; it must succeed before anything is added.
    const tresult result = SingleComponentEffect::initialize(context);
    if (result != kResultOk)
        return result; // a failed initialize adds no units and no parameters
    createPlugInIfMissing();
    // Without an engine the component is built as an instrument, with an output bus and no inputs.
    const bool instrument = plugIn == nullptr || plugIn->isInstrument;
    addAudioOutput(Text16("Audio Output"), SpeakerArr::kStereo, kMain, BusInfo::kDefaultActive);
    if (!instrument)
    {
        addAudioInput(Text16("AudioInput"), SpeakerArr::kStereo, kMain, BusInfo::kDefaultActive);
        if (auxInput)
            addAudioInput(Text16("AuxInput"), SpeakerArr::kStereo, kAux, BusInfo::kDefaultActive);
    }
    addEventInput(Text16("Event Input"), 16, kMain, BusInfo::kDefaultActive);
    alphaWheelKnob = nullptr;
    editor = nullptr;
    if (plugIn != nullptr)
        addParametersFromControls();
    addPseudoParameters();
    // A terminate and initialize on one object starts the units and lists afresh.
    units.clear();
    addUnitsAndPresets();
    // Runs only after every parameter, pseudo ones included, exists, so shownSlotOf finds a slot
    // for each id.
    watchParameters(true);
    reservePendingStorage();
    // The stored pseudo values start from their parameters' defaults.
    for (size_t k = 0; k < kStoredPseudoIds.size(); ++k)
        if (const Parameter* parameter = getParameterObject(kStoredPseudoIds[k]))
            pseudoValues[k].store(parameter->getNormalized());
    // The host is shown what the engine holds, not what the catalogue proposes.
    refreshPublishedValues();
    // Quietly: the base class setter is used, not the virtual IEditController one.
    syncParametersFromPlugIn(true);
    return result;
}

void Processor::addParametersFromControls()
{
    char item[CControlDescriptor::kTextCapacity];
    // A parameter id is its control's index. A null or non-host control leaves a gap in the ids.
    const int32 count = plugIn->controls.count();
    for (int32 i = 0; i < count; ++i)
    {
        const CControlDescriptor* control = controlAt(i);
        if (control == nullptr)
            continue;
        const ParamID id = static_cast<ParamID>(i);
        if (control->controlType == kControlTypeMeter)
        {
            // Meters are read-only, and their indices are kept for sendMeterValues.
            parameters.addParameter(new PeakParameter(ParameterInfo::kIsReadOnly, id, Text16(control->name)));
            meterIndices.push_back(i);
            continue;
        }
        if (!control->isHostParameter())
            continue;
        Parameter* parameter = nullptr;
        const double initial = defaultPlainOf(*control);
        // Uint controls become lists. Each pass reads item 0 of `rest`, then moves `rest` past the
        // next comma. For "A,B", A is appended, `rest` becomes "B", B is appended, and `rest`
        // becomes null.
        if (control->dataType == kControlUint)
        {
            auto* list = new StringListParameter(Text16(control->name), id, nullptr,
                                                 ParameterInfo::kCanAutomate | ParameterInfo::kIsList, 0);
            // Item by item from where the last one ended: long lists cost one pass, not one per item.
            for (const char* rest = control->enumList; rest != nullptr && getEnumItem(rest, 0, item);)
            {
                list->appendString(Text16(item));
                const char* comma = std::strchr(rest, ',');
                rest = comma != nullptr ? comma + 1 : nullptr;
            }
            parameter = list;
        }
        else
        {
            const double min = control->minValue;
            const double max = control->maxValue;
            const Text16 title(control->name);
            const Text16 units(control->units);
            if (control->logTaper)
                parameter =
                    new LogParameter(title, id, units, min, max, initial, 0, ParameterInfo::kCanAutomate, 0);
            else if (control->voltOctaveTaper)
                parameter = new VoltOctaveParameter(title, id, units, min, max, initial, 0,
                                                    ParameterInfo::kCanAutomate, 0);
            else
                parameter = new RangeParameter(title, id, units, min, max, initial, 0,
                                               ParameterInfo::kCanAutomate, 0);
            // Int controls show whole numbers; every other taper shows two decimals.
            parameter->setPrecision(control->dataType == kControlInt ? 0 : 2);
        }
        // Defaults as the host reads them: the control's own, in 0..1 (lists included).
        const ParamValue defaultValue = hostNormalizedOf(*control, initial);
        // The same value is set as the advertised default and the current value. It is also kept
        // per index so plainOfHostValue can map an exact default back to defaultPlainOf.
        parameter->getInfo().defaultNormalizedValue = defaultValue;
        parameter->setNormalized(defaultValue);
        defaultNormalized[static_cast<size_t>(i)] = defaultValue;
        parameters.addParameter(parameter);
        // LCD controls are held by a second container as well, so that container gets its own
        // reference.
        if (control->guiFlags[31] == 1)
        {
            parameter->addRef();
            lcdParameters.addParameter(parameter);
        }
    }
}

void Processor::addPseudoParameters()
{
    if (plugIn != nullptr)
    {
        // The wheel picks a position of the LCD list, 0 to its last. Without LCD controls it
        // picks nothing at any value; its range still runs upward, as hosts build their
        // control from its ends (0 to -1 came out inverted and empty).
        const double lcdCount = lcdParameters.getParameterCount();
        // With 4 LCD controls the wheel runs from 0 to 3; with none it runs from 0 to 1.
        const double lastPosition = lcdCount > 0.0 ? lcdCount - 1.0 : 1.0;
        parameters.addParameter(makeRange("Alpha Wheel", kAlphaWheelId, lastPosition, 0.0, 2));
        parameters.addParameter(
            new PeakParameter(ParameterInfo::kIsReadOnly, kLcdValueId, Text16("LCD Value")));
        parameters.addParameter(makeRange("VectorJoystick X", kJoystickXId, 1.0, 0.5, 2));
        parameters.addParameter(makeRange("VectorJoystick Y", kJoystickYId, 1.0, 0.5, 2));
        const ParamID buttonIds[3] = {kAssignButton1Id, kAssignButton2Id, kAssignButton3Id};
        for (int k = 0; k < 3; ++k)
        {
            // An assign button with a null or empty label gets no parameter, so its id is absent.
            const char* label = plugIn->assignButtonLabels[k];
            if (label != nullptr && label[0] != '\0')
                parameters.addParameter(makeRange(label, buttonIds[k], 1.0, 0.0, 0));
        }
    }
    // Flagged as the host's bypass, with the range's own precision.
    parameters.addParameter(
        makeRange("Bypass", kBypassId, 1.0, 0.0, -1, ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass));
    parameters.addParameter(makeRange("PitchBend", kPitchBendId, 1.0, 0.0, 1));
    parameters.addParameter(makeRange("MIDI Vol", kMidiVolumeId, 1.0, 0.0, 1));
    parameters.addParameter(makeRange("MIDI Pan", kMidiPanId, 1.0, 0.0, 1));
    parameters.addParameter(makeRange("MIDI Mod Wheel", kModWheelId, 1.0, 0.0, 1));
    parameters.addParameter(makeRange("MIDI Expression", kMidiExpressionId, 1.0, 0.0, 1));
    parameters.addParameter(makeRange("MIDI Channel Pressure", kChannelPressureId, 1.0, 0.0, 1));
    parameters.addParameter(makeRange("MIDI Sustain Pedal", kSustainPedalId, 1.0, 0.0, 1));
    parameters.addParameter(makeRange("All Notes Off", kAllNotesOffId, 1.0, 0.0, 1));
}

void Processor::addUnitsAndPresets()
{
    // Only non-empty names count, matching the ones appended to the list below.
    int presetCount = 0;
    if (plugIn != nullptr)
        for (const char* name : plugIn->presetNames)
            presetCount += name != nullptr && name[0] != '\0' ? 1 : 0;

    // The root unit is always present; what follows it is added only when presets exist.
    units.emplace_back(new Unit(Text16("RootUnit"), 1, 0, kNoProgramListId), false);
    // With no named presets there is no presets unit and no program-change parameter.
    if (presetCount == 0)
        return;
    units.emplace_back(new Unit(Text16("PresetsUnit"), kRootUnitId, kNoParentUnitId, kFactoryPresetListId),
                       false);
    // The list holds the non-empty names in order, so a list index follows those names rather than
    // the raw slots.
    auto* presets = new StringListParameter(Text16("Factory Presets"), kFactoryPresetsId, nullptr,
                                            ParameterInfo::kIsProgramChange | ParameterInfo::kIsList, 0);
    for (const char* name : plugIn->presetNames)
        if (name != nullptr && name[0] != '\0')
            presets->appendString(Text16(name));
    parameters.addParameter(presets);
}

} // namespace Steinberg::Vst::Mesk2VST3
