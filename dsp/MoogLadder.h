#pragma once
// Four-pole ladder of TPT one-pole stages with zero-delay global feedback:
//   sigma = sum(stage_i.z1 * beta_i);  u = (x - K sigma) / (1 + K G^4)
//   y = (A u + B y1 + C y2 + D y3 + E y4) * outputGain * boost
// Six responses from the mix weights (LP24, LP12, BP24, BP12, HP24, HP12); K in 0..3.96;
// no saturation at any steady level: only a loud feedback term K sigma loses level (soften).

#include "dsp/CurveKernels.h"
#include "dsp/CurveMemo.h"
#include "dsp/ExpGain.h"
#include "dsp/Filter.h"
#include "dsp/VAOnePoleFilter.h"
#include "dsp/ZeroBits.h"

#include <cstdint>

namespace zarn {
// Weights of the input u and the four stage outputs per response (LP24, LP12, BP24, BP12,
// HP24, HP12).
struct CLadderMix
{
    double a, b, c, d, e;
};
inline constexpr CLadderMix kLadderMixes[6] = {
    {0, 0, 0, 0, 1}, {0, 0, 1, 0, 0}, {0, 0, 4, -8, 4}, {0, 2, -2, 0, 0}, {1, -4, 6, -4, 1}, {1, -2, 1, 0, 0},
};

// The cutoff step's results (effective cutoff and prewarped gain) for its inputs: offset in
// semitones, unmodulated cutoff and rate, bit for bit. The next voice that brings the inputs
// the last one brought skips the step; so does the next voice group's lead (the ladder its
// others follow, one step a frame) that brings those of the last group's lead frame by frame,
// replayed through a ring (see CReplayStore). Other steps keep no ring: theirs would cost each
// step for nothing. The same ladder of every voice shares one.
class CLadderStepMemo
{
public:
    struct Key
    {
        double semitones;
        double control;
        double rate;
        bool keyed; // false: the empty entries, which no request meets
        bool operator==(const Key& other) const
        {
            return keyed == other.keyed && sameBits(semitones, other.semitones) &&
                   sameBits(control, other.control) && sameBits(rate, other.rate);
        }
    };
    struct Step
    {
        double cutoff;
        double gain;
    };

    // replay: a group lead's step (see above).
    bool find(const Key& key, Step& step, bool replay)
    {
        return store.findLast(key, step) || (replay && store.findNext(key, step));
    }
    void add(const Key& key, const Step& step, bool replay)
    {
        if (replay)
            store.add(key, step);
        else
            store.keepLast(key, step);
    }

private:
    CReplayStore<Key, Step> store{Key{0.0, 0.0, 0.0, false}};
};

// Stage gains and feedback normalisation for one prewarped gain g and resonance K; the
// same ladder of every voice shares one (see CurveMemo.h for why equal keys are safe).
struct CLadderCoefficients
{
    double g = -1.0;
    double K = -1.0;
    double G = 0.0;
    double beta1 = 0.0, beta2 = 0.0, beta3 = 0.0, beta4 = 0.0;
    double alpha0 = 1.0;

    void compute(double gIn, double KIn);
    // compute()'s steps, for doubles or lanes of them.
    template <class V>
    [[gnu::always_inline]] static void computeSteps(V g, V K, V& G, V& beta1, V& beta2, V& beta3, V& beta4,
                                                    V& alpha0)
    {
        const V one = splat<V>(1.0);
        G = g / (one + g);
        const V onePlusG = one + g;
        beta1 = G * G * G / onePlusG;
        beta2 = G * G / onePlusG;
        beta3 = G / onePlusG;
        beta4 = one / onePlusG;
        alpha0 = one / (one + K * G * G * G * G);
    }

    // The shared cutoff steps of the ladders that share these (null: none).
    CLadderStepMemo* steps = nullptr;
};

} // namespace zarn

