#include "synth/TempoSync.h"

#include "synth/VelmorSynthi.h"

#include <cmath>

namespace zarn {

namespace {

// Factors applied to the whole note in this order; 1.0 marks an unused step (exact).
struct Division
{
    double first = 1.0;
    double second = 1.0;
    double third = 1.0;
};

constexpr double T = kTripletFactor;

constexpr Division kLfoDivisions[kLfoDivisionCount] = {
    {4},        {3},    {2},         {7, 0.25},     {6, 0.25}, {5, 0.25},  {1},      {3, 0.25},   {0.5},
    {3, 0.125}, {0.25}, {3, 0.0625}, {2, 0.125, T}, {0.125},   {0.125, T}, {0.0625}, {0.0625, T}, {0.03125},
};

constexpr Division kDelayDivisions[kDelayDivisionCount] = {
    {0.03125}, {0.0625, T}, {0.0625}, {0.125, T}, {0.125}, {2, 0.125, T}, {3, 0.0625}, {0.25}, {3, 0.125},
};

double applyDivision(double wholeNote, const Division& d)
{
    double value = wholeNote * d.first;
    value *= d.second;
    value *= d.third;
    return value;
}

} // namespace

double syncedLfoPeriod(double wholeNoteSeconds, int index)
{
    if (index < 0 || index >= kLfoDivisionCount)
        return wholeNoteSeconds;
    return applyDivision(wholeNoteSeconds, kLfoDivisions[index]);
}

double syncedDelaySeconds(double wholeNoteSeconds, int index)
{
    if (index < 0 || index >= kDelayDivisionCount)
        index = kDelayDivisionCount - 1; // 3/8 of a whole note, like the last division
    return applyDivision(wholeNoteSeconds, kDelayDivisions[index]);
}

} // namespace zarn

// ---- stage 4 of the update: sync switches, rate-knob pairs, tempo-derived values ----
void CVelmorSynthi::applyTempoSync(const zarn::CSettingsWrite&)
{
    // Only "ON" (1) syncs; any other value a patch file may hold means off.
    lfo1Synced = LFO1SyncEnum == 1;
    lfo2Synced = LFO2SyncEnum == 1;
    delaySynced = delaySyncEnum == 1;

    // A tempo that is not finite and above 0 would give infinite or NaN rates and delay
    // lengths; the previous synced values stay until the host reports a usable one.
    if (std::isfinite(hostTempo) && hostTempo > 0.0)
    {
        const double wholeNote = 240.0 / hostTempo;
        lfo1SyncedRate = 1.0 / zarn::syncedLfoPeriod(wholeNote, LFO1RateSyncedControl);
        lfo2SyncedRate = 1.0 / zarn::syncedLfoPeriod(wholeNote, LFO2RateSyncedControl);
        delaySyncedTime = zarn::syncedDelaySeconds(wholeNote, delayTimeSyncedControl);
    }

    // Plain knob, then synced knob, of LFO1, LFO2 and the delay. The editor's timer shows
    // them; no view is touched from here.
    const bool synced[3] = {lfo1Synced, lfo2Synced, delaySynced};
    bool changed = false;
    for (int pair = 0; pair < 3; ++pair)
    {
        bool* visible = &editorState.rateKnobVisible[2 * pair];
        changed = changed || visible[0] == synced[pair] || visible[1] != synced[pair];
        visible[0] = !synced[pair];
        visible[1] = synced[pair];
    }
    if (changed)
        publishEditorState();
}
