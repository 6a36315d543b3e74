#pragma once
// Pitch of every MIDI note in Hz, shared by all instances.

constexpr int kNoteCount = 128;

extern const float noteFrequencyTable[kNoteCount];