class CMoogLadder : public Cfilter
{
public:
    // K = 4 puts the poles on the unit circle and the ladder then grows without bound; a
    // modulated resonance stops at the panel's highest, the resonance control's 0.99.
    static constexpr double kHighestResonance = 4.0 * 0.99;
    // A resonance modulated from sample to sample (the ladder's own output into its
    // resonance) can pump the loop far beyond any steady level: the feedback term K sigma
    // loses level above kSoftFrom, bending towards kSoftCeiling (zarn::softCeiling). A steady
    // K of 3.96 gives about 100 times the input's resonant part, so three full-level
    // oscillators at +12 dB stay below the bend.
    static constexpr double kSoftFrom = 1000.0;
    static constexpr double kSoftCeiling = 1400.0;

    // The feedback term as the loop takes it; NaN stays NaN.
    static double soften(double feedback);

    CMoogLadder();

    // ---- any thread that applies controls ----
    void setGainDb(double dB);
    // The level in dB and its range: modulation moves it no further (zarn::CExpGain::holdWithin).
    void holdModulatedLevel(double levelDb, double lowestDb, double highestDb)
    {
        boost.holdWithin(levelDb, lowestDb, highestDb);
    }
    void setCutoffMod(double semitones) { cutoffOffsetSemitones = semitones; }
    void setResonance(double value) { resonanceControl = 4.0 * value; }

    // ---- audio thread: no allocation, no lock, no I/O ----
    // Cutoff, K, stage coefficients and output mix; run after inputs change, before process.
    void update() override { updateCoefficients(); }
    double process(double x) override { return processSample(x); }
    void reset() override;
    // The bodies of update() and process(), non-virtual so the voice loop inlines them.
    [[gnu::always_inline]] void updateCoefficients()
    {
        updateInputs();
        updateFromInputs();
    }
    // updateCoefficients() in two steps, so that a group of ladders can take the cutoff
    // steps between them in lanes (see takeCoefficients): the offset in
    // semitones, the cutoff and K from the inputs, then the rest.
    [[gnu::always_inline]] void updateInputs()
    {
        cutoffModSemitones = 96.0 * cutoffMod + cutoffOffsetSemitones;
        Cfilter::cutoffControl = cutoffInput;
        double K = 4.0 * resonanceMod + resonanceControl;
        if (K > kHighestResonance)
            K = kHighestResonance;
        if (!(K >= 0.0))
            K = 0.0; // also a NaN resonance
        resonanceK = K;
    }
    // replay: this ladder leads a voice group's (see zarn::CLadderStepMemo).
    [[gnu::always_inline]] void updateFromInputs(bool replay = false) { takeGain(cutoffStep(replay)); }
    // A group lead's updateFromInputs(true) where the shared steps hold its cutoff step;
    // false, with nothing taken, where they miss: the group's lanes then take the step
    // (zarn::CLadderLaneSteps) and hand it to takeLeadStep.
    [[gnu::always_inline]] bool updateFromSharedSteps()
    {
        zarn::CLadderStepMemo::Step step;
        if (sharedCoefficients == nullptr || sharedCoefficients->steps == nullptr ||
            !sharedCoefficients->steps->find(stepKey(), step, true))
            return false;
        cutoff = step.cutoff;
        takeGain(step.gain);
        return true;
    }
    // The rest of a lead's updateFromInputs(true) for the cutoff step and the coefficients
    // its lanes took, which the shared steps keep for the next group's lead.
    void takeLeadStep(double stepCutoff, double g, double G, double beta1, double beta2, double beta3,
                      double beta4, double newAlpha0);
    // The coefficients for the prewarped gain g and this ladder's K (resonanceK), from its own
    // rebuild or from a group's lanes (CLadderCoefficients::computeSteps).
    [[gnu::always_inline]] void takeCoefficients(double g, double G, double beta1, double beta2, double beta3,
                                                 double beta4, double newAlpha0)
    {
        coefficientsGain = g;
        coefficientsK = resonanceK;
        stage1.alpha = G;
        stage2.alpha = G;
        stage3.alpha = G;
        stage4.alpha = G;
        stage1.beta = beta1;
        stage2.beta = beta2;
        stage3.beta = beta3;
        stage4.beta = beta4;
        alpha0 = newAlpha0;
        takeMix();
        ++coefficientsTaken;
    }
    // Whether this ladder holds, bit for bit, `lead`'s modulation inputs and what its cutoff
    // and coefficient steps left, on the same memos: then the same modulation leaves both the
    // same, and this one takes the shared steps (CLadderStepMemo) that lead's left, never
    // its own caches.
    bool modulatesAs(const CMoogLadder& lead) const;
    // What lead's modulation left since its count of coefficients taken was leadTaken, for a
    // ladder that modulated as lead (modulatesAs) and brought lead's inputs all along; its
    // count moves on as lead's did.
    void followModulation(const CMoogLadder& lead, uint32_t leadTaken);

