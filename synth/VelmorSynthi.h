#pragma once
// CVelmorSynthi: the synthesizer engine, one object per plug-in instance.
//
// The road of a note
//   host event -> Processor::processEvent -> onNoteOn (Notes.cpp)
//   -> voice allocation: highest idle voice, else highest released voice, else voice 0
//   -> the voice gets its pitch, glide start, oscillator resets/starts, envelope starts
//      (a voice that still sounds first fades its old note out over 3 ms; the new note
//      starts after the fade's last frame, per frame)
//   -> processFrames (RenderBlock.cpp), once per sub-block (up to 128 frames with no event
//      inside): voice by voice where nothing couples the voices within a frame, else
//      processFrame once per frame:
//      modulation matrix pass 0 -> envelopes and LFOs -> matrix pass 1 -> per voice:
//      glide -> oscillator slots (wavetable / multi / FM / noise)
//      -> filter slot 1 -> filter slot 2 (routing switches) -> amplifier and pan
//   -> sum of voices -> chorus -> delay -> master gain -> output frame.
//   A note-off releases both envelopes (or marks the voice held while the pedal is down);
//   the voice falls idle when its amplitude envelope has decayed (and faded from the end
//   level to 0 over 3 ms).
//
// The road of a control
//   host parameter change -> CPlugIn::setNormalizedControlValue -> control variable
//   (CSynthControls, bound through the control list) -> onControlChange
//   -> one applyAllControls update (ApplyControls.cpp) -> DSP setters of every voice,
//   LFO2, the matrix, the effects and the master gain. A tempo change (setHostTempo) and
//   the end of prepareForAudio run the same update. There is no partial update; the value
//   changes of one sub-block share one (updatesFromValuesOnly, ControlEntry.cpp).
//
// Threads: notes, rendering, control changes and the tempo run on the audio thread inside
// Processor::process, which holds audioLock (try-locked). prepareForAudio, the state
// restore and the preset recall run on the UI thread with audioLock held. The audio thread
// never touches an editor view: what the editor should show goes through editorState
// (EditorState.h), which the editor's timer reads.
//
// The object is several megabytes: always create it on the heap (createPlugInInstance).

#include "catalogue/SynthControls.h"
#include "dsp/ControlFollower.h"
#include "dsp/FourTapChorus.h"
#include "dsp/HighPassDelay.h"
#include "dsp/ModMatrix.h"
#include "dsp/WaveTableOsc.h"
#include "framework/PlugIn.h"
#include "synth/EditorSide.h"
#include "synth/EditorState.h"
#include "synth/RenderTypes.h"
#include "synth/SettingsSerial.h"
#include "synth/SynthVoice.h"
#include "synth/VoiceBank.h"
#include "wavetables/WaveTableBank.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <fstream>
#include <memory>

namespace zarn {
template <int kCount, bool kRouted>
class VoiceGroup;
struct LadderAmpBatch;
struct LadderAmpBatchDelete
{
    void operator()(LadderAmpBatch* batch) const;
};
LadderAmpBatch* newLadderAmpBatch();
} // namespace zarn

class CVelmorSynthi : public CPlugIn, public zarn::CSynthControls
{
public:
    static constexpr int kVoiceCount = zarn::CVoiceBank::kCount;
    static constexpr int kRouteCount = 5;
    static constexpr int kAudioRunningFrames = 88200; // two seconds at 44.1 kHz
    static constexpr double kStartupBankRate = 44100.0;

    // Any thread that creates the instance; builds everything, allocates nothing later.
    CVelmorSynthi();
    ~CVelmorSynthi() override;
    CVelmorSynthi(const CVelmorSynthi&) = delete;
    CVelmorSynthi& operator=(const CVelmorSynthi&) = delete;

    // ---- UI thread (lifecycle), audioLock held by the adapter ----
    bool prepareForAudio() override;
    bool buildControlList() override;
    // Also audio thread (bypass): every voice idle, filters, chorus and delay empty.
    void clearAudioState() override;

    // ---- audio thread: no allocation, no lock, no I/O ----
    bool processFrame(float* in, float* out, uint32_t inChannels, uint32_t outChannels) override;
    // A sub-block voice by voice where nothing couples the voices within a frame
    // (RenderBlock.cpp), else frame by frame; the same samples either way.
    void processFrames(float* left, float* right, uint32_t frames) override;
    bool onControlChange(int32_t controlId) override; // also UI thread: preset recall
    bool updatesFromValuesOnly(const CControlDescriptor& control) const override;
    bool setHostTempo(float bpm) override;
    bool onNoteOn(int32_t channel, int32_t note, int32_t velocity) override;
    bool onNoteOff(int32_t channel, int32_t note, int32_t velocity, bool allNotesOff) override;
    bool onModWheel(int32_t channel, int32_t value) override;
    bool onMidiMessage(uint8_t channel, uint8_t status, uint8_t data1, uint8_t data2) override;

