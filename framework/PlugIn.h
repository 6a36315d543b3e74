#pragma once
// The framework plug-in base. A concrete plug-in derives from it, fills `controls` in its
// constructor, sets the flags below and overrides the hooks it needs; every hook has a
// neutral default. The host adapter (Mesk2VST3::Processor) owns exactly one CPlugIn and
// reaches the concrete class only through this interface and the control list.
//
// Threads: the audio hooks and setNormalizedControlValue run on the audio thread inside
// process(); prepareForAudio, state restore and preset recall run on the UI thread. Every
// UI-thread operation that changes the plug-in holds `audioLock`; process() only try-locks
// it (see platform/AudioLock.h).

#include "framework/ControlList.h"
#include "framework/GuiMessage.h"
#include "platform/AudioLock.h"
#include "platform/DebugLog.h"

#include <atomic>
#include <cstdint>

namespace zarn {

// The host adapter's side of the control values the host reads (its state, its parameter
// values), as the plug-in reaches it.
class ControlValueReaders
{
public:
    // UI thread, audioLock held: the plug-in changed control values on its own; they are
    // handed to the readers now, before the lock is released.
    virtual void controlValuesChangedByPlugIn() = 0;

protected:
    ~ControlValueReaders() = default;
};

} // namespace zarn

// The side-chain input handed to processAuxInput; valid for the one call only.
struct AuxInputInfo
{
    int32_t busNumber = 1;
    float* frame = nullptr;           // per-frame path: two samples of the current frame
    float** channelBuffers = nullptr; // block path: the bus's channel pointers
    int32_t channelCount = 0;
    bool valid = false;
};

class CPlugIn
{
public:
    static constexpr int kPresetSlots = 16;
    // Events reach the plug-in between steps of this grid; processFrames may take several
    // steps with no event between them at once, up to kMaxSubBlockFrames.
    static constexpr uint32_t kGridFrames = 32;
    static constexpr uint32_t kMaxSubBlockFrames = 4 * kGridFrames; // the most processFrames is asked for
    static constexpr int kNoteFrequencyCount = 127;                 // notes 0..126
    static constexpr int kSpareValueCount = 112;
    // onControlChange ids of the three assign buttons.
    static constexpr int32_t kAssignButtonIds[3] = {50, 51, 52};

    CPlugIn();
    CPlugIn(const CPlugIn&) = delete;
    CPlugIn& operator=(const CPlugIn&) = delete;

    // ---- the 21 virtual operations, in declaration order; bool results are not read ----
    virtual ~CPlugIn();
    virtual bool prepareForAudio() { return true; }
    virtual bool processFrame(float* in, float* out, uint32_t inChannels, uint32_t outChannels)
    {
        (void)in, (void)out, (void)inChannels, (void)outChannels;
        return true;
    }
    virtual bool onControlChange(int32_t controlId)
    {
        (void)controlId;
        return true;
    }
    virtual bool onActivate() { return true; }
    virtual bool reservedBoolHook() { return true; }
    virtual bool processSingleBuffer(float* in, float* out, uint32_t countA, uint32_t countB, uint32_t frames)
    {
        (void)in, (void)out, (void)countA, (void)countB, (void)frames;
        return true;
    }
    virtual bool processChannelBuffers(float** in, float** out, uint32_t channels, uint32_t frames)
    {
        (void)in, (void)out, (void)channels, (void)frames;
        return true;
    }
    virtual bool onNoteOn(int32_t channel, int32_t note, int32_t velocity)
    {
        (void)channel, (void)note, (void)velocity;
        return true;
    }
    virtual bool onNoteOff(int32_t channel, int32_t note, int32_t velocity, bool allNotesOff)
    {
        (void)channel, (void)note, (void)velocity, (void)allNotesOff;
        return true;
    }
    virtual bool onModWheel(int32_t channel, int32_t value)
    {
        (void)channel, (void)value;
        return true;
    }
    virtual bool onPitchBend(int32_t channel, int32_t bend, float normalized)
    {
        (void)channel, (void)bend, (void)normalized;
        return true;
    }
    virtual bool onMidiClock() { return true; }
    virtual bool onMidiMessage(uint8_t channel, uint8_t status, uint8_t data1, uint8_t data2)
    {
        (void)channel, (void)status, (void)data1, (void)data2;
        return true;
    }
    virtual bool buildControlList() { return true; }
    virtual void reservedVoidHookA() {}
    virtual float reservedFloatQuery() { return -1.0f; }
    virtual int32_t reservedIntQuery() { return 0; }
    // A view for kGuiCustomView, otherwise null. The base answers null to everything.
    virtual void* handleGuiMessage(GuiMessageRecord* record)
    {
        (void)record;
        return nullptr;
    }
    virtual void reservedVoidHookB() {}
    virtual bool processAuxInput(AuxInputInfo* info)
    {
        (void)info;
        return true;
    }