    [[gnu::always_inline]] double processSample(double x)
    {
        refreshBoost();
        double z1[4] = {stage1.z1, stage2.z1, stage3.z1, stage4.z1};
        const double alpha[4] = {stage1.alpha, stage2.alpha, stage3.alpha, stage4.alpha};
        const double beta[4] = {stage1.beta, stage2.beta, stage3.beta, stage4.beta};
        double feedback = feedbackSteps(z1, beta, resonanceK);
        if (!(feedback <= kSoftFrom && feedback >= -kSoftFrom))
            feedback = soften(feedback);
        const double y =
            stageSteps(x, feedback, z1, alpha, alpha0, mixA, mixB, mixC, mixD, mixE, outputGain, boostGain);
        stage1.z1 = z1[0];
        stage2.z1 = z1[1];
        stage3.z1 = z1[2];
        stage4.z1 = z1[3];
        return y;
    }
    // processSample's steps for a double or lanes of them (one ladder per lane; GCC vectors),
    // in two parts around the bend of a loud feedback term (soften), which each number type
    // tests its own way. z1, alpha and beta: the four stages' states and gains.
    // The feedback term K sigma from the stages' states.
    template <class V>
    [[gnu::always_inline]] static V feedbackSteps(const V (&z1)[4], const V (&beta)[4], V resonanceK)
    {
        const V sigma = z1[0] * beta[0] + z1[1] * beta[1] + z1[2] * beta[2] + z1[3] * beta[3];
        return resonanceK * sigma;
    }
    // The input through the four stages against the feedback term, and the response's mix.
    template <class V>
    [[gnu::always_inline]] static V stageSteps(V x, V feedback, V (&z1)[4], const V (&alpha)[4], V alpha0,
                                               V mixA, V mixB, V mixC, V mixD, V mixE, V outputGain,
                                               V boostGain)
    {
        const V u = (x - feedback) * alpha0;
        const V y1 = CVAOnePoleFilter::lowPassStep(u, z1[0], alpha[0]);
        const V y2 = CVAOnePoleFilter::lowPassStep(y1, z1[1], alpha[1]);
        const V y3 = CVAOnePoleFilter::lowPassStep(y2, z1[2], alpha[2]);
        const V y4 = CVAOnePoleFilter::lowPassStep(y3, z1[3], alpha[3]);
        return (mixA * u + mixB * y1 + mixC * y2 + mixD * y3 + mixE * y4) * outputGain * boostGain;
    }

    // The boost processSample applies, into boostGain: an owner that runs the stages itself
    // over samples with the boost inputs still takes it once.
    [[gnu::always_inline]] double refreshBoost()
    {
        boostGain = boost.gainFor(boostOn, boostAmount);
        return boostGain;
    }

