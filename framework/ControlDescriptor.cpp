#include "framework/ControlDescriptor.h"

#include <cstring>

namespace {

// Copies at most kTextCapacity - 1 characters, zero-fills the rest and terminates: an
// over-long text is cut without a message.
void copyText(char* buffer, const char* source)
{
    std::strncpy(buffer, source != nullptr ? source : "", CControlDescriptor::kTextCapacity - 1);
    buffer[CControlDescriptor::kTextCapacity - 1] = '\0';
}

} // namespace

CControlDescriptor::CControlDescriptor()
{
    aimTextsAtOwnBuffers();
    std::memset(nameBuffer, 0, sizeof nameBuffer);
    std::memset(unitsBuffer, 0, sizeof unitsBuffer);
    std::memset(variableNameBuffer, 0, sizeof variableNameBuffer);
    std::memset(enumListBuffer, 0, sizeof enumListBuffer);
    std::memset(extraTextBuffer, 0, sizeof extraTextBuffer);
}

CControlDescriptor::CControlDescriptor(const CControlDescriptor& other)
{
    copyFieldsFrom(other);
    copyTextsFrom(other);
}

CControlDescriptor& CControlDescriptor::operator=(const CControlDescriptor& other)
{
    if (&other == this)
        return *this;
    copyFieldsFrom(other);
    copyTextsFrom(other);
    return *this;
}

void CControlDescriptor::aimTextsAtOwnBuffers()
{
    name = nameBuffer;
    units = unitsBuffer;
    variableName = variableNameBuffer;
    enumList = enumListBuffer;
    extraText = extraTextBuffer;
}

void CControlDescriptor::copyTextsFrom(const CControlDescriptor& other)
{
    // Read the source pointers first: they may point into the source's own buffers.
    const char* sources[5] = {other.name, other.units, other.variableName, other.enumList, other.extraText};
    aimTextsAtOwnBuffers();
    copyText(nameBuffer, sources[0]);
    copyText(unitsBuffer, sources[1]);
    copyText(variableNameBuffer, sources[2]);
    copyText(enumListBuffer, sources[3]);
    copyText(extraTextBuffer, sources[4]);
}

void CControlDescriptor::copyFieldsFrom(const CControlDescriptor& other)
{
    controlType = other.controlType;
    controlId = other.controlId;
    meterDetectorMode = other.meterDetectorMode;
    minValue = other.minValue;
    maxValue = other.maxValue;
    dataType = other.dataType;
    initialIntValue = other.initialIntValue;
    initialFloatValue = other.initialFloatValue;
    initialDoubleValue = other.initialDoubleValue;
    initialUintValue = other.initialUintValue;
    intVariable = other.intVariable;
    floatVariable = other.floatVariable;
    doubleVariable = other.doubleVariable;
    uintVariable = other.uintVariable;
    meterVariable = other.meterVariable;
    std::memcpy(reservedFlags, other.reservedFlags, sizeof reservedFlags);
    logMeter = other.logMeter;
    logTaper = other.logTaper;
    voltOctaveTaper = other.voltOctaveTaper;
    meterValue = other.meterValue;
    meterAttackMs = other.meterAttackMs;
    meterReleaseMs = other.meterReleaseMs;
    midiLearn = other.midiLearn;
    midiStatus = other.midiStatus;
    midiControllerNumber = other.midiControllerNumber;
    midiChannel = other.midiChannel;
    std::memcpy(reservedMidiValues, other.reservedMidiValues, sizeof reservedMidiValues);
    std::memcpy(guiFlags, other.guiFlags, sizeof guiFlags);
    std::memcpy(presetValues, other.presetValues, sizeof presetValues);
    std::memcpy(guiBinding, other.guiBinding, sizeof guiBinding);
    std::memcpy(spareValues, other.spareValues, sizeof spareValues);
    trailingWord = other.trailingWord;
}
