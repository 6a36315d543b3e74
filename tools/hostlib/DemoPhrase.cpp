#include "tools/hostlib/DemoPhrase.h"

#include <cmath>
#include <initializer_list>

namespace zarn::host {

namespace {

constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kController = 0xB0;
constexpr uint8_t kSustainPedal = 64;

struct Timeline
{
    double framesPerBeat;
    MidiSchedule events;

    int64_t at(double beat) const { return static_cast<int64_t>(std::llround(beat * framesPerBeat)); }

    void note(double beat, double beats, uint8_t key, uint8_t velocity)
    {
        events.push_back({at(beat), kNoteOn, key, velocity});
        events.push_back({at(beat + beats), kNoteOff, key, 0});
    }

    void chord(double beat, double beats, std::initializer_list<uint8_t> keys, uint8_t velocity)
    {
        for (uint8_t key : keys)
            note(beat, beats, key, velocity);
    }

    void pedal(double beat, bool down)
    {
        events.push_back({at(beat), kController, kSustainPedal, uint8_t(down ? 127 : 0)});
    }
};

} // namespace

MidiSchedule demoPhrase(double sampleRate, double bpm)
{
    if (!(bpm > 0.0))
        bpm = 120.0;
    Timeline t{sampleRate * 60.0 / bpm, {}};

    // Chords: C, A minor, F, G, each two beats, released a little early so the
    // envelopes' release is heard between them.
    t.chord(0.0, 1.9, {48, 55, 64}, 80);
    t.chord(2.0, 1.9, {45, 57, 64}, 76);
    t.chord(4.0, 1.9, {41, 57, 65}, 78);
    t.chord(6.0, 1.9, {43, 55, 62}, 82);

    // Melody on top.
    struct Step
    {
        double beat, beats;
        uint8_t key;
    };
    for (Step s : {Step{0.0, 1.0, 72},
                   {1.0, 0.5, 74},
                   {1.5, 0.5, 76},
                   {2.0, 1.5, 76},
                   {3.5, 0.5, 74},
                   {4.0, 0.5, 72},
                   {4.5, 0.5, 69},
                   {5.0, 0.5, 72},
                   {5.5, 0.5, 77},
                   {6.0, 0.5, 79},
                   {6.5, 0.5, 77},
                   {7.0, 0.5, 74},
                   {7.5, 0.5, 71}})
        t.note(s.beat, s.beats, s.key, 100);

    // Pedal down over the F and G bars: the short melody notes ring on.
    t.pedal(4.0, true);
    t.pedal(7.95, false);

    // Final C chord with the melody's resolution, held a full bar.
    t.chord(8.0, 4.0, {36, 48, 55, 64, 72}, 90);

    sortSchedule(t.events);
    return t.events;
}

} // namespace zarn::host
