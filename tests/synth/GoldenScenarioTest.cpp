// More pinned renders, for what the speed work skips or caches: voice stealing, the
// sustain pedal, release tails into silence, routes that change while notes sound (the
// first pass reading a voice LFO that had no listener), and random patches. Each scenario
// is hashed bit for bit like GoldenRenderTest; the hashes were recorded from the engine
// before the skips and caches existed.
#include "RenderPaths.h"
#include "SynthTestSupport.h"

#include "platform/Random.h"

#include <gtest/gtest.h>

#include "platform/Denormals.h"
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

using zarn::synthtest::ModRoute;
using zarn::synthtest::setRoute;
using zarn::synthtest::setRoutes;
using enum zarn::synthtest::ModSource;
using enum zarn::synthtest::ModDest;

constexpr unsigned kSeed = 77031;

uint64_t hashBits(uint64_t h, float x)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    for (int i = 0; i < 4; ++i)
    {
        h ^= (bits >> (8 * i)) & 0xffu;
        h *= 1099511628211ull;
    }
    return h;
}

void pedal(CVelmorSynthi& s, bool down)
{
    s.onMidiMessage(0, 0xB0, 64, down ? 127 : 0);
}

// Eighteen notes on twelve voices (six steals), every third released early; the pedal
// holds a second wave of notes past their note-offs; everything ends in release tails
// through chorus and delay, then silence.
void stealPedalTails(CVelmorSynthi& s, int frame)
{
    if (frame == 0)
    {
        s.chorusOnEnum = 1;
        s.delayOnEnum = 1;
        s.delayFeedback = 0.5;
        s.ampEnvRel = 0.3;
        s.fil1EnvAmount = 0.4;
        s.applyAllControls();
    }
    if (frame % 600 == 0 && frame / 600 < 18)
        s.onNoteOn(0, 36 + 5 * (frame / 600) % 50, 30 + 5 * (frame / 600));
    if (frame % 1800 == 900 && frame < 12000)
        s.onNoteOff(0, 36 + 5 * (frame / 1800 * 3) % 50, 0, false);
    if (frame == 14000)
        pedal(s, true);
    if (frame == 15000 || frame == 15500)
        s.onNoteOn(0, 60 + frame % 7, 90);
    if (frame == 16000)
        for (int n = 0; n < 128; ++n)
            s.onNoteOff(0, n, 0, false);
    if (frame == 22000)
        pedal(s, false);
    if (frame == 30000)
        s.onNoteOff(0, 0, 0, true); // all notes off
}

// A sound whose routes change while twelve notes sound: none, then the voice LFO into
// both LFO rates (first pass) and pitch, then LFO2 and the envelopes, then none again.
void routesChange(CVelmorSynthi& s, int frame)
{
    if (frame == 0)
    {
        s.osc2TypeEnum = 3;
        s.osc2ModAmount = 0.3;
        s.fil1TypeEnum = 2;
        s.fil1EnvAmount = 0.3;
        s.LFO1RateControl = 5.0;
        s.applyAllControls();
    }
    if (frame < 12 * 400 && frame % 400 == 0)
        s.onNoteOn(0, 45 + 2 * (frame / 400), 100);
    if (frame == 8000 || frame == 8001)
    {
        setRoute(s, 0, {kLfo1, kLfo1Rate, 0.7});
        setRoute(s, 1, {kLfo1, kLfo2Rate, 0.6});
        setRoute(s, 2, {kLfo1, kOsc1Pitch, 0.4});
        s.applyAllControls();
    }
    if (frame == 16000)
    {
        setRoute(s, 0, {kLfo2, kFilter1Freq, 0.5});
        setRoute(s, 1, {kAmpEnv, kAmpGain, 0.5});
        setRoute(s, 2, {kFilterEnv, kOsc2Pitch, 0.3});
        setRoute(s, 3, {kLfo1, kAmpPan, 0.8});
        s.applyAllControls();
    }
    if (frame == 24000)
    {
        for (int r = 0; r < 5; ++r)
            setRoute(s, r, {});
        s.applyAllControls();
    }
    if (frame == 27000)
    {
        setRoute(s, 3, {kLfo2, kLfo2Rate, 0.8});    // its own rate (first pass), after frames unheard
        setRoute(s, 2, {kLfo2, kFilter1Freq, 0.6}); // to hear it
        s.applyAllControls();
    }
    if (frame == 30000)
    {
        setRoute(s, 4, {kLfo1, kLfo1Rate, 0.9}); // again, after frames without a reader
        s.applyAllControls();
    }
    if (frame == 36000)
        for (int n = 0; n < 128; ++n)
            s.onNoteOff(0, n, 0, false);
}

