#pragma once
// The lanes of a voice group's parts path (VoiceGroup::runParts): only VoiceGroup.cpp
// includes it, after VoiceGroup.h. Lane vectors pass by value only between AVX2 functions
// here (see Lanes.h).
#pragma GCC diagnostic ignored "-Wpsabi"

#include "synth/OutputLanes.h"
#include "synth/RenderPath.h"
#include "synth/VoiceGroup.h"

namespace zarn {

using namespace render;

// A wave slot's lanes from the parts, which are not AVX2 code themselves: a frame's step
// alone, and the samples of a frame stepped over.
[[gnu::target("avx2"), gnu::noinline]] static void skipWaveLanes(WaveLanes& group, Lanes& at)
{
    at = group.step();
}
[[gnu::target("avx2"), gnu::noinline]] static void owedWaveSamples(const WaveLanes& group, const Lanes& at,
                                                                   double (&out)[kLaneCount])
{
    const Lanes sample = group.samplesAt(at);
    for (int i = 0; i < kLaneCount; ++i)
        out[i] = sample[i];
}

// The per-voice routes of four voices that run the same routes, each into an input of its
// own (distinctInputs), fed side by side: each route's values of the four voices as
// feedVoiceRoutes takes them, route after route.
struct RouteLanes
{
    int count = 0;
    double amounts[CModMatrix::kRoutes];
    const double* shares[CModMatrix::kRoutes]; // null: the voices' own sources
    const double* sources[CModMatrix::kRoutes][kLaneCount];
    double* destinations[CModMatrix::kRoutes][kLaneCount];

    // Whether the four runs' routes fit; if so they are taken.
    bool fit(const VoiceRun* runs)
    {
        count = runs[0].routeCount;
        bool fits = zarn::lanesSelected();
        for (int i = 0; i < kLaneCount; ++i)
            fits = fits && runs[i].distinctInputs && runs[i].routeCount == count;
        for (int k = 0; k < count && fits; ++k)
        {
            const VoiceRoute& first = runs[0].routes[k];
            amounts[k] = first.amount;
            shares[k] = first.source == nullptr ? first.shares : nullptr;
            for (int i = 0; i < kLaneCount; ++i)
            {
                const VoiceRoute& route = runs[i].routes[k];
                fits = fits && sameBits(route.amount, first.amount) &&
                       (route.source == nullptr) == (first.source == nullptr) &&
                       (route.source != nullptr || route.shares == first.shares);
                sources[k][i] = route.source;
                destinations[k][i] = route.destination;
            }
        }
        return fits;
    }
};
[[gnu::target("avx2"), gnu::noinline]] static void feedRouteLanes(const RouteLanes& routes, int frame)
{
    for (int k = 0; k < routes.count; ++k)
    {
        Lanes value;
        if (routes.shares[k] != nullptr)
        {
            value = everyLane(routes.shares[k][frame]);
        }
        else
        {
            const Lanes a = everyLane(routes.amounts[k]);
            const double* const(&from)[kLaneCount] = routes.sources[k];
            const Lanes source = {*from[0], *from[1], *from[2], *from[3]};
            runShared([&]() __attribute__((always_inline)) { value = CModRoute::law(a, source); });
        }
        value = Lanes{} + value; // what adding to the cleared input gives
        for (int i = 0; i < kLaneCount; ++i)
            *routes.destinations[k][i] = value[i];
    }
}

// The lanes the parts take through a run of frames: four voices' wavetable slots (plain
// mode) and FM slot (see FmLanes), read in lanes in the frames with no update step
// in the slot while all four render; their LFOs while a route hears them, in the frames with
// no update step in them where all four voices are active; the cutoff steps of filter slots
// that hold ladders in all four voices; and the voices' outputs (OutputLanes) where filter 1
// holds ladders in all four.
template <int kCount, bool kRouted>
struct VoiceGroup<kCount, kRouted>::PartLanes
{
    WaveLanes waves[CSynthVoice::kOscSlots];
    FmLanes fms;
    WaveLanes lfos;
    OutputLanes outputs;
    RouteLanes routes;
    bool routesFit = false;
    bool outputsFit = false;
    bool outputsLoaded = false;
    bool wavesFit[CSynthVoice::kOscSlots] = {};
    int fmSlot = -1;
    bool lfosFit = false;
    unsigned ladderSlots = 0;
    LadderPeriods periods[CSynthVoice::kFilterSlots];
    bool wavesLoaded[CSynthVoice::kOscSlots] = {};
    bool fmsLoaded = false;
    bool lfosLoaded = false;
    bool allLive = false; // this frame: all four voices render
    double read[kLaneCount];
    // Bit s: nothing reads wavetable slot s's samples through the run (no filter input, no
    // route) but the run's end, which takes the last frame's: its lanes read the table only
    // where its samples are asked for (payOwed).
    unsigned unheard = 0;
    // Bit s: the samples of the last frame slot s's lanes stepped over, read at skippedAt[s],
    // are still owed to the voices.
    unsigned owed = 0;
    Lanes skippedAt[CSynthVoice::kOscSlots];