    // Plain copies; the adapter never calls them for this plug-in (it renders through processFrames).
    bool processSingleBuffer(float* in, float* out, uint32_t countA, uint32_t countB,
                             uint32_t frames) override;
    bool processChannelBuffers(float** in, float** out, uint32_t channels, uint32_t frames) override;

    // ---- editor hand-over (EditorState.h) ----
    // Owner thread (audio, or UI under audioLock): publish editorState after changing it.
    void publishEditorState();
    // UI thread (editor timer): copy the published state when it changed since lastSerial.
    bool readEditorState(zarn::CEditorState& out, uint32_t& lastSerial);

    // ---- apply-all-controls update (ApplyControls.cpp and friends) ----
    // Thread of the caller (audio thread for control and tempo changes, UI thread with
    // audioLock held for prepareForAudio and the preset recall): one full update.
    void applyAllControls();
    // Stage 1: reports the read-out's value in editorState while a read-out runs.
    void applyValueReadout();
    // The switches the read-out's hit map reads, as the controls stand now.
    zarn::readout::Switches readoutSwitches() const;
    // UI thread, audioLock held: the restored switch values count as already seen, so a
    // reloaded project never draws a random patch, opens a dialog or clears a route.
    void onStateRestored() override;
    bool turnedOffByRestore(const CControlDescriptor& control) const override;
    // UI thread, audioLock held, before a restore that writes the controls one by one
    // with an update after each (the factory-preset recall): until onStateRestored the
    // updates follow the switches without acting on them.
    void onStateRestoreBegin() override;
    bool restoringState = false;
    // Writes random values into the patch controls (RandomPatch.cpp).
    void randomizePatch();

    // Load and save presses seen by the update once audio has run; the UI thread runs
    // the dialogs and clears the flag (save before load when both are set).
    std::atomic<bool> saveDialogRequested{false};
    std::atomic<bool> loadDialogRequested{false};

    // One update's FM ratios per oscillator slot, from the mapping to the voice settings.
    struct FmRatios
    {
        double carrier[CSynthVoice::kOscSlots] = {1.0, 1.0, 1.0};
        double modulator[CSynthVoice::kOscSlots] = {1.0, 1.0, 1.0};
    };
    // Inputs last handed to the voices' power-law setters (levels in dB, envelope times):
    // every voice gets the same value, so an unchanged one costs no pow. NaN = never set.
    struct AppliedVoiceInputs
    {
        static constexpr double kUnset = __builtin_nan("");
        double oscLevel[CSynthVoice::kOscSlots][4] = {{kUnset, kUnset, kUnset, kUnset},
                                                      {kUnset, kUnset, kUnset, kUnset},
                                                      {kUnset, kUnset, kUnset, kUnset}};
        double envelopeRate = kUnset;
        double envelopeTimes[2][3] = {{kUnset, kUnset, kUnset}, {kUnset, kUnset, kUnset}};
        double filterGain[CSynthVoice::kFilterSlots][2] = {{kUnset, kUnset}, {kUnset, kUnset}};
        double ampGain = kUnset;
        double velocityRange = kUnset;
        double masterVoldB = kUnset;
        // The followed levels' controls (levelTargets), whatever the slot's type.
        double levelDb[CSynthVoice::kOscSlots] = {kUnset, kUnset, kUnset};
        double driveDb[CSynthVoice::kFilterSlots] = {kUnset, kUnset};
    } appliedInputs;

    // The stages write settings: each runs inside the update's write (SettingsSerial.h).
    void applyTriggersAndSwitches(const zarn::CSettingsWrite& write);
    void keepControlsInRange(const zarn::CSettingsWrite& write);
    void applyEnumerationMapping(const zarn::CSettingsWrite& write, FmRatios& ratios);
    void applyTempoSync(const zarn::CSettingsWrite& write);
    void applyModulationSources(const zarn::CSettingsWrite& write);
    void clearDestinationFlags(const zarn::CSettingsWrite& write);
    void applyModulationDestinations(const zarn::CSettingsWrite& write);
    void aimRouteAtOscillator(const zarn::CSettingsWrite& write, int route, uint32_t destination);
    void aimRouteAtFilterOrAmp(const zarn::CSettingsWrite& write, int route, uint32_t destination);
    void aimRouteAtGlobal(const zarn::CSettingsWrite& write, int route, uint32_t destination);
    void applyVoiceSettings(const zarn::CSettingsWrite& write, const FmRatios& ratios);
    void applyGlobalSettings(const zarn::CSettingsWrite& write);
    // ---- end apply-all-controls ----

