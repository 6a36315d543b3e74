#pragma once
// The render's own types: what every voice reads in a frame, what a frame of a voice's
// sources leaves, and a voice's run through a sub-block of processFrames. Only the render
// uses them; the engine holds its sub-block's inputs (SubBlock) as a member.
#include "dsp/ControlFollower.h"
#include "dsp/ModMatrix.h"
#include "framework/PlugIn.h"
#include "synth/SynthVoice.h"

#include <cmath>

namespace zarn::render {

// The voices' followed levels of one frame, linear, as CSynthVoice::takeLevels takes them:
// each oscillator slot's volume, each filter slot's drive, the amplifiers' velocity
// normaliser.
struct Levels
{
    double volume[CSynthVoice::kOscSlots];
    double drive[CSynthVoice::kFilterSlots];
    double velocityNormaliser;
};

// What every voice reads in one frame besides its own state.
struct FrameInputs
{
    double bipolar[CSynthVoice::kOscSlots];
    double spread[CSynthVoice::kOscSlots];
    bool toFilter1[CSynthVoice::kOscSlots];
    bool toFilter2[CSynthVoice::kOscSlots];
    bool gliding;
    double glide;
    bool filterStill[CSynthVoice::kFilterSlots];
    bool oscStill[CSynthVoice::kOscSlots];
    // No slot or filter feeds the filter slot's input.
    bool filterUnfed[CSynthVoice::kFilterSlots];
    double fil1Cutoff;
    double fil2Cutoff;
    double fil1EnvAmount;
    double fil2EnvAmount;
    bool fil1ToFil2;
    bool fil1ToAmp;
    bool fil2ToAmp;
    // The levels move through the sub-block: each voice takes `levels` at the start of its
    // frame, and the lanes read them per frame where they hold them (while they stand, every
    // voice holds them already).
    bool levelsMove;
    double masterGain;
    double ampGain;
    double ampPan;
    Levels levels;
};

// The steps of a voice's frame left out because what they read stands still (so each would
// leave the voice as it stands), or because the group's lanes took them already: a filter
// slot's modulation, the glide, and a wavetable or FM slot's pitch (with a wavetable's second
// read's offset). One set per voice and frame (VoiceRun::stillInputs), formed where a run of
// frames begins and read by the voice's steps, both in that order in VoiceSteps.h.
class StillInputs
{
public:
    constexpr StillInputs() = default;
    // Bit k of slots: filter slot k.
    static constexpr StillInputs ofFilters(unsigned slots) { return StillInputs(slots & kFilterBits); }
    // The filter slots whose inputs are still this frame (FrameInputs::filterStill).
    static constexpr StillInputs ofStillFilters(const FrameInputs& in)
    {
        return ofFilters((in.filterStill[0] ? 1u : 0u) | (in.filterStill[1] ? 2u : 0u));
    }
    static constexpr StillInputs ofPitch() { return StillInputs(kPitchBit); }
    // Bit s of slots: oscillator slot s.
    static constexpr StillInputs ofOscillators(unsigned slots) { return StillInputs(slots << kOscShift); }
    static constexpr StillInputs ofEveryStep()
    {
        return StillInputs(kFilterBits | kPitchBit | (((1u << CSynthVoice::kOscSlots) - 1u) << kOscShift));
    }

    constexpr bool filter(int k) const { return (bits & (1u << k)) != 0; }
    constexpr unsigned filters() const { return bits & kFilterBits; } // bit k: filter slot k
    constexpr bool everyFilter() const { return filters() == kFilterBits; }
    constexpr bool pitch() const { return (bits & kPitchBit) != 0; }
    constexpr bool oscillator(int s) const { return (bits & (1u << (kOscShift + s))) != 0; }
    // Every step of `steps` is in this set.
    constexpr bool holds(StillInputs steps) const { return (bits & steps.bits) == steps.bits; }
    constexpr StillInputs without(StillInputs steps) const { return StillInputs(bits & ~steps.bits); }