    // The wavetable slots (bit s) whose samples nothing but the run's end reads.
    static unsigned unheardSlots(const CVelmorSynthi& synth, const FrameInputs& inputs)
    {
        unsigned slots = 0;
        for (int s = 0; s < CSynthVoice::kOscSlots; ++s)
            if (!inputs.toFilter1[s] && !inputs.toFilter2[s] && !synth.modMatrix->reads(synth.oscOutputs[s]))
                slots |= 1u << s;
        return slots;
    }
    // levelsMove: the slots' volumes move through the run (FrameInputs::levelsMove).
    [[gnu::always_inline]] void fit(VoiceRun* runs, bool lfo1Heard, unsigned unheardSlots, bool levelsMove)
    {
        unheard = unheardSlots;
        for (WaveLanes& slot : waves)
            slot.levelFollowed = levelsMove;
        fms.levelFollowed = levelsMove;
        if constexpr (kCount == kLaneCount)
        {
            for (int s = 0; s < CSynthVoice::kOscSlots; ++s)
            {
                bool fits = zarn::lanesSelected();
                for (int i = 0; i < kLaneCount; ++i)
                {
                    OscillatorSlot& slot = runs[i].voice->oscSlots[s];
                    waves[s].oscs[i] = &slot.waveTableOsc;
                    fits = fits && slot.type == zarn::kOscWaveTable;
                }
                wavesFit[s] = fits && waves[s].plain();
            }
            for (int s = 0; s < CSynthVoice::kOscSlots && zarn::lanesSelected() && fmSlot < 0; ++s)
            {
                bool all = true;
                for (int i = 0; i < kLaneCount; ++i)
                {
                    OscillatorSlot& slot = runs[i].voice->oscSlots[s];
                    fms.fms[i] = &slot.fmOsc;
                    all = all && slot.type == zarn::kOscFM;
                }
                if (all && fms.fit())
                    fmSlot = s;
            }
            lfosFit = zarn::lanesSelected() && lfo1Heard;
            for (int i = 0; i < kLaneCount; ++i)
            {
                lfos.oscs[i] = &runs[i].voice->lfo1;
                lfosFit = lfosFit && !lfos.oscs[i]->boostOn;
            }
            lfosFit = lfosFit && lfos.plain();
            CSynthVoice* voices[kLaneCount];
            for (int i = 0; i < kLaneCount; ++i)
                voices[i] = runs[i].voice;
            outputsFit = zarn::lanesSelected() && OutputLanes::fit(voices);
            if (outputsFit)
                outputs.point(voices);
        }
        if constexpr (kRouted && kCount == kLaneCount)
        {
            routesFit = routes.fit(runs);
            for (int k = 0; k < CSynthVoice::kFilterSlots && zarn::lanesSelected(); ++k)
            {
                bool all = true;
                for (int i = 0; i < kLaneCount; ++i)
                    all = all && isLadder(runs[i].voice->filterSlots[k].type);
                ladderSlots |= all ? 1u << k : 0u;
            }
        }
        for (int k = 0; k < CSynthVoice::kFilterSlots; ++k)
            if (ladderSlots & (1u << k))
            {
                CMoogLadder* ladders[kLaneCount];
                for (int i = 0; i < kLaneCount; ++i)
                    ladders[i] = &runs[i].voice->filterSlots[k].ladder;
                periods[k].take(ladders);
            }
    }

    // One kind of lanes through a frame: loaded when first used and rendered into read when
    // used, handed back to the voices when not. True when rendered.
    template <class Group>
    [[gnu::always_inline]] bool frame(Group& group, bool& loaded, bool used)
    {
        if (used)
        {
            if (!loaded)
                loadGroupLanes(group);
            loaded = true;
            renderGroupLanes(group, read);
            return true;
        }
        if (loaded)
            storeGroupLanes(group);
        loaded = false;
        return false;
    }

    // The voices' LFO samples of this frame into read; true when read.
    [[gnu::always_inline]] bool readLfos(const VoiceRun* runs, bool lfo1Still)
    {
        bool used = lfosFit && lfo1Still;
        for (int i = 0; i < kCount && used; ++i)
            used = runs[i].voice->isActive();
        return frame(lfos, lfosLoaded, used);
    }

    // The slots read in lanes this frame into the voices' samples; gives laneRead (see
    // renderOscillatorsAs). Read once the routes are fed (see frameParts), though no route
    // feeds a slot read in lanes: its frames have no update step.
    [[gnu::always_inline]] unsigned readOscillators(VoiceRun* runs, const FrameInputs& inputs)
    {
        unsigned laneRead = 0;
        for (int s = 0; s < CSynthVoice::kOscSlots; ++s)
        {
            if (wavesFit[s] && allLive && inputs.oscStill[s])
            {
                readWaveSlot(runs, s, inputs);
                laneRead |= 1u << s;
                continue;
            }
            payOwed(runs, s);
            frame(waves[s], wavesLoaded[s], false);
        }
        if (fmSlot >= 0 && allLive && inputs.oscStill[fmSlot])
        {
            readFmSlot(runs, inputs);
            laneRead |= 1u << fmSlot;
        }
        else
        {
            frame(fms, fmsLoaded, false);
        }
        return laneRead;
    }