// A random patch, staggered notes, a second random patch while they sound, releases.
template <int kDraw>
void randomPatches(CVelmorSynthi& s, int frame)
{
    if (frame == 0 || frame == 20000)
    {
        zarn::seedRandom(kSeed + kDraw * 31 + frame);
        s.randomizePatch();
        s.applyAllControls();
    }
    if (frame % 900 == 0 && frame / 900 < 14)
        s.onNoteOn(0, 40 + 4 * (frame / 900) % 48, 50 + 5 * (frame / 900));
    if (frame == 30000)
        for (int n = 0; n < 128; n += 2)
            s.onNoteOff(0, n, 0, false);
}

// Notes through chorus and delay, their tails into exact silence (the engine then idles,
// with denormals flushed as the adapter renders), a control change and notes waking it.
void silenceAndWake(CVelmorSynthi& s, int frame)
{
    if (frame == 0)
    {
        s.chorusOnEnum = 1;
        s.delayOnEnum = 1;
        s.delayFeedback = 0.0;
        s.delayHPCutoff = 2000.0;
        s.ampEnvRel = 0.05;
        s.applyAllControls();
    }
    if (frame == 0 || frame == 100 || frame == 200 || frame == 90000 || frame == 140000)
        s.onNoteOn(0, 50 + frame % 7, 100);
    if (frame == 8000 || frame == 92000 || frame == 141000)
        s.onNoteOff(0, 0, 0, true);
    if (frame == 80000)
    {
        s.delayDryWet = 0.5;
        s.applyAllControls();
    }
}

// Every generator but noise, both filters with their envelopes, glide and short releases
// that end mid-sub-block; a cutoff change and a route that comes and goes while notes sound.
void glideStackBlocks(CVelmorSynthi& s, int frame)
{
    if (frame == 0)
    {
        s.portamento = 0.3;
        s.osc1OperationEnum = 1;
        s.osc2TypeEnum = 3;
        s.osc2ModAmount = 0.4;
        s.osc3TypeEnum = 4;
        s.fil1EnvAmount = 0.5;
        s.fil2TypeEnum = 7;
        s.fil2EnvAmount = 0.3;
        s.fil1AmpEnum = 1;
        s.ampEnvRel = 0.004;
        s.filEnvDec = 0.05;
        s.applyAllControls();
    }
    if (frame % 450 == 0 && frame < 15000)
        s.onNoteOn(0, 40 + 7 * (frame / 450) % 36, 60 + frame / 450);
    if (frame % 450 == 300 && frame < 15000)
        s.onNoteOff(0, 40 + 7 * (frame / 450) % 36, 0, false);
    if (frame == 9000)
    {
        s.fil1CutoffControl = 300.0;
        s.applyAllControls();
    }
    if (frame == 11000 || frame == 12000)
    {
        setRoute(s, 0,
                 frame == 11000 ? ModRoute{kLfo1, kFilter1Freq, 0.5}
                                : ModRoute{kNoSource, kNoDestination, 0.5});
        s.applyAllControls();
    }
}

// Notes whose release ends mid-sub-block with no effect on, so the engine goes idle a few
// frames later, while the cutoff and bipolar followers still move; a later note hears where
// they stand.
void idleWhileFollowing(CVelmorSynthi& s, int frame)
{
    if (frame == 0)
    {
        s.ampEnvRel = 0.002;
        s.applyAllControls();
    }
    if (frame == 0 || frame == 3000 || frame == 6000)
        s.onNoteOn(0, 57, 100);
    if (frame == 1000 || frame == 3900)
    {
        s.fil1CutoffControl = frame == 1000 ? 300.0 : 5000.0;
        s.osc1ModBipolAmount = frame == 1000 ? 0.9 : 0.1;
        s.applyAllControls();
    }
    if (frame == 1043 || frame == 3950 || frame == 7000)
        s.onNoteOff(0, 57, 0, false);
}

// Six notes whose envelopes reach their sustain within a few sub-blocks and hold it, sustain
// and cutoff changes while they hold, then LFO 1 heard on the cutoff (where it stands after the
// frames it only moved on), a note-off mid-sub-block and the releases.
void heldSustain(CVelmorSynthi& s, int frame)
{
    if (frame == 0)
    {
        s.ampEnvDec = 0.002;
        s.filEnvDec = 0.003;
        s.fil1EnvAmount = 0.4;
        s.applyAllControls();
        for (int v = 0; v < 6; ++v)
            s.onNoteOn(0, 48 + 5 * v, 70 + 7 * v);
    }
    if (frame == 2500 || frame == 3000)
    {
        s.ampEnvSus = 0.6;
        s.fil1CutoffControl = frame == 2500 ? 5000.0 : 900.0;
        s.applyAllControls();
    }
    if (frame == 4000)
    {
        setRoute(s, 0, {kLfo1, kFilter1Freq, 0.5});
        s.applyAllControls();
    }
    if (frame == 5003)
        s.onNoteOff(0, 53, 0, false);
    if (frame == 6500)
        for (int v = 0; v < 6; ++v)
            s.onNoteOff(0, 48 + 5 * v, 0, false);
}

