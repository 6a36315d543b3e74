// The random patch: a new sound in one step, drawn from the process-wide 15-bit generator.
// It writes the patch controls except the delay's tempo division, asks the editor to
// refresh and empties both delay lines so no echo of the old sound remains.
//
// Runs inside the update, on whichever thread runs it: no allocation, no lock, no I/O.
#include "catalogue/ControlTexts.h"
#include "platform/Random.h"
#include "synth/VelmorSynthi.h"

#include <cmath>

namespace {

using zarn::controltext::itemCount;

// Every item of these lists can be drawn, so a random patch never holds a value without
// an item text.
constexpr int kOscillatorTypes = itemCount(zarn::controltext::kItemsOscillatorTypes);
constexpr int kLfoWaveforms = itemCount(zarn::controltext::kItemsLfoWaveforms);
constexpr int kModDestinations = itemCount(zarn::controltext::kItemsModDestinations);

constexpr int kModSources = 15;
constexpr int kDrawnWaveforms = 17; // "Saw" to "Sharp"
constexpr int kDrawnRatios = 8;     // "One" to "Eight"
constexpr int kFilterTypes = 9;

uint32_t drawIndex(int n)
{
    return static_cast<uint32_t>(zarn::randomInt() % n);
}

// u = r / 32767: 0 to 1 inclusive.
double drawUniform()
{
    return static_cast<double>(zarn::randomInt()) / static_cast<double>(zarn::kRandomMax);
}

// e = 2^u - 1: 0 to 1 inclusive, low values more often; for cutoffs and envelope times.
double drawCurved()
{
    return std::pow(2.0, drawUniform()) - 1.0;
}

double drawCutoff()
{
    return drawCurved() * 15000.0 + 40.0;
}
double drawEnvelopeTime()
{
    return drawCurved() * 1.5 + 0.01;
}
double drawSustain()
{
    return drawCurved() * 0.99 + 0.001;
}

} // namespace

