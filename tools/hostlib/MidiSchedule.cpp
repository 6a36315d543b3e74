/*
 * Orders schedules by frame and measures their length in frames.
 */
#include "tools/hostlib/MidiSchedule.h"

#include <algorithm>

namespace zarn::host {

void sortSchedule(MidiSchedule& schedule)
{
    std::stable_sort(schedule.begin(), schedule.end(),
                     [](const TimedMidi& a, const TimedMidi& b) { return a.frame < b.frame; });
}

int64_t scheduleLength(const MidiSchedule& schedule)
{
    int64_t end = 0;
    for (const TimedMidi& m : schedule)
        end = std::max(end, m.frame + 1);
    return end;
}

} // namespace zarn::host
