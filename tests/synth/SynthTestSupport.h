#pragma once
// Shared helpers for engine tests and benchmarks: the engine is several megabytes, so
// always on the heap.

#include "synth/VelmorSynthi.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace zarn::synthtest {

inline std::unique_ptr<CVelmorSynthi> makeSynth()
{
    return std::make_unique<CVelmorSynthi>();
}

// A synth prepared as the host adapter does before audio runs.
inline std::unique_ptr<CVelmorSynthi> makePreparedSynth(int sampleRate = 44100)
{
    auto synth = makeSynth();
    synth->sampleRate = sampleRate;
    synth->prepareForAudio();
    return synth;
}

// Items of the modulation routes' source and destination lists, in the lists' order.
enum class ModSource : uint32_t
{
    kNoSource,
    kOsc1,
    kOsc2,
    kOsc3,
    kFilter1Out,
    kFilter2Out,
    kAmpEnv,
    kFilterEnv,
    kLfo1,
    kLfo2,
    kNote,
    kVelocity,
    kPadX,
    kPadY,
    kConstant,
};

enum class ModDest : uint32_t
{
    kNoDestination,
    kOsc1Pitch,
    kOsc2Pitch,
    kOsc3Pitch,
    kOsc1Mod,
    kOsc2Mod,
    kOsc3Mod,
    kOsc1Vol,
    kOsc2Vol,
    kOsc3Vol,
    kFilter1Freq,
    kFilter2Freq,
    kFilter1Res,
    kFilter2Res,
    kFilter1Drive,
    kFilter2Drive,
    kAmpGain,
    kAmpPan,
    kChorusRate,
    kChorusAmount,
    kChorusDryWet,
    kDelayTime,
    kDelayFeedback,
    kDelayHPFreq,
    kDelayDryWet,
    kMasterVol,
    kLfo1Rate,
    kLfo2Rate,
};

struct ModRoute
{
    ModSource source = ModSource::kNoSource;
    ModDest destination = ModDest::kNoDestination;
    double amount = 0.0;
};

// Writes the controls of route `index` (0 .. 4); the caller runs the update.
inline void setRoute(CVelmorSynthi& s, int index, const ModRoute& route)
{
    uint32_t* sources[5] = {&s.mod1SourceEnum, &s.mod2SourceEnum, &s.mod3SourceEnum, &s.mod4SourceEnum,
                            &s.mod5SourceEnum};
    uint32_t* destinations[5] = {&s.mod1DestEnum, &s.mod2DestEnum, &s.mod3DestEnum, &s.mod4DestEnum,
                                 &s.mod5DestEnum};
    double* amounts[5] = {&s.mod1Amount, &s.mod2Amount, &s.mod3Amount, &s.mod4Amount, &s.mod5Amount};
    *sources[index] = static_cast<uint32_t>(route.source);
    *destinations[index] = static_cast<uint32_t>(route.destination);
    *amounts[index] = route.amount;
}

// Routes 1, 2, ... in order; the ones after them keep their controls.
inline void setRoutes(CVelmorSynthi& s, std::span<const ModRoute> routes)
{
    for (size_t index = 0; index < routes.size(); ++index)
        setRoute(s, static_cast<int>(index), routes[index]);
}

inline void setRoutes(CVelmorSynthi& s, std::initializer_list<ModRoute> routes)
{
    setRoutes(s, std::span<const ModRoute>(routes.begin(), routes.size()));
}

// The benchmarks' heavy sound: three oscillator slots (wavetable, four-oscillator stack,
// FM), both filters, chorus, delay and five modulation routes, then one update.
inline void setHeavySound(CVelmorSynthi& s)
{
    std::lock_guard<zarn::AudioLock> hold(s.audioLock);
    s.osc1TypeEnum = 1;
    s.osc2TypeEnum = 3;
    s.osc3TypeEnum = 4;
    s.osc2ModAmount = 0.5;
    s.fil1TypeEnum = 1;
    s.fil2TypeEnum = 2;
    s.chorusOnEnum = 1;
    s.delayOnEnum = 1;
    setRoutes(s, {{ModSource::kLfo1, ModDest::kFilter1Freq, 0.5},
                  {ModSource::kLfo2, ModDest::kOsc2Pitch, 0.5},
                  {ModSource::kFilterEnv, ModDest::kFilter2Freq, 0.5},
                  {ModSource::kVelocity, ModDest::kAmpGain, 0.5},
                  {ModSource::kPadX, ModDest::kChorusAmount, 0.5}});
    s.applyAllControls();
}

// A voice's state as a frame of the render leaves it (a runaway loop's values): set
// without a settings write, so the next frame skips what it would have skipped.
struct RenderState
{
    static CSynthVoice& voice(CVelmorSynthi& synth, int v) { return synth.voices.render(CRenderPass())[v]; }
};

struct Stereo
{
    std::vector<float> left;
    std::vector<float> right;
};

// Renders frames one call each, the way the adapter once did: a zero input frame, an output
// frame cleared before every call, two channels each way.
inline void renderFrames(CVelmorSynthi& synth, float* left, float* right, int frames)
{
    for (int i = 0; i < frames; ++i)
    {
        float in[2] = {0.0f, 0.0f};
        float frame[2] = {0.0f, 0.0f};
        synth.processFrame(in, frame, 2, 2);
        left[i] = frame[0];
        right[i] = frame[1];
    }
}

inline Stereo render(CVelmorSynthi& synth, int frames)
{
    Stereo out;
    out.left.resize(frames);
    out.right.resize(frames);
    renderFrames(synth, out.left.data(), out.right.data(), frames);
    return out;
}

inline double peak(const std::vector<float>& x, size_t from = 0)
{
    double p = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        p = std::max(p, static_cast<double>(std::fabs(x[i])));
    return p;
}

// Fundamental by normalised autocorrelation over lags for 40..2000 Hz, refined by a
// parabola through the best lag and its neighbours.
inline double fundamentalHz(const std::vector<float>& x, size_t from, double sampleRate)
{
    const size_t n = x.size() - from;
    const int minLag = static_cast<int>(sampleRate / 2000.0);
    const int maxLag = static_cast<int>(sampleRate / 40.0);
    std::vector<double> score(maxLag + 2, 0.0);
    for (int lag = minLag - 1; lag <= maxLag + 1; ++lag)
    {
        double sum = 0.0, e1 = 0.0, e2 = 0.0;
        for (size_t i = 0; i + lag < n; ++i)
        {
            const double a = x[from + i], b = x[from + i + lag];
            sum += a * b;
            e1 += a * a;
            e2 += b * b;
        }
        score[lag] = (e1 > 0.0 && e2 > 0.0) ? sum / std::sqrt(e1 * e2) : 0.0;
    }
    // The first lag that comes close to the best one is the period, not a multiple of it.
    double best = 0.0;
    for (int lag = minLag; lag <= maxLag; ++lag)
        best = std::max(best, score[lag]);
    int bestLag = minLag;
    for (int lag = minLag; lag <= maxLag; ++lag)
        if (score[lag] >= 0.9 * best && score[lag] >= score[lag - 1] && score[lag] >= score[lag + 1])
        {
            bestLag = lag;
            break;
        }
    const double a = score[bestLag - 1], b = score[bestLag], c = score[bestLag + 1];
    const double denominator = a - 2.0 * b + c;
    const double shift = denominator != 0.0 ? 0.5 * (a - c) / denominator : 0.0;
    return sampleRate / (bestLag + shift);
}

} // namespace zarn::synthtest
