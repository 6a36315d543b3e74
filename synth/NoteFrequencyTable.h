#pragma once
// Pitch of every MIDI note in Hz, shared by all instances.

namespace zarn {

constexpr int kNoteCount = 128;

extern const float noteFrequencyTable[kNoteCount];

} // namespace zarn
