// A comb at high feedback rings at a bounded level for as long as its note is held.
#include "SynthTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Second
{
    double peak = 0.0;
    double rms = 0.0;
};

// Peak and RMS of the left channel, second by second, of one held note (default master level).
std::vector<Second> holdNote(CVelmorSynthi& synth, int note, int seconds)
{
    synth.onNoteOn(0, note, 100);
    std::vector<Second> out;
    std::vector<float> left(44100), right(44100);
    for (int s = 0; s < seconds; ++s)
    {
        for (int b = 0; b < 44100; b += 32)
            synth.processFrames(&left[b], &right[b], static_cast<uint32_t>(std::min(32, 44100 - b)));
        Second second;
        double energy = 0.0;
        for (float x : left)
        {
            second.peak =
                std::max(second.peak, std::isfinite(x) ? std::fabs(static_cast<double>(x)) : HUGE_VAL);
            energy += static_cast<double>(x) * x;
        }
        second.rms = std::sqrt(energy / 44100.0);
        out.push_back(second);
    }
    return out;
}

// Comb type (7: Comb1, 8: Comb2) in either filter slot, tuned to 440 Hz; the note tuned to
// it, an octave below it (every other harmonic on a resonance; Comb2's odd ones all) and
// unrelated to it.
TEST(CombLoudness, HighFeedbackStaysBoundedWhileTheNoteIsHeld)
{
    constexpr int kSeconds = 20;
    const double fourTimesFullScale = 4.0; // +12 dBFS
    // A held loop settles within its first seconds; what is left is a few thousandths of a
    // dB of settling and beating, where a runaway loop gains several dB a second.
    const double kSettling = std::pow(10.0, 0.01 / 20.0);
    for (int slot : {0, 1})
        for (uint32_t type : {7u, 8u})
            for (double res : {0.9, 0.99, 1.0})
                for (int note : {69, 57, 70})
                {
                    SCOPED_TRACE(testing::Message() << "slot " << slot + 1 << " type " << type << " res "
                                                    << res << " note " << note);
                    auto synth = zarn::synthtest::makePreparedSynth();
                    if (slot == 0)
                    {
                        synth->fil1TypeEnum = type;
                        synth->fil1Res = res;
                        synth->fil1CutoffControl = 440.0;
                    }
                    else
                    {
                        synth->fil1TypeEnum = 0; // bypass into filter 2
                        synth->fil2TypeEnum = type;
                        synth->fil2Res = res;
                        synth->fil2CutoffControl = 440.0;
                    }
                    synth->ampEnvSus = 1.0;
                    synth->applyAllControls();
                    const std::vector<Second> seconds = holdNote(*synth, note, kSeconds);
                    double later = 0.0;
                    for (int s = 1; s < kSeconds; ++s)
                        later = std::max(later, seconds[s].peak);
                    EXPECT_LE(later, fourTimesFullScale);
                    EXPECT_LE(seconds[kSeconds - 1].rms, seconds[1].rms * kSettling);
                }
}

} // namespace
