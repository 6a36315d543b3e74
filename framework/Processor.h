#pragma once
// The host adapter: one object per plug-in instance that is both the VST 3 audio processor
// and the edit controller. It owns one CPlugIn and turns every host call into calls on it:
// lifecycle, parameters built from the control list, the process loop with 32-frame
// sub-blocks, host state, factory-preset recall, MIDI mapping, units and the preset list.
//
// Threads and the hand-over between them:
// - UI thread: construction, initialize, setupProcessing, setBusArrangements, setActive,
//   terminate, state calls, setParamNormalized (preset recall), MIDI-mapping and unit
//   queries, destruction.
// - Audio thread: process and the steps it runs (tempo, parameter changes, events, meters).
// - Every UI-thread operation that changes the plug-in (setState, the preset recall,
//   prepareForAudio while the component is active) holds plugIn->audioLock. process() only
//   try-locks it: a block that cannot take it writes silence and keeps that block's events,
//   the last value of each parameter change and the tempo in fixed storage reserved ahead
//   of time (constructor, initialize, setupProcessing); the next block that gets the lock
//   applies them first. Nothing is half-applied and no note-off is lost.
// - bypass is atomic: both threads write it.
// - The control values the host may read without the lock (getState, the controller's
//   resync) are published by whoever holds the lock, after every block and every
//   UI-thread change (a patch load included, before its lock is released), as a
//   sequence-counted snapshot of atomics: readers never shut the audio thread out.
//   Changes the engine makes itself (random patch, cleared routes, a program change, a
//   patch load) reach the host as output parameter changes, and the controller answers
//   them from the snapshot until its own parameters take them over at the editor's tick
//   (getParamNormalized): no host waits for a block or a tick to read them.
// - No call the host makes into the plug-in calls the host back (hosts hold their own locks
//   around those calls): a restart asked for there waits for the editor's timer.

#include "framework/PlugIn.h"
#include "framework/ReportedChanges.h"
#include "platform/DebugLog.h"
#include "vst3/FUID.h"
#include "vst3/IMidiMapping.h"
#include "vst3/IParameterChanges.h"
#include "vst3/IUnitInfo.h"
#include "vst3/ProgramList.h"
#include "vst3/SingleComponentEffect.h"
#include "vst3/Unit.h"
#include "vstgui/VST3Editor.h"

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace VSTGUI {
class CKnobVyk;
} // namespace VSTGUI

namespace Steinberg::Vst::Mesk2VST3 {

class VST3EditorVyk;
class CZimbCustomView;

// Pseudo-parameter ids beside the controls (whose id is their list index).
enum PseudoParameterId : ParamID
{
    kPitchBendId = 2048,
    kModWheelId = 2049,
    kMidiVolumeId = 2050,
    kMidiPanId = 2051,
    kMidiExpressionId = 2052,
    kSustainPedalId = 2053,
    kChannelPressureId = 2054,
    kAllNotesOffId = 2055,
    kBypassId = 2056,
    kAssignButton1Id = 32768,
    kAssignButton2Id = 32769,
    kAssignButton3Id = 32770,
    kAlphaWheelId = 32771,
    kLcdValueId = 32772,
    kJoystickXId = 32773,
    kJoystickYId = 32774,
    kFactoryPresetsId = 0x70727374, // 'prst'
};

constexpr ProgramListID kFactoryPresetListId = kFactoryPresetsId;
// The automatable pseudo-parameters a host state carries after the controls and bypass.
constexpr std::array<ParamID, 14> kStoredPseudoIds = {
    kPitchBendId,     kModWheelId,        kMidiVolumeId,  kMidiPanId,       kMidiExpressionId,
    kSustainPedalId,  kChannelPressureId, kAllNotesOffId, kAssignButton1Id, kAssignButton2Id,
    kAssignButton3Id, kAlphaWheelId,      kJoystickXId,   kJoystickYId};
constexpr int32 kSubBlockFrames = static_cast<int32>(CPlugIn::kGridFrames);

class Processor : public SingleComponentEffect,
                  public IMidiMapping,
                  public IUnitInfo,
                  public VSTGUI::VST3EditorDelegate,
                  public zarn::ControlValueReaders,
                  public zarn::IReportedChanges
{
public:
    static const FUID cid;

    Processor();
    ~Processor() override;
    // Factory create function: a new Processor as its IAudioProcessor, or null.
    static FUnknown* createInstance(void* context);

    // ---- FUnknown / FObject ----
    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    void update(FUnknown* changedUnknown, int32 message) override;
    FClassID isA() const override { return "Processor"; }
    bool isTypeOf(FClassID name, bool askBaseClass = true) const override;

    // ---- UI thread: lifecycle ----
    tresult receiveText(const char8* text) override;
    tresult initialize(FUnknown* context) override;
    tresult terminate() override;
    tresult setActive(TBool state) override;
    tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                               int32 numOuts) override;
    uint32 getLatencySamples() override;
    tresult setupProcessing(ProcessSetup& setup) override;

