#pragma once
#include "tools/hostlib/MidiSchedule.h"

namespace zarn::host {

// A short built-in phrase: four chords under a melody, a passage played with
// the sustain pedal down (MIDI CC 64), and a final chord held for a bar.
// Timing follows the tempo; twelve beats long (6 s at 120 BPM).
MidiSchedule demoPhrase(double sampleRate, double bpm);

} // namespace zarn::host
