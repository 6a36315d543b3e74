#pragma once
// What the module tests share beyond loading: parameters found by their titles,
// the host state read back control by control, and measurements on rendered audio.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "tools/hostlib/PluginInstance.h"

namespace zarn::host::test {

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr double kSampleRate = 44100.0;
constexpr ParamID kMissingParam = 0xFFFFFFFF;

inline int64_t framesAt(double seconds)
{
    return static_cast<int64_t>(seconds * kSampleRate);
}

inline std::string ascii(const TChar* text, size_t capacity = 128)
{
    std::string s;
    for (size_t i = 0; i < capacity && text[i]; ++i)
        s += static_cast<char>(text[i]);
    return s;
}

inline std::string paramString(IEditController* controller, ParamID id, ParamValue normalized)
{
    String128 text{};
    if (controller->getParamStringByValue(id, normalized, text) != kResultOk)
        return "<no text>";
    return ascii(text);
}

// The id of the parameter the host lists under `title`; kMissingParam when none.
inline ParamID findParameter(IEditController* controller, const std::string& title)
{
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        ParameterInfo info{};
        if (controller->getParameterInfo(i, info) == kResultOk && ascii(info.title) == title)
            return info.id;
    }
    return kMissingParam;
}

struct Setting
{
    const char* title;
    double normalized;
};

// Queues the settings as host edits; they reach the processor with the next block.
inline void applySettings(PluginInstance& instance, const std::vector<Setting>& settings)
{
    for (const Setting& s : settings)
    {
        const ParamID id = findParameter(instance.controller(), s.title);
        ASSERT_NE(id, kMissingParam) << s.title;
        instance.setParameter(id, s.normalized);
    }
}

// Normalized value of item `item` of a list parameter with `items` entries.
inline double listValue(int item, int items)
{
    return static_cast<double>(item) / static_cast<double>(items - 1);
}

// ---- the host state: a u64 header, each control in its own width, a 16-bit bypass ----

enum class Type
{
    kInt,
    kFloat,
    kDouble,
    kEnum
};

inline size_t stateWidth(Type type)
{
    return type == Type::kDouble ? 8 : 4;
}

// Reads the control values of a state whose controls have the given types, in order.
inline std::vector<double> stateValues(const std::vector<uint8_t>& state, const std::vector<Type>& types)
{
    std::vector<double> values;
    size_t at = 8;
    for (Type type : types)
    {
        if (at + stateWidth(type) > state.size())
            break;
        const uint8_t* p = state.data() + at;
        switch (type)
        {
        case Type::kInt:
        {
            int32_t v;
            std::memcpy(&v, p, 4);
            values.push_back(v);
            break;
        }
        case Type::kFloat:
        {
            float v;
            std::memcpy(&v, p, 4);
            values.push_back(v);
            break;
        }
        case Type::kDouble:
        {
            double v;
            std::memcpy(&v, p, 8);
            values.push_back(v);
            break;
        }
        case Type::kEnum:
        {
            uint32_t v;
            std::memcpy(&v, p, 4);
            values.push_back(v);
            break;
        }
        }
        at += stateWidth(type);
    }
    return values;
}

// ---- measurements on interleaved stereo output ----

inline std::vector<double> leftChannel(const std::vector<float>& interleaved, double fromSeconds,
                                       double toSeconds)
{
    const size_t from = static_cast<size_t>(framesAt(fromSeconds));
    const size_t to = std::min(static_cast<size_t>(framesAt(toSeconds)), interleaved.size() / 2);
    std::vector<double> out;
    for (size_t i = from; i < to; ++i)
        out.push_back(interleaved[i * 2]);
    return out;
}

// Frequency of a near-sinusoidal signal from its rising zero crossings,
// interpolated between samples; 0 when fewer than two crossings.
inline double zeroCrossingFrequency(const std::vector<double>& x)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = 1; i < x.size(); ++i)
    {
        if (x[i - 1] < 0.0 && x[i] >= 0.0)
        {
            const double at = static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (crossings == 0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0.0;
    return kSampleRate * (crossings - 1) / (last - first);
}

// Amplitude of the component at `hz`, Hann-windowed so neighbouring tones leak little.
inline double toneAmplitude(const std::vector<double>& x, double hz)
{
    const double n = static_cast<double>(x.size());
    double re = 0.0, im = 0.0, windowSum = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / n);
        const double phase = 2.0 * std::numbers::pi * hz * static_cast<double>(i) / kSampleRate;
        re += w * x[i] * std::cos(phase);
        im -= w * x[i] * std::sin(phase);
        windowSum += w;
    }
    return 2.0 * std::hypot(re, im) / windowSum;
}

inline double rms(const std::vector<double>& x)
{
    double sum = 0.0;
    for (double v : x)
        sum += v * v;
    return x.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(x.size()));
}

// Rises with the share of high frequencies: the slope's level over the signal's.
inline double brightness(const std::vector<double>& x)
{
    std::vector<double> slope;
    for (size_t i = 1; i < x.size(); ++i)
        slope.push_back(x[i] - x[i - 1]);
    const double level = rms(x);
    return level > 0.0 ? rms(slope) / level : 0.0;
}

// Level (RMS) per consecutive window of `window` samples.
inline std::vector<double> levelEnvelope(const std::vector<double>& x, size_t window)
{
    std::vector<double> env;
    for (size_t start = 0; start + window <= x.size(); start += window)
    {
        const std::vector<double> part(x.begin() + static_cast<long>(start),
                                       x.begin() + static_cast<long>(start + window));
        env.push_back(rms(part));
    }
    return env;
}

inline std::vector<double> levelEnvelopeDb(const std::vector<double>& x, size_t window)
{
    std::vector<double> env = levelEnvelope(x, window);
    for (double& level : env)
        level = 20.0 * std::log10(level + 1e-12);
    return env;
}

// The lag in [minLag, maxLag] where the sequence best matches itself (mean removed,
// each lag's sum divided by its overlap), refined between lags; in samples of `x`.
inline double strongestPeriod(const std::vector<double>& x, size_t minLag, size_t maxLag)
{
    if (x.size() <= maxLag + 2 || minLag < 1)
        return 0.0;
    double mean = 0.0;
    for (double v : x)
        mean += v;
    mean /= static_cast<double>(x.size());
    auto correlation = [&](size_t lag) {
        double sum = 0.0;
        for (size_t i = lag; i < x.size(); ++i)
            sum += (x[i] - mean) * (x[i - lag] - mean);
        return sum / static_cast<double>(x.size() - lag);
    };
    size_t best = minLag;
    double bestValue = correlation(minLag);
    for (size_t lag = minLag + 1; lag <= maxLag; ++lag)
    {
        const double value = correlation(lag);
        if (value > bestValue)
        {
            bestValue = value;
            best = lag;
        }
    }
    const double below = correlation(best - 1), above = correlation(best + 1);
    const double curvature = below - 2.0 * bestValue + above;
    const double shift = curvature < 0.0 ? 0.5 * (below - above) / curvature : 0.0;
    return static_cast<double>(best) + std::clamp(shift, -0.5, 0.5);
}

} // namespace zarn::host::test
