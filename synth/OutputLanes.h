#pragma once
// A routed voice group's outputs in lanes (PartLanes): filter 1, filter 2 and the amplifier
// of four voices side by side, on GroupLanes.h's ladder and amplifier lanes. Only
// VoiceGroup.cpp includes this, through PartLanes.h.
#include "synth/GroupLanes.h"

namespace zarn::render {

// Four voices' outputs side by side where filter slot 1 holds ladders in all four: filter 1,
// filter 2 (in lanes too where it holds ladders in all four, else voice by voice) and the
// amplifier of renderVoiceOutput, one voice per lane, for the general group loop. Between load() and store() the lanes hold the stage states and the amplifier's
// followers; every frame takes again what a route or an update step may have moved (the
// boosts, the modulation gains and pans, and the coefficients of ladders that took new ones).
struct OutputLanes
{
    LadderSampleLanes filters[CSynthVoice::kFilterSlots];
    int inLanes = 1; // the filter slots in lanes: 1, or 2 with filter 2's ladders
    FilterSlot* seconds[kLaneCount];
    AmpLanes amps;
    // coefficientsTaken of each ladder as its lane holds its coefficients
    uint32_t taken[CSynthVoice::kFilterSlots][kLaneCount];
    // the response whose mix each lane holds, -1 for none known (reloadTakenCoefficients)
    int32_t mixes[CSynthVoice::kFilterSlots][kLaneCount];
    bool boosting[CSynthVoice::kFilterSlots] = {}; // some ladder of the slot has its boost on
    // Bit k: filter slot k's ladders 1 to 3 follow ladder 0 (lead): the voices bring one
    // set of inputs and hold the same modulation, so only the lead is modulated and the
    // lanes take its coefficients for all four; the followers take what it left once they
    // stop following (release). leadTaken: the lead's count of coefficients taken then.
    unsigned following = 0;
    uint32_t leadTaken[CSynthVoice::kFilterSlots];
    // Bit k: filter slot k's ladders stand where their steps for input standIn[k] leave them
    // (at rest, or with every stage too small for its next step to move it), and standOut[k]
    // is what those steps gave with the coefficients the lanes hold: until the input or a
    // coefficient moves, each frame gives it again (standingLadder).
    unsigned standing = 0;
    Lanes standIn[CSynthVoice::kFilterSlots];
    Lanes standOut[CSynthVoice::kFilterSlots];

    static bool fit(CSynthVoice* const (&voices)[kLaneCount])
    {
        for (const CSynthVoice* voice : voices)
            if (!isLadder(voice->filterSlots[0].type))
                return false;
        return true;
    }
    void point(CSynthVoice* const (&voices)[kLaneCount])
    {
        inLanes = 2;
        for (int i = 0; i < kLaneCount; ++i)
        {
            seconds[i] = &voices[i]->filterSlots[1];
            inLanes = isLadder(seconds[i]->type) ? inLanes : 1;
        }
        for (int k = 0; k < inLanes; ++k)
        {
            CMoogLadder* ladders[kLaneCount];
            for (int i = 0; i < kLaneCount; ++i)
                ladders[i] = &voices[i]->filterSlots[k].ladder;
            filters[k].point(ladders);
        }
        for (int i = 0; i < kLaneCount; ++i)
            amps.amps[i] = &voices[i]->amp;
    }
    // Whether filter slot k's ladders can follow ladder 0 this frame (their voices bring one
    // cutoff offset, sameOffsets); if so they do, and the caller modulates only ladder 0.
    [[gnu::always_inline]] bool lead(int k)
    {
        const unsigned bit = 1u << k;
        if (k >= inLanes)
            return false;
        const CMoogLadder& first = *filters[k].ladders[0];
        bool same = true;
        for (int i = 1; i < kLaneCount; ++i)
            same = same && sameBits(filters[k].ladders[i]->resonanceMod, first.resonanceMod);
        if (!same || (following & bit))
            return same;
        for (int i = 1; i < kLaneCount; ++i)
            if (!filters[k].ladders[i]->modulatesAs(first))
                return false;
        following |= bit;
        leadTaken[k] = first.coefficientsTaken;
        return true;
    }
    // The followers of filter slot k take what the lead's modulation left.
    [[gnu::always_inline]] void release(int k)
    {
        const unsigned bit = 1u << k;
        if (!(following & bit))
            return;
        following &= ~bit;
        for (int i = 1; i < kLaneCount; ++i)
            filters[k].ladders[i]->followModulation(*filters[k].ladders[0], leadTaken[k]);
        // the lanes hold the lead's mix: the next reload takes each lane's again
        for (int i = 0; i < kLaneCount; ++i)
            mixes[k][i] = -1;
    }
    void releaseAll()
    {
        for (int k = 0; k < CSynthVoice::kFilterSlots; ++k)
            release(k);
    }