// Nine notes that reach their sustain and hold it with every control still (the oscillator's
// offset where its follower starts), so that whole runs of frames repeat the one before but
// for the oscillators, while their fast LFOs only move on unheard; then, while they hold, the
// filter envelope's amount moves at once (at the start of a sub-block shorter than the next)
// and a note ends mid-sub-block, from frame 6000 the cutoff (kOffset: the offset) follows a
// new value to the end, and from frame 8000 the LFOs are heard on the cutoff.
template <bool kOffset>
void heldStill(CVelmorSynthi& s, int frame)
{
    if (frame == 0 || frame == 2966 || frame == 6000)
    {
        s.ampEnvDec = 0.002;
        s.filEnvDec = 0.003;
        s.LFO1RateControl = 20.0;
        s.osc1ModBipolAmount = frame == 6000 && kOffset ? 0.8 : 0.5;
        s.fil1CutoffControl = frame == 6000 && !kOffset ? 2500.0 : s.fil1CutoffControl;
        s.fil1EnvAmount = frame < 2966 ? 0.4 : 0.2;
        s.applyAllControls();
    }
    if (frame == 0)
        for (int v = 0; v < 9; ++v)
            s.onNoteOn(0, 45 + 4 * v, 60 + 5 * v);
    if (frame == 4007)
        s.onNoteOff(0, 53, 0, false);
    if (frame == 5000)
    {
        s.ampPan = 0.4;
        s.ampGaindB = -4.0;
        s.applyAllControls();
    }
    if (frame == 8000)
    {
        setRoute(s, 0, {kLfo1, kFilter1Freq, 0.5});
        s.applyAllControls();
    }
}

// Four notes heard through a ladder that LFO 1 moves, their amplitude envelopes soon at their
// sustain while the filter envelopes fall slowly towards theirs and move the cutoff, until
// they too hold it.
void heldAmplitudes(CVelmorSynthi& s, int frame)
{
    if (frame == 0)
    {
        s.ampEnvDec = 0.002;
        s.filEnvDec = 0.05;
        s.fil1EnvAmount = 0.6;
        setRoute(s, 0, {kLfo1, kFilter1Freq, 0.5});
        s.applyAllControls();
        for (int v = 0; v < 4; ++v)
            s.onNoteOn(0, 48 + 7 * v, 70 + 9 * v);
    }
}

// Three wavetable slots heard in two groups of four voices through two ladders, the slots
// read side by side, the envelopes soon at their sustain and the LFOs unheard; the third
// turned to two reads, whose offset then follows a change of its control; then routes into
// the second and third slots' volumes (each voice's own source, its LFO and its amplitude
// envelope), some voices released, the routes gone again.
void waveSlotsSideBySide(CVelmorSynthi& s, int frame)
{
    if (frame == 0)
    {
        s.osc2TypeEnum = 1;
        s.osc3TypeEnum = 1;
        s.osc2Fil1Enum = 1;
        s.osc3Fil1Enum = 1;
        s.osc2Fil2Enum = 1;
        s.fil2TypeEnum = 2;
        s.ampEnvDec = 0.002;
        s.filEnvDec = 0.003;
        s.applyAllControls();
        for (int v = 0; v < 8; ++v)
            s.onNoteOn(0, 40 + 4 * v, 60 + 7 * v);
    }
    if (frame == 2500 || frame == 3200)
    {
        s.osc3TypeEnum = 2;
        s.osc3ModBipolAmount = frame == 2500 ? 0.5 : 0.9;
        s.applyAllControls();
    }
    if (frame == 4000 || frame == 5000)
    {
        setRoute(s, frame == 4000 ? 0 : 1,
                 frame == 4000 ? ModRoute{kLfo1, kOsc2Vol, 0.8} : ModRoute{kAmpEnv, kOsc3Vol, 0.6});
        s.applyAllControls();
    }
    if (frame == 6000)
        for (int v = 0; v < 8; v += 3)
            s.onNoteOff(0, 40 + 4 * v, 0, false);
    if (frame == 7000)
    {
        setRoute(s, 0, {kNoSource, kNoDestination, 0.8});
        setRoute(s, 1, {kNoSource, kNoDestination, 0.6});
        s.applyAllControls();
    }
}