// ---- thread of the update: no allocation, no lock, no I/O ----
void CVelmorSynthi::randomizePatch()
{
    osc1TypeEnum = drawIndex(kOscillatorTypes);
    osc2TypeEnum = drawIndex(kOscillatorTypes);
    osc3TypeEnum = drawIndex(kOscillatorTypes);
    osc1Oct = static_cast<int32_t>(drawIndex(5)) - 2;
    osc2Oct = static_cast<int32_t>(drawIndex(5)) - 2;
    osc3Oct = static_cast<int32_t>(drawIndex(5)) - 2;
    osc1Cents = drawUniform() * 100.0 - 50.0;
    osc2Cents = drawUniform() * 100.0 - 50.0;
    osc3Cents = drawUniform() * 100.0 - 50.0;
    osc1Semi = static_cast<int32_t>(drawIndex(15)) - 7;
    osc2Semi = static_cast<int32_t>(drawIndex(15)) - 7;
    osc3Semi = static_cast<int32_t>(drawIndex(15)) - 7;
    // Two draws in three keep the oscillators in unison.
    if (drawIndex(3) != 0)
        osc1Semi = osc2Semi = osc3Semi = 0;
    osc1WaveEnum = drawIndex(kDrawnWaveforms);
    osc2WaveEnum = drawIndex(kDrawnWaveforms);
    osc3WaveEnum = drawIndex(kDrawnWaveforms);
    osc1ModAmount = drawUniform();
    osc2ModAmount = drawUniform();
    osc3ModAmount = drawUniform();
    osc1VoldB = drawUniform() * 6.0 - 4.0;
    osc2VoldB = drawUniform() * 6.0 - 4.0;
    osc3VoldB = drawUniform() * 6.0 - 4.0;
    osc1CarRatioEnum = drawIndex(kDrawnRatios);
    osc2CarRatioEnum = drawIndex(kDrawnRatios);
    osc3CarRatioEnum = drawIndex(kDrawnRatios);
    osc1ModRatioEnum = drawIndex(kDrawnRatios);
    osc2ModRatioEnum = drawIndex(kDrawnRatios);
    osc3ModRatioEnum = drawIndex(kDrawnRatios);
    osc1OperationEnum = drawIndex(2);
    osc2OperationEnum = drawIndex(2);
    osc3OperationEnum = drawIndex(2);
    fil1TypeEnum = drawIndex(kFilterTypes);
    fil2TypeEnum = drawIndex(kFilterTypes);

    // Complete routing: each oscillator feeds exactly one filter, filter 2 always reaches
    // the amplifier, filter 1 either filter 2 or the amplifier.
    osc1Fil1Enum = drawIndex(2);
    osc2Fil1Enum = drawIndex(2);
    osc3Fil1Enum = drawIndex(2);
    osc1Fil2Enum = 1 - osc1Fil1Enum;
    osc2Fil2Enum = 1 - osc2Fil1Enum;
    osc3Fil2Enum = 1 - osc3Fil1Enum;
    fil1Fil2Enum = drawIndex(2);
    fil1AmpEnum = 1 - fil1Fil2Enum;
    fil2AmpEnum = 1;

    fil1CutoffControl = drawCutoff();
    fil2CutoffControl = drawCutoff();
    fil1Res = drawUniform();
    fil2Res = drawUniform();
    fil1EnvAmount = drawUniform();
    fil2EnvAmount = drawUniform();
    fil1DrivedB = drawUniform() * 6.0 - 3.0;
    fil2DrivedB = drawUniform() * 6.0 - 3.0;

    ampEnvAtt = drawEnvelopeTime();
    ampEnvDec = drawEnvelopeTime();
    ampEnvSus = drawSustain();
    ampEnvRel = drawEnvelopeTime();
    filEnvAtt = drawEnvelopeTime();
    filEnvDec = drawEnvelopeTime();
    filEnvSus = drawSustain();
    filEnvRel = drawEnvelopeTime();

    mod1SourceEnum = drawIndex(kModSources);
    mod2SourceEnum = drawIndex(kModSources);
    mod3SourceEnum = drawIndex(kModSources);
    mod4SourceEnum = drawIndex(kModSources);
    mod5SourceEnum = drawIndex(kModSources);
    mod1DestEnum = drawIndex(kModDestinations);
    mod2DestEnum = drawIndex(kModDestinations);
    mod3DestEnum = drawIndex(kModDestinations);
    mod4DestEnum = drawIndex(kModDestinations);
    mod5DestEnum = drawIndex(kModDestinations);
    mod1Amount = drawUniform() * 2.0 - 1.0;
    mod2Amount = drawUniform() * 2.0 - 1.0;
    mod3Amount = drawUniform() * 2.0 - 1.0;
    mod4Amount = drawUniform() * 2.0 - 1.0;
    mod5Amount = drawUniform() * 2.0 - 1.0;

    xModControl = drawUniform();
    yModControl = drawUniform();
    portamento = drawUniform();
    ampGaindB = 0.0;
    ampPan = drawUniform() - 0.5;
    velocityToGaindB = drawUniform();

    chorusOnEnum = drawIndex(2);
    chorusRate = drawUniform() * 4.9 + 0.1;
    chorusAmount = drawUniform();
    chorusDryWet = drawUniform();
    delayOnEnum = drawIndex(2);
    delaySyncEnum = drawIndex(2);
    delayTime = drawUniform() * 0.29 + 0.01;
    delayFeedback = drawUniform();
    delayHPCutoff = drawCutoff();
    delayDryWet = drawUniform();

    LFO1ResetEnum = drawIndex(2);
    LFO2ResetEnum = drawIndex(2);
    LFO1SyncEnum = drawIndex(2);
    LFO2SyncEnum = drawIndex(2);
    LFO1WaveEnum = drawIndex(kLfoWaveforms);
    LFO2WaveEnum = drawIndex(kLfoWaveforms);
    LFO1RateControl = drawUniform() * 4.9 + 0.1;
    LFO2RateControl = drawUniform() * 4.9 + 0.1;
    LFO1RateSyncedControl = 0;
    LFO2RateSyncedControl = 0;
    masterVoldB = -11.0;
    osc1ModBipolAmount = drawUniform();
    osc2ModBipolAmount = drawUniform();
    osc3ModBipolAmount = drawUniform();

    requestGuiRefresh();
    delayLeft.clear();
    delayRight.clear();
}