    [[gnu::always_inline]] void load()
    {
        standing = 0;
        for (int k = 0; k < inLanes; ++k)
        {
            filters[k].load();
            if (following & (1u << k))
                filters[k].spreadFirstCoefficients();
            boosting[k] = false;
            for (int i = 0; i < kLaneCount; ++i)
            {
                taken[k][i] = filters[k].ladders[i]->coefficientsTaken;
                mixes[k][i] = -1;
                boosting[k] = boosting[k] || filters[k].ladders[i]->boostOn;
            }
        }
        amps.load();
    }
    [[gnu::always_inline]] void store()
    {
        for (int k = 0; k < inLanes; ++k)
            filters[k].store();
        amps.store();
    }

    // Filter slot k's boosts and coefficients as this frame's update steps left them. Only a
    // ladder with its boost on moves its boost (boostOn stands still within a sub-block).
    [[gnu::always_inline]] void takeLadders(int k)
    {
        LadderSampleLanes& filter = filters[k];
        unsigned moved = 0;
        const int takers = (following & (1u << k)) ? 1 : kLaneCount;
#pragma GCC unroll 4
        for (int i = 0; i < takers; ++i)
        {
            const uint32_t now = filter.ladders[i]->coefficientsTaken;
            moved |= now != taken[k][i] ? 1u << i : 0u;
            taken[k][i] = now;
        }
        if (boosting[k]) [[unlikely]]
        {
            bool boosted = false;
#pragma GCC unroll 4
            for (int i = 0; i < kLaneCount; ++i)
                boosted |= !sameBits(filter.ladders[i]->refreshBoost(), filter.boostGain[i]);
            if (boosted)
            {
                filter.boostGain = lanesOf(filter.ladders, &CMoogLadder::boostGain);
                standing &= ~(1u << k);
            }
        }
        if (moved != 0)
            standing &= ~(1u << k);
        if (takers == 1)
        {
            if (moved != 0)
                filter.spreadFirstCoefficients();
            return;
        }
        if (moved != 0)
        {
            filter.reloadTakenCoefficients(mixes[k]);
            // a ladder that took coefficients holds its response's mix
#pragma GCC unroll 4
            for (int i = 0; i < kLaneCount; ++i)
                mixes[k][i] = (moved & (1u << i)) ? filter.ladders[i]->filterType : mixes[k][i];
        }
    }
    // The amplifiers' targets, modulation gains and pans of this frame.
    [[gnu::always_inline]] void takeAmps(const FrameInputs& in)
    {
        bool ampsMoved = false;
#pragma GCC unroll 4
        for (int i = 0; i < kLaneCount; ++i)
        {
            CVoiceAmp& amp = *amps.amps[i];
            amp.gainTarget = in.ampGain;
            amp.panTarget = in.ampPan;
            const double modGain = amp.refreshModGain();
            const bool gainMoved = !sameBits(modGain, amps.modGain[i]);
            const bool panMoved = !sameBits(amp.panMod, amps.panMod[i]);
            ampsMoved |= gainMoved | panMoved;
        }
        if (ampsMoved) [[unlikely]]
        {
            amps.modGain = lanesOf(amps.amps, &CVoiceAmp::modGain);
            amps.panMod = lanesOf(amps.amps, &CVoiceAmp::panMod);
        }
        amps.retarget(in.ampGain, in.ampPan);
    }

    // The frame's drives and velocity normaliser where the levels move; a ladder that stood
    // gives its output at the new drive.
    [[gnu::always_inline]] void takeLevels(const Levels& levels)
    {
        for (int k = 0; k < inLanes; ++k)
        {
            const double drive = levels.drive[k];
            LadderSampleLanes& filter = filters[k];
            if (sameBits(filter.outputGain[0], drive) && sameBits(filter.outputGain[1], drive) &&
                sameBits(filter.outputGain[2], drive) && sameBits(filter.outputGain[3], drive))
                continue;
            filter.outputGain = Lanes{drive, drive, drive, drive};
            standing &= ~(1u << k);
        }
        amps.takeNormaliser(levels.velocityNormaliser);
    }

