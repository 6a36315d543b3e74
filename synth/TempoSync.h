#pragma once
// Note divisions of the host tempo for the synced LFO rates and the synced delay time.
// A whole note lasts 240 / bpm seconds; the factors of each division are applied one
// after the other, in a fixed order, so results are the same to the last bit everywhere.

namespace zarn {

constexpr double kTripletFactor = 0.6666666666666666;
constexpr int kLfoDivisionCount = 18;
constexpr int kDelayDivisionCount = 9;

// Period in seconds of LFO division `index` (0..17); any other index gives one whole note.
double syncedLfoPeriod(double wholeNoteSeconds, int index);

// Delay time in seconds of delay division `index` (0..8); any other index gives 3/8.
double syncedDelaySeconds(double wholeNoteSeconds, int index);

} // namespace zarn
