// The VST 2.4 binary interface as hosts see it: the effect record, the call
// signatures, the opcode numbers and the event records. Written from the public
// ABI facts; layouts are those of the Linux x86_64 ABI (natural alignment).
#pragma once

#include <cstddef>
#include <cstdint>

namespace zarn::vst2 {

// Declared ahead so the call signatures below can take a pointer to the record before its layout
// is given.
struct AEffect;

using HostCallback = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                  float opt);
using DispatcherProc = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                    float opt);
using ProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs, int32_t frames);
using ProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs, int32_t frames);
using SetParameterProc = void (*)(AEffect* effect, int32_t index, float value);
using GetParameterProc = float (*)(AEffect* effect, int32_t index);

constexpr int32_t fourCC(char a, char b, char c, char d)
{
    // Packs four characters into one value with the first in the top byte. The uint8_t casts stop
    // a character above 127 from sign-extending over the higher bytes.
    return int32_t((uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) |
                   uint32_t(uint8_t(d)));
}

// Hosts compare the record's first field with this value.
constexpr int32_t kEffectMagic = fourCC('V', 's', 't', 'P');

// The record the plug-in returns to the host, which reaches every plug-in entry point through it.
// Its layout must match byte for byte what hosts expect.
struct AEffect
{
    // The default initializer stores the magic value in every record.
    int32_t magic = kEffectMagic;
    DispatcherProc dispatcher = nullptr;
    // Adds the plug-in's output to what is already in the buffers, where processReplacing
    // overwrites them.
    ProcessProc process = nullptr; // accumulating; kept for old hosts
    SetParameterProc setParameter = nullptr;
    GetParameterProc getParameter = nullptr;
    int32_t numPrograms = 0;
    int32_t numParams = 0;
    int32_t numInputs = 0;
    int32_t numOutputs = 0;
    int32_t flags = 0;
    intptr_t reserved1 = 0;
    intptr_t reserved2 = 0;
    int32_t initialDelay = 0;
    int32_t realQualities = 0;
    int32_t offQualities = 0;
    // Defaults to 1.0 rather than zero, unlike the other numeric fields.
    float ioRatio = 1.0f;
    // The plug-in side casts this back to its own object on every call.
    void* object = nullptr; // the plug-in's own pointer
    void* user = nullptr;   // the host's
    int32_t uniqueID = 0;
    int32_t version = 0;
    ProcessProc processReplacing = nullptr;
    ProcessDoubleProc processDoubleReplacing = nullptr;
    // Pads the record to 192 bytes. The value-initializer leaves these bytes zero.
    char future[56] = {};
};

// The layout traced: magic at 0, then four bytes of padding. The four function pointers sit at 8
// to 32, numPrograms at 40, and flags at 56. After four more padding bytes come the two intptr_t
// fields at 64 and 72. The four 4-byte fields fill 80 to 92, object lands at 96 and user at 104.
// uniqueID sits at 112, version at 116 and processReplacing at 120. processDoubleReplacing at 128
// plus future[56] from 136 gives 192.
static_assert(offsetof(AEffect, numPrograms) == 40 && offsetof(AEffect, flags) == 56 &&
              offsetof(AEffect, object) == 96 && offsetof(AEffect, uniqueID) == 112 &&
              offsetof(AEffect, processReplacing) == 120 && sizeof(AEffect) == 192);

// Single bits meant to be OR-ed together into AEffect::flags.
enum EffectFlags : int32_t
{
    effFlagsHasEditor = 1 << 0,
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12,
};

// Host -> plug-in opcodes.
enum EffectOpcodes : int32_t
{
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    // The numbers skip values, so each opcode keeps its fixed ABI number and none may be
    // renumbered.
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditIdle = 19,
    effGetChunk = 23,
    effSetChunk = 24,
    effProcessEvents = 25,
    effCanBeAutomated = 26,
    effString2Parameter = 27,
    effGetProgramNameIndexed = 29,
    effGetInputProperties = 33,
    effGetOutputProperties = 34,
    effGetPlugCategory = 35,
    effSetSpeakerArrangement = 42,
    effSetBlockSizeAndSampleRate = 43,
    effSetBypass = 44,
    effGetEffectName = 45,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effVendorSpecific = 50,
    effCanDo = 51,
    effGetTailSize = 52,
    effGetParameterProperties = 56,
    effGetVstVersion = 58,
    effStartProcess = 71,
    effStopProcess = 72,
    effSetProcessPrecision = 77,
    effGetNumMidiInputChannels = 78,
    effGetNumMidiOutputChannels = 79,
};

// Plug-in -> host opcodes.
enum HostOpcodes : int32_t
{
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterGetTime = 7,
    audioMasterProcessEvents = 8,
    audioMasterIOChanged = 13,
    audioMasterSizeWindow = 15,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterCanDo = 37,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
};