    // Filter slot k's ladders in lanes for input x. Ladders whose steps leave their stages as
    // they are give the same output again for as long as the input and coefficients stand.
    [[gnu::target("avx2"), gnu::always_inline]] Lanes standingLadder(int k, Lanes x)
    {
        using Bits = int64_t __attribute__((vector_size(kLaneCount * sizeof(int64_t))));
        const auto differ = [](Lanes a, Lanes b) __attribute__((always_inline, target("avx2")))
        {
            const __m256i bits =
                reinterpret_cast<__m256i>(reinterpret_cast<Bits>(a) ^ reinterpret_cast<Bits>(b));
            return _mm256_testz_si256(bits, bits) == 0;
        };
        const unsigned bit = 1u << k;
        LadderSampleLanes& filter = filters[k];
        if ((standing & bit) && !differ(x, standIn[k]))
            return standOut[k];
        standing &= ~bit;
        // Only ladders that nothing feeds (+0 in) are looked at: fed ones seldom stand.
        if (differ(x, Lanes{}))
            return filter.ladder(x);
        // copied lane by lane: a copy of the array may become a call
        const Lanes before[4] = {filter.z1[0], filter.z1[1], filter.z1[2], filter.z1[3]};
        const Lanes y = filter.ladder(x);
        bool stands = true;
        for (int s = 0; s < 4; ++s)
            stands = stands && !differ(filter.z1[s], before[s]);
        standing |= stands ? bit : 0u;
        standIn[k] = x;
        standOut[k] = y;
        return y;
    }

    // One frame of the four voices from their filter inputs (runs' in1, in2, or with
    // sumsInLanes their sums of the runs' samples) and amplitude envelopes: filtered1 and
    // filtered2 into the runs, the amplifier's sides into left and right. Bit i of the result:
    // voice i ran away (a side not finite).
    [[gnu::target("avx2"), gnu::always_inline]] unsigned render(const FrameInputs& in, VoiceRun* runs,
                                                                bool sumsInLanes, double (&left)[kLaneCount],
                                                                double (&right)[kLaneCount])
    {
        // What processSample and process take afresh each sample, each vector formed again only
        // where a lane moved: a wide read of narrow writes waits for them to reach the cache.
        for (int k = 0; k < inLanes; ++k)
            takeLadders(k);
        takeAmps(in);
        if (in.levelsMove)
            takeLevels(in.levels);

        const Lanes zero = {};
        Lanes in1;
        Lanes in2;
        if (sumsInLanes)
        {
            Lanes samples[CSynthVoice::kOscSlots];
            for (int s = 0; s < CSynthVoice::kOscSlots; ++s)
                samples[s] =
                    Lanes{runs[0].samples[s], runs[1].samples[s], runs[2].samples[s], runs[3].samples[s]};
            runShared([&]() __attribute__((always_inline)) { sumFilterInputs(samples, in, in1, in2); });
        }
        else
        {
            in1 = Lanes{runs[0].in1, runs[1].in1, runs[2].in1, runs[3].in1};
            in2 = Lanes{runs[0].in2, runs[1].in2, runs[2].in2, runs[3].in2};
        }
        const Lanes ampEnv = {runs[0].sources.ampEnv, runs[1].sources.ampEnv, runs[2].sources.ampEnv,
                              runs[3].sources.ampEnv};
        const Lanes filtered1 = standingLadder(0, in1);
        const Lanes input2 = in.fil1ToFil2 ? in2 + filtered1 : in2;
        Lanes filtered2;
        if (inLanes == 2)
        {
            filtered2 = standingLadder(1, input2);
        }
        else
        {
            double second[kLaneCount];
            for (int i = 0; i < kLaneCount; ++i)
                second[i] = runFilter(*seconds[i], input2[i]);
            filtered2 = Lanes{second[0], second[1], second[2], second[3]};
        }
        const Lanes ampInput =
            ((in.fil1ToAmp ? filtered1 : zero) + (in.fil2ToAmp ? filtered2 : zero)) * ampEnv;
        Lanes l;
        Lanes r;
        amps.process(ampInput, l, r);
        for (int i = 0; i < kLaneCount; ++i)
        {
            runs[i].filtered1 = filtered1[i];
            runs[i].filtered2 = filtered2[i];
            left[i] = l[i];
            right[i] = r[i];
        }
        // x - x is +0 for a finite x and NaN otherwise.
        const Lanes finite = (l - l) + (r - r);
        return static_cast<unsigned>(_mm256_movemask_pd(reinterpret_cast<__m256d>(finite != zero)));
    }
};

[[gnu::target("avx2"), gnu::noinline]] static unsigned
renderOutputLanes(OutputLanes& group, const FrameInputs& in, VoiceRun* runs, bool sumsInLanes,
                  double (&left)[kLaneCount], double (&right)[kLaneCount])
{
    return group.render(in, runs, sumsInLanes, left, right);
}

} // namespace zarn::render