// The heavy sound's routes with more of each kind the sub-block call takes voice by voice
// (a voice's own output into its own input, shared sources into the effects and the master
// volume), notes apart, the pad moving; then routes it hands to the frame loop (a voice's
// source into an effect, LFO 2 into the voice LFOs' rate) and back; last the filters side by
// side and the voices' LFOs into their drive.
// Eight notes begun together, twice: each group's voices bring one cutoff offset and hold
// the same modulation. First under routes that move the cutoffs every frame, until a
// velocity route moves the resonances apart; then under the filter envelopes alone, which
// settle on their sustain within a sub-block, the filters still from there on, as notes end
// one by one.
void heavyChord(CVelmorSynthi& s, int frame)
{
    const auto chord = [&s](bool on) {
        for (int n = 0; n < 8; ++n)
            if (on)
                s.onNoteOn(0, 48 + 3 * n, 120 - 9 * n);
            else
                s.onNoteOff(0, 48 + 3 * n, 0, false);
    };
    if (frame == 0)
    {
        zarn::synthtest::setHeavySound(s);
        s.ampEnvRel = 0.0;
        s.fil1Res = 0.5;
        s.fil2Res = 0.3;
        s.applyAllControls();
        chord(true);
    }
    if (frame == 2000)
    {
        setRoute(s, 2, {kVelocity, kFilter2Res, 0.6});
        s.applyAllControls();
    }
    if (frame == 3000)
        chord(false);
    if (frame == 3500)
    {
        setRoute(s, 0, {kLfo1, kOsc1Pitch, 0.1});
        setRoute(s, 2, {kLfo2, kOsc3Pitch, 0.1});
        s.fil1EnvAmount = 0.6;
        s.fil2EnvAmount = -0.4;
        s.filEnvDec = 0.0;
        s.filEnvSus = 0.3;
        s.applyAllControls();
        chord(true);
    }
    if (frame >= 6000 && frame % 300 == 0 && frame < 8400)
        s.onNoteOff(0, 48 + 3 * ((frame - 6000) / 300), 0, false);
}

// A held chord through the heavy sound while routes from shared sources move the effects'
// inputs: the delay's high-pass and time, the chorus rate (each side then sweeps alone) and
// both dry/wet shares, while the pad moves the chorus depth.
void effectRoutes(CVelmorSynthi& s, int frame)
{
    if (frame == 0)
    {
        zarn::synthtest::setHeavySound(s);
        setRoute(s, 2, {kLfo2, kDelayHPFreq, 0.8});
        setRoute(s, 3, {kPadX, kDelayFeedback, 0.6});
        s.delayTime = 0.05; // echoes within the render, from the start
        s.delayHPCutoff = 400.0;
        s.applyAllControls();
        s.delayLeft.settleGlide();
        s.delayRight.settleGlide();
        for (int n = 0; n < 5; ++n)
            s.onNoteOn(0, 50 + 4 * n, 90);
    }
    if (frame % 900 == 10)
        s.xModControl = (frame / 900) % 2 == 0 ? 0.95 : 0.05;
    const int changes[] = {3000, 6000, 9000};
    const ModRoute routes[] = {
        {kPadX, kChorusRate, 0.6}, {kLfo2, kDelayTime, 0.5}, {kLfo2, kChorusDryWet, 0.7}};
    for (int k = 0; k < 3; ++k)
    {
        if (frame == changes[k])
        {
            setRoute(s, 2, routes[k]);
            if (k == 2)
                setRoute(s, 3, {kPadX, kDelayDryWet, 0.8});
            s.applyAllControls();
        }
    }
}

// Four notes begun together, so that each filter slot's ladders follow their first voice's,
// with LFO 1 on both ladders' resonance: the followers take the lead's moving K.
void followingResonance(CVelmorSynthi& s, int frame)
{
    if (frame == 0)
    {
        zarn::synthtest::setHeavySound(s);
        setRoute(s, 3, {kLfo1, kFilter1Res, 0.6});
        setRoute(s, 4, {kLfo1, kFilter2Res, -0.4});
        s.fil1Res = 0.4;
        s.fil2Res = 0.5;
        s.applyAllControls();
        for (int n = 0; n < 4; ++n)
            s.onNoteOn(0, 50 + 7 * n, 100);
    }
}

// Four heavy voices whose frames run steadily through a sub-block until something breaks
// that: a voice's release ending within it; filter 2's ladders moving apart (a route from
// each voice's own oscillator into its resonance); notes begun apart, whose ladders take
// cutoff steps of their own; filter 2 a comb. A route reads the voices' outputs in every
// frame before that.
void heavyBreaks(CVelmorSynthi& s, int frame)
{
    constexpr int kNotes = 4;
    if (frame == 0)
    {
        zarn::synthtest::setHeavySound(s);
        s.ampEnvRel = 0.002;
        s.filEnvDec = 0.8;
        setRoute(s, 3, {kOsc1, kAmpGain, 0.5});
        s.applyAllControls();
        for (int n = 0; n < kNotes; ++n)
            s.onNoteOn(0, 50 + 5 * n, 100 - 10 * n);
    }
    if (frame == 1000 || frame == 3000)
    {
        setRoute(s, 3,
                 frame == 1000 ? ModRoute{kOsc1, kFilter2Res, 0.4} : ModRoute{kVelocity, kAmpGain, 0.5});
        s.applyAllControls();
    }
    if (frame == 1500)
        s.onNoteOff(0, 55, 0, false);
    if (frame == 2500)
        for (int n = 0; n < kNotes; ++n)
            s.onNoteOff(0, 50 + 5 * n, 0, false);
    for (int n = 0; n < kNotes; ++n)
        if (frame == 3000 + 37 * n)
            s.onNoteOn(0, 48 + 7 * n, 110 - 15 * n);
    if (frame == 4500)
    {
        s.fil2TypeEnum = 7; // a comb, whose pitch follows the filter envelope in every frame
        s.applyAllControls();
    }
}

