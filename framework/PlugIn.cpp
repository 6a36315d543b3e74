#include "framework/PlugIn.h"

#include <cmath>
#include <cstdint>
#include <new>

CPlugIn::CPlugIn()
{
    spareValues = new (std::nothrow) float[kSpareValueCount]();

    // Equal-tempered from C-1; the running product stays double, only entries are float.
    double frequency = 8.175798915636872;
    for (int i = 0; i < kNoteFrequencyCount; ++i)
    {
        midiNoteFrequencies[i] = static_cast<float>(frequency);
        frequency *= 1.059463094359;
    }

    joystickXControl.name = "MIDI JS X";
    joystickXControl.controlId = 0;
    joystickXControl.midiLearn = false;
    joystickXControl.midiStatus = 0xB0;
    joystickXControl.midiControllerNumber = 16;
    joystickYControl.name = "MIDI JS Y";
    joystickYControl.controlId = 0;
    joystickYControl.midiLearn = false;
    joystickYControl.midiStatus = 0xB0;
    joystickYControl.midiControllerNumber = 17;
}

CPlugIn::~CPlugIn()
{
    for (int32_t i = controls.count() - 1; i >= 0; --i)
    {
        const CControlDescriptor* record = controls.getAt(i);
        if (record != nullptr)
            controls.remove(*record);
    }
    delete[] spareValues;
    spareValues = nullptr;
    for (float*& array : valueArrays)
    {
        delete[] array;
        array = nullptr;
    }
}

float CPlugIn::getNormalizedControlValue(int32_t index) const
{
    const CControlDescriptor* record = controls.getAt(index);
    if (record == nullptr)
        return 0.0f;
    float value = 0.0f;
    switch (record->dataType)
    {
    case zarn::kControlInt:
        value = record->intVariable ? static_cast<float>(*record->intVariable) : 0.0f;
        break;
    case zarn::kControlFloat:
        value = record->floatVariable ? *record->floatVariable : 0.0f;
        break;
    case zarn::kControlDouble:
        value = record->doubleVariable ? static_cast<float>(*record->doubleVariable) : 0.0f;
        break;
    case zarn::kControlUint:
        value = record->uintVariable ? static_cast<float>(*record->uintVariable) : 0.0f;
        break;
    default:
        return 0.0f;
    }
    const float range = record->maxValue - record->minValue;
    if (range == 0.0f) // a degenerate range has one value: report its bottom
        return 0.0f;
    return (value - record->minValue) / range;
}

namespace {

// Truncates toward zero, except that a value within 1e-4 of an integer is that integer:
// single-precision steps would otherwise store 16.999998 of a 0..17 control as 16.
double snapOrTruncate(float plain)
{
    // Keep the integer conversions defined for unclamped normalized input.
    if (!(std::abs(plain) < 2147483520.0f))
        return std::isnan(plain) ? 0.0 : (plain < 0.0f ? -2147483520.0 : 2147483520.0);
    const double nearest = static_cast<double>(static_cast<int64_t>(plain + (plain < 0.0f ? -0.5f : 0.5f)));
    if (std::abs(static_cast<double>(plain) - nearest) < 1e-4)
        return nearest;
    return static_cast<double>(static_cast<int64_t>(plain));
}

// The value a write leaves in the record's variable, as a double: `exact` for a float or
// double control, `whole` (already made an integer inside the int32 range) for an int or uint one.
double storedValueOf(const CControlDescriptor& record, double exact, double whole)
{
    switch (record.dataType)
    {
    case zarn::kControlInt:
        return static_cast<int32_t>(whole);
    case zarn::kControlFloat:
        return static_cast<float>(exact);
    case zarn::kControlDouble:
        return exact;
    case zarn::kControlUint:
        return whole <= 0.0 ? 0.0 : static_cast<uint32_t>(whole);
    default:
        return 0.0;
    }
}

// Writes storedValueOf into the record's variable; every value it gives is exact in the type.
void storeValue(const CControlDescriptor& record, double exact, double whole)
{
    const double stored = storedValueOf(record, exact, whole);
    switch (record.dataType)
    {
    case zarn::kControlInt:
        if (record.intVariable != nullptr)
            *record.intVariable = static_cast<int32_t>(stored);
        break;
    case zarn::kControlFloat:
        if (record.floatVariable != nullptr)
            *record.floatVariable = static_cast<float>(stored);
        break;
    case zarn::kControlDouble:
        if (record.doubleVariable != nullptr)
            *record.doubleVariable = stored;
        break;
    case zarn::kControlUint:
        if (record.uintVariable != nullptr)
            *record.uintVariable = static_cast<uint32_t>(stored);
        break;
    default:
        break;
    }
}

} // namespace

// ---- audio thread: no allocation, no lock, no I/O ----
void CPlugIn::processFrames(float* left, float* right, uint32_t frames)
{
    // The plug-in may use its input frame as scratch: each grid step starts silent.
    float inFrame[2] = {0.0f, 0.0f};
    for (uint32_t i = 0; i < frames; ++i)
    {
        if (i % kGridFrames == 0)
            inFrame[0] = inFrame[1] = 0.0f;
        float outFrame[2] = {0.0f, 0.0f};
        processFrame(inFrame, outFrame, 2, 2);
        left[i] = outFrame[0];
        if (right != nullptr)
            right[i] = outFrame[1];
    }
}

void CPlugIn::setNormalizedControlValue(int32_t index, float normalized)
{
    CControlDescriptor* record = controls.getAt(index);
    if (record == nullptr)
        return;
    storeNormalizedControlValue(index, normalized);
    onControlChange(record->controlId);
}

void CPlugIn::storeNormalizedControlValue(int32_t index, float normalized)
{
    CControlDescriptor* record = controls.getAt(index);
    if (record == nullptr)
        return;
    const float plain = (record->maxValue - record->minValue) * normalized + record->minValue;
    storeValue(*record, plain, snapOrTruncate(plain));
}

double CPlugIn::storedNormalizedValue(int32_t index, float normalized) const
{
    const CControlDescriptor* record = controls.getAt(index);
    if (record == nullptr)
        return 0.0;
    const float plain = (record->maxValue - record->minValue) * normalized + record->minValue;
    return storedValueOf(*record, plain, snapOrTruncate(plain));
}

double CPlugIn::getPlainControlValue(int32_t index) const
{
    const CControlDescriptor* record = controls.getAt(index);
    return record != nullptr ? zarn::plainValueOf(*record) : 0.0;
}

void CPlugIn::setPlainControlValue(int32_t index, double plain)
{
    CControlDescriptor* record = controls.getAt(index);
    if (record == nullptr || !std::isfinite(plain))
        return;
    storeValue(*record, plain, std::fmin(std::fmax(std::nearbyint(plain), -2147483648.0), 2147483647.0));
}
