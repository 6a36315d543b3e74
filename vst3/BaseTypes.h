// Scalar types, result codes and interface IDs shared by every host-facing interface.
// The values are the ones Linux hosts expect (non-COM result codes, big-endian IID bytes).
#pragma once

#include <cstdint>
#include <cstring>

namespace Steinberg {

using int8 = int8_t;
using uint8 = uint8_t;
using int16 = int16_t;
using uint16 = uint16_t;
using int32 = int32_t;
using uint32 = uint32_t;
using int64 = int64_t;
using uint64 = uint64_t;
using TSize = int64;
using TBool = uint8;
using tresult = int32;
using char8 = char;
using char16 = char16_t; // UTF-16 code unit; wchar_t is 32-bit on Linux and must never appear here
using TChar = char16;
using tchar = char16;
using CStringA = const char8*;
using CStringW = const char16*;
using FIDString = const char8*;
using UCoord = int32;

using TUID = char[16];
using String128 = TChar[128];

constexpr int32 kMaxInt32 = 0x7FFFFFFF;

enum : tresult
{
    kNoInterface = -1,
    kResultOk = 0,
    kResultTrue = kResultOk,
    kResultFalse = 1,
    kInvalidArgument = 2,
    kNotImplemented = 3,
    kInternalError = 4,
    kNotInitialized = 5,
    kOutOfMemory = 6,
};

// A 16-byte interface ID that converts to the TUID pointer the ABI passes around.
struct InterfaceID
{
    char bytes[16];
    constexpr operator const char*() const { return bytes; }
};

// Builds an ID from its four 32-bit words in the byte order Linux hosts use (each word big-endian).
constexpr InterfaceID makeIID(uint32 l1, uint32 l2, uint32 l3, uint32 l4)
{
    InterfaceID id{};
    const uint32 words[4] = {l1, l2, l3, l4};
    for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 4; ++b)
            id.bytes[w * 4 + b] = static_cast<char>((words[w] >> (24 - 8 * b)) & 0xFF);
    return id;
}

inline bool iidEqual(const void* a, const void* b)
{
    return a && b && std::memcmp(a, b, 16) == 0;
}

} // namespace Steinberg

namespace Steinberg::Vst {

using ParamID = uint32;
using ParamValue = double;
using UnitID = int32;
using ProgramListID = int32;
using MediaType = int32;
using BusDirection = int32;
using BusType = int32;
using IoMode = int32;
using KnobMode = int32;
using CtrlNumber = int16;
using SpeakerArrangement = uint64;
using Sample32 = float;
using Sample64 = double;
using SampleRate = double;
using TSamples = int64;
using TQuarterNotes = double;
using NoteExpressionTypeID = uint32;
using AttrID = const char*;

enum MediaTypes : int32
{
    kAudio = 0,
    kEvent,
    kNumMediaTypes
};
enum BusDirections : int32
{
    kInput = 0,
    kOutput
};
enum BusTypes : int32
{
    kMain = 0,
    kAux
};
enum IoModes : int32
{
    kSimple = 0,
    kAdvanced,
    kOfflineProcessing
};
enum ProcessModes : int32
{
    kRealtime = 0,
    kPrefetch,
    kOffline
};
enum SymbolicSampleSizes : int32
{
    kSample32 = 0,
    kSample64
};
enum KnobModes : int32
{
    kCircularMode = 0,
    kRelativCircularMode,
    kLinearMode
};

constexpr UnitID kRootUnitId = 0;
constexpr UnitID kNoParentUnitId = -1;
constexpr ProgramListID kNoProgramListId = -1;
constexpr int32 kAllProgramInvalid = -1;

// Flags for IComponentHandler::restartComponent.
enum RestartFlags : int32
{
    kReloadComponent = 1 << 0,
    kIoChanged = 1 << 1,
    kParamValuesChanged = 1 << 2,
    kLatencyChanged = 1 << 3,
    kParamTitlesChanged = 1 << 4,
    kMidiCCAssignmentChanged = 1 << 5,
    kNoteExpressionChanged = 1 << 6,
    kIoTitlesChanged = 1 << 7,
    kPrefetchableSupportChanged = 1 << 8,
    kRoutingInfoChanged = 1 << 9,
};

// MIDI controller numbers as IMidiMapping sees them; after-touch and pitch bend follow the 128 CCs.
enum ControllerNumbers : CtrlNumber
{
    kCtrlModWheel = 1,
    kCtrlVolume = 7,
    kCtrlPan = 10,
    kCtrlExpression = 11,
    kCtrlSustainOnOff = 64,
    kCtrlAllNotesOff = 123,
    kAfterTouch = 128,
    kPitchBend = 129,
    kCountCtrlNumber = 130,
};

namespace SpeakerArr {
constexpr SpeakerArrangement kEmpty = 0;
constexpr SpeakerArrangement kMono = 1ull << 19;
constexpr SpeakerArrangement kStereo = (1ull << 0) | (1ull << 1);
} // namespace SpeakerArr

inline int32 getChannelCount(SpeakerArrangement arr)
{
    int32 count = 0;
    for (; arr; arr &= arr - 1)
        ++count;
    return count;
}

namespace ViewType {
constexpr const char* kEditor = "editor";
}

constexpr const char* kVstAudioEffectClass = "Audio Module Class";
constexpr const char* kVstComponentControllerClass = "Component Controller Class";
constexpr const char* kVstVersionString = "VST 3.6.5";

namespace PlugType {
constexpr const char* kInstrumentSynth = "Instrument|Synth";
constexpr const char* kFx = "Fx";
} // namespace PlugType

} // namespace Steinberg::Vst

namespace Steinberg {
constexpr const char* kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID";
}