    // Wavetable slot s (wavesFit) read in lanes this frame, or only stepped where unheard (an
    // owed read takes the volume of the frame it was stepped in).
    [[gnu::always_inline]] void readWaveSlot(VoiceRun* runs, int s, const FrameInputs& inputs)
    {
        waves[s].volumeTo = inputs.levels.volume[s];
        if (unheard & (1u << s))
        {
            if (!wavesLoaded[s])
                loadGroupLanes(waves[s]);
            wavesLoaded[s] = true;
            skipWaveLanes(waves[s], skippedAt[s]);
            owed |= 1u << s;
            return;
        }
        frame(waves[s], wavesLoaded[s], true);
        for (int i = 0; i < kCount; ++i)
            runs[i].samples[s] = read[i];
    }
    [[gnu::always_inline]] void readFmSlot(VoiceRun* runs, const FrameInputs& inputs)
    {
        fms.volumeTo = inputs.levels.volume[fmSlot];
        frame(fms, fmsLoaded, true);
        for (int i = 0; i < kCount; ++i)
            runs[i].samples[fmSlot] = read[i];
    }
    // The slots (bit s) of a frame that readOscillators would read all of (every voice
    // renders, each slot still): readOscillators with none of its tests.
    [[gnu::always_inline]] void readSlots(VoiceRun* runs, unsigned slots, const FrameInputs& inputs)
    {
#pragma GCC unroll 3
        for (int s = 0; s < CSynthVoice::kOscSlots; ++s)
            if ((slots & (1u << s)) && s != fmSlot)
                readWaveSlot(runs, s, inputs);
        if (fmSlot >= 0 && (slots & (1u << fmSlot)))
            readFmSlot(runs, inputs);
    }

    // The samples of the last frame wavetable slot s's lanes stepped over, into the voices.
    [[gnu::always_inline]] void payOwed(VoiceRun* runs, int s)
    {
        if (!(owed & (1u << s)))
            return;
        owed &= ~(1u << s);
        owedWaveSamples(waves[s], skippedAt[s], read);
        for (int i = 0; i < kCount; ++i)
            runs[i].samples[s] = read[i];
    }

    // Filter 1, filter 2 and the amplifier of the four voices in lanes where they fit and all
    // four render, as finishVoiceFrame takes each: true when taken.
    [[gnu::always_inline]] bool finishVoices(CVelmorSynthi& synth, VoiceRun* runs, const FrameInputs& inputs,
                                             double& sumLeft, double& sumRight, bool sumsInLanes)
    {
        if (!(outputsFit && allLive))
        {
            if (outputsLoaded)
                storeGroupLanes(outputs);
            outputsLoaded = false;
            return false;
        }
        if (!outputsLoaded)
            loadGroupLanes(outputs);
        outputsLoaded = true;
        double left[kLaneCount];
        double right[kLaneCount];
        const unsigned runaway = renderOutputLanes(outputs, inputs, runs, sumsInLanes, left, right);
        if (runaway != 0) [[unlikely]]
        {
            for (int s = 0; s < CSynthVoice::kOscSlots; ++s)
                payOwed(runs, s);
            storeGroupLanes(outputs);
            for (int i = 0; i < kLaneCount; ++i)
                if (runaway & (1u << i))
                {
                    synth.silenceRunawayState(*runs[i].voice);
                    std::fill(std::begin(runs[i].samples), std::end(runs[i].samples), 0.0);
                    runs[i].filtered1 = 0.0;
                    runs[i].filtered2 = 0.0;
                }
            loadGroupLanes(outputs);
        }
        // the sums in registers: sumLeft and sumRight may be one memory as far as the compiler
        // knows, which would chain each add to the last through a store
        double l = sumLeft;
        double r = sumRight;
        for (int i = 0; i < kLaneCount; ++i)
            if (!(runaway & (1u << i)))
            {
                l += left[i];
                r += right[i];
            }
        sumLeft = l;
        sumRight = r;
        return true;
    }

    // Everything back into the voices.
    [[gnu::always_inline]] void store(VoiceRun* runs)
    {
        outputs.releaseAll();
        if (outputsLoaded)
            storeGroupLanes(outputs);
        for (int s = 0; s < CSynthVoice::kOscSlots; ++s)
            if (wavesLoaded[s])
            {
                payOwed(runs, s);
                storeGroupLanes(waves[s]);
            }
        if (fmsLoaded)
            storeGroupLanes(fms);
        if (lfosLoaded)
            storeGroupLanes(lfos);
    }
};

} // namespace zarn