    // ---- patch files (PatchRequests.cpp, PatchFile.cpp) ----
    // UI thread, audioLock NOT held (each takes it for its short critical part; the file
    // work runs outside it, so audio keeps playing). The dialogs that call them belong to
    // the editor side.
    //
    // Writes the 103 patch values (".zrn" appended when the file name has no dot); the
    // old file survives a failed save. True when the file was written. A file that cannot
    // be written is logged and, given `failure`, described there for the user (the file and
    // the system's reason).
    bool savePatchFile(const std::string& path, std::string* failure = nullptr);
    // Reads a patch file and takes its values (a shorter, older file: those it holds), then
    // runs one update and asks for a GUI refresh. True when all 103 values were read. A file
    // refused whole changes nothing; it is logged and, given `failure`, described there.
    bool loadPatchFile(const std::string& path, std::string* failure = nullptr);
    // Shows the patch name on the editor side (and in editorState); UI thread, audioLock held.
    void showPatchName(const std::string& path);
    // ---- end patches ----

    // ---- editor (EditorState.cpp): UI thread ----
    // The host's GUI messages: the framework's, then the editor side's; no editor of its own.
    void* handleGuiMessage(GuiMessageRecord* record) override;
    // The views, the timer's work and the patch dialogs (EditorSide.h). Handed in by whoever
    // creates the engine (the module; tests); set before the editor runs.
    std::unique_ptr<zarn::SynthEditorSide> editorSide;

    // ---- fields, in the engine's declaration order ----
    int midiChannel = 16; // 16 accepts every channel
    // Every ring of the engine (the voices' combs, the delay, the chorus) in one block of
    // zero pages: taken before audio in a few faults, not one per page (ZeroedDoubles.h).
    static size_t ringPagesBytes();
    zarn::CZeroedPages ringPages{ringPagesBytes()};
    zarn::CVoiceBank voices{ringPages};
    int lastVoiceIndex = 0;
    int voiceNotes[kVoiceCount]; // -1 until the voice's first note-on: matches no key
    // Written only under a settings write (VoiceBank.h): the render keys its skips on them.
    zarn::CWriteGuarded<CModMatrix> modMatrix;
    double* modSources[kRouteCount][kVoiceCount] = {};
    double* modDestinations[kRouteCount][kVoiceCount] = {};
    double ampEnvOut[kVoiceCount] = {};
    double filterEnvOut[kVoiceCount] = {};
    double lfo1Out[kVoiceCount] = {};
    double lfo2Out = 0.0;
    double constantOne = 1.0;
    double smoothedX = 0.0;
    double smoothedY = 0.0;
    bool modButtonStates[kRouteCount] = {};
    CWaveTableBank waveTableBank;
    zarn::CWriteGuarded<CWaveTableOsc> lfo2;
    int lfo1Waveform = 0;
    int lfo2Waveform = 0;
    bool lfo1Synced = false;
    bool lfo2Synced = false;
    double lfo1SyncedRate = 0.0;
    double lfo2SyncedRate = 0.0;
    double hostTempo = 120.0; // beats per minute; a whole note is 240 / hostTempo seconds
    CHighPassDelay delayLeft{ringPages};
    CHighPassDelay delayRight{ringPages};
    double delaySyncedTime = 0.0;
    bool delaySynced = false;
    CFourTapChorus chorusLeft{ringPages};
    CFourTapChorus chorusRight{ringPages};
    double masterGain = 1.0;
    bool masterVolIsDestination = false;
    double masterVolMod = 0.0;
    static constexpr double kMasterVolDbPerUnit = 24.0;
    // The MasterVol modulation in units, held so that masterVoldB plus the route's dB stays
    // within the master level's range (applyGlobalSettings).
    double masterVolHighest = 1.0;
    double masterVolLowest = -1.0;
    // What each slot generates, which filters the slots and filter 1 feed and which effects are
    // on, as the update left them; the render reads them to know the filters nothing feeds and
    // when the engine falls idle, so only a settings write changes them (VoiceBank.h).
    struct Wiring
    {
        int osc1SlotType = zarn::kOscNone;
        int osc2SlotType = zarn::kOscNone;
        int osc3SlotType = zarn::kOscNone;
        bool osc1ToFil1 = false;
        bool osc2ToFil1 = false;
        bool osc3ToFil1 = false;
        bool osc1ToFil2 = false;
        bool osc2ToFil2 = false;
        bool osc3ToFil2 = false;
        bool fil1ToFil2 = false;
        bool fil1ToAmp = false;
        bool fil2ToAmp = false;
        bool chorusOn = false;
        bool delayOn = false;
    };
    zarn::CWriteGuarded<Wiring> wiring;
    // The effect switches' cross-fades (EffectFade): a switch-off clears the effect's memory
    // once its fade is over, so old echoes never come back on a switch-on.
    zarn::render::EffectFade chorusFade;
    zarn::render::EffectFade delayFade;
    bool audioRunning = false; // set once more than kAudioRunningFrames frames were rendered
    int frameCounter = 0;

