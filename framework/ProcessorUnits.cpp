/*
 * Answers the MIDI-mapping, unit and program-list queries on the processor, and passes on changes
 * from its parameters and program lists. A MIDI controller number maps first to a fixed parameter
 * and otherwise to a learned control; if neither matches, the answer is false with id 0. There is
 * one program list, and only while the factory-presets parameter exists. Its size and names come
 * from that parameter's plain range and text conversion. update() copies a changed parameter's
 * normalized value into its shown-value slot, and reports a changed program list to the component
 * handler.
 */
#include "framework/Processor.h"

#include "vst3/IUnitHandler.h"
#include "vst3/UString.h"

namespace Steinberg::Vst::Mesk2VST3 {

// ---- UI thread: MIDI mapping ----

tresult Processor::getMidiControllerAssignment(int32 busIndex, int16, CtrlNumber midiControllerNumber,
                                               ParamID& id)
{
    // Only bus 0 carries mappings and the channel is ignored, so every channel of that bus maps
    // the same way; without a plug-in there are no controls to search.
    if (plugIn == nullptr || busIndex != 0)
        return kResultFalse;
    // The all-ones id marks "nothing found yet"; it is replaced with 0 before a false answer, so a
    // caller never sees it.
    id = static_cast<ParamID>(-1);
    // The fixed controllers take precedence over learned ones.
    switch (midiControllerNumber)
    {
    case kCtrlModWheel:
        id = kModWheelId;
        return kResultTrue;
    case kCtrlVolume:
        id = kMidiVolumeId;
        return kResultTrue;
    case kCtrlPan:
        id = kMidiPanId;
        return kResultTrue;
    case kCtrlExpression:
        id = kMidiExpressionId;
        return kResultTrue;
    case kCtrlSustainOnOff:
        id = kSustainPedalId;
        return kResultTrue;
    case kCtrlAllNotesOff:
        id = kAllNotesOffId;
        return kResultTrue;
    case kAfterTouch:
        id = kChannelPressureId;
        return kResultTrue;
    case kPitchBend:
        id = kPitchBendId;
        return kResultTrue;
    default:
        break;
    }
    // The last matching control in the list wins.
    const int32 count = plugIn->controls.count();
    for (int32 i = 0; i < count; ++i)
    {
        const CControlDescriptor* control = controlAt(i);
        if (control != nullptr && control->midiLearn && control->midiControllerNumber == midiControllerNumber)
            id = static_cast<ParamID>(i);
    }
    if (id == static_cast<ParamID>(-1))
    {
        id = 0;
        return kResultFalse;
    }
    return kResultTrue;
}

// ---- UI thread: units and the program list ----

int32 Processor::getUnitCount()
{
    return static_cast<int32>(units.size());
}

tresult Processor::getUnitInfo(int32 unitIndex, UnitInfo& info)
{
    // Any index outside 0..count-1, including a negative one, gets false with info left untouched.
    if (unitIndex < 0 || unitIndex >= getUnitCount())
        return kResultFalse;
    info = units[static_cast<size_t>(unitIndex)]->getInfo();
    return kResultOk;
}

int32 Processor::getProgramListCount()
{
    // The list exists exactly when the presets parameter does, matching the check in
    // getProgramListInfo.
    return getParameterObject(kFactoryPresetsId) != nullptr ? 1 : 0;
}

tresult Processor::getProgramListInfo(int32 listIndex, ProgramListInfo& info)
{
    const Parameter* presets = getParameterObject(kFactoryPresetsId);
    if (presets == nullptr || listIndex != 0)
        return kResultFalse;
    info.id = kFactoryPresetListId;
    UString(info.name, 128).fromAscii("Presets");
    // The plain value at normalized 1.0 is the highest preset index, so a range 0..9 gives 10
    // programs.
    info.programCount = static_cast<int32>(presets->toPlain(1.0)) + 1;
    return kResultOk;
}

tresult Processor::getProgramName(ProgramListID listId, int32 programIndex, String128 name)
{
    const Parameter* presets = getParameterObject(kFactoryPresetsId);
    if (listId != kFactoryPresetListId || presets == nullptr || name == nullptr)
        return kResultFalse;
    // The index goes through the parameter's own taper to a normalized value, and its display text
    // becomes the program's name.
    presets->toString(presets->toNormalized(static_cast<double>(programIndex)), name);
    return kResultOk;
}

// The factory presets carry no attributes, pitch names or writable names, and no other
// program list exists: these four answer false for every list.
tresult Processor::getProgramInfo(ProgramListID, int32, const char*, String128)
{
    return kResultFalse;
}

tresult Processor::hasProgramPitchNames(ProgramListID, int32)
{
    return kResultFalse;
}

tresult Processor::getProgramPitchName(ProgramListID, int32, int16, String128)
{
    return kResultFalse;
}

tresult Processor::setProgramName(ProgramListID, int32, const String128)
{
    return kResultFalse;
}

UnitID Processor::getSelectedUnit()
{
    return selectedUnit;
}

tresult Processor::selectUnit(UnitID unitId)
{
    // Any id is stored as given and reported as accepted; notifyUnitSelection later passes it on
    // to the handler.
    selectedUnit = unitId;
    return kResultTrue;
}

tresult Processor::getUnitByBus(MediaType, BusDirection, int32, int32, UnitID&)
{
    return kResultFalse;
}

tresult Processor::setUnitProgramData(int32, int32, IBStream*)
{
    return kResultFalse;
}

tresult Processor::notifyUnitSelection()
{
    // A component handler that does not implement IUnitHandler cannot be told, and the call
    // answers false.
    const IPtr<IUnitHandler> handler = queryTo<IUnitHandler>(getComponentHandler());
    if (!handler)
        return kResultFalse;
    return handler->notifyUnitSelection(selectedUnit);
}

void Processor::update(FUnknown* changedUnknown, int32 message)
{
    (void)message;
    // A changed parameter is dealt with entirely here; a negative slot means the parameter has no
    // shown value to publish.
    if (const Parameter* parameter = FCast<Parameter>(changedUnknown))
    {
        // Readers on other threads take the controller's values from here.
        if (const int32 slot = shownSlotOf(parameter->getInfo().id); slot >= 0)
            shownValues[static_cast<size_t>(slot)].store(parameter->getNormalized(),
                                                         std::memory_order_release);
        return;
    }
    const ProgramList* list = FCast<ProgramList>(changedUnknown);
    if (list == nullptr)
        return;
    const IPtr<IUnitHandler> handler = queryTo<IUnitHandler>(getComponentHandler());
    if (handler)
        handler->notifyProgramListChange(list->getID(), kAllProgramInvalid);
}

} // namespace Steinberg::Vst::Mesk2VST3