    // ---- adapter hooks beyond the classic interface ----
    // Audio thread: one instrument sub-block of `frames` consecutive frames (at most
    // kMaxSubBlockFrames), starting on a grid step, no event inside it, audioLock held by the
    // caller throughout. Writes left[0..frames) and, unless right is null, right[0..frames).
    // The default renders frame by frame through processFrame, the input frame silent at the
    // start of every grid step.
    virtual void processFrames(float* left, float* right, uint32_t frames);
    // Audio thread, start of every block with a valid host tempo (> 0, finite).
    virtual bool setHostTempo(float bpm)
    {
        (void)bpm;
        return true;
    }
    // UI thread, under audioLock, after the host state or a factory preset was restored
    // and before audio sees the result: lets the plug-in mark restored switch states as
    // already handled so that restoring a project does not fire their actions.
    virtual void onStateRestored() {}
    // Any thread, no state read: true for a control that onStateRestored always turns to 0 (an
    // action switch), so the controller shows a restored state as the engine holds it at once.
    virtual bool turnedOffByRestore(const CControlDescriptor& control) const
    {
        (void)control;
        return false;
    }
    // UI thread, under audioLock, before a restore that writes the controls one by one
    // with an update after each (the factory-preset recall).
    virtual void onStateRestoreBegin() {}
    // UI thread under audioLock (activation) or audio thread (bypass): silence every sound
    // source that carries state over time, so the next block starts from silence.
    virtual void clearAudioState() {}
    // Audio thread, after a host change of `control` was written and before its update:
    // true when that update needs to do nothing but bring the plug-in up to date with the
    // control values as they stand, so that one call after several such writes leaves the
    // same state as a call after each. The adapter then writes the changes of one sub-block
    // and updates once. A write that acts (a trigger pressed, a switch whose edge matters, a
    // setting an earlier update leaves behind) answers false, the default, and gets an update
    // of its own after the one the earlier writes are owed.
    virtual bool updatesFromValuesOnly(const CControlDescriptor& control) const
    {
        (void)control;
        return false;
    }

    // ---- control values through the list; no clamping ----
    float getNormalizedControlValue(int32_t index) const;
    void setNormalizedControlValue(int32_t index, float normalized);
    // The write of setNormalizedControlValue without its onControlChange.
    void storeNormalizedControlValue(int32_t index, float normalized);
    // Any thread (the list's ranges only): the plain value that write would leave.
    double storedNormalizedValue(int32_t index, float normalized) const;
    // The variable's value as a double, and an exact write in the variable's own type
    // (integers rounded to the nearest, unsigned ones floored at 0) without an update.
    double getPlainControlValue(int32_t index) const;
    void setPlainControlValue(int32_t index, double plain);
    void requestGuiRefresh() { guiRefreshRequested.store(1); }
    // UI thread, audioLock held, after the plug-in changed control values on its own outside
    // process (a patch load): the host's state and parameter values hold them as soon as the
    // lock is released, and the editor refreshes at its next tick. (Inside process the
    // block's end hands them over; requestGuiRefresh is enough there.)
    void announceControlChanges()
    {
        if (valueReaders != nullptr)
            valueReaders->controlValuesChangedByPlugIn();
        requestGuiRefresh();
    }

    // ---- fields ----
    bool isInstrument = false;
    bool passAllMidi = false;
    bool wantsBufferCalls = false;
    int32_t sampleRate = 44100;
    CControlList controls;
    float* valueArrays[kPresetSlots] = {};      // owned, freed by the destructor
    const char* presetNames[kPresetSlots] = {}; // not owned; one program per non-empty name
    float* spareArrays[kPresetSlots] = {};      // not owned, left null
    const char* productName = "Name Not Set.";
    int32_t productValue = 0;
    bool hasEditor = false;
    int32_t editorValues[2] = {};
    int32_t editorTable[64] = {-1};
    int32_t editorSize[2] = {};
    int32_t knobMode = 0; // 0 circular, 1 relative circular, 2 linear, 3 the host's mode
    std::atomic<int32_t> guiRefreshRequested{0};
    int32_t wantsAuxInput = 0;
    int32_t spareInts[59] = {};
    float latencySamples = 0.0f;
    float spareFloats[63] = {};
    const char* spareTexts[64] = {};
    int32_t spareIntTable[128] = {};
    int32_t sparePair[2] = {};
    int32_t labelValues[2] = {};
    const char* assignButtonLabels[3] = {"B1", "B2", "B3"}; // not owned
    bool labelFlags[3] = {};
    float midiNoteFrequencies[kNoteFrequencyCount] = {};
    float* spareValues = nullptr; // owned, kSpareValueCount floats
    CControlDescriptor joystickXControl;
    CControlDescriptor joystickYControl;

    // Held by every UI-thread operation that changes the plug-in; process() only try-locks.
    zarn::AudioLock audioLock;
    // The host adapter's debug log (not owned); UI thread only, never from the audio path.
    zarn::DebugLog* hostLog = nullptr;
    // Set by the host adapter (not owned); see announceControlChanges.
    zarn::ControlValueReaders* valueReaders = nullptr;
};

// Creates the plug-in of this build (the maker the module registered, PlugInFactory.h) on the
// heap; null when there is none or it fails. Never throws.
CPlugIn* createPlugInInstance();
