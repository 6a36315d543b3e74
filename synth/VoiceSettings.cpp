// Stage 8 of the update: the controls reach all 12 voices, sounding or not, with the same
// values. Only the generator and the filter of each slot's selected type are configured;
// the others keep what they last received until their type is selected again.
//
// The power-law setters (levels' ranges in dB, envelope times) get a value only when it
// differs from the one every voice already holds: they derive nothing but their own gain or
// multiplier, so skipping an unchanged one gives the same state without the pow. The levels
// themselves reach the voices through their followers (levelFollowers), after every update.

#include "synth/StatedRange.h"
#include "synth/VelmorSynthi.h"

#include "dsp/ZeroBits.h"

#include <cmath>

namespace {

// True, and remembers value, when value differs from what the voices last received.
bool changed(double& applied, double value)
{
    if (applied == value)
        return false;
    applied = value;
    return true;
}

struct OscControls
{
    int tableRow;
    double cents;
    int octave;
    int semitones;
    double levelDb;
    double modAmount;
    double bipolarAmount;
};

struct FilterControls
{
    double cutoff;
    double resonance;
    double driveDb;
};

constexpr int kWaveTable = 0, kNoise = 3; // the first and last generator columns (multi and FM between)

// The level controls' ranges, looked up in the catalogue once: every update holds to them.
struct LevelRanges
{
    zarn::StatedRange level[CSynthVoice::kOscSlots];
    zarn::StatedRange drive[CSynthVoice::kFilterSlots];
    zarn::StatedRange ampGain;
};

const LevelRanges& levelRanges()
{
    using V = zarn::CSynthControls;
    static const LevelRanges ranges = {
        {zarn::statedRange(&V::osc1VoldB), zarn::statedRange(&V::osc2VoldB),
         zarn::statedRange(&V::osc3VoldB)},
        {zarn::statedRange(&V::fil1DrivedB), zarn::statedRange(&V::fil2DrivedB)},
        zarn::statedRange(&V::ampGaindB),
    };
    return ranges;
}

// A generator slot of the given type from its controls; its level's range only with `level`
// (the level control's range), where the level moved. The level itself is followed
// (takeLevels).
void applySlot(OscillatorSlot& slot, int type, const OscControls& c, double carrier, double modulator,
               const zarn::StatedRange* level)
{
    // The oscillators keep whole cents: truncate toward zero.
    const int32_t cents = static_cast<int32_t>(c.cents);
    switch (type)
    {
    case zarn::kOscWaveTable:
        slot.waveTableOsc.tableNumber = c.tableRow;
        slot.waveTableOsc.cents = cents;
        slot.waveTableOsc.octave = c.octave;
        slot.waveTableOsc.semitones = c.semitones;
        slot.waveTableOsc.update();
        if (level != nullptr)
            slot.waveTableOsc.holdModulatedLevel(c.levelDb, level->lowest, level->highest);
        break;
    case zarn::kOscMulti:
        slot.multiOsc.tableNumber = c.tableRow;
        slot.multiOsc.cents = cents;
        slot.multiOsc.octave = c.octave;
        slot.multiOsc.semitones = c.semitones;
        slot.multiOsc.setSpread(c.modAmount);
        slot.multiOsc.update();
        if (level != nullptr)
            slot.multiOsc.holdModulatedLevel(c.levelDb, level->lowest, level->highest);
        break;
    case zarn::kOscFM:
        slot.fmOsc.cents = cents;
        slot.fmOsc.octave = c.octave;
        slot.fmOsc.semitones = c.semitones;
        slot.fmOsc.setRatioDenominator(carrier);
        slot.fmOsc.setRatioNumerator(modulator);
        slot.fmOsc.setIndexAmount(c.modAmount);
        slot.fmOsc.update();
        if (level != nullptr)
            slot.fmOsc.holdModulatedLevel(c.levelDb, level->lowest, level->highest);
        break;
    case zarn::kOscNoise:
        slot.noise.setColor(c.bipolarAmount);
        if (level != nullptr)
            slot.noise.holdModulatedLevel(c.levelDb, level->lowest, level->highest);
        break;
    default:
        break;
    }
}

// A filter slot of the given type from its controls; its drive's range only with `drive` (the
// drive control's range), where the drive moved. The drive itself is followed (takeLevels).
void applyFilter(FilterSlot& slot, int type, const FilterControls& c, const zarn::StatedRange* drive)
{
    if (type >= zarn::kFilterLadderFirst && type <= zarn::kFilterLadderLast)
    {
        slot.ladder.filterType = type - 1;
        // K stays below 4: the ladder self-oscillates without bound at 4.
        slot.ladder.setResonance(c.resonance > 0.99 ? 0.99 : c.resonance);
        if (drive != nullptr)
            slot.ladder.holdModulatedLevel(c.driveDb, drive->lowest, drive->highest);
    }
    else if (type == zarn::kFilterCombPlus || type == zarn::kFilterCombMinus)
    {
        slot.comb.setFrequency(c.cutoff);
        slot.comb.setFeedback(c.resonance);
        slot.comb.setFeedbackSign(type == zarn::kFilterCombPlus ? 1 : -1);
        if (drive != nullptr)
            slot.comb.holdModulatedLevel(c.driveDb, drive->lowest, drive->highest);
    }
}

} // namespace