    bool sustainPedalDown = false;
    bool sustainPedalWasDown = false;

    // The value read-out (ValueReadout.h). The editor's timer chooses the control on a
    // press and ends the read-out on the release; the update reports the chosen value.
    // readoutSelection is the one field both sides share: 0 while no read-out runs, else
    // press number * kReadoutRowSlots + hit-map row, so a report names the press it answers.
    static constexpr uint32_t kReadoutRowSlots = 64;
    std::atomic<uint32_t> readoutSelection{0};
    double osc1Out[kVoiceCount] = {};
    double osc2Out[kVoiceCount] = {};
    double osc3Out[kVoiceCount] = {};
    double fil1Out[kVoiceCount] = {};
    double fil2Out[kVoiceCount] = {};
    double smoothedFil1Cutoff = 1000.0;
    double smoothedFil2Cutoff = 1000.0;
    double smoothedOsc1Bipolar = 0.5;
    double smoothedOsc2Bipolar = 0.5;
    double smoothedOsc3Bipolar = 0.5;
    std::ofstream patchOutStream;
    std::ifstream patchInStream;
    bool saveEdgeState = false;
    bool loadEdgeState = false;
    bool randomEdgeState = false;

    // Per-slot views of the output arrays above, for code that loops over slots.
    double* const oscOutputs[CSynthVoice::kOscSlots] = {osc1Out, osc2Out, osc3Out};
    double* const filterOutputs[CSynthVoice::kFilterSlots] = {fil1Out, fil2Out};

    // What the editor should show; see publishEditorState.
    zarn::CEditorState editorState;

    // Moves whenever the update, audio preparation or a note may have changed what the
    // voices' update steps read; the render skips those steps while it stands still and
    // neither glide nor a route moves their inputs (Render.cpp). Only a write moves it:
    // whatever writes settings opens one first (SettingsSerial.h).
    zarn::CSettingsSerial settingsSerial;
    // Opens a write of settings on the thread that owns the engine (audio, or UI with
    // audioLock held); the next frame runs every update step once.
    zarn::CSettingsWrite writeSettings() { return zarn::CSettingsWrite(settingsSerial); }

    // The update step a route's destination feeds, recorded when the update aims the route
    // (ModRoutes.cpp): while a running route feeds a step, the render never skips it.
    enum class RouteStep : uint8_t
    {
        kNone, // the amplifier, the effects, the master volume: no skipped step reads them
        kOsc1,
        kOsc2,
        kOsc3,
        kFilter1,
        kFilter2,
        kLfo1,
        kLfo2
    };
    zarn::CWriteGuarded<std::array<RouteStep, kRouteCount>> routeSteps;
    // True while processFrame takes the silent frames' short path.
    bool isIdle() const { return idle; }

private:
    template <class Osc> // CWaveTableOsc or CSevenOsc
    void installOscillatorTables(Osc& osc);
    void installLfoTables(CWaveTableOsc& lfo);
    struct RoutedSteps
    {
        bool lfo1 = false;
        bool lfo2 = false;
        bool osc[CSynthVoice::kOscSlots] = {};
        bool filter[CSynthVoice::kFilterSlots] = {};
        bool lfo1Heard = false; // a running route reads the voice LFOs
        bool lfo2Heard = false; // or LFO 2
        bool anyLive = false;   // any route runs at all
        // No sounding slot (nor, for filter 2, filter 1) feeds the filter slot (settleRoutes).
        bool filterUnfed[CSynthVoice::kFilterSlots] = {};
    };
    RoutedSteps routedSteps() const;
    RoutedSteps routed; // for the routes as they stand at renderedSerial