void heavyRoutes(CVelmorSynthi& s, int frame)
{
    if (frame == 0)
    {
        zarn::synthtest::setHeavySound(s);
        setRoute(s, 2, {kOsc1, kFilter2Res, 0.6});
        s.applyAllControls();
    }
    if (frame % 700 == 0 && frame < 9000)
        s.onNoteOn(0, 45 + 5 * (frame / 700) % 30, 50 + frame / 300);
    if (frame % 700 == 500 && frame < 9000 && frame > 3000)
        s.onNoteOff(0, 45 + 5 * ((frame - 3500) / 700) % 30, 0, false);
    if (frame % 1000 == 10)
    {
        s.xModControl = (frame / 1000) % 2 == 0 ? 0.9 : 0.1;
        s.yModControl = 0.3;
    }
    if (frame == 2000 || frame == 6000)
    {
        setRoute(s, 4, {frame == 2000 ? kLfo2 : kPadX, kMasterVol, 0.7});
        s.applyAllControls();
    }
    if (frame == 4000 || frame == 5000)
    {
        setRoute(s, 1,
                 frame == 4000 ? ModRoute{kAmpEnv, kDelayFeedback, 0.5} : ModRoute{kLfo2, kLfo1Rate, 0.5});
        s.applyAllControls();
    }
    if (frame == 5500)
    {
        setRoute(s, 1, {kLfo2, kOsc2Pitch, 0.5});
        s.applyAllControls();
    }
    if (frame == 7000)
    {
        setRoute(s, 1, {kLfo2, kFilter1Freq, 0.5}); // beside LFO 1: two routes into one input
        s.applyAllControls();
    }
    if (frame == 8500)
    {
        setRoute(s, 2, {kLfo1, kFilter1Drive, 0.7}); // each voice's drive moving apart
        s.applyAllControls();
    }
    if (frame == 8000 || frame == 9000)
    {
        // the filters side by side into the amplifier, then filter 1 alone
        s.fil1Fil2Enum = 0;
        s.fil1AmpEnum = 1;
        s.fil2AmpEnum = frame == 8000 ? 1 : 0;
        s.applyAllControls();
    }
}

// Glides that reach their fixed points a few hundred ulps short of the notes' pitches (one
// wavetable, stack and FM slot each heard), then a pitch change and a route into a slot's
// pitch while they stand there, a new note gliding again.
void settledGlides(CVelmorSynthi& s, int frame)
{
    if (frame == 0)
    {
        s.portamento = 0.001;
        s.osc2TypeEnum = 3;
        s.osc3TypeEnum = 4;
        s.osc2Fil1Enum = 1;
        s.osc3Fil1Enum = 1;
        s.applyAllControls();
    }
    if (frame == 0 || frame == 100 || frame == 10000)
        s.onNoteOn(0, 48 + frame % 13, 90);
    if (frame == 9500)
    {
        s.osc1Cents = 20.0;
        s.applyAllControls();
    }
    if (frame == 8000 || frame == 9000)
    {
        setRoute(s, 0,
                 frame == 8000 ? ModRoute{kLfo1, kOsc2Pitch, 0.3} : ModRoute{kNoSource, kNoDestination, 0.3});
        s.applyAllControls();
    }
    if (frame == 11000)
        s.onNoteOff(0, 0, 0, true);
}

// Five voices on three wavetable slots, each heard, then slot 3 retuned, a route into slot 2's
// pitch and one into slot 3's volume while they sound.
void threeWaveSlots(CVelmorSynthi& s, int frame)
{
    if (frame == 0)
    {
        s.osc2TypeEnum = 1;
        s.osc3TypeEnum = 1;
        s.osc2WaveEnum = 3;
        s.osc3WaveEnum = 5;
        s.osc2Fil1Enum = 1;
        s.osc3Fil2Enum = 1;
        s.fil2TypeEnum = 2;
        s.applyAllControls();
        for (int v = 0; v < 5; ++v)
            s.onNoteOn(0, 45 + 4 * v, 80);
    }
    if (frame == 3000)
    {
        s.osc3Cents = 30.0;
        s.applyAllControls();
    }
    if (frame == 5000 || frame == 6500)
    {
        setRoute(s, frame == 5000 ? 0 : 1,
                 frame == 5000 ? ModRoute{kLfo1, kOsc2Pitch, 0.3} : ModRoute{kLfo2, kOsc3Vol, 0.4});
        s.applyAllControls();
    }
    if (frame == 8000)
        s.onNoteOff(0, 0, 0, true);
}