    // ---- audio thread: no allocation, no blocking lock, no I/O ----
    tresult process(ProcessData& data) override;
    bool processParameterChanges(ProcessData& data);
    bool processEvent(const Event& event);
    void sendMeterValues(ProcessData& data, bool bypassed);

    // ---- UI thread: state and preset recall ----
    tresult setState(IBStream* state) override;
    tresult getState(IBStream* state) override;
    tresult setComponentState(IBStream* state) override;
    tresult setParamNormalized(ParamID tag, ParamValue value) override;
    // Any thread (it reads atomics only): a control the plug-in changed on its own reads as
    // published until the controller's parameter takes the value over; every other parameter
    // as the controller's parameter holds it.
    ParamValue getParamNormalized(ParamID tag) override;
    tresult setParamFromPlain(ParamID tag, ParamValue plain);
    ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) override;
    ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) override;
    // ---- UI thread: editor side (ProcessorEditor.cpp) ----
    IPlugView* createView(FIDString name) override;
    // Reloads every controller parameter from the plug-in's variables (their published
    // snapshot); true when any parameter changed. Through the controller's own entry (which
    // logs) unless `quietly` (start-up and the preset recall, which trace themselves).
    bool syncParametersFromPlugIn(bool quietly = false);
    // Publishes the variables as they are now (takes the lock): after the plug-in's
    // variables changed outside process and the state calls, as a patch load does.
    void refreshPublishedValues();
    // The plug-in's own changes outside process (a patch load), lock held: published now.
    void controlValuesChangedByPlugIn() override;
    void editorDestroyed(CPluginView* view) override;
    void logLine(const char* text) override;
    // The editor delegate: custom views by name (the framework's own, else the plug-in's),
    // sub-controllers by name, and the editor's opening and closing told to the plug-in.
    VSTGUI::CView* createCustomView(const char* name, const VSTGUI::UIAttributes& attributes,
                                    const VSTGUI::IUIDescription* description,
                                    VSTGUI::VST3Editor* editor) override;
    VSTGUI::IController* createSubController(const char* name, const VSTGUI::IUIDescription* description,
                                             VSTGUI::VST3Editor* editor) override;
    // The same with the new controller's parent given (the editor's controller, or null).
    VSTGUI::IController* createSubController(const char* name, VSTGUI::IController* parent);
    void didOpen(VSTGUI::VST3Editor* editor) override;
    void willClose(VSTGUI::VST3Editor* editor) override;

    // ---- UI thread: MIDI mapping ----
    tresult getMidiControllerAssignment(int32 busIndex, int16 channel, CtrlNumber midiControllerNumber,
                                        ParamID& id) override;

    // ---- UI thread: units and program lists ----
    int32 getUnitCount() override;
    tresult getUnitInfo(int32 unitIndex, UnitInfo& info) override;
    int32 getProgramListCount() override;
    tresult getProgramListInfo(int32 listIndex, ProgramListInfo& info) override;
    tresult getProgramName(ProgramListID listId, int32 programIndex, String128 name) override;
    tresult getProgramInfo(ProgramListID listId, int32 programIndex, const char* attributeId,
                           String128 attributeValue) override;
    tresult hasProgramPitchNames(ProgramListID listId, int32 programIndex) override;
    tresult getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch,
                                String128 name) override;
    UnitID getSelectedUnit() override;
    tresult selectUnit(UnitID unitId) override;
    tresult getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel,
                         UnitID& unitId) override;
    tresult setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data) override;
    virtual tresult setProgramName(ProgramListID listId, int32 programIndex, const String128 name);
    virtual tresult notifyUnitSelection();

    // ---- helpers without Processor state ----
    // Item k of a comma-separated list; false when there is none. "SWITCH_OFF"/"SWITCH_ON"
    // read as "OFF"/"ON". `item` holds at least CControlDescriptor::kTextCapacity chars.
    static bool getEnumItem(const char* text, int32 index, char* item);
    // The normalized value, from `estimate` on, that the parameter shows as the float `plain`.
    static ParamValue shownAs(const Parameter& parameter, ParamValue plain, ParamValue estimate);
    // A float in 0..1 near the bisection's last bracket [low, high] that the parameter shows as
    // `target`, if one is found within a bounded walk.
    static std::optional<float> showingNear(const Parameter& parameter, float target, ParamValue low,
                                            ParamValue high);
    static float voltOctaveToNormalized(float plainValue, const CControlDescriptor& control);
    static float normalizedToVoltOctaveFraction(float normalizedValue, const CControlDescriptor& control);

    // ---- read access for tests and the other adapters ----
    CPlugIn* getPlugIn() const { return plugIn; }
    bool isBypassed() const { return bypass.load(); }
    double getJoystickX() const { return joystickX; }
    double getJoystickY() const { return joystickY; }
    const std::vector<int32>& getMeterIndices() const { return meterIndices; }
    ParameterContainer& getLcdParameters() { return lcdParameters; }
    // ---- the caller of process, right after it ----
    bool reportedAsOwnChange(ParamID id) const override
    {
        return id < ownChange.size() && ownChange[static_cast<size_t>(id)] != 0;
    }
    VST3EditorVyk* getEditor() const { return editor; }
    CZimbCustomView* getCustomView() const { return customView; }