    friend constexpr StillInputs operator|(StillInputs a, StillInputs b)
    {
        return StillInputs(a.bits | b.bits);
    }
    friend constexpr StillInputs operator&(StillInputs a, StillInputs b)
    {
        return StillInputs(a.bits & b.bits);
    }

private:
    static constexpr unsigned kFilterBits = (1u << CSynthVoice::kFilterSlots) - 1u;
    static constexpr unsigned kPitchBit = 1u << CSynthVoice::kFilterSlots;
    static constexpr int kOscShift = CSynthVoice::kFilterSlots + 1;
    explicit constexpr StillInputs(unsigned b) : bits(b) {}
    unsigned bits = 0;
};

enum class VoiceStep
{
    kSilent, // not sounding at the start of the frame
    kEnded,  // its amplitude envelope ended in this frame
    kSounds
};

// What one frame of a voice's sources leaves in ampEnvOut, filterEnvOut, lfo1Out and
// lfo1Skipped.
struct VoiceSources
{
    double ampEnv = 0.0;
    double filterEnv = 0.0;
    double lfo1 = 0.0;
    bool lfo1Skipped = false;
};

// A per-voice route as one voice's frames feed it in processFrames: its input in that
// voice, and the voice's own source or the shared source's product for each frame.
struct VoiceRoute
{
    double* destination = nullptr;
    const double* source = nullptr; // null: a shared source, see shares
    double amount = 0.0;
    const double* shares = nullptr;
};
// A voice through processFrames' sub-block: its LFO's skip marks and what its last
// rendered frame leaves in the per-voice output arrays.
struct VoiceRun
{
    CSynthVoice* voice = nullptr;
    int index = 0;
    int routeCount = 0;
    VoiceRoute routes[CModMatrix::kRoutes];
    // No two routes feed one input: each frame sets the inputs (from +0, as cleared)
    // and the run clears them once at its end.
    bool distinctInputs = true;
    // Some route reads the voice's oscillator or filter outputs: each frame stores them.
    bool outputsRead = false;
    VoiceSources sources;
    bool skipped = false;
    bool anySkipped = false;
    bool rendered = false;
    double samples[CSynthVoice::kOscSlots] = {};
    // Bit k: filter slot k holds a ladder at rest that nothing feeds in the run (restingFilters).
    unsigned restingFilters = 0;
    // The steps the voice's frame leaves out as it stands (heldSteps): the run's first frame's,
    // then those of the frames after it.
    StillInputs stillInputs;
    // Bit s: slot s is a stack whose inner oscillators the run holds in lanes (runParts).
    unsigned laneStacks = 0;
    double filtered1 = 0.0;
    double filtered2 = 0.0;
    double in1 = 0.0; // this frame's filter inputs
    double in2 = 0.0;
};

// An effect switch's cross-fade: the effect runs while its switch is on and while it fades
// out, and while it fades its input and wet share take `gain`, which follows the switch (1
// on, 0 off) as the gain followers follow theirs. Within kNear of the switch the fade ends
// on it (a step 80 dB down); a fade out then leaves the effect's memory cleared.
struct EffectFade
{
    static constexpr double kNear = 1e-4;

    zarn::CControlFollower gain;
    bool runs = false;
    bool fading = false;

    // The switch's new position; at once where nothing sounds through the effect.
    void toward(bool on, bool atOnce)
    {
        if (runs == on && !fading)
            return;
        if (atOnce)
        {
            settle(on);
            return;
        }
        runs = true;
        fading = true;
    }
    void settle(bool on)
    {
        gain.snap(on ? 1.0 : 0.0);
        runs = on;
        fading = false;
    }
    // ---- audio thread: no allocation, no lock, no I/O ----
    // This frame's gain; the fade ends after the frame once it is near the switch.
    double step(bool on, double factor)
    {
        if (!fading)
            return gain.value;
        const double target = on ? 1.0 : 0.0;
        gain.follow(target, factor);
        ending = std::fabs(gain.value - target) < kNear && std::fabs(gain.stage - target) < kNear;
        return gain.value;
    }
    // After the frame: true where the fade out ended (the effect's memory to clear).
    bool endStep(bool on)
    {
        if (!fading || !ending)
            return false;
        ending = false;
        settle(on);
        return !on;
    }

private:
    bool ending = false;
};

// processFrames' per-frame inputs, one sub-block long, and each route's product of a
// shared source (LFO 2, the pad, the constant) per frame.
struct SubBlock
{
    FrameInputs inputs[CPlugIn::kMaxSubBlockFrames];
    // inputs[1] up to inputs[heldThrough - 1] hold the same values (but for the levels, where
    // they move: levelsAlone)
    int heldThrough = 0;
    // Only the levels move: inputs[1] to the sub-block's end differ in their levels alone.
    bool levelsAlone = false;
    double shares[CModMatrix::kRoutes][CPlugIn::kMaxSubBlockFrames];
};

} // namespace zarn::render