void CVelmorSynthi::applyVoiceSettings(const zarn::CSettingsWrite& write, const FmRatios& ratios)
{
    const OscControls osc[CSynthVoice::kOscSlots] = {
        {osc1Wave, osc1Cents, osc1Oct, osc1Semi, osc1VoldB, osc1ModAmount, osc1ModBipolAmount},
        {osc2Wave, osc2Cents, osc2Oct, osc2Semi, osc2VoldB, osc2ModAmount, osc2ModBipolAmount},
        {osc3Wave, osc3Cents, osc3Oct, osc3Semi, osc3VoldB, osc3ModAmount, osc3ModBipolAmount},
    };
    const int slotTypes[CSynthVoice::kOscSlots] = {wiring->osc1SlotType, wiring->osc2SlotType,
                                                   wiring->osc3SlotType};
    const FilterControls filter[CSynthVoice::kFilterSlots] = {
        {fil1CutoffControl, fil1Res, fil1DrivedB},
        {fil2CutoffControl, fil2Res, fil2DrivedB},
    };
    const int filterTypes[CSynthVoice::kFilterSlots] = {fil1TypeControl, fil2TypeControl};

    // Decide once which power-law setters run; the choice is the same for every voice.
    AppliedVoiceInputs& applied = appliedInputs;
    bool setLevel[CSynthVoice::kOscSlots] = {};
    for (int k = 0; k < CSynthVoice::kOscSlots; ++k)
    {
        const int column = slotTypes[k] - 1; // 1..4 -> wavetable, multi, FM, noise
        if (column >= kWaveTable && column <= kNoise)
            setLevel[k] = changed(applied.oscLevel[k][column], osc[k].levelDb);
    }
    const double envelopeRate = voices[0].ampEnvelope.sampleRate;
    if (changed(applied.envelopeRate, envelopeRate))
    {
        for (double(&times)[3] : applied.envelopeTimes)
            times[1] = times[2] = AppliedVoiceInputs::kUnset; // decay and release follow the rate
    }
    const double envelopeControls[2][3] = {{ampEnvAtt, ampEnvDec, ampEnvRel},
                                           {filEnvAtt, filEnvDec, filEnvRel}};
    bool setEnvelope[2][3] = {};
    for (int e = 0; e < 2; ++e)
        for (int stage = 0; stage < 3; ++stage)
            setEnvelope[e][stage] = changed(applied.envelopeTimes[e][stage], envelopeControls[e][stage]);
    bool setFilterGain[CSynthVoice::kFilterSlots] = {};
    for (int f = 0; f < CSynthVoice::kFilterSlots; ++f)
    {
        const int t = filterTypes[f];
        if (t >= zarn::kFilterLadderFirst && t <= zarn::kFilterLadderLast)
            setFilterGain[f] = changed(applied.filterGain[f][0], filter[f].driveDb);
        else if (t == zarn::kFilterCombPlus || t == zarn::kFilterCombMinus)
            setFilterGain[f] = changed(applied.filterGain[f][1], filter[f].driveDb);
    }
    const bool setAmpGain = changed(applied.ampGain, ampGaindB);
    if (setAmpGain)
        ampGain = std::pow(10.0, ampGaindB / 20.0);
    const LevelRanges& ranges = levelRanges();
    const zarn::StatedRange(&levelRange)[CSynthVoice::kOscSlots] = ranges.level;
    const zarn::StatedRange(&driveRange)[CSynthVoice::kFilterSlots] = ranges.drive;
    const zarn::StatedRange& ampGainRange = ranges.ampGain;
    const bool setVelocityRange = changed(applied.velocityRange, velocityToGaindB);
    // The levels' new targets, each formed as its generator or filter forms it; with no
    // voice sounding they take them at once.
    bool voicesSilent = true;
    for (const CSynthVoice& voice : voices)
        voicesSilent = voicesSilent && !voice.isActive();
    for (int k = 0; k < CSynthVoice::kOscSlots; ++k)
        if (changed(applied.levelDb[k], osc[k].levelDb))
            aimLevel(kOscLevels + k, std::pow(10.0, osc[k].levelDb / 20.0), voicesSilent);
    for (int f = 0; f < CSynthVoice::kFilterSlots; ++f)
        if (changed(applied.driveDb[f], filter[f].driveDb))
            aimLevel(kDriveLevels + f, std::pow(10.0, filter[f].driveDb / 20.0), voicesSilent);
    if (setVelocityRange)
        aimLevel(kVelocityLevel, CVoiceAmp::velocityNormaliserFor(velocityToGaindB), voicesSilent);
    if (voicesSilent && movingLevels != 0)
    {
        for (int i = 0; i < kLevelCount; ++i)
            levelFollowers[i].snap(levelTargets[i]);
        movingLevels = 0;
    }
    const double lfo1Rate = lfo1Synced ? lfo1SyncedRate : LFO1RateControl;

    for (CSynthVoice& voice : voices.write(write))
    {
        for (int k = 0; k < CSynthVoice::kOscSlots; ++k)
            voice.oscSlots[k].type = slotTypes[k];
        for (int f = 0; f < CSynthVoice::kFilterSlots; ++f)
            voice.filterSlots[f].type = filterTypes[f];

        for (int k = 0; k < CSynthVoice::kOscSlots; ++k)
            applySlot(voice.oscSlots[k], slotTypes[k], osc[k], ratios.carrier[k], ratios.modulator[k],
                      setLevel[k] ? &levelRange[k] : nullptr);

        voice.lfo1.tableNumber = lfo1Waveform;
        voice.lfo1.baseFrequency = lfo1Rate;
        voice.lfo1.update();

        // The first voice's envelopes run the setters; the others take their results.
        CExpEnvelope* envelopes[2] = {&voice.ampEnvelope, &voice.filterEnvelope};
        const CExpEnvelope* models[2] = {&voices[0].ampEnvelope, &voices[0].filterEnvelope};
        const double sustain[2] = {ampEnvSus, filEnvSus};
        for (int e = 0; e < 2; ++e)
        {
            const bool first = envelopes[e] == models[e];
            for (int stage = 0; stage < 3; ++stage)
            {
                if (!setEnvelope[e][stage])
                    continue;
                const double time = envelopeControls[e][stage];
                if (first && stage == 0)
                    envelopes[e]->setAttackTime(time);
                else if (first && stage == 1)
                    envelopes[e]->setDecayTime(time);
                else if (first)
                    envelopes[e]->setReleaseTime(time);
                else
                    envelopes[e]->setStageTimeAs(stage, time, *models[e]);
            }
            envelopes[e]->setSustain(sustain[e]);
        }

        for (int f = 0; f < CSynthVoice::kFilterSlots; ++f)
            applyFilter(voice.filterSlots[f], filterTypes[f], filter[f],
                        setFilterGain[f] ? &driveRange[f] : nullptr);

        if (setAmpGain)
        {
            voice.amp.setGainDb(ampGaindB);
            voice.amp.holdModulatedLevel(ampGaindB, ampGainRange.lowest, ampGainRange.highest);
        }
        voice.amp.setPan(ampPan);
        if (setVelocityRange)
            voice.amp.setVelocityRangeDb(velocityToGaindB);
    }
    giveLevels(voices.write(write));
}

void CVelmorSynthi::aimLevel(int level, double target, bool atOnce)
{
    levelTargets[level] = target;
    zarn::CControlFollower& follower = levelFollowers[level];
    if (atOnce)
        follower.snap(target);
    movingLevels = follower.at(target) ? movingLevels & ~(1u << level) : movingLevels | 1u << level;
}
