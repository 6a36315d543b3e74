#pragma once
// Working representation of one coefficient pair while the generator shapes it.
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace zarn::wavegen {

constexpr int kMaxHarmonic = 800;
constexpr double kPi = 3.14159265358979323846;

// Deterministic source of jitter and phases; the same seed gives the same data on every machine.
class Jitter
{
public:
    explicit Jitter(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    double uniform() // [0, 1)
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<double>(state >> 11) / 9007199254740992.0;
    }
    double between(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    double sign() { return uniform() < 0.5 ? -1.0 : 1.0; }
    double phase() { return 2.0 * kPi * uniform(); }

private:
    uint64_t state;
};

struct Rules
{
    int count = 0;                    // non-zero harmonics
    int highest = 0;                  // highest non-zero harmonic
    bool cosine = true;               // false: every A[n] is 0
    bool sevenDigits = false;         // some values carry seven significant digits
    bool (*allowed)(int n) = nullptr; // harmonics that may be non-zero (null: all)
};

struct Spectrum
{
    int pair = 0;
    std::string recipe; // how the spectrum is made, written above its data
    Rules rules;
    double a[kMaxHarmonic + 1] = {};                           // cosine amplitudes
    double b[kMaxHarmonic + 1] = {};                           // sine amplitudes
    std::map<int, std::pair<std::string, std::string>> pinned; // exact literals (A, B)
    std::set<int> keep;                                        // must stay non-zero whatever their size
    std::set<int> sevenSig; // filled by finalise: values printed with seven significant digits

    void polar(int n, double amplitude, double phase)
    {
        a[n] = amplitude * std::sin(phase);
        b[n] = amplitude * std::cos(phase);
    }
    void pin(int n, const char* cosine, const char* sine) { pinned[n] = {cosine, sine}; }
    void pinSine(int n, const char* sine) { pinned[n] = {"0", sine}; }
    double magnitude(int n) const { return std::sqrt(a[n] * a[n] + b[n] * b[n]); }
};

// Applies the rules: masks, the exact non-zero count, rounding to the stated precision,
// the pinned values. Returns false (with a message) when the rules cannot be met.
bool finalise(Spectrum& s, std::string& error);

// Text of one value as it goes into the data source.
std::string literal(double value, bool seven);

// Direct evaluation of a band's table (as the bank builds it) for tuning.
std::vector<double> evaluate(const Spectrum& s, int harmonics);

} // namespace zarn::wavegen
