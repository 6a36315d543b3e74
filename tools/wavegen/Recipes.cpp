// One recipe per coefficient pair. Amplitudes are built from simple spectral envelopes
// (power-law roll-offs, Gaussian formant bumps, comb notches) with deterministic jitter
// and phases; the values that define each wave are pinned exactly.
#include "Recipes.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace zarn::wavegen {
namespace {

// Masks for Rules::allowed: finalise clears every harmonic a mask rejects, and sineTail skips them
// without drawing.
bool evenOnly(int n)
{
    return n % 2 == 0;
}
bool oddOnly(int n)
{
    return n % 2 == 1;
}
// Accepts 1, 4, 7, 10 and so on.
bool thirdPlusOne(int n)
{
    return n % 3 == 1;
}

// A Gaussian: 1 at the centre and e^-1 ≈ 0.37 one width away, so bump(29, 25, 4) ≈ 0.37.
double bump(double n, double centre, double width)
{
    return std::exp(-((n - centre) / width) * ((n - centre) / width));
}

// All coefficients start at zero with no pins or kept harmonics; the rules decide later how many
// finalise leaves.
Spectrum start(int pair, Rules rules, std::string recipeText)
{
    Spectrum s;
    s.pair = pair;
    s.rules = rules;
    s.recipe = std::move(recipeText);
    return s;
}

// Fixed amplitudes with random phases for a few named harmonics.
void shape(Spectrum& s, Jitter& j, std::initializer_list<std::pair<int, double>> amplitudes)
{
    // One phase draw per listed harmonic in list order; reordering or adding an entry shifts every
    // later value drawn from the same Jitter.
    for (const auto& [n, amplitude] : amplitudes)
        s.polar(n, amplitude, j.phase());
}

// A dense tail: amplitude envelope(n) times jitter in [low, 1] above jitterFrom, random phases.
void tail(Spectrum& s, Jitter& j, int from, int to, const std::function<double(double)>& envelope,
          int jitterFrom, double low)
{
    for (int n = from; n <= to; ++n)
    {
        // Below jitterFrom the envelope is used as is, with no wobble draw; from jitterFrom on,
        // each harmonic draws its wobble before its phase.
        const double wobble = n >= jitterFrom ? j.between(low, 1.0) : 1.0;
        s.polar(n, envelope(n) * wobble, j.phase());
    }
}

void sineTail(Spectrum& s, Jitter& j, int from, int to, const std::function<double(double)>& envelope,
              const std::function<double(int)>& sign, double low)
{
    for (int n = from; n <= to; ++n)
    {
        // Masked harmonics use up no draws. For each kept one the sign callback runs before the
        // wobble draw, which matters when that callback itself draws from j.
        if (s.rules.allowed != nullptr && !s.rules.allowed(n))
            continue;
        const double direction = sign(n);
        const double wobble = j.between(low, 1.0);
        // Only B is written; A keeps whatever it held.
        s.b[n] = direction * envelope(n) * wobble;
    }
}

Spectrum complete(int pair, int count, int highest, std::initializer_list<std::pair<int, const char*>> terms,
                  bool seven = false)
{
    // Cosine is off with no mask and every term pinned, so every unpinned harmonic ends at zero.
    // finalise succeeds only when the pins, with highest, number exactly count: pair 0 pins six
    // harmonics including 9, so no candidate is wanted.
    Spectrum s = start(pair, {count, highest, false, seven, nullptr}, "complete: the listed sine terms only");
    for (const auto& [n, value] : terms)
        s.pinSine(n, value);
    return s;
}

// Staircase with k steps per period: a sawtooth without its multiples of k,
// B[n] = -1/(pi n); the constant A[n] = -0.00026 is the small edge offset of the steps.
Spectrum step(int pair, int k, int count, int highest)
{
    Spectrum s = start(pair, {count, highest, true, false, nullptr},
                       "staircase of " + std::to_string(k) +
                           " steps: B[n] = -1/(pi n), A[n] = -0.00026, "
                           "multiples of " +
                           std::to_string(k) + " removed");
    // k = 3 fills the 534 harmonics up to 800 that 3 does not divide, matching pair 35's count;
    // each also gets the constant A offset.
    for (int n = 1; n <= kMaxHarmonic; ++n)
    {
        if (n % k == 0)
            continue;
        s.a[n] = -0.00026;
        s.b[n] = -1.0 / (kPi * n);
    }
    return s;
}

// Triangle held at k points per period (a stepped pyramid), with the same edge offset
// as the staircases: impulses of 0.00026 pi times each step's jump at the step edges.
Spectrum pyramid(int pair, int k)
{
    Spectrum s = start(pair, {400, 799, true, false, oddOnly},
                       "triangle sampled and held at " + std::to_string(k) +
                           " points per period, plus the step-edge offset; odd harmonics only");
    std::vector<double> level(k);
    // A triangle across the k held points: k = 4 gives levels -0.5, 0, 0.5, 0.
    for (int i = 0; i < k; ++i)
        level[i] = 0.5 - std::fabs(i - k / 2.0) / (k / 2.0);
    const double edge = 0.00026 * kPi;
    // Odd harmonics only; even slots stay zero, and oddOnly masks them anyway.
    for (int n = 1; n <= kMaxHarmonic; n += 2)
    {
        double a = 0.0;
        double b = 0.0;
        // For each held segment [t0, t1], the first pair of terms integrates the constant level
        // against cos and sin of n t. The second pair adds an impulse at t0 scaled by the jump
        // from the previous level, wrapping so that segment 0 compares with segment k - 1.
        for (int i = 0; i < k; ++i)
        {
            const double t0 = 2.0 * kPi * i / k;
            const double t1 = 2.0 * kPi * (i + 1) / k;
            a += level[i] * (std::sin(n * t1) - std::sin(n * t0)) / (n * kPi);
            b += level[i] * (std::cos(n * t0) - std::cos(n * t1)) / (n * kPi);
            const double jump = level[i] - level[(i + k - 1) % k];
            a += edge * jump * std::cos(n * t0) / kPi;
            b += edge * jump * std::sin(n * t0) / kPi;
        }
        s.a[n] = a;
        s.b[n] = b;
    }
    return s;
}

Spectrum male()
{
    // The seed is fixed here, so pairs 18 and 33 draw the same values and come out identical.
    Jitter j(18);
    Spectrum s = start(18, {776, 799, true, false, nullptr},
                       "male voice: falling glottal source through formants at harmonics 9 and 13.5 "
                       "(F1/F2), with weaker ones near 25 and 35");
    // Fixed set {8, 9, 10, 799}: 772 of the 795 other harmonics up to 798 are wanted, so finalise
    // clears the 23 weakest.
    s.pin(8, "0.069404", "0.004535");
    s.pin(9, "0.075247", "0.017163");
    s.pin(10, "0.061174", "0.014621");
    shape(s, j,
          {{1, 0.012},
           {2, 0.018},
           {3, 0.022},
           {4, 0.025},
           {5, 0.03},
           {6, 0.038},
           {7, 0.045},
           {11, 0.04},
           {12, 0.045},
           {13, 0.055},
           {14, 0.05},
           {15, 0.035},
           {16, 0.024}});
    tail(
        s, j, 17, 799,
        [](double n) {
            // Two formant bumps over a power-law floor that equals 0.012 at n = 17.
            return 0.03 * bump(n, 25, 4) + 0.02 * bump(n, 35, 5) + 0.012 * std::pow(17.0 / n, 1.5);
        },
        60, 0.2);
    return s;
}

} // namespace

