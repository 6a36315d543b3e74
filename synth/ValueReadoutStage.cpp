// Stage 1 of the apply-all-controls update: the value read-out. While the user holds a
// knob that the editor reads out, every update reports the knob's current value to the
// editor, which writes it into the floating label and shows it (synthui/SynthEditor.cpp). The
// update never touches a view: it runs on the audio thread for control changes.

#include "catalogue/SynthCatalogue.h"
#include "synth/ValueReadout.h"
#include "synth/VelmorSynthi.h"

// ---- caller's thread (audio, or UI under audioLock): no allocation, no lock ----
zarn::readout::Switches CVelmorSynthi::readoutSwitches() const
{
    zarn::readout::Switches switches;
    switches.oscType[0] = osc1TypeEnum;
    switches.oscType[1] = osc2TypeEnum;
    switches.oscType[2] = osc3TypeEnum;
    switches.filterType[0] = fil1TypeEnum;
    switches.filterType[1] = fil2TypeEnum;
    switches.lfoSync[0] = LFO1SyncEnum;
    switches.lfoSync[1] = LFO2SyncEnum;
    switches.delaySync = delaySyncEnum;
    return switches;
}

void CVelmorSynthi::applyValueReadout()
{
    const zarn::readout::Switches switches = readoutSwitches();
    const bool switchesChanged = !(switches == editorState.switches);
    editorState.switches = switches;

    // The editor writes only selections of real rows; 0 means no read-out runs.
    const uint32_t selection = readoutSelection.load(std::memory_order_acquire);
    const uint32_t rowIndex = selection % kReadoutRowSlots;
    if (selection == 0 || rowIndex >= uint32_t(zarn::readout::kRowCount))
    {
        if (switchesChanged)
            publishEditorState();
        return;
    }
    const zarn::readout::Row& row = zarn::readout::rows()[rowIndex];
    zarn::CEditorState::ValueReadout& report = editorState.readout;
    report.selection = selection;
    report.kind = int32_t(row.kind);
    report.unit = row.unit;
    if (row.kind == zarn::readout::Kind::Number)
    {
        if (row.source == zarn::readout::Source::SmoothedX)
            report.value = smoothedX;
        else if (row.source == zarn::readout::Source::SmoothedY)
            report.value = smoothedY;
        else
            report.value = this->*zarn::synthControlRows()[row.controlId].binding.doubleMember;
        report.precision = row.precision;
    }
    else
    {
        report.index = this->*zarn::synthControlRows()[row.controlId].binding.intMember;
    }
    publishEditorState();
}