// Five voices through both ladders; filter 1 loses its input while its cutoff glides (its
// tails ring down to rest), its cutoff and resonance move while it rests, then it is fed
// again; filter 2 loses filter 1 and rests, then takes it back while its cutoff glides.
void restingLadders(CVelmorSynthi& s, int frame)
{
    if (frame == 0)
    {
        s.fil2TypeEnum = 3;
        s.fil1CutoffControl = 3000.0;
        s.applyAllControls();
        for (int v = 0; v < 5; ++v)
            s.onNoteOn(0, 50 + 3 * v, 90);
    }
    if (frame == 2000 || frame == 8000)
    {
        s.osc1Fil1Enum = frame == 2000 ? 0 : 1;
        s.fil1CutoffControl = frame == 2000 ? 6000.0 : s.fil1CutoffControl;
        s.applyAllControls();
    }
    if (frame == 6000)
    {
        s.fil1CutoffControl = 200.0;
        s.fil1Res = 0.5;
        s.applyAllControls();
    }
    if (frame == 9000 || frame == 11000)
    {
        s.fil1Fil2Enum = frame == 9000 ? 0 : 1;
        s.fil1AmpEnum = 1;
        s.fil2CutoffControl = frame == 9000 ? 1000.0 : 4000.0;
        s.applyAllControls();
    }
    if (frame == 12000)
        s.onNoteOff(0, 0, 0, true);
}

// Twelve voices whose wavetable slots 2 and 3 feed no filter and no route, until a route
// reads slot 2 (from its last frame before the route on) and later slot 3, with some notes
// ending in between and new ones taking their voices.
void unheardWaveSlots(CVelmorSynthi& s, int frame)
{
    if (frame == 0)
    {
        s.osc2TypeEnum = 1;
        s.osc3TypeEnum = 1;
        s.osc3WaveEnum = 4;
        s.osc2Fil1Enum = 0;
        s.osc3Fil1Enum = 0;
        s.osc2Fil2Enum = 0;
        s.osc3Fil2Enum = 0;
        s.ampEnvRel = 0.01;
        s.applyAllControls();
        for (int v = 0; v < 12; ++v)
            s.onNoteOn(0, 43 + 5 * v, 70 + 4 * v);
    }
    if (frame == 3000 || frame == 4500 || frame == 6000)
    {
        setRoute(s, 0,
                 frame == 3000   ? ModRoute{kOsc2, kFilter1Freq, 0.5}
                 : frame == 4500 ? ModRoute{kNoSource, kNoDestination, 0.5}
                                 : ModRoute{kOsc3, kFilter1Freq, 0.5});
        s.applyAllControls();
    }
    if (frame == 5200)
        for (int v = 0; v < 12; v += 2)
            s.onNoteOff(0, 43 + 5 * v, 0, false);
    if (frame == 6000)
        for (int v = 0; v < 4; ++v)
            s.onNoteOn(0, 50 + 7 * v, 90); // in the voices that ended
}

// Eight voices whose three wavetable slots and heard LFO 1 read tables that do not start
// where they end, so that a lane's read in the table's last step must take the entry after
// it from the table's start, not from the memory that follows the table.
void readsAtTableEnds(CVelmorSynthi& s, int frame)
{
    if (frame == 0)
    {
        s.osc2TypeEnum = 1;
        s.osc3TypeEnum = 1;
        s.osc1WaveEnum = 6;
        s.osc2WaveEnum = 7;
        s.osc3WaveEnum = 12;
        s.osc2Fil1Enum = 1;
        s.osc3Fil2Enum = 1;
        s.fil2TypeEnum = 2;
        s.LFO1WaveEnum = 4;
        setRoute(s, 0, {kLfo1, kFilter1Freq, 0.3});
        s.applyAllControls();
        for (int v = 0; v < 8; ++v)
            s.onNoteOn(0, 31 + 6 * v, 90);
    }
}

// Notes whose ladders start at rest, fed by an FM slot alone (filter 1) and by filter 1 alone
// (filter 2), their envelopes moving the cutoffs from the first frame on.
void ladderFedFromRest(CVelmorSynthi& s, int frame)
{
    if (frame == 0)
    {
        s.osc1TypeEnum = 4;
        s.fil1EnvAmount = 0.6;
        s.fil2TypeEnum = 2;
        s.fil2EnvAmount = 0.5;
        s.filEnvAtt = 0.01;
        s.applyAllControls();
    }
    if (frame == 0 || frame == 3000)
        for (int v = 0; v < 4; ++v)
            s.onNoteOn(0, 48 + 5 * v + frame / 1000, 100);
}

struct Scenario
{
    const char* name;
    void (*events)(CVelmorSynthi&, int frame);
    int frames;
    uint64_t hash;
};

