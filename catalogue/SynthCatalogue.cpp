// Builds the synthesizer's control list from the catalogue rows and sets the framework
// fields that follow it. Constructor thread only; nothing here runs during audio.

#include "catalogue/SynthCatalogue.h"

#include "framework/ControlList.h"
#include "framework/PlugIn.h"

#include <new>

namespace zarn {

namespace {

constexpr int32_t kGuiFlagCatalogue = 27; // set on every control; read by nothing
constexpr int32_t kFirstGuiIndexedId = 100;
constexpr const char* kEmptyText = "";

// Writes the row's default into the member its binding points at, chosen by data type; int and
// uint defaults are cast from double, and an unknown type writes nothing.
void storeDefault(const SynthControlRow& row, zarn::CSynthControls& vars)
{
    const SynthControlBinding& b = row.binding;
    switch (row.dataType)
    {
    case zarn::kControlInt:
        vars.*b.intMember = static_cast<int32_t>(row.defaultValue);
        break;
    case zarn::kControlFloat:
        vars.*b.floatMember = static_cast<float>(row.defaultValue);
        break;
    case zarn::kControlDouble:
        vars.*b.doubleMember = row.defaultValue;
        break;
    case zarn::kControlUint:
        vars.*b.uintMember = static_cast<uint32_t>(row.defaultValue);
        break;
    default:
        break;
    }
}

void aimJoystick(CControlDescriptor& record, const char* name, int32_t controller)
{
    record.name = name;
    record.controlId = 0;
    record.midiLearn = false;
    record.midiStatus = 0xB0;
    record.midiControllerNumber = controller;
    record.midiChannel = 0;
}

} // namespace

// The descriptor's variable pointers point into vars, so vars must outlive the control list that
// holds the descriptor.
CControlDescriptor makeSynthControlDescriptor(const SynthControlRow& row, zarn::CSynthControls& vars)
{
    CControlDescriptor d;
    d.controlType = zarn::kControlTypeParameter;
    d.controlId = row.controlId;
    d.minValue = static_cast<float>(row.minimum);
    d.maxValue = static_cast<float>(row.maximum);
    d.dataType = row.dataType;

    // Only the slot of the row's type carries the default; the host reads that one.
    const float initial = static_cast<float>(row.defaultValue);
    // For an int row with default 3, initialIntValue becomes 3.0f and the float, double and uint
    // slots stay 0.
    d.initialIntValue = row.dataType == zarn::kControlInt ? initial : 0.0f;
    d.initialFloatValue = row.dataType == zarn::kControlFloat ? initial : 0.0f;
    d.initialDoubleValue = row.dataType == zarn::kControlDouble ? initial : 0.0f;
    d.initialUintValue = row.dataType == zarn::kControlUint ? initial : 0.0f;

    const SynthControlBinding& b = row.binding;
    // An unset member pointer gives a null variable pointer, so only the typed slots the binding
    // fills are live.
    d.intVariable = b.intMember ? &(vars.*b.intMember) : nullptr;
    d.floatVariable = b.floatMember ? &(vars.*b.floatMember) : nullptr;
    d.doubleVariable = b.doubleMember ? &(vars.*b.doubleMember) : nullptr;
    d.uintVariable = b.uintMember ? &(vars.*b.uintMember) : nullptr;

    d.name = row.displayName;
    d.units = row.units;
    d.variableName = row.variableName;
    d.enumList = row.items;
    d.reservedFlags[0] = false;
    // At most one of the two taper flags is set, since the row holds a single taper.
    d.logTaper = row.taper == ControlTaper::kLog;
    d.voltOctaveTaper = row.taper == ControlTaper::kVoltOctave;

    d.midiLearn = false;
    d.midiStatus = 0xB0;
    // Every control starts on controller 3 with status 0xB0 (MIDI control change) and MIDI learn
    // off.
    d.midiControllerNumber = 3;
    d.midiChannel = 0;
    d.reservedMidiValues[0] = -1;
    d.reservedMidiValues[1] = -1;

    for (int32_t& flag : d.guiFlags)
        flag = 0;
    d.guiFlags[kGuiFlagCatalogue] = 1;

    // Preset 0 is the exact default (not its float rounding); the other slots are unused.
    for (double& preset : d.presetValues)
        preset = 0.0;
    d.presetValues[0] = row.defaultValue;

    for (int32_t& v : d.guiBinding)
        v = 0;
    // Controls with id 100 and above get a GUI binding whose index is id minus 100; id 129 gives
    // index 29.
    if (row.controlId >= kFirstGuiIndexedId)
    {
        d.guiBinding[0] = 1;
        d.guiBinding[1] = row.controlId - kFirstGuiIndexedId;
    }
    for (float& v : d.spareValues)
        v = 0.0f;
    return d;
}

// Defaults go into vars in row order, and the list gets its descriptors in that same order.
void buildSynthCatalogue(zarn::CSynthControls& vars, CControlList& list)
{
    for (const SynthControlRow& row : synthControlRows())
    {
        storeDefault(row, vars);
        // append copies the record, texts included, into a node of its own.
        list.append(makeSynthControlDescriptor(row, vars));
    }
}

void applySynthCatalogueTail(CPlugIn& p)
{
    p.labelValues[0] = -1;
    p.labelValues[1] = -1;
    p.assignButtonLabels[0] = "B1";
    p.assignButtonLabels[1] = "B2";
    p.assignButtonLabels[2] = "B3";
    for (bool& flag : p.labelFlags)
        flag = false;

    p.editorValues[0] = -1;
    p.editorValues[1] = -1;
    p.hasEditor = true;
    for (int32_t& v : p.editorTable)
        v = 0;
    p.editorSize[0] = 6628;
    p.editorSize[1] = 422;
    p.knobMode = 2; // linear dragging

    p.guiRefreshRequested.store(0);
    p.wantsAuxInput = 0;
    for (int32_t& v : p.spareInts)
        v = 0;
    p.latencySamples = 0.0f;
    for (float& v : p.spareFloats)
        v = 0.0f;
    for (const char*& text : p.spareTexts)
        text = kEmptyText;
    for (int32_t& v : p.spareIntTable)
        v = 0;
    // The spare values are cleared only when that array exists.
    if (p.spareValues)
        for (int i = 0; i < CPlugIn::kSpareValueCount; ++i)
            p.spareValues[i] = 0.0f;

    aimJoystick(p.joystickXControl, "MIDI JS X", 16);
    aimJoystick(p.joystickYControl, "MIDI JS Y", 17);

    for (int slot = 0; slot < CPlugIn::kPresetSlots; ++slot)
    {
        p.presetNames[slot] = slot == 0 ? "Factory Preset" : kEmptyText;
        // Each slot's old array is freed before a zeroed one replaces it; delete[] on a null slot
        // does nothing, and with nothrow a failed allocation leaves the slot null.
        delete[] p.valueArrays[slot];
        p.valueArrays[slot] = new (std::nothrow) float[kPresetArrayLength]();
    }
}

// A list that already has controls is left as it is, so a second call neither rewrites defaults
// nor reallocates preset arrays; the result is true in both cases.
bool buildSynthControlList(CPlugIn& plugIn, zarn::CSynthControls& vars)
{
    if (plugIn.controls.count() > 0)
        return true;
    buildSynthCatalogue(vars, plugIn.controls);
    applySynthCatalogueTail(plugIn);
    return true;
}

} // namespace zarn
