#pragma once
// One control of a plug-in: how the host sees it (name, units, items, range, default),
// which plug-in variable holds its value, its taper, meter and MIDI-learn settings and
// its value in each of the 16 factory presets. A plain record: every copy keeps its texts
// in buffers of its own, one block sized to the texts (a list of 130 controls is then
// about 130 KB, not 790 KB of mostly empty text), and points its texts at them again.

#include <cstdint>
#include <memory>

namespace zarn {

enum ControlDataType : int32_t
{
    kControlInt = 0,
    kControlFloat = 1,
    kControlDouble = 2,
    kControlUint = 3, // enumerations and switches, published as item lists
    kControlNone = 4,
};

// Control types that become host parameters; kControlTypeMeter becomes a read-only value.
constexpr int32_t kControlTypeParameter = 100;
constexpr int32_t kControlTypeMeter = 103;

} // namespace zarn

class CControlDescriptor
{
public:
    static constexpr int kTextCapacity = 1024; // the last character is always zero
    static constexpr int kPresetCount = 16;

    CControlDescriptor();
    CControlDescriptor(const CControlDescriptor& other);
    CControlDescriptor& operator=(const CControlDescriptor& other);
    ~CControlDescriptor() = default;

    bool isHostParameter() const
    {
        return controlType == 100 || controlType == 102 || controlType == 104 || controlType == 106;
    }

    int32_t controlType = 0;
    int32_t controlId = 0;
    int32_t meterDetectorMode = 2; // 0 peak, 1 mean square, 2 root mean square
    float minValue = 0.0f;
    float maxValue = 0.0f;
    int32_t dataType = zarn::kControlNone;
    float initialIntValue = 0.0f;
    float initialFloatValue = 0.0f;
    float initialDoubleValue = 0.0f;
    float initialUintValue = 0.0f;
    int32_t* intVariable = nullptr;
    float* floatVariable = nullptr;
    double* doubleVariable = nullptr;
    uint32_t* uintVariable = nullptr;
    float* meterVariable = nullptr;
    // Never null. A record being filled may aim them at constant text; copies own theirs.
    const char* name;
    const char* units;
    const char* variableName;
    const char* enumList; // comma-separated item texts of a zarn::kControlUint control
    const char* extraText;
    // The record's own texts, each at most kTextCapacity - 1 characters and terminated:
    // in its text block, or the empty text while it has none.
    const char* nameBuffer;
    const char* unitsBuffer;
    const char* variableNameBuffer;
    const char* enumListBuffer;
    const char* extraTextBuffer;
    bool reservedFlags[3] = {false, false, false};
    bool logMeter = false;
    bool logTaper = false;        // wins over voltOctaveTaper when both are set
    bool voltOctaveTaper = false; // needs 0 < minValue < maxValue
    float meterValue = 0.0f;
    float meterAttackMs = 10.0f;
    float meterReleaseMs = 500.0f;
    bool midiLearn = false;
    int32_t midiStatus = 0xB0;
    int32_t midiControllerNumber = 3;
    int32_t midiChannel = 0;
    int32_t reservedMidiValues[2] = {-1, -1};
    int32_t guiFlags[32] = {}; // element 31 set: the control joins the adapter's LCD list
    double presetValues[kPresetCount] = {};
    int32_t guiBinding[64] = {}; // elements 0 and 1: the GUI index pair
    float spareValues[64] = {};
    uint64_t trailingWord = 0;

private:
    std::unique_ptr<char[]> textBlock; // the five texts one after another; null while all are empty

    void aimTextsAtOwnBuffers();
    void copyTextsFrom(const CControlDescriptor& other);
    void copyFieldsFrom(const CControlDescriptor& other);
};

namespace zarn {

// The value of the variable behind `record`, as a double; 0 without one.
inline double plainValueOf(const CControlDescriptor& record)
{
    switch (record.dataType)
    {
    case kControlInt:
        return record.intVariable ? *record.intVariable : 0.0;
    case kControlFloat:
        return record.floatVariable ? *record.floatVariable : 0.0;
    case kControlDouble:
        return record.doubleVariable ? *record.doubleVariable : 0.0;
    case kControlUint:
        return record.uintVariable ? *record.uintVariable : 0.0;
    default:
        return 0.0;
    }
}

} // namespace zarn

// The VST 3 adapter works with the data types throughout: it names them unqualified.
namespace Steinberg::Vst::Mesk2VST3 {
using zarn::ControlDataType;
using zarn::kControlDouble;
using zarn::kControlFloat;
using zarn::kControlInt;
using zarn::kControlNone;
using zarn::kControlTypeMeter;
using zarn::kControlTypeParameter;
using zarn::kControlUint;
} // namespace Steinberg::Vst::Mesk2VST3
