#pragma once
// What the engine wants the editor to show, handed from the thread that owns the engine
// (the audio thread, or the UI thread holding audioLock) to the editor's timer.
//
// The owner edits CVelmorSynthi::editorState freely and then publishes it. Publishing
// copies it into a shared slot behind a tiny flag: the owner only tries the flag (the audio
// thread never waits) and retries on the next frame when the reader holds it; the reader
// spins, which is safe because the owner holds the flag only for a small copy. The editor
// applies the fields in the order listed: patch label, rate knobs, value read-out.

#include "synth/ValueReadout.h"

#include <atomic>
#include <cstdint>

namespace zarn {

struct CEditorState
{
    static constexpr int kRateKnobs = 6;
    static constexpr int kTextSize = 256;

    char patchName[kTextSize] = "init Patch"; // the patch label's text
    // LFO1Rate, LFO1RateSynced, LFO2Rate, LFO2RateSynced, delayTime, delayTimeSynced:
    // the plain knobs show while their sync switch is off, the synced ones while it is on.
    bool rateKnobVisible[kRateKnobs] = {true, false, true, false, true, false};
    // The value read-out, as the last update saw it: which press it answers and the value
    // with its format. The editor composes the label's text from it (ValueReadout.h) and
    // shows the label only while that press is still the current one.
    // The switches the read-out's hit map reads at a press, as the last update saw them.
    zarn::readout::Switches switches;
    struct ValueReadout
    {
        uint32_t selection = 0; // readoutSelection when the update ran; 0: no report
        int32_t kind = 0;       // 0 number, 1 integer, 2 LFO division, 3 delay division
        double value = 0.0;     // kind 0
        int32_t index = 0;      // kinds 1 to 3
        const char* unit = "";  // a static text of the hit map
        double precision = 1.0; // kind 0: steps per unit
    } readout;
};

class CEditorStateExchange
{
public:
    // Owner thread: false when the reader held the slot; publish again later.
    bool tryPublish(const CEditorState& state);
    // UI thread: copies the slot into out when it changed since lastSerial. A reader that
    // starts from 0 gets the current state on its first call (an editor that just opened).
    bool read(CEditorState& out, uint32_t& lastSerial);
    bool pending() const { return publishPending; }

private:
    std::atomic_flag busy = ATOMIC_FLAG_INIT;
    std::atomic<uint32_t> serial{1};
    CEditorState shared;
    bool publishPending = false; // owner thread only
};

} // namespace zarn
