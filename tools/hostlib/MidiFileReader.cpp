#include "tools/hostlib/MidiFileReader.h"

#include <smf.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>

namespace zarn::host {

namespace {

// libsmf leaks and prints warnings on files that are not MIDI at all; look first.
bool startsLikeMidiFile(const std::string& path)
{
    char magic[4] = {};
    std::ifstream in(path, std::ios::binary);
    return in.read(magic, 4) && std::memcmp(magic, "MThd", 4) == 0;
}

} // namespace

std::optional<MidiSchedule> readMidiFile(const std::string& path, double sampleRate)
{
    if (!startsLikeMidiFile(path))
        return std::nullopt;
    std::unique_ptr<smf_t, decltype(&smf_delete)> smf(smf_load(path.c_str()), &smf_delete);
    if (!smf)
        return std::nullopt;

    MidiSchedule schedule;
    while (smf_event_t* event = smf_get_next_event(smf.get()))
    {
        if (smf_event_is_metadata(event) || event->midi_buffer_length < 1)
            continue;
        const unsigned char* bytes = event->midi_buffer;
        const uint8_t status = bytes[0];
        if (status < 0x80 || status >= 0xF0)
            continue;
        // Program change and channel pressure carry one data byte, the rest two.
        const int needed = ((status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0) ? 2 : 3;
        if (event->midi_buffer_length < needed)
            continue;
        TimedMidi m;
        m.frame = static_cast<int64_t>(std::llround(event->time_seconds * sampleRate));
        m.status = status;
        m.data1 = bytes[1] & 0x7F;
        m.data2 = needed == 3 ? (bytes[2] & 0x7F) : 0;
        schedule.push_back(m);
    }
    sortSchedule(schedule);
    return schedule;
}

} // namespace zarn::host