enum PlugCategory : int32_t
{
    kPlugCategUnknown = 0,
    kPlugCategEffect = 1,
    kPlugCategSynth = 2
};

// Text sizes hosts allocate, terminator excluded.
constexpr int kVstMaxProgNameLen = 24;
// Eight characters without the terminator, so a host's buffer for a parameter string holds nine
// bytes.
constexpr int kVstMaxParamStrLen = 8;
constexpr int kVstMaxEffectNameLen = 32;
constexpr int kVstMaxVendorStrLen = 64;
constexpr int kVstMaxProductStrLen = 64;
constexpr int kVstMaxLabelLen = 64;
constexpr int kVstMaxShortLabelLen = 8;

// Version 2.4 written as a four-digit number.
constexpr int32_t kVstVersion = 2400;

enum EventTypes : int32_t
{
    kVstMidiType = 1,
    kVstSysExType = 6
};

// The common header of every event. The type field tells a reader which fuller record to
// reinterpret the event as, and each such record has the same 32-byte size.
struct VstEvent
{
    int32_t type;
    int32_t byteSize;
    // The event's sample position counted from the start of the current buffer.
    int32_t deltaFrames;
    int32_t flags;
    char data[16];
};

struct VstMidiEvent
{
    int32_t type; // kVstMidiType
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    int32_t noteLength;
    int32_t noteOffset;
    // A status byte followed by up to two data bytes; the fourth byte is spare.
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

// A list whose real length is numEvents. The host allocates more than the two pointers the array
// declares.
struct VstEvents
{
    int32_t numEvents;
    // intptr_t here, not int32_t, so the pointer array starts at offset 16 on 64-bit: four bytes
    // of count, four of padding, then eight.
    intptr_t reserved;
    VstEvent* events[2]; // numEvents pointers in fact
};

static_assert(sizeof(VstEvent) == 32 && sizeof(VstMidiEvent) == 32 && offsetof(VstEvents, events) == 16);

enum TimeInfoFlags : int32_t
{
    kVstTransportChanged = 1,
    kVstTransportPlaying = 1 << 1,
    kVstNanosValid = 1 << 8,
    kVstPpqPosValid = 1 << 9,
    kVstTempoValid = 1 << 10,
    kVstBarsValid = 1 << 11,
    kVstTimeSigValid = 1 << 13,
};

// The host hands this back as a pointer from audioMasterGetTime. A field counts only when its
// matching TimeInfoFlags bit is set in flags.
struct VstTimeInfo
{
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    int32_t smpteOffset;
    int32_t smpteFrameRate;
    int32_t samplesToNextClock;
    int32_t flags;
};

// Eight doubles fill 64 bytes, so tempo, the fifth double, starts at 32. The five int32 fields
// after the doubles put flags at 64 + 20 = 84.
static_assert(offsetof(VstTimeInfo, tempo) == 32 && offsetof(VstTimeInfo, flags) == 84);

enum PinFlags : int32_t
{
    kVstPinIsActive = 1,
    kVstPinIsStereo = 1 << 1,
    kVstPinUseSpeaker = 1 << 2
};

// 64-byte label, flags, arrangementType, 8-byte shortLabel, 48 spare bytes: 128 in all.
struct VstPinProperties
{
    char label[kVstMaxLabelLen];
    int32_t flags;
    int32_t arrangementType;
    char shortLabel[kVstMaxShortLabelLen];
    char future[48];
};

static_assert(sizeof(VstPinProperties) == 128);

constexpr int32_t kSpeakerArrStereo = 1;

constexpr int kVstMaxCategLabelLen = 24;

// Answer to effGetParameterProperties: hosts that ask show `label` in place of the
// eight-character name. Fields the flags do not announce are left zero.
struct VstParameterProperties
{
    // Three floats put label at 12. Then label (64) gives flags at 76, and five int32 fields give
    // shortLabel at 96. Eight more bytes bring displayIndex to 104, four int16 fields bring
    // categoryLabel to 112, and 24 + 16 bytes end the record at 152.
    float stepFloat;
    float smallStepFloat;
    float largeStepFloat;
    char label[kVstMaxLabelLen];
    int32_t flags;
    int32_t minInteger;
    int32_t maxInteger;
    int32_t stepInteger;
    int32_t largeStepInteger;
    char shortLabel[kVstMaxShortLabelLen];
    int16_t displayIndex;
    int16_t category;
    int16_t numParametersInCategory;
    int16_t reserved;
    char categoryLabel[kVstMaxCategLabelLen];
    char future[16];
};

static_assert(offsetof(VstParameterProperties, label) == 12 &&
              offsetof(VstParameterProperties, flags) == 76 &&
              offsetof(VstParameterProperties, shortLabel) == 96 &&
              offsetof(VstParameterProperties, displayIndex) == 104 &&
              offsetof(VstParameterProperties, categoryLabel) == 112 &&
              sizeof(VstParameterProperties) == 152);

} // namespace zarn::vst2