// unskipped: a settings write before every frame, so no frame skips an update step.
uint64_t renderScenario(const Scenario& c, const std::vector<int>& idleChecks = {},
                        std::vector<bool>* idleSeen = nullptr, bool unskipped = false)
{
    const zarn::ScopedDenormalsOff flush;
    zarn::pinRandomSeed(kSeed);
    auto synth = zarn::synthtest::makePreparedSynth();
    zarn::seedRandom(kSeed);
    uint64_t hash = 14695981039346656037ull;
    for (int i = 0; i < c.frames; ++i)
    {
        c.events(*synth, i);
        if (unskipped)
            (void)synth->writeSettings();
        float in[2] = {0.0f, 0.0f};
        float out[2] = {0.0f, 0.0f};
        synth->processFrame(in, out, 2, 2);
        hash = hashBits(hashBits(hash, out[0]), out[1]);
        for (size_t k = 0; k < idleChecks.size(); ++k)
            if (idleSeen != nullptr && idleChecks[k] == i)
                (*idleSeen)[k] = synth->isIdle();
    }
    zarn::unpinRandomSeed();
    return hash;
}

const Scenario kScenarios[] = {
    {"steal-pedal-tails", stealPedalTails, 66150, 0xaf6656247ad7d161ull},
    {"routes-change", routesChange, 44100, 0xdb0e9f952847a452ull},
    // The second patch of each random scenario switches an effect while the notes sound (1 and
    // 5 the delay on, 3 and 6 the delay off, 2 the chorus off, 4 the chorus on), and in all but
    // 4 it moves the mix of a delay that sounds: recorded again when the switches came to
    // cross-fade and the mix to follow. Each also moves the oscillator volumes, the filter
    // drives and the velocity range under the sounding notes: recorded again when those came
    // to follow. A random patch empties the delay, whose high-pass state went on sounding in
    // 2, 3 and 6 (where the delay sounds as the patch changes): recorded again when that state
    // came to be emptied with the line. Both patches set a new chorus mix, which the chorus
    // takes at once in silence and follows under the notes in 1, 2, 4 and 5 (where the chorus
    // runs): recorded again when it came to follow through the delay mix's two stages. Both
    // effects' mixes came to take their controls once within 1e-7 of them: recorded again, 1,
    // 4 and 5 for the chorus's (which had followed on to some hundred ulps short first), 2 and
    // 5 for the delay's (which had stopped there for good).
    {"random-1", randomPatches<1>, 40000, 0xd44aca7839c1cfddull},
    {"random-2", randomPatches<2>, 40000, 0xe49a1a1b0f948bbbull},
    {"random-3", randomPatches<3>, 40000, 0xcf9101e18ac74097ull},
    // Filter 2 into its own resonance drives K past the panel's highest, where it is now held
    // (recorded again when that clamp came in).
    {"random-4", randomPatches<4>, 40000, 0x30f22faef219a4feull},
    {"random-5", randomPatches<5>, 40000, 0x06f89ddaa3031e43ull},
    {"random-6", randomPatches<6>, 40000, 0x6a60b546525e14d0ull},
    {"silence-and-wake", silenceAndWake, 180000, 0xe85dcc7f549b6df1ull},
};

// Sub-block lengths, repeated: grid steps, shorter ones and several steps joined.
constexpr int kGridLengths[] = {32, 32, 17, 32, 1, 32, 9, 32, 32, 26, 32, 5};
constexpr int kJoinedLengths[] = {128, 33, 96, 7, 128, 64, 128, 1, 127, 48};
static_assert(*std::max_element(std::begin(kJoinedLengths), std::end(kJoinedLengths)) ==
              static_cast<int>(CPlugIn::kMaxSubBlockFrames));

// Renders in sub-blocks of the given lengths, each scenario's events applied at the start of
// the sub-block that holds their frame: frame by frame, or through the sub-block call.
// lfoPositions (null: none) takes each voice LFO's read position at the end.
template <size_t kCount>
std::vector<float> renderSubBlocks(const Scenario& c, const int (&kLengths)[kCount], bool subBlockCall,
                                   std::vector<double>* lfoPositions = nullptr)
{
    const zarn::ScopedDenormalsOff flush;
    zarn::pinRandomSeed(kSeed);
    auto synth = zarn::synthtest::makePreparedSynth();
    zarn::seedRandom(kSeed);
    std::vector<float> out(2 * static_cast<size_t>(c.frames));
    for (int done = 0, k = 0; done < c.frames; ++k)
    {
        const int n = std::min(kLengths[k % kCount], c.frames - done);
        for (int i = done; i < done + n; ++i)
            c.events(*synth, i);
        float* left = &out[static_cast<size_t>(done)];
        float* right = left + c.frames;
        if (subBlockCall)
            synth->processFrames(left, right, static_cast<uint32_t>(n));
        else
            zarn::synthtest::renderFrames(*synth, left, right, n);
        done += n;
    }
    zarn::unpinRandomSeed();
    if (lfoPositions != nullptr)
        for (const CSynthVoice& voice : synth->voices)
            lfoPositions->push_back(voice.lfo1.readPosition);
    return out;
}