    // The render's types (RenderTypes.h).
    static_assert(kRouteCount == CModMatrix::kRoutes);
    using FrameInputs = zarn::render::FrameInputs;
    using VoiceStep = zarn::render::VoiceStep;
    using VoiceSources = zarn::render::VoiceSources;
    using VoiceRoute = zarn::render::VoiceRoute;
    using VoiceRun = zarn::render::VoiceRun;
    // The steps of processFrame, shared with processFrames (FrameSteps.h, VoiceSteps.h) and
    // the voice groups (VoiceGroup.cpp).
    void beginFrame();
    void stepIdle(const zarn::CRenderPass& pass, uint32_t frames);
    void beginFrames(int64_t frames);
    bool settleRoutes();
    void stepLfo2(const zarn::CRenderPass& pass, bool settled);
    FrameInputs frameInputs(bool settled);
    void takeFollowers(FrameInputs& inputs) const;
    void takeLevelFollowers(FrameInputs& inputs) const;
    static VoiceStep stepVoiceSources(CSynthVoice& voice, bool lfo1Still, bool lfo1Heard, bool skippedBefore,
                                      VoiceSources& out, const double* lfo1Read = nullptr);
    static void renderVoiceOscillators(CSynthVoice& voice, double filterEnv, const FrameInputs& in,
                                       double (&samples)[CSynthVoice::kOscSlots], double& in1, double& in2);
    static bool renderVoiceOutput(CSynthVoice& voice, const FrameInputs& in, double in2, double filtered1,
                                  double ampEnv, double& filtered2, double& left, double& right);
    double masterVolFactor() const;
    // voiceInputsClear: the voices' routed inputs are already cleared (the sub-block render
    // clears them by the end of each voice's run).
    void finishFrame(double left, double right, bool voiceOutputsClear, double gain, double volFactor,
                     float& outLeft, float& outRight, bool voiceInputsClear = false);
    // finishFrame's output: the sum through the effects and the gains; true for a runaway.
    bool frameOutput(double left, double right, double gain, double volFactor, float& outLeft,
                     float& outRight);
    // frameOutput while an effect switch fades (Render.cpp).
    bool fadingFrameOutput(double left, double right, double gain, double volFactor, float& outLeft,
                           float& outRight);
    // processFrames' steps (RenderBlock.cpp): the frames' inputs, the voices into the frames'
    // sums, and the frames' effects and bookkeeping.
    class SubBlockFollowers;
    void takeSubBlockInputs(const zarn::CRenderPass& pass, int frames, bool settledFirst,
                            SubBlockFollowers& followers);
    void sumVoices(const zarn::CRenderPass& pass, int frames, bool settledFirst, double* sumLeft,
                   double* sumRight, bool* sounding);
    // The end of a sub-block some of whose frames no voice sounds at.
    void finishEachFrame(const zarn::CRenderPass& pass, float* left, float* right, int frames,
                         bool settledFirst, SubBlockFollowers& followers, const double* sumLeft,
                         const double* sumRight, const bool* sounding);
    // The end of a sub-block whose every frame some voice sounds at, with no route running.
    void finishSoundingFrames(const zarn::CRenderPass& pass, float* left, float* right, int frames,
                              bool settledFirst, const double* sumLeft, const double* sumRight);
    // The same with routes running (their products in block.shares).
    void finishRoutedFrames(float* left, float* right, int frames, const double* sumLeft,
                            const double* sumRight);
    void storeVoiceSources(int v, const VoiceSources& sources);
    // lfo1Read: the voice's LFO sample as a group's lanes read it (null: the voice steps it).
    static bool startVoiceFrame(VoiceRun& run, bool lfo1Still, bool lfo1Heard, bool& sounding,
                                const double* lfo1Read = nullptr);
    void finishVoiceFrame(VoiceRun& run, const FrameInputs& inputs, double& sumLeft, double& sumRight);
    void feedVoiceRoutes(VoiceRun& run, int frame);
    void endVoiceRoutes(VoiceRun& run);
    void clearVoiceRoutes(VoiceRun& run);
    void planVoiceRoutes(VoiceRun& run) const;
    void feedEngineRoutes(int frame);
    void takeHeldLfoSamples(const zarn::CRenderPass& pass);
    template <int kCount, bool kRouted>
    friend class zarn::VoiceGroup;
    template <bool kRouted>
    void runVoices(const zarn::CRenderPass& pass, const int* soundingVoices, int soundingCount, int frames,
                   bool settledFirst, double* sumLeft, double* sumRight, bool* sounding);
    bool voiceMajorSafe(uint32_t frames) const;
    // processFrames' per-frame inputs, one sub-block long, and each route's products.
    zarn::render::SubBlock block;
    // The groups' lane runs of a sub-block (VoiceGroup::renderBatched): several sub-blocks'
    // worth of frames, more than an audio thread's stack should carry.
    std::unique_ptr<zarn::LadderAmpBatch, zarn::LadderAmpBatchDelete> ladderAmpBatch{
        zarn::newLadderAmpBatch()};
    void silenceRunawayState(CSynthVoice& voice);
    void silenceEffects();
    double glideAtRate(double factor);
    // Note-on's part for the chosen voice (Notes.cpp), at once or after its fade.
    void startNote(const zarn::CSettingsWrite& write, CSynthVoice& voice, int32_t note, int32_t velocity,
                   double glideFrom);
    void startWaitingNotes();

