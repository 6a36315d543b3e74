// The apply-all-controls update: every run turns all control variables into DSP settings,
// whatever changed, in nine stages in a fixed order:
//   1 value read-out (ValueReadoutStage.cpp)                 2 triggers and switches
//   3 enumeration mapping (EnumMapping.cpp)                  4 tempo sync (TempoSync.cpp)
//   5 route sources, 6 destination flags, 7 route destinations (ModRoutes.cpp)
//   8 per-voice settings (VoiceSettings.cpp)                 9 LFO2, amounts, effects, gain
// Between 2 and 3 every numeric control is brought inside its range, because patch files
// and host states write the variables directly.
//
// Runs on the caller's thread: the audio thread for control and tempo changes, the UI
// thread for prepareForAudio and the preset recall, which hold audioLock, so an update
// never overlaps processFrame.

#include "catalogue/SynthCatalogue.h"
#include "synth/StatedRange.h"
#include "synth/VelmorSynthi.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

// The switches whose change acts once: each reads off again once it has acted.
constexpr uint32_t CVelmorSynthi::*kActionSwitches[] = {
    &CVelmorSynthi::saveEnum,       &CVelmorSynthi::loadEnum,       &CVelmorSynthi::randEnum,
    &CVelmorSynthi::mod1ButtonEnum, &CVelmorSynthi::mod2ButtonEnum, &CVelmorSynthi::mod3ButtonEnum,
    &CVelmorSynthi::mod4ButtonEnum, &CVelmorSynthi::mod5ButtonEnum};

} // namespace

void CVelmorSynthi::applyAllControls()
{
    const zarn::CSettingsWrite write = writeSettings();
    applyValueReadout();
    applyTriggersAndSwitches(write);
    keepControlsInRange(write);
    FmRatios ratios;
    applyEnumerationMapping(write, ratios);
    applyTempoSync(write);
    applyModulationSources(write);
    clearDestinationFlags(write);
    applyModulationDestinations(write);
    applyVoiceSettings(write, ratios);
    applyGlobalSettings(write);
}

void CVelmorSynthi::onStateRestoreBegin()
{
    restoringState = true;
}

// An action switch reads off once it has acted; one a state holds on (an older build kept it so)
// is restored off without acting, so neither the next off nor the next on is read as a change
// the state made: the next on presses once.
void CVelmorSynthi::onStateRestored()
{
    restoringState = false;
    for (uint32_t CVelmorSynthi::*trigger : kActionSwitches)
        this->*trigger = 0;
    saveEdgeState = loadEdgeState = randomEdgeState = false;
    for (bool& seen : modButtonStates)
        seen = false;
}

bool CVelmorSynthi::turnedOffByRestore(const CControlDescriptor& control) const
{
    for (uint32_t CVelmorSynthi::*trigger : kActionSwitches)
        if (control.uintVariable == &(this->*trigger))
            return true;
    return false;
}

// ---- stage 2: triggers, route clears, routing and effect switches ----
void CVelmorSynthi::applyTriggersAndSwitches(const zarn::CSettingsWrite& write)
{
    // Any change of a trigger is one press, off to on as well as on to off. The dialogs
    // need the UI thread, so a press is only recorded here; before audio has run it is
    // dropped for good, like the dialog it would have opened. While a restore writes the
    // switches one by one, their states are followed but nothing fires.
    const bool acting = !restoringState;
    // A press that leaves its switch on turns it off again, and the update sees it off: a
    // host that keeps the value it reads back (its output changes, its parameter value, the
    // state) keeps off, so writing the kept values into a new instance presses nothing, and
    // its next on is a new press. The editor's buttons take the off over at the next tick.
    auto pressed = [this, acting](uint32_t& trigger, bool& seen) {
        const bool on = trigger != 0;
        if (on == seen)
            return false;
        seen = on;
        if (acting && on)
        {
            trigger = 0;
            seen = false;
            requestGuiRefresh();
        }
        return true;
    };
    if (pressed(saveEnum, saveEdgeState) && acting && audioRunning)
        saveDialogRequested.store(true);
    if (pressed(loadEnum, loadEdgeState) && acting && audioRunning)
        loadDialogRequested.store(true);
    if (pressed(randEnum, randomEdgeState) && acting)
        randomizePatch();

    struct RouteControls
    {
        uint32_t& button;
        uint32_t& source;
        uint32_t& destination;
        double& amount;
    };
    RouteControls routes[kRouteCount] = {
        {mod1ButtonEnum, mod1SourceEnum, mod1DestEnum, mod1Amount},
        {mod2ButtonEnum, mod2SourceEnum, mod2DestEnum, mod2Amount},
        {mod3ButtonEnum, mod3SourceEnum, mod3DestEnum, mod3Amount},
        {mod4ButtonEnum, mod4SourceEnum, mod4DestEnum, mod4Amount},
        {mod5ButtonEnum, mod5SourceEnum, mod5DestEnum, mod5Amount},
    };
    for (int r = 0; r < kRouteCount; ++r)
    {
        if (!pressed(routes[r].button, modButtonStates[r]) || !acting)
            continue;
        routes[r].source = 0;
        routes[r].destination = 0;
        routes[r].amount = 0.0;
        requestGuiRefresh();
    }

    Wiring& wired = wiring.write(write);
    wired.osc1ToFil1 = osc1Fil1Enum != 0;
    wired.osc2ToFil1 = osc2Fil1Enum != 0;
    wired.osc3ToFil1 = osc3Fil1Enum != 0;
    wired.osc1ToFil2 = osc1Fil2Enum != 0;
    wired.osc2ToFil2 = osc2Fil2Enum != 0;
    wired.osc3ToFil2 = osc3Fil2Enum != 0;
    wired.fil1ToFil2 = fil1Fil2Enum != 0;
    wired.fil1ToAmp = fil1AmpEnum != 0;
    wired.fil2ToAmp = fil2AmpEnum != 0;
    wired.chorusOn = chorusOnEnum != 0;
    wired.delayOn = delayOnEnum != 0;
}

