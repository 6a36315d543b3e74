/*
 * Gives CControlDescriptor value semantics for its texts. A copy first takes the plain fields,
 * then packs the five texts into one heap block owned by the record. It then repoints both the
 * buffer pointers and the public text pointers into that block. aimTextsAtOwnBuffers sets all ten
 * pointers and runs after every change to the block; without a block, each text points at a shared
 * constant empty string.
 */
#include "framework/ControlDescriptor.h"

#include <cstring>

namespace {

const char kNoText[] = "";

// The length a copy keeps: at most kTextCapacity - 1 characters, an over-long text cut
// without a message.
size_t keptLength(const char* source)
{
    // strnlen stops at the limit, so a 2000-character source keeps 1023 characters.
    return source != nullptr ? strnlen(source, CControlDescriptor::kTextCapacity - 1) : 0;
}

} // namespace

CControlDescriptor::CControlDescriptor()
{
    // A new record has no block, so all its texts start as the empty constant.
    aimTextsAtOwnBuffers();
}

CControlDescriptor::CControlDescriptor(const CControlDescriptor& other)
{
    // textBlock is still null here, so copyTextsFrom simply builds a fresh block.
    copyFieldsFrom(other);
    copyTextsFrom(other);
}

CControlDescriptor& CControlDescriptor::operator=(const CControlDescriptor& other)
{
    // Self-assignment leaves the record as it is.
    if (&other == this)
        return *this;
    copyFieldsFrom(other);
    copyTextsFrom(other);
    return *this;
}

void CControlDescriptor::aimTextsAtOwnBuffers()
{
    const char* own[5] = {kNoText, kNoText, kNoText, kNoText, kNoText};
    if (textBlock)
    {
        // The block holds the five texts, each with its terminator, in this order.
        const char* at = textBlock.get();
        // Each text starts one past the previous terminator, so an empty text occupies a lone zero
        // byte.
        for (const char*& text : own)
        {
            text = at;
            at += std::strlen(at) + 1;
        }
    }
    nameBuffer = own[0];
    unitsBuffer = own[1];
    variableNameBuffer = own[2];
    enumListBuffer = own[3];
    extraTextBuffer = own[4];
    // The public pointers now point at the record's own copies, replacing any constant text a
    // record being filled may have held.
    name = nameBuffer;
    units = unitsBuffer;
    variableName = variableNameBuffer;
    enumList = enumListBuffer;
    extraText = extraTextBuffer;
}

void CControlDescriptor::copyTextsFrom(const CControlDescriptor& other)
{
    // Read the source texts first: they may lie in the block this record replaces.
    const char* sources[5] = {other.name, other.units, other.variableName, other.enumList, other.extraText};
    size_t lengths[5] = {};
    size_t total = 0;
    for (int i = 0; i < 5; ++i)
    {
        lengths[i] = keptLength(sources[i]);
        total += lengths[i];
    }
    std::unique_ptr<char[]> block;
    // When every text is empty, no block is allocated and textBlock becomes null.
    if (total > 0)
    {
        // The extra five bytes hold the terminators: "Gain", "dB" and three empty texts need 6 + 5
        // = 11 bytes.
        block = std::make_unique<char[]>(total + 5);
        char* at = block.get();
        for (int i = 0; i < 5; ++i)
        {
            std::memcpy(at, sources[i], lengths[i]);
            at[lengths[i]] = '\0';
            at += lengths[i] + 1;
        }
    }
    // The old block is freed only here, after all reads from sources that may lie in it.
    textBlock = std::move(block);
    aimTextsAtOwnBuffers();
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
    // The variable pointers are copied as addresses, so both records refer to the same plug-in
    // variables.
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
