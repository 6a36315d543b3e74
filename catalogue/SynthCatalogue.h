#pragma once
// The synthesizer's control catalogue: one row per control, in list order. A row's
// position is its host parameter id, GUI control tag and host-state slot; its controlId
// is what onControlChange receives. Building the catalogue sets every control variable
// to its default and appends one descriptor per row; the tail then sets the framework
// fields that follow the list (assign buttons, editor settings, joystick, presets).
//
// Runs on the thread that constructs the plug-in, before any host call can reach it.

#include "catalogue/SynthControls.h"
#include "framework/ControlDescriptor.h"

#include <cstdint>
#include <span>

class CControlList;
class CPlugIn;

namespace zarn {

enum class ControlTaper : uint8_t
{
    kLinear,
    kLog,
    kVoltOctave
};

// Where a row's value lives in CSynthControls: exactly the pointer of the row's data type
// is set.
struct SynthControlBinding
{
    int32_t zarn::CSynthControls::*intMember = nullptr;
    float zarn::CSynthControls::*floatMember = nullptr;
    double zarn::CSynthControls::*doubleMember = nullptr;
    uint32_t zarn::CSynthControls::*uintMember = nullptr;
};

constexpr SynthControlBinding bindControl(int32_t zarn::CSynthControls::*m)
{
    return {m, nullptr, nullptr, nullptr};
}
constexpr SynthControlBinding bindControl(float zarn::CSynthControls::*m)
{
    return {nullptr, m, nullptr, nullptr};
}
constexpr SynthControlBinding bindControl(double zarn::CSynthControls::*m)
{
    return {nullptr, nullptr, m, nullptr};
}
constexpr SynthControlBinding bindControl(uint32_t zarn::CSynthControls::*m)
{
    return {nullptr, nullptr, nullptr, m};
}

struct SynthControlRow
{
    int32_t controlId;
    const char* variableName;
    const char* displayName;
    const char* units; // one of the 64-character units texts
    zarn::ControlDataType
        dataType;   // zarn::kControlInt, zarn::kControlFloat, zarn::kControlDouble or zarn::kControlUint
    double minimum; // enum rows: 0 .. item count - 1
    double maximum;
    double defaultValue; // exact; descriptors keep its float rounding as initial value
    ControlTaper taper;
    const char* items; // comma-separated item text (zarn::controltext::kItems...)
    SynthControlBinding binding;
};

constexpr int kSynthControlCount = 130;
constexpr int kPresetArrayLength = 112;

// The catalogue, read-only; also serves range clamping without building a list.
std::span<const SynthControlRow> synthControlRows();

// The descriptor the catalogue appends for a row, its bound pointer aimed into vars.
CControlDescriptor makeSynthControlDescriptor(const SynthControlRow& row, zarn::CSynthControls& vars);

// Stores each row's default in vars and appends one descriptor per row to list.
void buildSynthCatalogue(zarn::CSynthControls& vars, CControlList& list);

// The framework fields that follow the list: assign-button labels "B1".."B3", editor flag
// and knob mode, joystick records, and the preset slots with the single "Factory Preset".
void applySynthCatalogueTail(CPlugIn& plugIn);

// The whole build as a plug-in's buildControlList runs it: does nothing when the list
// already holds a descriptor, else the controls and the tail. Always returns true.
bool buildSynthControlList(CPlugIn& plugIn, zarn::CSynthControls& vars);

} // namespace zarn
