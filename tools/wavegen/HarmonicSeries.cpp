/*
 * Turns a shaped spectrum into its final form and evaluates it. finalise clears masked terms, and
 * cosine terms when the rules forbid them, then writes the pinned literals. It keeps exactly the
 * requested number of non-zero harmonics by magnitude, rounds each kept value to six decimals or
 * seven significant digits, and checks the outcome against the rules. literal prints values in the
 * matching text form, and evaluate sums the series into a 512-point table scaled to a peak of 1.
 */
#include "HarmonicSeries.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace zarn::wavegen {
namespace {

// Goes through printf text so the double equals what parsing a six-decimal literal gives:
// 0.0123456789 becomes 0.012346.
double roundedSix(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", v);
    return std::strtod(text, nullptr);
}

// "%.6e" keeps seven significant digits: 0.0123456789 becomes 0.01234568.
double roundedSeven(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.6e", v);
    return std::strtod(text, nullptr);
}

// About one value in three of a seven-digit pair keeps seven significant digits.
bool prefersSevenDigits(int pair, int n)
{
    // Depends only on the pair and the harmonic, so each run makes the same choice.
    const uint32_t h = static_cast<uint32_t>(n) * 2654435761u + static_cast<uint32_t>(pair) * 40503u;
    return (h >> 13) % 3 == 0;
}

} // namespace

std::string literal(double value, bool seven)
{
    // Also catches -0.0, which would otherwise print as "-0".
    if (value == 0.0)
        return "0";
    char text[64];
    if (seven)
    {
        std::snprintf(text, sizeof text, "%.7g", value);
        return text;
    }
    // Trailing zeros and a bare point are trimmed: 0.500000 becomes "0.5" and 2.000000 becomes
    // "2".
    std::snprintf(text, sizeof text, "%.6f", value);
    std::string s = text;
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s;
}

bool finalise(Spectrum& s, std::string& error)
{
    const Rules& r = s.rules;
    // Harmonic 0 and every harmonic above highest are never allowed.
    auto allowed = [&](int n) {
        return n >= 1 && n <= r.highest && (r.allowed == nullptr || r.allowed(n));
    };

    // Index 0 is included, so the constant term is always cleared.
    for (int n = 0; n <= kMaxHarmonic; ++n)
    {
        if (!allowed(n))
            s.a[n] = s.b[n] = 0.0;
        if (!r.cosine)
            s.a[n] = 0.0;
    }
    // Pins are written after masking, so a pin on a masked harmonic survives here and is then
    // rejected by the allowed check below.
    for (const auto& [n, values] : s.pinned)
    {
        s.a[n] = std::strtod(values.first.c_str(), nullptr);
        s.b[n] = std::strtod(values.second.c_str(), nullptr);
    }

    // highest is always protected, so the magnitude cut can never drop the top harmonic.
    std::set<int> fixed(s.keep);
    fixed.insert(r.highest);
    for (const auto& entry : s.pinned)
        fixed.insert(entry.first);
    for (int n : fixed)
    {
        if (!allowed(n))
        {
            error = "protected harmonic " + std::to_string(n) + " is not allowed";
            return false;
        }
    }

    // Keep the strongest candidates; the weakest become the zeros the count asks for.
    std::vector<int> candidates;
    for (int n = 1; n <= r.highest; ++n)
    {
        if (allowed(n) && fixed.count(n) == 0)
            candidates.push_back(n);
    }
    // Rules of 338 up to 729 with pins 1 to 3 give fixed {1, 2, 3, 729}, so 334 of the 725
    // candidates 4..728 are wanted.
    const int wanted = r.count - static_cast<int>(fixed.size());
    if (wanted < 0 || wanted > static_cast<int>(candidates.size()))
    {
        error = "count " + std::to_string(r.count) + " cannot be met";
        return false;
    }
    // stable_sort keeps ascending order among equal magnitudes, so ties favour lower harmonics.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](int x, int y) { return s.magnitude(x) > s.magnitude(y); });
    for (size_t i = static_cast<size_t>(wanted); i < candidates.size(); ++i)
        s.a[candidates[i]] = s.b[candidates[i]] = 0.0;
    std::set<int> nonZero(fixed);
    nonZero.insert(candidates.begin(), candidates.begin() + wanted);

    for (int n : nonZero)
    {
        if (s.pinned.count(n) != 0)
        {
            // Pinned values keep their literal exactly; one with more than six decimals, such as
            // "-0.008002235", is marked for seven-digit printing.
            const bool seven = roundedSix(s.a[n]) != s.a[n] || roundedSix(s.b[n]) != s.b[n];
            if (seven)
                s.sevenSig.insert(n);
            if (s.a[n] == 0.0 && s.b[n] == 0.0)
            {
                error = "pinned harmonic " + std::to_string(n) + " is zero";
                return false;
            }
            continue;
        }
        const bool seven = r.sevenDigits && prefersSevenDigits(s.pair, n);
        const double rawA = s.a[n];
        const double rawB = s.b[n];
        s.a[n] = seven ? roundedSeven(rawA) : roundedSix(rawA);
        s.b[n] = seven ? roundedSeven(rawB) : roundedSix(rawB);
        // Both parts rounding to zero: raw (2e-7, -4e-7) becomes (0, -1e-6), the larger part
        // taking the sign of its raw value.
        if (s.a[n] == 0.0 && s.b[n] == 0.0)
        {
            // Too small for the stated precision: the smallest representable step keeps it present.
            if (std::fabs(rawA) > std::fabs(rawB))
                s.a[n] = rawA < 0.0 ? -1e-6 : 1e-6;
            else
                s.b[n] = rawB < 0.0 ? -1e-6 : 1e-6;
        }
        if (seven)
            s.sevenSig.insert(n);
    }

    // Recounts all of 1..800, so any mismatch left by the steps above is caught.
    int count = 0;
    int highest = 0;
    for (int n = 1; n <= kMaxHarmonic; ++n)
    {
        if (s.a[n] != 0.0 || s.b[n] != 0.0)
        {
            ++count;
            highest = n;
        }
    }
    if (count != r.count || highest != r.highest)
    {
        error = "ended with " + std::to_string(count) + " harmonics up to " + std::to_string(highest);
        return false;
    }
    return true;
}

std::vector<double> evaluate(const Spectrum& s, int harmonics)
{
    // Entry l samples phase 2 pi l / 512; only harmonics 1..harmonics contribute, so the caller's
    // count sets the band limit.
    std::vector<double> table(512, 0.0);
    for (int l = 0; l < 512; ++l)
    {
        double sum = 0.0;
        for (int m = 1; m <= harmonics; ++m)
        {
            const double theta = 2.0 * kPi * l * m / 512.0;
            sum += s.b[m] * std::sin(theta) + s.a[m] * std::cos(theta);
        }
        table[l] = sum;
    }
    // Scaled by the largest value only; a table with no positive value is left unscaled, and its
    // negative side can go below -1.
    const double peak = *std::max_element(table.begin(), table.end());
    if (peak > 0.0)
    {
        for (double& v : table)
            v /= peak;
    }
    return table;
}

} // namespace zarn::wavegen