using GoldenScenario = zarn::synthtest::RenderPathTest;
INSTANTIATE_TEST_SUITE_P(RenderPaths, GoldenScenario, ::testing::ValuesIn(zarn::synthtest::kRenderPaths),
                         zarn::synthtest::renderPathName);

// The sub-block call renders what the frame loop renders, bit for bit, and leaves the voice
// LFOs where the frame loop leaves them (a read position's last bits may never reach a
// sample).
TEST_P(GoldenScenario, SubBlocksRenderAsFrames)
{
    const Scenario extra[] = {{"wave-slots-side-by-side", waveSlotsSideBySide, 9000, 0},
                              {"glide-stack-blocks", glideStackBlocks, 20000, 0},
                              {"idle-while-following", idleWhileFollowing, 9000, 0},
                              {"heavy-routes", heavyRoutes, 12000, 0},
                              {"heavy-breaks", heavyBreaks, 6000, 0},
                              {"effect-routes", effectRoutes, 12000, 0},
                              {"heavy-chord", heavyChord, 9000, 0},
                              {"held-sustain", heldSustain, 8000, 0},
                              {"held-amplitudes", heldAmplitudes, 9000, 0},
                              {"held-still-cutoff", heldStill<false>, 9000, 0},
                              {"held-still-offset", heldStill<true>, 9000, 0},
                              {"settled-glides", settledGlides, 12000, 0},
                              {"three-wave-slots", threeWaveSlots, 9000, 0},
                              {"resting-ladders", restingLadders, 13000, 0},
                              {"ladder-fed-from-rest", ladderFedFromRest, 5000, 0},
                              {"unheard-wave-slots", unheardWaveSlots, 8000, 0},
                              {"reads-at-table-ends", readsAtTableEnds, 9000, 0},
                              {"following-resonance", followingResonance, 6000, 0}};
    std::vector<Scenario> cases(std::begin(kScenarios), std::end(kScenarios));
    cases.insert(cases.end(), std::begin(extra), std::end(extra));
    auto compare = [](const Scenario& c, const auto& lengths, const char* cut) {
        std::vector<double> frameLfos;
        std::vector<double> blockLfos;
        const std::vector<float> frames = renderSubBlocks(c, lengths, false, &frameLfos);
        const std::vector<float> blocks = renderSubBlocks(c, lengths, true, &blockLfos);
        ASSERT_EQ(frames.size(), blocks.size());
        size_t first = 0;
        while (first < frames.size() && std::memcmp(&frames[first], &blocks[first], sizeof(float)) == 0)
            ++first;
        EXPECT_EQ(first, frames.size()) << c.name << " (" << cut << "): first difference at sample " << first;
        for (size_t v = 0; v < frameLfos.size(); ++v)
            EXPECT_EQ(std::memcmp(&frameLfos[v], &blockLfos[v], sizeof(double)), 0)
                << c.name << " (" << cut << "): voice " << v << "'s LFO at " << blockLfos[v] << ", not "
                << frameLfos[v];
    };
    for (const Scenario& c : cases)
    {
        compare(c, kGridLengths, "grid steps");
        compare(c, kJoinedLengths, "joined steps");
    }
}

TEST_P(GoldenScenario, RendersBitIdentical)
{
    for (const Scenario& c : kScenarios)
    {
        const uint64_t hash = renderScenario(c);
        EXPECT_EQ(hash, c.hash) << c.name << std::hex << ": rendered 0x" << hash;
    }
}

// The pinned hashes are what a render gives that never skips an update step: a settings
// change that left the serial standing would play stale values in one of the two.
TEST(GoldenScenarioUnskipped, RendersTheSameHashes)
{
    for (const Scenario& c : kScenarios)
    {
        const uint64_t hash = renderScenario(c, {}, nullptr, true);
        EXPECT_EQ(hash, c.hash) << c.name << std::hex << ": rendered 0x" << hash;
    }
}

// The silence scenario does reach the idle frames it is meant to pin, and leaves them on
// a control change and on a note.
TEST_P(GoldenScenario, SilenceScenarioIdlesAndWakes)
{
    const Scenario& c = kScenarios[std::size(kScenarios) - 1];
    const std::vector<int> checks = {79999, 80000, 89999, 90000, 139999, 140000};
    std::vector<bool> idle(checks.size());
    renderScenario(c, checks, &idle);
    EXPECT_TRUE(idle[0]);
    EXPECT_FALSE(idle[1]);
    EXPECT_TRUE(idle[2]);
    EXPECT_FALSE(idle[3]);
    EXPECT_TRUE(idle[4]);
    EXPECT_FALSE(idle[5]);
}

} // namespace
