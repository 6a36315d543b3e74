#pragma once
// A performance as the offline host plays it: short MIDI messages stamped with
// the frame at which they happen, in time order.
#include <cstdint>
#include <vector>

namespace zarn::host {

struct TimedMidi
{
    int64_t frame = 0;
    uint8_t status = 0; // with the channel in the low nibble
    uint8_t data1 = 0;
    uint8_t data2 = 0;

    uint8_t kind() const { return status & 0xF0; }
    uint8_t channel() const { return status & 0x0F; }
};

using MidiSchedule = std::vector<TimedMidi>;

// Stable sort by frame, so messages at one frame keep their written order
// (a note-off before a note-on of the same key stays first).
void sortSchedule(MidiSchedule& schedule);

// Frame just after the last message, 0 when empty.
int64_t scheduleLength(const MidiSchedule& schedule);

} // namespace zarn::host
