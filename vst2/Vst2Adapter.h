#pragma once
// The VST 2.4 face of the plug-in: an AEffect record whose calls drive one
// instance through its VST 3 interfaces, as a VST 3 host would.
//
// Thread use, as VST 2.4 hosts make it:
//   UI thread    - dispatcher opcodes other than effProcessEvents, getParameter
//   audio thread - effProcessEvents, processReplacing, process
//   either       - setParameter (automation arrives on the audio thread)
// Parameter values cross between them through per-parameter atomics, and so does every
// other value both threads touch (block size, rate, tempo, the running flag). Values the
// instrument changes itself arrive from process as output changes; the host hears of
// them (audioMasterUpdateDisplay) on the next dispatcher call from its UI thread. The
// instrument's own changes (a switch that acted standing off again, the patch it drew or
// loaded, a restored switch turned off) reach the host on that call as the plug-in's
// automation; its answer to a value the host wrote (the value that plays instead) does not:
// hosts record automation as the user's move.
#include "framework/ReportedChanges.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "vst2/Vst2Abi.h"
#include "vst2/Vst2Editor.h"
#include "vst2/Vst2ProcessLists.h"
#include "vst3/IAudioProcessor.h"
#include "vst3/IComponent.h"
#include "vst3/IComponentHandler.h"
#include "vst3/IEditController.h"
#include "vst3/IHostApplication.h"
#include "vst3/IMidiMapping.h"
#include "vst3/IPluginFactory.h"
#include "vst3/IUnitInfo.h"

namespace zarn::vst2 {

class Vst2Adapter final : public IHostApplication, public IComponentHandler
{
public:
    // Null when the class cannot be created or is not a stereo instrument.
    static AEffect* create(IPluginFactory* factory, const TUID classId, int32_t uniqueId, HostCallback host);

    // IHostApplication and IComponentHandler: the VST 3 side's view of the VST 2 host.
    tresult queryInterface(const TUID _iid, void** obj) override;
    uint32 addRef() override { return 1; } // lives until effClose, not by count
    uint32 release() override { return 1; }
    tresult getName(String128 name) override;
    tresult createInstance(TUID cid, TUID _iid, void** obj) override;
    tresult beginEdit(ParamID id) override;
    tresult performEdit(ParamID id, ParamValue valueNormalized) override;
    tresult endEdit(ParamID id) override;
    tresult restartComponent(int32 flags) override;

private:
    Vst2Adapter(HostCallback host, int32_t uniqueId);
    ~Vst2Adapter();
    bool open(IPluginFactory* factory, const TUID classId);
    void readParameters();
    void readPrograms();
    void refreshValues();

    static Vst2Adapter* from(AEffect* effect);
    static intptr_t dispatchProc(AEffect* e, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                 float opt);
    static void processReplacingProc(AEffect* e, float** inputs, float** outputs, int32_t frames);
    static void processAccumulatingProc(AEffect* e, float** inputs, float** outputs, int32_t frames);
    static void setParameterProc(AEffect* e, int32_t index, float value);
    static float getParameterProc(AEffect* e, int32_t index);

    // ---- UI thread ----
    intptr_t dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
    void resume();
    void suspend();
    intptr_t getChunk(void** data);
    intptr_t setChunk(const void* data, intptr_t size);
    void setProgram(int32_t program);
    void flushPendingChanges();
    void showPendingChanges();
    void tellHostOfEngineChanges();
    void parameterText(int32_t index, int opcode, char* text);

    // ---- audio thread: no allocation, no lock, no I/O ----
    void processEvents(const VstEvents* events);
    void processMidi(const VstMidiEvent& midi);
    void setParameter(int32_t index, float value);
    void beginBuffer();
    void renderSlice(float* left, float* right, int32_t start, int32_t frames, bool lastSlice);
    void endBuffer();
    // Also the UI thread while suspended (the flush), when no buffer runs.
    void takeOutputChanges(Vst2ParameterChanges& reported, const Vst2ParameterChanges& written);
    double hostTempo();

    AEffect effect;
    HostCallback host;
    IPtr<IComponent> component;
    IPtr<IAudioProcessor> processor;
    IPtr<IEditController> controller;
    IPtr<IMidiMapping> midiMapping;
    IPtr<IUnitInfo> unitInfo;
    IPtr<zarn::IReportedChanges> reportKinds; // null: every change the host did not write is the plug-in's
    bool initialized = false;

    std::string effectName;
    std::string vendorName;
    int32_t vendorVersion = 0;

    // VST 2 parameter index -> VST 3 parameter, with the host-visible values.
    std::vector<ParamID> paramIds;
    std::vector<int32_t> paramFlags;
    std::vector<std::string> paramTitles; // whole, for hosts that ask for the properties
    std::vector<std::string> paramNames;  // at most eight characters, no two alike
    std::unique_ptr<std::atomic<float>[]> values;
    std::unique_ptr<std::atomic<bool>[]> dirty;
    int32_t controllerParam[kCountCtrlNumber]; // MIDI controller -> VST 2 index, -1 when unmapped

    ParamID programParam = 0;
    bool hasProgramParam = false;
    ProgramListID programList = kNoProgramListId;
    std::vector<std::string> programNames;
    int32_t currentProgram = 0;

    std::atomic<double> sampleRate{44100.0};
    std::atomic<int32_t> blockSize{1024};
    std::atomic<bool> processing{false};
    std::atomic<double> lastTempo{120.0};
    std::atomic<bool> displayStale{false}; // the instrument changed values the host shows
    // Per parameter: the instrument changed it on its own, which the host is told as
    // automation; automationDue when any is marked.
    std::unique_ptr<std::atomic<bool>[]> changedOnItsOwn;
    std::atomic<bool> automationDue{false};
    std::vector<float> scratch; // accumulating process(): two channels of blockSize

    std::unique_ptr<Vst2ParameterChanges> changes;       // audio thread
    std::unique_ptr<Vst2ParameterChanges> outputChanges; // audio thread
    std::unique_ptr<Vst2ParameterChanges> flushChanges;  // UI thread, while suspended
    std::unique_ptr<Vst2ParameterChanges> flushOutputChanges;
    Vst2EventList events;
    ProcessContext context{};
    std::vector<uint8_t> chunk;         // must outlive effGetChunk until the next call
    std::unique_ptr<Vst2Editor> editor; // only when the plug-in offers one
};

} // namespace zarn::vst2