    // 44100 / the prepared rate: the glide's per-frame factor is raised to this power.
    double glideExponent = 1.0;
    double glideFactorIn = -1.0;
    double glideFactorOut = 0.0;

    // Voice LFOs that skipped their last sample (Render.cpp): lfo1Out holds 0 for them
    // until a route reads it.
    bool lfo1Skipped[kVoiceCount] = {};
    bool lfo1Held = false;
    bool lfo2Skipped = false;
    uint32_t renderedSerial = 0; // settingsSerial at the last frame
    bool idle = false;           // silent frames until settingsSerial leaves idleSerial
    uint32_t idleSerial = 0;
    float idleOutput[2] = {};
    bool quietBefore = false;
    uint32_t quietSerial = 0;
    bool quiet() const;
    bool followersStill() const;
    // followersStill but for the voices' levels.
    bool controlFollowersStill() const;
    // The master gain and the amplifiers' gain and pan as the frames hear them: stepped
    // controls followed per frame. ampGain is 10^(ampGaindB / 20), as each amplifier forms it.
    double ampGain = 1.0;
    zarn::CControlFollower masterFollower{1.0, 1.0};
    zarn::CControlFollower ampGainFollower{1.0, 1.0};
    zarn::CControlFollower ampPanFollower{};
    static constexpr double kGainFollowerSeconds = 0.005;
    // The voices' levels as the frames hear them, linear and followed as the gains are: each
    // oscillator slot's volume, each filter slot's drive and the amplifiers' velocity
    // normaliser. While one moves, the frame path gives them to every voice each frame
    // (followLevels), and the block path gives each frame's to the voices through its inputs
    // (FrameInputs::levels); settled, each holds its target bit for bit.
    static constexpr int kOscLevels = 0, kDriveLevels = 3, kVelocityLevel = 5, kLevelCount = 6;
    zarn::CControlFollower levelFollowers[kLevelCount] = {{1.0, 1.0}, {1.0, 1.0}, {1.0, 1.0},
                                                          {1.0, 1.0}, {1.0, 1.0}, {1.0, 1.0}};
    double levelTargets[kLevelCount] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
    // Bit i: levelFollowers[i] is away from its target (one at its target stays there, bit for
    // bit, so only these step); none: every level stands.
    unsigned movingLevels = 0;
    void aimLevel(int level, double target, bool atOnce);
    void followLevels(const zarn::CRenderPass& pass);
    void stepLevels();
    // The followers' values into every voice's selected generators and filters.
    void giveLevels(zarn::CVoiceBank::Voices to) const;
    // The cutoff and bipolar followers' step per frame: 0.0005 at 44.1 kHz (Render.cpp).
    static constexpr double kControlStep = 0.0005;
    double controlStep = kControlStep;
    double gainFollowerFactor = zarn::onePoleFactor(kGainFollowerSeconds, 44100.0);
    void snapFollowersWhileSilent();
    bool effectsFading() const { return chorusFade.fading || delayFade.fading; }
    struct
    {
        bool followers = false;
        bool chorus = false;
        bool delay = false;
    } idleStill;
    void followControls();

    zarn::CEditorStateExchange editorExchange;
    // After voices: wires their shared memos once they are built.
    zarn::CVoiceMemos voiceMemos{voices.write(writeSettings())};
};
