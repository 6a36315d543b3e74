#pragma once
// Clicks and zipper noise as the ear finds them: what a steep high-pass above the note
// leaves of a render. An eighth-order Butterworth high-pass (four biquads), so a note
// well below the cutoff falls under -100 dB and only the edges remain.

#include <algorithm>
#include <cmath>
#include <vector>

namespace zarn::test {

class HighPass
{
public:
    HighPass(double cutoff, double sampleRate)
    {
        constexpr double kPi = 3.14159265358979323846;
        const double w = 2.0 * kPi * cutoff / sampleRate;
        for (int k = 0; k < kSections; ++k)
        {
            const double q = 1.0 / (2.0 * std::cos(kPi * (2 * k + 1) / (4.0 * kSections)));
            const double alpha = std::sin(w) / (2.0 * q);
            const double a0 = 1.0 + alpha;
            Section& s = sections[k];
            s.b0 = (1.0 + std::cos(w)) / 2.0 / a0;
            s.b1 = -(1.0 + std::cos(w)) / a0;
            s.b2 = s.b0;
            s.a1 = -2.0 * std::cos(w) / a0;
            s.a2 = (1.0 - alpha) / a0;
        }
    }
    double process(double x)
    {
        for (Section& s : sections)
        {
            const double y = s.b0 * x + s.z1;
            s.z1 = s.b1 * x - s.a1 * y + s.z2;
            s.z2 = s.b2 * x - s.a2 * y;
            x = y;
        }
        return x;
    }

private:
    static constexpr int kSections = 4;
    struct Section
    {
        double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
    } sections[kSections];
};

// The peak above `cutoff` in samples [from, end) of `x` relative to the peak of all of x
// from `from` on, in dB; the filter runs from the start so its own onset has settled.
inline double highPeakDb(const std::vector<float>& x, size_t from, double cutoff, double sampleRate)
{
    HighPass filter(cutoff, sampleRate);
    double peak = 0.0;
    double highPeak = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double high = filter.process(x[i]);
        if (i < from)
            continue;
        peak = std::max(peak, std::fabs(static_cast<double>(x[i])));
        highPeak = std::max(highPeak, std::fabs(high));
    }
    return 20.0 * std::log10(highPeak / peak);
}

} // namespace zarn::test