// ---- between stages 2 and 3: values from files and states stay inside their ranges ----
namespace {

// The rows keepControlsInRange holds to their ranges, picked once: every update walks them.
struct ClampedRows
{
    const zarn::SynthControlRow* rows[zarn::kSynthControlCount] = {};
    size_t count = 0;
};

const ClampedRows& clampedRows()
{
    static const ClampedRows clamped = [] {
        // Enumerations keep their value: items beyond a list have defined meanings. The wave
        // and filter-type ints are rewritten by the mapping, and the tempo divisions have
        // fallback rows, so those ints keep theirs too.
        static constexpr int32_t zarn::CSynthControls::*kUnclampedInts[] = {
            &zarn::CSynthControls::osc1Wave,
            &zarn::CSynthControls::osc2Wave,
            &zarn::CSynthControls::osc3Wave,
            &zarn::CSynthControls::fil1TypeControl,
            &zarn::CSynthControls::fil2TypeControl,
            &zarn::CSynthControls::LFO1RateSyncedControl,
            &zarn::CSynthControls::LFO2RateSyncedControl,
            &zarn::CSynthControls::delayTimeSyncedControl,
        };
        ClampedRows picked;
        for (const zarn::SynthControlRow& row : zarn::synthControlRows())
        {
            const zarn::SynthControlBinding& b = row.binding;
            bool clamp = b.doubleMember || b.floatMember || b.intMember;
            for (int32_t zarn::CSynthControls::*unclamped : kUnclampedInts)
                clamp = clamp && !(b.intMember && b.intMember == unclamped);
            if (clamp && picked.count < zarn::kSynthControlCount)
                picked.rows[picked.count++] = &row;
        }
        return picked;
    }();
    return clamped;
}

} // namespace

void CVelmorSynthi::keepControlsInRange(const zarn::CSettingsWrite&)
{
    zarn::CSynthControls& vars = *this;
    const ClampedRows& clamped = clampedRows();
    for (size_t i = 0; i < clamped.count; ++i)
    {
        const zarn::SynthControlRow& row = *clamped.rows[i];
        const zarn::SynthControlBinding& b = row.binding;
        if (b.doubleMember)
        {
            double& value = vars.*b.doubleMember;
            if (!std::isfinite(value))
                value = row.defaultValue;
            else if (value < row.minimum)
                value = row.minimum;
            else if (value > row.maximum)
                value = row.maximum;
        }
        else if (b.floatMember)
        {
            float& value = vars.*b.floatMember;
            if (!std::isfinite(value))
                value = static_cast<float>(row.defaultValue);
            else if (value < row.minimum)
                value = static_cast<float>(row.minimum);
            else if (value > row.maximum)
                value = static_cast<float>(row.maximum);
        }
        else
        {
            int32_t& value = vars.*b.intMember;
            if (value < row.minimum)
                value = static_cast<int32_t>(row.minimum);
            else if (value > row.maximum)
                value = static_cast<int32_t>(row.maximum);
        }
    }
}

// ---- stage 9: LFO2, route amounts, delays, choruses, master gain ----
void CVelmorSynthi::applyGlobalSettings(const zarn::CSettingsWrite& write)
{
    CWaveTableOsc& lfo = lfo2.write(write);
    lfo.tableNumber = lfo2Waveform;
    lfo.baseFrequency = lfo2Synced ? lfo2SyncedRate : LFO2RateControl;
    lfo.update();

    const double amounts[kRouteCount] = {mod1Amount, mod2Amount, mod3Amount, mod4Amount, mod5Amount};
    for (int r = 0; r < kRouteCount; ++r)
        modMatrix.write(write).setRouteAmount(amounts[r], r);

    const double delaySeconds = delaySynced ? delaySyncedTime : delayTime;
    for (CHighPassDelay* delay : {&delayLeft, &delayRight})
    {
        delay->setFeedback(delayFeedback);
        delay->setDryWet(delayDryWet);
        delay->setDelaySeconds(delaySeconds);
        delay->setHighPassCutoff(delayHPCutoff);
    }
    for (CFourTapChorus* chorus : {&chorusLeft, &chorusRight})
    {
        chorus->setDelay(chorusDelay);
        chorus->setDryWet(chorusDryWet);
        chorus->setAmount(chorusAmount);
        chorus->setRate(chorusRate);
    }

    if (masterVoldB != appliedInputs.masterVoldB)
    {
        appliedInputs.masterVoldB = masterVoldB;
        masterGain = std::pow(10.0, masterVoldB / 20.0);
        const zarn::StatedRange range = zarn::statedRange(&zarn::CSynthControls::masterVoldB);
        masterVolHighest = std::min(1.0, (range.highest - masterVoldB) / kMasterVolDbPerUnit);
        masterVolLowest = std::max(-1.0, (range.lowest - masterVoldB) / kMasterVolDbPerUnit);
    }
    snapFollowersWhileSilent();
}