private:
    struct PendingParameter
    {
        ParamID id;
        ParamValue value;
    };
    struct PendingEvent
    {
        Event event;
        bool rawMidi; // a chord event that carried "ZIMBMIDI"; its text is not kept
    };
    // One host queue read point by point through a block (processInstrument).
    struct QueueCursor
    {
        IParamValueQueue* queue = nullptr;
        ParamID id = 0;
        int32 count = 0;
        int32 next = -1; // the point held in offset and value; count when none is left
        int32 offset = 0;
        ParamValue value = 0.0;
        bool valueOnly = false; // see isValueOnly
    };

    void createPlugInIfMissing();
    void reservePendingStorage();
    // Audio thread, with the lock held.
    void applyPending();
    void applyParameterChange(ParamID id, ParamValue value);
    bool isValueOnly(ParamID id) const;
    // A control's host value written without the plug-in's update (the host's default
    // exactly); the plain value the write left.
    double storeControlValue(int32 index, const CControlDescriptor& control, ParamValue value);
    // Any thread (the list's ranges and defaults only): the plain value a host write of `value`
    // leaves in control `index` while it holds `held`.
    double plainOfHostValue(int32 index, const CControlDescriptor& control, ParamValue value,
                            double held) const;
    // Once the plug-in has updated: the value the host counts as told, given the plain value
    // the write left before the update.
    void noteReportedValue(int32 index, const CControlDescriptor& control, ParamValue value, double stored);
    // The one update owed for the value writes that waited for the end of their step.
    void flushControlUpdate();
    // A host write of control `index` that only repeats its copy of an earlier write the
    // plug-in acted on and answered with another value (see HostWrite).
    bool repeatsAnsweredWrite(size_t index, const CControlDescriptor& control, ParamValue value) const;
    // After a host write's update: what the host wrote and what the plug-in made of it.
    void noteHostWrite(size_t index, const CControlDescriptor& control, ParamValue value, bool acted,
                       double stored);
    // The instrument's output for one sub-block, faded in or out while bypass changes.
    void renderSubBlock(float* left, float* right, int32 frames);
    void applyBypassSilence();
    void applyHostTempo(const ProcessData& data);
    bool dispatchEvent(const Event& event, bool rawMidi);
    void stashBlock(ProcessData& data);
    tresult processInstrument(ProcessData& data);
    tresult processEffect(ProcessData& data);
    void addParametersFromControls();
    void addPseudoParameters();
    void addUnitsAndPresets();
    // Recalls the preset unless it is the current program already; true when it did.
    bool recallFactoryPreset(int32 presetIndex);
    tresult initializeChecked(FUnknown* context);
    void handleText(const char8* text);
    // Tells the plug-in the editor opened or closes (kGuiDidOpen, kGuiWillClose).
    void sendEditorNotice(uint32 message);
    tresult setupProcessingChecked(ProcessSetup& setup);
    tresult restoreState(IBStream* state);
    tresult restoreControllerState(IBStream* state);
    tresult setParamNormalizedChecked(ParamID tag, ParamValue value);
    // Lock held: writes a factory preset's values exactly, then one update.
    void applyFactoryPreset(int32 presetIndex);
    int32 presetIndexOf(ParamValue normalized) const;

    // ---- the published control values (ProcessorHostView.cpp) ----
    // Who changed the controls that differ from what the host was last told.
    enum class ChangedBy
    {
        // The end of a process call: the host's writes and what the plug-in made of them or
        // did on its own, reported in `changes` when given (ownChange tells which is which).
        kProcess,
        // The plug-in on its own outside process (a patch load). The controller answers
        // these changes, and those of process, from the snapshot until it takes them over.
        kPlugIn,
        // The host's own call (a state, an activation): the host counts as told.
        kHost,
        // A program change the host did not send values for: they stay due for the next
        // block's output changes.
        kProgram,
    };
    // Lock held.
    void publishControlValues(IParameterChanges* changes, ChangedBy changedBy);
    // Any thread, no lock: a consistent copy of the last published values, and when asked
    // the normalized values the host is shown for them.
    void readPublishedValues(std::vector<uint64>& bits, std::vector<ParamValue>* normalized = nullptr) const;
    // Lock held: the normalized value the host is shown for control `index` holding `bits`.
    ParamValue hostValueOf(size_t index, uint64 bits) const;
    // Any thread: asks for a restart without calling the host, which may be inside a call
    // into us holding a lock its handler takes. UI thread at a safe point (the editor's
    // timer): sends what was asked.
    void requestRestart(int32 flags);
    void sendPendingRestart();
    // Position of `id` in kStoredPseudoIds, or -1.
    static int32 storedPseudoIndex(ParamID id);
    // UI thread: every parameter tells the processor of its changes (update), which keeps
    // shownValues, laid out for the parameters registered; or no longer, before they go.
    void watchParameters(bool watch);
    // Any thread: the entry of shownValues that holds parameter `id`, or -1.
    int32 shownSlotOf(ParamID id) const;
    // UI thread: a value the host set through the controller (not the controller's own
    // resync, not the value it is shown, not its echo of a report), kept for the states saved
    // until a process call brings it. Audio thread: the host's write of control `at` arrived.
    void noteHostEdit(ParamID tag, ParamValue value, ParamValue shown);
    void takeHostEdit(size_t at);
    // UI thread: a state or a program replaces every edit not yet brought.
    void dropHostEdits();
    // Any thread: the plain value a state saves of control `index`, published as given.
    double savedPlainOf(int32 index, const CControlDescriptor& control, double published) const;
    // UI thread: the stored pseudo-parameter values as the state holds them.
    void restorePseudoValues(const std::vector<std::pair<ParamID, ParamValue>>& values);

    const CControlDescriptor* controlAt(int32 index) const
    {
        return plugIn != nullptr ? plugIn->controls.getAt(index) : nullptr;
    }

    // Sized in the constructor; the audio thread and lock holders use them.
    std::vector<uint64> reportedBits;  // what the host was last told, per control
    std::vector<uint64> publishedCopy; // what was last published, per control
    std::unique_ptr<std::atomic<uint64>[]> publishedBits;
    // Per control, beside the published value: the normalized value the host is shown for it.
    std::vector<ParamValue> publishedNormalizedCopy;
    std::unique_ptr<std::atomic<double>[]> publishedNormalized;
    // Per control, lock held: the normalized value the host sent last and the published bits
    // of the plain value the plug-in made of it. While the control holds that value the host
    // is shown what it sent: the tapers' way back would give another value, which shows
    // another plain value, and a host that keeps what it is shown would drift.
    std::vector<ParamValue> sentNormalized;
    std::vector<uint64> sentBits;
    // Per control, lock held: the host's last write. Hosts keep their own copy of each value
    // and write it again, in every block or whenever it differs from what they read back: a
    // write the plug-in acted on and turned (an action switch back to off) comes back as the
    // same value in the blocks just after it. Only a write that is not such a repeat acts.
    struct HostWrite
    {
        ParamValue value = -1.0;
        uint64 block = 0;      // audioBlocks when written, or last written again
        uint64 answerBits = 0; // the plain value the plug-in turned it to
        bool answered = false; // the write acted and the plug-in turned it
    };
    std::vector<HostWrite> hostWrites;
    // Lock holder: process calls that carried frames; a flush (no frames) is no block, and a
    // write in it is always the host's own.
    uint64 audioBlocks = 0;
    bool flushCall = false;
    // Lock held: per control, what the host's writes in the current process call make of the
    // report that ends it (writeMarks, with the call's summary beside), and whether the last
    // call's report of it was the plug-in's own change (ownChange).
    enum WriteMark : uint8_t
    {
        kNotWritten = 0,
        kEcho = 1,      // the host wrote it: a report answers that write
        kOwnAnswer = 2, // the plug-in acted on the write and turned it, or turned a restored value
    };
    std::vector<uint8_t> writeMarks;
    bool hostWroteInCall = false;
    bool actedInCall = false;
    std::vector<uint8_t> ownChange;
    std::atomic<uint32> publishedSerial{0}; // odd while a publication is under way
    // Per control: the plug-in changed it on its own since the controller's parameter last
    // took a value; set after the snapshot holds the change. changedByPlugIn marks them
    // within one publication.
    std::unique_ptr<std::atomic<bool>[]> controllerBehind;
    std::vector<uint8_t> changedByPlugIn;
    bool resyncing = false; // UI thread: the controller is taking over published values
    // Per control: the normalized value the host set through the controller and no process
    // call has brought yet (NaN: none). Hosts save with no block between an edit and the save
    // (a deactivated plug-in, a save between two blocks): the state holds it.
    std::unique_ptr<std::atomic<double>[]> hostEdits;
    // Per control: the normalized value the last output change reported while the host has
    // not written the control since (NaN otherwise). Hosts hand reports back to the
    // controller, some of them late (on a timer, after the plug-in changed the value again):
    // that echo is none of the host's edits.
    std::unique_ptr<std::atomic<double>[]> toldSinceHostWrite;
    // A change the plug-in made on its own since the editor's last tick: hosts that keep
    // their own values take them from a restart only.
    std::atomic<bool> ownChangeUntold{false};
    // Each parameter's normalized value as the controller's parameter holds it, for readers
    // on any thread: the controls by id, then the other parameters in the order of
    // shownPseudoIds. Laid out by initialize from what it registered, before any host reads;
    // written on the UI thread whenever a parameter changes.
    std::unique_ptr<std::atomic<double>[]> shownValues;
    size_t shownCount = 0;
    std::vector<ParamID> shownPseudoIds;
    // Per control: the host's default normalized value, which sets the exact default.
    std::vector<ParamValue> defaultNormalized;
    bool bypassApplied = false; // audio thread: the bypass state the engine has seen
    // The bypass fade: the output's gain follows 1 (heard) or 0 (bypassed) through two
    // one-pole stages, so even a fade that turns back halfway has no corner. The factor is
    // set on activation; the audio thread steps the stages.
    double bypassFadeFactor = 0.0;
    double bypassFadeStage = 1.0;
    double bypassFadeGain = 1.0;
    int32 currentProgram = 0; // under audioLock: the program last recalled or started with
    // Restart flags asked for inside a host's call, sent at the next safe point.
    std::atomic<int32> pendingRestartFlags{0};
    // The last value of each stored pseudo-parameter, from the host on either thread.
    std::array<std::atomic<double>, kStoredPseudoIds.size()> pseudoValues{};

    zarn::DebugLog debugLog;
    VST3EditorVyk* editor = nullptr;
    int32 latency = 0;
    CPlugIn* plugIn = nullptr;
    std::atomic<double> joystickX{0.5}; // written by the audio thread, read by the UI's
    std::atomic<double> joystickY{0.5};
    std::atomic<bool> bypass{false};
    std::vector<int32> meterIndices;
    CZimbCustomView* customView = nullptr;
    bool auxInput = false;
    std::vector<IPtr<Unit>> units;
    UnitID selectedUnit = kRootUnitId;
    ParameterContainer lcdParameters;
    VSTGUI::CKnobVyk* alphaWheelKnob = nullptr;
    GuiMessageRecord guiMessage;
    GuiRequestTexts guiTexts;

    // Audio-thread storage for blocks that could not take the lock; sized before audio runs.
    std::vector<PendingParameter> pendingParameters;
    std::vector<PendingEvent> pendingEvents;
    std::vector<QueueCursor> queueCursors; // as many as pendingParameters

    // Value writes of the current grid step whose update waits (processInstrument): one
    // entry per control, in order of first write, and each control's entry (-1: none).
    struct DeferredControl
    {
        int32 index;
        ParamValue value;
        double stored; // the plain value the write left before the update
    };
    std::vector<DeferredControl> deferredControls; // sized with the controls
    std::vector<int32> deferredEntry;
    size_t deferredCount = 0;
    int32 deferredControlId = 0;
    bool deferUpdates = false;
    size_t pendingParameterCount = 0;
    size_t pendingEventCount = 0;
    float pendingTempo = 0.0f;
};

} // namespace Steinberg::Vst::Mesk2VST3