    CVAOnePoleFilter stage1, stage2, stage3, stage4;
    // The owner writes the unmodulated cutoff here; update() copies it into the base.
    // Both names address the one value, so either way of writing it is heard.
    union
    {
        double cutoffInput = 0.0;
        double cutoffControl;
    };
    double resonanceControl = 0.0; // 4 x setResonance value
    double alpha0 = 1.0;
    double resonanceK = 0.0;
    double resonanceMod = 0.0; // adds 4 x its value to K
    double outputGain = 1.0;
    double mixA = 0.0, mixB = 0.0, mixC = 0.0, mixD = 0.0, mixE = 1.0;
    double cutoffOffsetSemitones = 0.0;
    double boostGain = 1.0;
    double boostAmount = 0.0;
    bool boostOn = false;
    double cutoffMod = 0.0; // 96 semitones per unit
    // Counts the coefficients taken (takeCoefficients): an owner that holds copies of them
    // (a group's lanes) copies them again only when the count moved.
    uint32_t coefficientsTaken = 0;
    // Owner's setup: coefficients shared with the same ladder of the other voices (may be null).
    zarn::CLadderCoefficients* sharedCoefficients = nullptr;

private:
    // Effective cutoff and prewarped gain for the inputs; a function of cutoffModSemitones,
    // cutoffControl and sampleRate alone, so a voice that brings the inputs an earlier voice
    // brought takes its results (CLadderStepMemo).
    [[gnu::always_inline]] zarn::CLadderStepMemo::Key stepKey() const
    {
        return {cutoffModSemitones, cutoffControl, sampleRate, true};
    }
    [[gnu::always_inline]] double cutoffStep(bool replay)
    {
        zarn::CLadderStepMemo* steps = sharedCoefficients ? sharedCoefficients->steps : nullptr;
        const zarn::CLadderStepMemo::Key key = stepKey();
        zarn::CLadderStepMemo::Step step;
        if (steps && steps->find(key, step, replay))
        {
            cutoff = step.cutoff;
            return step.gain;
        }
        updateCutoff();
        const double g = prewarpedGain();
        if (steps)
            steps->add(key, {cutoff, g}, replay);
        return g;
    }
    // The coefficients for the prewarped gain g, unless they stand.
    [[gnu::always_inline]] void takeGain(double g)
    {
        if (g == coefficientsGain && resonanceK == coefficientsK && filterType == coefficientsType)
            return;
        rebuildCoefficients(g);
    }
    // Inline: a modulated ladder takes it every sample, mostly copying shared coefficients.
    void rebuildCoefficients(double g);
    [[gnu::always_inline]] void takeMix();

    zarn::CExpGain boost{24.0};
    // Where a ladder with no shared coefficients keeps its own: a member, as a fresh local
    // would be initialised field by field on every rebuild.
    zarn::CLadderCoefficients ownCoefficients;
    // Coefficients are rebuilt only when the prewarped gain, K or the response moved.
    double coefficientsGain = -1.0;
    double coefficientsK = -1.0;
    int32_t coefficientsType = -1;
};

// ---- audio thread: no allocation, no lock, no I/O ----
inline void CMoogLadder::rebuildCoefficients(double g)
{
    const double K = resonanceK;
    zarn::CLadderCoefficients& c = sharedCoefficients ? *sharedCoefficients : ownCoefficients;
    if (!(g == c.g && K == c.K))
        c.compute(g, K);
    takeCoefficients(g, c.G, c.beta1, c.beta2, c.beta3, c.beta4, c.alpha0);
}

// Only the response picks the mix: a moving cutoff keeps it.
[[gnu::always_inline]] inline void CMoogLadder::takeMix()
{
    if (filterType == coefficientsType)
        return;
    coefficientsType = filterType;
    const zarn::CLadderMix& mix = zarn::kLadderMixes[(filterType >= 0 && filterType <= 5) ? filterType : 0];
    mixA = mix.a;
    mixB = mix.b;
    mixC = mix.c;
    mixD = mix.d;
    mixE = mix.e;
}
