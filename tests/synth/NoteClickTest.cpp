// Notes start, are stolen and end without clicks. The measure: the output high-passed above
// 1 kHz (fourth-order Butterworth), its peak around the event against the peak of one
// sounding voice, in dB. Low sine notes keep the steady sound far below any click there.
#include "SynthTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kRate = 44100;

// One RBJ high-pass biquad section.
struct HighPass
{
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    HighPass(double hz, double q)
    {
        const double w = 2.0 * 3.141592653589793 * hz / kRate;
        const double alpha = std::sin(w) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        b0 = (1.0 + std::cos(w)) / 2.0 / a0;
        b1 = -(1.0 + std::cos(w)) / a0;
        b2 = b0;
        a1 = -2.0 * std::cos(w) / a0;
        a2 = (1.0 - alpha) / a0;
    }
    double process(double x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

std::vector<double> aboveOneKilohertz(const std::vector<float>& x)
{
    HighPass first(1000.0, 0.5411961), second(1000.0, 1.3065630);
    std::vector<double> y(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        y[i] = second.process(first.process(x[i]));
    return y;
}

double peakDb(const std::vector<double>& y, int from, int to, double reference)
{
    double p = 0.0;
    for (int i = from; i < to; ++i)
        p = std::max(p, std::fabs(y[i]));
    return 20.0 * std::log10(std::max(p, 1e-30) / reference);
}

struct Event
{
    int frame;
    int note;
    bool on;
};

// A sine through no filter, full sustain; the events in frame order, rendered frame by
// frame or in 32-frame sub-blocks (events at their starts).
std::vector<float> play(const std::vector<Event>& events, int frames, double release, bool subBlocks)
{
    auto synth = zarn::synthtest::makePreparedSynth();
    synth->osc1WaveEnum = 1; // Sine
    synth->fil1TypeEnum = 0; // Bypass
    synth->ampEnvSus = 1.0;
    synth->ampEnvRel = release;
    synth->applyAllControls();
    std::vector<float> left(frames), right(frames);
    size_t next = 0;
    for (int f = 0; f < frames;)
    {
        for (; next < events.size() && events[next].frame <= f; ++next)
        {
            if (events[next].on)
                synth->onNoteOn(0, events[next].note, 100);
            else
                synth->onNoteOff(0, events[next].note, 0, false);
        }
        int n = subBlocks ? 32 : 1;
        if (next < events.size())
            n = std::min(n, events[next].frame - f);
        n = std::min(n, frames - f);
        if (subBlocks)
            synth->processFrames(&left[f], &right[f], static_cast<uint32_t>(n));
        else
            zarn::synthtest::renderFrames(*synth, &left[f], &right[f], n);
        f += n;
    }
    return left;
}

constexpr int kSecond = kRate;

// Twelve low notes a few frames apart, held.
std::vector<Event> twelveHeld()
{
    std::vector<Event> events;
    for (int v = 0; v < 12; ++v)
        events.push_back({v * 2000, 24 + v, true});
    return events;
}

// One voice's level, and the click of a plain note-on into an idle engine: the baseline.
struct Baseline
{
    double voice;
    double noteOnDb;
};

Baseline baseline()
{
    const std::vector<float> lone = play({{0, 36, true}}, kSecond, 0.1, false);
    const double voice = zarn::synthtest::peak(lone, kSecond / 2);
    return {voice, peakDb(aboveOneKilohertz(lone), 0, 2000, voice)};
}

// A 13th note takes voice 0 (all twelve held), or the voice a note-off released while its
// release still sounds: the old note fades out, then the new one starts. The fade's own part
// stays below -40 dB; the whole event is no louder than a plain note-on, which it includes.
TEST(NoteClick, StealsAndReusesFadeTheOldNoteOut)
{
    const Baseline base = baseline();
    const int fadeFrames = static_cast<int>(std::lround(CExpEnvelope::kFadeSeconds * kRate));
    struct Case
    {
        const char* name;
        std::vector<Event> extra;
        int event;
        double release;
    };
    const Case cases[] = {
        {"steal", {{kSecond, 36, true}}, kSecond, 0.1},
        {"reuse of a releasing voice",
         {{kSecond, 30, false}, {kSecond + 4410, 36, true}},
         kSecond + 4410,
         2.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Event> events = twelveHeld();
        events.insert(events.end(), c.extra.begin(), c.extra.end());
        const std::vector<float> frames = play(events, c.event + kSecond / 2, c.release, false);
        const std::vector<double> high = aboveOneKilohertz(frames);
        EXPECT_LT(peakDb(high, c.event - 4000, c.event, base.voice), -70.0); // the held notes
        EXPECT_LT(peakDb(high, c.event, c.event + fadeFrames, base.voice), -40.0);
        EXPECT_LE(peakDb(high, c.event, c.event + 2000, base.voice), base.noteOnDb + 0.5);
        // the new note sounds, as loud as a lone one
        const std::vector<float> later(frames.end() - kSecond / 4, frames.end());
        EXPECT_GT(zarn::synthtest::peak(later), base.voice);
        EXPECT_EQ(play(events, c.event + kSecond / 2, c.release, true), frames) << "sub-blocks";
    }
}

// The release's end: from the end level to 0 without a step.
TEST(NoteClick, NotesEndWithoutAStep)
{
    const Baseline base = baseline();
    for (double release : {0.3, 1.0})
    {
        SCOPED_TRACE(release);
        const int noteOff = kSecond / 2;
        const int frames = noteOff + static_cast<int>(1.5 * release * kRate);
        const std::vector<Event> events = {{0, 36, true}, {noteOff, 36, false}};
        const std::vector<float> out = play(events, frames, release, false);
        // from well after the note-off's own bend to the end
        EXPECT_LT(peakDb(aboveOneKilohertz(out), noteOff + static_cast<int>(0.6 * release * kRate), frames,
                         base.voice),
                  -70.0);
        EXPECT_EQ(zarn::synthtest::peak(out, frames - 100), 0.0);
        EXPECT_EQ(play(events, frames, release, true), out) << "sub-blocks";
    }
}

// A stolen voice keeps what arrives for its new note while the old one fades: the note
// starts when the fade ends, released if its note-off came meanwhile.
TEST(NoteClick, StolenVoiceStartsItsNoteAfterTheFade)
{
    for (bool noteOffDuringFade : {false, true})
    {
        SCOPED_TRACE(noteOffDuringFade);
        auto synth = zarn::synthtest::makePreparedSynth();
        synth->ampEnvSus = 1.0;
        synth->applyAllControls();
        for (int v = 0; v < 12; ++v)
            synth->onNoteOn(0, 40 + v, 100);
        zarn::synthtest::render(*synth, 2000);
        synth->onNoteOn(0, 70, 100);
        const CSynthVoice& stolen = synth->voices[0];
        zarn::synthtest::render(*synth, 10);
        EXPECT_NE(stolen.key, 70.0 / 88.0); // still the old note
        if (noteOffDuringFade)
            synth->onNoteOff(0, 70, 0, false);
        int frames = 10;
        for (; frames < 1000 && stolen.pending.waiting; ++frames)
            zarn::synthtest::render(*synth, 1);
        EXPECT_EQ(frames, static_cast<int>(std::lround(CExpEnvelope::kFadeSeconds * kRate)));
        EXPECT_EQ(stolen.key, 70.0 / 88.0);
        EXPECT_TRUE(stolen.isActive());
        EXPECT_EQ(stolen.ampEnvelope.state, noteOffDuringFade ? 2 : 0);
        EXPECT_EQ(stolen.released, noteOffDuringFade);
    }
}

} // namespace
