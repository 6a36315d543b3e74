#pragma once
#include <optional>
#include <string>

#include "tools/hostlib/MidiSchedule.h"

namespace zarn::host {

// Reads the channel messages of a Standard MIDI File (all tracks merged, tempo
// map applied) as a schedule at the given sample rate. Meta events, SysEx and
// system messages are dropped. Nothing when the file cannot be read.
std::optional<MidiSchedule> readMidiFile(const std::string& path, double sampleRate);

} // namespace zarn::host