// recipe(4) reads this for both its cosine terms and its recipe text, so it must be set before
// that call.
double fatSawScale = 1.0;

Spectrum recipe(int pair)
{
    // Seeded with pair + 1, so each pair's draws repeat from run to run; pairs built by male() use
    // their own generator instead.
    Jitter j(static_cast<uint64_t>(pair) + 1);
    switch (pair)
    {
    case 0:
        // Six pinned sine terms, 9 the highest of them, meet count 6 exactly.
        return complete(0, 6, 9, {{1, "1"}, {2, "0.8"}, {3, "0.3"}, {6, "0.6"}, {7, "0.3"}, {9, "0.1"}});
    case 1:
    {
        // Fixed set {1, 2, 3, 798} leaves 685 wanted of the 794 candidates 4..797, so the 109
        // weakest tail harmonics are cleared.
        Spectrum s = start(1, {689, 798, true, false, nullptr},
                           "bright, 3rd-harmonic peak; the rest falls as n^-1.3 with random phases");
        s.pin(1, "0.010774", "-0.0328");
        s.pin(2, "0.006182", "0.003407");
        s.pin(3, "0.130377", "0.063084");
        // Harmonics 4..12 follow the envelope exactly, giving 0.09 at n = 4; from 13 on, each is
        // scaled by a draw in [0.02, 1).
        tail(
            s, j, 4, 798, [](double n) { return 0.09 * std::pow(4.0 / n, 1.3); }, 13, 0.02);
        return s;
    }
    case 2:
    {
        Spectrum s = start(2, {338, 729, true, false, nullptr},
                           "strong fundamental, harmonics falling steadily as n^-1.8 (jittered above 40)");
        s.pin(1, "0.210819", "0.100727");
        s.pin(2, "0.056576", "0.036033");
        s.pin(3, "0.036899", "-0.004744");
        tail(
            s, j, 4, 729, [](double n) { return 0.0372 * std::pow(3.0 / n, 1.8); }, 41, 0.05);
        return s;
    }
    case 3:
        return complete(3, 3, 11, {{1, "0.8"}, {10, "0.4"}, {11, "0.6"}});
    case 4:
    {
        char scale[32];
        // The recipe text records the scale with six decimals, e.g. "1.000000" by default.
        std::snprintf(scale, sizeof scale, "%.6f", fatSawScale);
        Spectrum s = start(4, {800, 800, true, false, nullptr},
                           std::string("falling saw B[n] = -1/(pi n) with weakened first three terms and a "
                                       "gentle top roll-off; cosine terms A[3] (3/n)^2 * ") +
                               scale + " thicken the negative edge (band 16 spans -3.98 .. 1)");
        s.pin(1, "-0.17812", "-0.140319");
        s.pin(2, "-0.075113", "-0.134901");
        s.pin(3, "-0.033444", "-0.102737");
        for (int n = 4; n <= 800; ++n)
        {
            // At n = 6 with scale 1, A = -0.033444 * 9 / 36 = -0.008361.
            const double a = -0.033444 * (9.0 / (n * n)) * fatSawScale;
            double ratio = 1.0 + 0.0012 * std::sin(0.9 * n);
            // The ratio ripples by 0.12% around 1, is fixed at 0.99 for n = 4, and above 100 falls
            // linearly to 0.019 lower at n = 800.
            if (n == 4)
                ratio = 0.99;
            else if (n > 100)
                ratio -= 0.019 * (n - 100) / 700.0;
            // n = 4 gives B = -0.99 / (4 pi) ≈ -0.0788. The rules ask for all 800 harmonics, so
            // none may be dropped.
            s.b[n] = -ratio / (kPi * n);
            s.a[n] = a;
        }
        return s;
    }
    case 5:
    {
        Spectrum s = start(5, {800, 800, true, false, nullptr},
                           "triangle-like roll-off n^-1.5 with boosted 6th and 4th harmonics");
        s.pin(1, "0.392687", "0.34722");
        s.pin(2, "0.302123", "-0.274989");
        s.pin(3, "-0.046144", "0.255323");
        // Shaped harmonics take their phases first. The tail's jitterFrom equals its start, so
        // every tail value is scaled by a draw in [0.6, 1).
        shape(s, j, {{4, 0.17}, {5, 0.12}, {6, 0.21}, {7, 0.10}, {8, 0.085}});
        tail(
            s, j, 9, 800, [](double n) { return 0.08 * std::pow(9.0 / n, 1.5); }, 9, 0.6);
        return s;
    }
    case 7:
    {
        Spectrum s = start(7, {800, 800, true, false, nullptr},
                           "bagpipe chanter: two equal low partials, bright n^-0.9 tail with a reed "
                           "formant around the 9th");
        s.pin(1, "-0.299394", "0.60708");
        s.pin(2, "0.303736", "0.62405");
        s.pin(3, "-0.023759", "-0.188312");
        // At the 9th harmonic the reed formant factor reaches 1.5; every value from 4 on is scaled
        // by a draw in [0.7, 1).
        tail(
            s, j, 4, 800,
            [](double n) { return 0.15 * std::pow(4.0 / n, 0.9) * (1.0 + 0.5 * bump(n, 9, 3)); }, 4, 0.7);
        return s;
    }
    case 8:
    {
        Spectrum s = start(8, {787, 800, true, false, nullptr},
                           "music box: tine partials 9, 4, 3, 2 over a thin n^-1.2 tail");
        s.pin(1, "-0.004077", "-0.081233");
        // Fixed set {1, 9, 800} leaves 784 wanted of 797 candidates, so 13 are cleared.
        s.pin(9, "0.331765", "0.160613");
        shape(s, j, {{2, 0.15}, {3, 0.2}, {4, 0.25}, {5, 0.07}, {6, 0.05}, {7, 0.06}, {8, 0.08}});
        tail(
            s, j, 10, 800, [](double n) { return 0.07 * std::pow(10.0 / n, 1.2); }, 10, 0.3);
        return s;
    }
    case 9:
    {
        // Like pairs 12 to 14, the rules ask for all 800 harmonics, so none is cut; a harmonic
        // whose A and B both round to zero is lifted to 1e-6 by finalise.
        Spectrum s = start(9, {800, 800, true, false, nullptr}, "peaks at 7, 6, 3, 9 over an n^-1.1 tail");
        s.pin(1, "0.04733", "0.084892");
        s.pin(7, "-0.127806", "-0.395547");
        shape(s, j, {{2, 0.12}, {3, 0.25}, {4, 0.10}, {5, 0.15}, {6, 0.30}, {8, 0.14}, {9, 0.20}});
        tail(
            s, j, 10, 800, [](double n) { return 0.1 * std::pow(10.0 / n, 1.1); }, 10, 0.5);
        return s;
    }
    case 10:
    {
        Spectrum s = start(10, {800, 800, true, false, nullptr},
                           "square: B at odd n = 0.9986 * 4/(pi n), rolled off by a first-order "
                           "low-pass above n = 11 (0.54 at 799); small residue elsewhere");
        s.pin(1, "-0.000895", "1.27147");
        s.pin(2, "0.00156", "0.000297");
        s.pin(3, "-0.000561", "0.42382");
        for (int n = 4; n <= 800; ++n)
        {
            // For n ≥ 4, A always draws a sign and then a magnitude. Even n then draw B the same
            // way, while odd n compute B with no draw.
            s.a[n] = j.sign() * j.between(0.2, 1.0) * 0.0014 * std::pow(n, -0.3);
            if (n % 2 == 1)
            {
                // over grows by 0.001974 per harmonic above 11; at n = 799 it is about 1.556, so
                // the divisor is about 1.85 and the term is scaled by about 0.54.
                const double over = n > 11 ? 0.001974 * (n - 11) : 0.0;
                s.b[n] = 0.9986 * 4.0 / (kPi * n) / std::sqrt(1.0 + over * over);
            }
            else
            {
                s.b[n] = j.sign() * j.between(0.1, 1.0) * 0.0004;
            }
        }
        return s;
    }
    case 11:
    {
        // Fixed set {1, 2, 3, 800} leaves 783 wanted of 796 candidates, so 13 are cleared.
        Spectrum s = start(11, {787, 800, true, false, nullptr},
                           "triangle: A at odd n = -4/(pi^2 n^2), softened above the 3rd; small "
                           "alternating sine terms 0.022/n");
        s.pin(1, "-0.405109", "-0.022291");
        s.pin(2, "-0.001326", "0.012004");
        s.pin(3, "-0.043839", "-0.007295");
        for (int n = 4; n <= 800; ++n)
        {
            if (n % 2 == 1)
            {
                // soften is 1 at n = 1, about 0.92 at n = 5, and 0.5 where n - 1 reaches 17.1.
                const double soften = 1.0 / (1.0 + std::pow((n - 1) / 17.1, 1.678));
                s.a[n] = -4.0 / (kPi * kPi * n * n) * soften;
            }
            else
            {
                s.a[n] = j.sign() * j.between(0.3, 1.0) * 0.0013 / n;
            }
            // Positive at even n and negative at odd n, each scaled by a draw in [0.85, 1.15).
            s.b[n] = (n % 2 == 0 ? 1.0 : -1.0) * 0.022 / n * j.between(0.85, 1.15);
        }
        return s;
    }
    case 12:
    {
        Spectrum s = start(12, {800, 800, true, false, nullptr}, "peaks at 2, 5, 4 over an n^-1.2 tail");
        s.pin(2, "-0.181263", "-0.078614");
        s.pin(5, "-0.092937", "0.149753");
        shape(s, j, {{1, 0.10}, {3, 0.12}, {4, 0.15}, {6, 0.09}, {7, 0.11}});
        tail(
            s, j, 8, 800, [](double n) { return 0.08 * std::pow(8.0 / n, 1.2); }, 8, 0.5);
        return s;
    }
    case 13:
    {
        Spectrum s = start(13, {800, 800, true, false, nullptr}, "peaks at 1, 2, 5 over an n^-1.1 tail");
        s.pin(1, "0.069731", "0.362428");
        s.pin(2, "-0.207114", "-0.084516");
        shape(s, j, {{3, 0.12}, {4, 0.15}, {5, 0.18}, {6, 0.10}, {7, 0.09}});
        tail(
            s, j, 8, 800, [](double n) { return 0.08 * std::pow(8.0 / n, 1.1); }, 8, 0.5);
        return s;
    }
    case 14:
    {
        Spectrum s =
            start(14, {800, 800, true, false, nullptr}, "fundamental and 5th about equal, n^-1.1 tail");
        s.pin(1, "-0.066088", "0.44502");
        s.pin(5, "-0.372414", "0.192201");
        shape(s, j, {{2, 0.20}, {3, 0.15}, {4, 0.25}, {6, 0.18}, {7, 0.12}});
        tail(
            s, j, 8, 800, [](double n) { return 0.1 * std::pow(8.0 / n, 1.1); }, 8, 0.5);
        return s;
    }
    case 15:
    {
        Spectrum s = start(15, {579, 798, true, false, nullptr},
                           "harmonics 4 and 5 with echoes at 16k + 4 and 16k + 5 falling as k^-1.3, "
                           "over a noise floor of a few millionths");
        s.pin(4, "-0.078333", "0.000929");
        s.pin(5, "0.091842", "-0.001362");
        s.pin(20, "-0.004618", "0.000273");
        s.pin(21, "0.005326", "-0.000332");
        // keep protects harmonic 1, which holds only noise, from the magnitude cut. With fixed {1,
        // 4, 5, 20, 21, 798}, 573 of 792 candidates are wanted.
        s.keep.insert(1);
        // The noise floor covers 1..798 first. The loop below overwrites 36/37 up to 788/789, and
        // the pins later replace 4, 5, 20 and 21.
        for (int n = 1; n <= 798; ++n)
            s.polar(n, j.between(0.0, 6e-6), j.phase());
        for (int k = 2; k <= 49; ++k)
        {
            // k = 2 gives fall ≈ 0.406, so A[36] ≈ -0.00187 and A[37] ≈ 0.00215.
            const double fall = std::pow(1.0 / k, 1.3);
            s.a[16 * k + 4] = -0.0046 * fall;
            s.b[16 * k + 4] = 0.0046 * fall * 0.06;
            s.a[16 * k + 5] = 0.0053 * fall;
            s.b[16 * k + 5] = -0.0053 * fall * 0.065;
        }
        return s;
    }
    case 16:
        return complete(16, 3, 4, {{2, "0.5"}, {3, "0.4"}, {4, "0.3"}});
    case 17:
    {
        // With sevenDigits on, each unpinned harmonic that prefersSevenDigits picks is rounded to
        // seven significant digits instead of six decimals.
        Spectrum s = start(17, {147, 148, false, true, nullptr},
                           "a lone strong 5th over weak partials of random sign falling as n^-0.5");
        s.pinSine(5, "0.094412");
        s.pinSine(18, "-0.008002235");
        s.pinSine(19, "-0.01515277");
        s.pinSine(33, "0.010155");
        // Fixed set {1, 5, 18, 19, 33, 148} leaves 141 wanted of 142 candidates, so exactly one
        // harmonic is cleared.
        s.keep.insert(1);
        // The tail also draws for and writes the pinned harmonics; finalise then replaces those
        // with the literals. The envelope is flat at 0.012 below 10 and reaches 0.006 at n = 40.
        sineTail(
            s, j, 1, 148, [](double n) { return n < 10 ? 0.012 : 0.012 * std::pow(10.0 / n, 0.5); },
            [&](int) { return j.sign(); }, 0.4);
        return s;
    }
    case 18:
    case 33:
    {
        Spectrum s = male();
        // pair is reset to the requested number; only pair 33 also replaces the recipe text.
        s.pair = pair;
        if (pair == 33)
            s.recipe = "identical to pair 18";
        return s;
    }
    case 19:
    {
        Spectrum s = start(19, {388, 798, false, true, evenOnly},
                           "even harmonics rising to a resonance at the 20th, then bands of eight "
                           "harmonics with alternating sign, falling as n^-0.7");
        s.pinSine(2, "0.003143");
        s.pinSine(4, "0.004444");
        s.pinSine(20, "0.02029");
        s.pinSine(22, "0.006185");
        // Harmonics 6..18 follow a square curve between the pinned 4th and 20th: n = 12 gives
        // fraction (8/16)^2 = 0.25 and B ≈ 0.008406.
        for (int n = 6; n <= 18; n += 2)
            s.b[n] = 0.004444 + (0.02029 - 0.004444) * std::pow((n - 4) / 16.0, 2.0);
        // The sign flips every eight harmonics: 22..29 positive, 30..37 negative.
        sineTail(
            s, j, 24, 798,
            [](double n) {
                // position runs from 0 to 7/8 across each band of eight starting at 22; n = 24
                // gives 0.25 and a hump factor sin(0.375 pi) ≈ 0.924.
                const double position = std::fmod(n - 22.0, 8.0) / 8.0;
                return 0.0062 * std::pow(22.0 / n, 0.7) * std::sin(kPi * (position + 0.125));
            },
            [](int n) { return ((n - 22) / 8) % 2 == 0 ? 1.0 : -1.0; }, 0.8);
        return s;
    }
    case 20:
        return complete(20, 7, 13,
                        {{1, "1"}, {2, "0.1"}, {4, "0.3"}, {7, "0.2"}, {9, "0.3"}, {11, "0.4"}, {13, "0.1"}});
    case 21:
    {
        // Fixed set {1, 4, 22, 25, 799} leaves 262 wanted, and the 3k+1 grid up to 798 holds
        // exactly 262 candidates, so none is cleared.
        Spectrum s = start(21, {267, 799, false, true, thirdPlusOne},
                           "harmonics 1, 4, 7, ... rising to a peak near the 25th, then falling as "
                           "n^-0.8 in groups of four of alternating sign");
        s.pinSine(1, "0.001852");
        s.pinSine(4, "0.001852");
        s.pinSine(22, "0.026847");
        s.pinSine(25, "0.029444");
        // n = 13 gives fraction (9/18)^1.5 ≈ 0.354 and B ≈ 0.010689.
        for (int n = 7; n <= 19; n += 3)
            s.b[n] = 0.001852 + (0.026847 - 0.001852) * std::pow((n - 4) / 18.0, 1.5);
        // Each group of 12 holds four grid harmonics: 28, 31 and 34 share 25's positive sign, and
        // 37 to 46 are negative.
        sineTail(
            s, j, 28, 799, [](double n) { return 0.029444 * std::pow(25.0 / n, 0.8); },
            [](int n) { return ((n - 25) / 12) % 2 == 0 ? 1.0 : -1.0; }, 0.8);
        return s;
    }
    case 22:
    {
        Spectrum s = start(22, {398, 798, false, true, evenOnly},
                           "even harmonics with alternating sign, rising as n^3 to the 24th and "
                           "falling as 1/n after it");
        s.pinSine(2, "-0.0002618914");
        s.pinSine(24, "0.036289");
        s.pinSine(26, "-0.01961161");
        // The envelope rises as the cube of n/24 below 24 (n = 12 gives about 0.004536) and falls
        // as 0.0196 * 26/n above it. (n - 24)/2 is exact for even n, so the sign alternates on
        // every even harmonic below 24 too, where a negative odd quotient leaves remainder -1.
        // Fixed {2, 24, 26, 798} leaves one of 395 candidates cleared.
        sineTail(
            s, j, 4, 798,
            [](double n) { return n < 24 ? 0.036289 * std::pow(n / 24.0, 3.0) : 0.0196 * (26.0 / n); },
            [](int n) { return ((n - 24) / 2) % 2 == 0 ? 1.0 : -1.0; }, 0.8);
        return s;
    }
    case 23:
    {
        Spectrum s = start(23, {768, 800, true, false, nullptr},
                           "strong fundamental with 3rd, 6th and 9th over an n^-1.2 tail");
        // Fixed set {1, 3, 800} leaves 765 wanted of 797 candidates, so the 32 weakest are
        // cleared.
        s.pin(1, "-0.004717", "0.107694");
        s.pin(3, "-0.008612", "0.063145");
        shape(s, j, {{2, 0.03}, {4, 0.025}, {5, 0.02}, {6, 0.05}, {7, 0.022}, {8, 0.018}, {9, 0.04}});
        tail(
            s, j, 10, 800, [](double n) { return 0.03 * std::pow(10.0 / n, 1.2); }, 10, 0.3);
        return s;
    }
    case 24:
    {
        Spectrum s = start(24, {437, 800, true, false, nullptr},
                           "piano: partials falling as n^-1.5 with the notches of a hammer striking "
                           "near 1/8.3 of the string");
        s.pin(1, "0.102952", "-0.106018");
        s.pin(2, "0.152563", "0.052615");
        tail(
            s, j, 3, 800,
            [](double n) {
                // |sin(pi n / 8.3)| dips near multiples of 8.3, and the 0.15 floor keeps those
                // harmonics present: n = 8 gives a factor of about 0.246.
                return 0.11 * std::pow(3.0 / n, 1.5) * (0.15 + 0.85 * std::fabs(std::sin(kPi * n / 8.3)));
            },
            31, 0.05);
        return s;
    }
    case 25:
    {
        Spectrum s = start(25, {617, 775, true, false, nullptr},
                           "vowel \"oo\": low first formant on harmonics 1-2, weak second formant near "
                           "the 6th and third near the 15th");
        s.pin(1, "0.253665", "0.097762");
        s.pin(2, "0.04892", "-0.161525");
        s.pin(3, "0.02636", "0.058332");
        shape(s, j, {{4, 0.02}, {5, 0.025}, {6, 0.03}, {7, 0.02}, {8, 0.012}, {9, 0.008}});
        // Above 40, values are scaled by a draw in [0.05, 1). Fixed {1, 2, 3, 775} leaves 613
        // wanted of 771 candidates.
        tail(
            s, j, 10, 775, [](double n) { return 0.006 * bump(n, 15, 3) + 0.005 * std::pow(10.0 / n, 2.0); },
            40, 0.05);
        return s;
    }
    case 26:
    {
        Spectrum s = start(26, {399, 737, true, false, nullptr},
                           "vowel \"ah\": first formant on the 2nd harmonic, second on the 3rd-4th, "
                           "third near the 7th-8th, weak fourth near the 12th");
        s.pin(1, "0.051466", "0.014556");
        s.pin(2, "0.225024", "-0.020578");
        shape(s, j,
              {{3, 0.12}, {4, 0.08}, {5, 0.03}, {6, 0.025}, {7, 0.045}, {8, 0.035}, {9, 0.015}, {10, 0.01}});
        // Fixed set {1, 2, 737} leaves 396 wanted of 734 candidates.
        tail(
            s, j, 11, 737, [](double n) { return 0.008 * std::pow(10.0 / n, 1.8) + 0.004 * bump(n, 12, 2); },
            20, 0.05);
        return s;
    }
    case 27:
        // Pins with more than six decimals, such as "-0.03064241", are marked for seven-digit
        // output; ones like "0.102138" are not.
        return complete(27, 8, 61,
                        {{2, "0.102138"},
                         {5, "-0.03064241"},
                         {14, "0.013363"},
                         {21, "-0.01171911"},
                         {35, "0.011895"},
                         {44, "-0.005304366"},
                         {52, "0.001027"},
                         {61, "-0.008535792"}},
                        true);
    case 28:
    {
        Spectrum s = start(28, {577, 798, true, false, nullptr},
                           "low-level spread: 2nd, 1st and 3rd over a slow n^-0.6 tail");
        s.pin(1, "-0.012812", "0.009995");
        s.pin(2, "0.025575", "0.004773");
        shape(s, j, {{3, 0.014}});
        // Fixed set {1, 2, 798} leaves 574 wanted of 795 candidates.
        tail(
            s, j, 4, 798, [](double n) { return 0.011 * std::pow(4.0 / n, 0.6); }, 4, 0.1);
        return s;
    }
    case 29:
    {
        Spectrum s = start(29, {42, 240, false, true, nullptr},
                           "fundamental plus clusters around 15, 30, 49, 67, 105, 128, 165, 198 and "
                           "239, alternating in sign and shrinking by 0.78 per cluster");
        s.pinSine(1, "0.144444");
        s.pinSine(14, "-0.02524134");
        s.pinSine(15, "-0.0248636");
        s.pinSine(16, "-0.02407407");
        const int centres[] = {30, 49, 67, 105, 128, 165, 198, 239};
        // Clusters 1 to 7 span centre - 2 to centre + 2, and the eighth runs 238..240. Each starts
        // at 0.0248 * 0.78^i, positive for odd i, and loses 4% of that start per step, so n = 28
        // gets 0.019344. With the four pins that makes 42 non-zero harmonics, the rule count.
        for (int i = 1; i <= 8; ++i)
        {
            // the last cluster stops at 240, the highest harmonic
            const int first = i == 8 ? 238 : centres[i - 1] - 2;
            const int last = std::min(centres[i - 1] + 2, 240);
            const double sign = i % 2 == 1 ? 1.0 : -1.0;
            for (int n = first; n <= last; ++n)
                s.b[n] = sign * 0.0248 * std::pow(0.78, i) * (1.0 - 0.04 * (n - first));
        }
        return s;
    }
    case 30:
    {
        Spectrum s = start(30, {740, 799, true, false, nullptr},
                           "electric bass picked near the bridge: dominant 3rd, n^-1.4 tail with "
                           "pickup comb notches");
        s.pin(3, "0.196188", "0.04912");
        s.pin(4, "0.071209", "-0.029575");
        shape(s, j, {{1, 0.07}, {2, 0.09}, {5, 0.06}, {6, 0.045}, {7, 0.05}, {8, 0.03}});
        tail(
            s, j, 9, 799,
            [](double n) {
                // |sin(0.21 pi n)| notches harmonics where 0.21 n is near an integer, and the 0.2
                // floor keeps them present: n = 100 gets exactly 0.2.
                return 0.045 * std::pow(9.0 / n, 1.4) * (0.2 + 0.8 * std::fabs(std::sin(kPi * n * 0.21)));
            },
            31, 0.3);
        return s;
    }
    case 31:
    {
        Spectrum s = start(31, {715, 800, true, false, nullptr},
                           "cello: body resonance on the 4th, then 3rd, 2nd, 5th; n^-1.1 tail with a "
                           "bridge hill near the 14th");
        s.pin(4, "0.052193", "-0.037383");
        s.pin(3, "0.033131", "0.008614");
        shape(s, j,
              {{1, 0.015},
               {2, 0.028},
               {5, 0.022},
               {6, 0.018},
               {7, 0.016},
               {8, 0.012},
               {9, 0.014},
               {10, 0.011}});
        // The bridge hill raises the 14th by a factor of 1.6; fixed {3, 4, 800} leaves 712 wanted
        // of 797 candidates.
        tail(
            s, j, 11, 800,
            [](double n) { return 0.012 * std::pow(10.0 / n, 1.1) * (1.0 + 0.6 * bump(n, 14, 3)); }, 21, 0.3);
        return s;
    }
    case 32:
        return complete(32, 6, 9, {{1, "1"}, {3, "0.5"}, {4, "0.3"}, {5, "0.1"}, {7, "0.3"}, {9, "0.2"}});
    case 34:
        return complete(34, 10, 212,
                        {{13, "0.108372"},
                         {34, "0.060342"},
                         {50, "0.043212"},
                         {63, "0.03313"},
                         {83, "0.025205"},
                         {107, "0.017365"},
                         {132, "0.012733"},
                         {157, "0.007537"},
                         {185, "0.004085"},
                         {212, "-0.0002543714"}},
                        true);
    case 35:
    {
        // All 534 non-multiples of 3 are wanted, so none is cut; pins 1 and 2 replace the computed
        // values.
        Spectrum s = step(35, 3, 534, 800);
        s.pin(1, "-0.00026", "-0.31831");
        s.pin(2, "-0.00026", "-0.159155");
        return s;
    }
    case 36:
    case 37:
    case 38:
    {
        // Pair 36 uses 4 steps and 600 harmonics up to 799, 37 uses 6 and 667 up to 800, 38 uses 8
        // and 700 up to 799. Each count equals the number of non-multiples of k up to 800.
        const int k = pair == 36 ? 4 : pair == 37 ? 6 : 8;
        const int count = pair == 36 ? 600 : pair == 37 ? 667 : 700;
        Spectrum s = step(pair, k, count, pair == 37 ? 800 : 799);
        s.pin(1, "-0.00026", "-0.31831");
        s.pin(3, "-0.00026", "-0.106103");
        return s;
    }
    case 39:
    {
        // Rules of 400 odd harmonics up to 799 keep every computed one; pins 1, 3 and 5 replace
        // their values with the literals.
        Spectrum s = pyramid(39, 4);
        s.pin(1, "-0.31857", "-0.318049");
        s.pin(3, "0.105843", "-0.106363");
        s.pin(5, "-0.063922", "-0.063401");
        return s;
    }
    case 40:
    {
        Spectrum s = pyramid(40, 6);
        s.pin(1, "-0.367726", "-0.211906");
        s.pin(3, "-0.000174", "-0.070735");
        s.pin(5, "0.073336", "-0.042742");
        return s;
    }
    case 41:
    {
        Spectrum s = pyramid(41, 8);
        s.pin(1, "-0.384364", "-0.158841");
        s.pin(3, "-0.022105", "-0.052998");
        s.pin(5, "0.013055", "-0.031885");
        return s;
    }
    case 42:
    {
        Spectrum s = pyramid(42, 16);
        s.pin(1, "-0.400128", "-0.07925");
        s.pin(3, "-0.039764", "-0.026428");
        s.pin(5, "-0.010699", "-0.015872");
        return s;
    }
    default:
        // Other pairs, including 6, get default rules with highest 0, which finalise rejects
        // because the protected harmonic 0 is never allowed.
        return start(pair, {}, "");
    }
}

} // namespace zarn::wavegen
