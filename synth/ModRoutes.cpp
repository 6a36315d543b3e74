// Stages 5 to 7 of the update: the five modulation routes are rebuilt from their source
// and destination controls in every run. A route moves something only while it is both
// active (it has a source) and enabled (its destination exists under the current slot and
// filter types). Routes keep pointers into this object, so nothing is copied per frame.
// Aiming a route also records which update step its destination feeds (routeSteps, from
// kDestinationSteps): the render never skips a step that a running route moves.

#include "catalogue/ControlTexts.h"
#include "synth/VelmorSynthi.h"

#include <iterator>
#include <string_view>

namespace {

constexpr int kVoices = CVelmorSynthi::kVoiceCount;

// Source items of "Source,Osc1,Osc2,Osc3,Filter1Out,Filter2Out,AmpEnv,FilterEnv,LFO1,LFO2,
// MIDINote,Velocity,X,Y,Constant".
enum Source : uint32_t
{
    kSourceNone = 0,
    kSourceOsc1,
    kSourceOsc2,
    kSourceOsc3,
    kSourceFilter1,
    kSourceFilter2,
    kSourceAmpEnv,
    kSourceFilterEnv,
    kSourceLfo1,
    kSourceLfo2,
    kSourceKey,
    kSourceVelocity,
    kSourceX,
    kSourceY,
    kSourceConstant,
};

// Destination items used by name below; 1..9 are the oscillator slots, 10..17 the filters
// and the amplifier, 18..27 the effects, master volume and LFO rates.
constexpr uint32_t kDestOsc1Vol = 7;
constexpr uint32_t kDestLastOscillator = 9;
constexpr uint32_t kDestLastVoice = 17;
constexpr uint32_t kDestLast = 27;

using RouteStep = CVelmorSynthi::RouteStep;

// The update step each destination item feeds while its route runs: one row per item of the
// destination list, in its order, which the compiler checks, so a destination added without
// its step does not build (a missing step would leave that step skipped while a note holds).
// A slot's volume (its boost) is read where the slot renders, never by its update step.
struct DestinationStep
{
    std::string_view item;
    RouteStep step;
};
constexpr DestinationStep kDestinationSteps[] = {
    {"Dest", RouteStep::kNone},
    {"Osc1Pitch", RouteStep::kOsc1},
    {"Osc2Pitch", RouteStep::kOsc2},
    {"Osc3Pitch", RouteStep::kOsc3},
    {"Osc1Mod", RouteStep::kOsc1},
    {"Osc2Mod", RouteStep::kOsc2},
    {"Osc3Mod", RouteStep::kOsc3},
    {"Osc1Vol", RouteStep::kNone},
    {"Osc2Vol", RouteStep::kNone},
    {"Osc3Vol", RouteStep::kNone},
    {"Filter1Freq", RouteStep::kFilter1},
    {"Filter2Freq", RouteStep::kFilter2},
    {"Filter1Res", RouteStep::kFilter1},
    {"Filter2Res", RouteStep::kFilter2},
    {"Filter1Drive", RouteStep::kFilter1},
    {"Filter2Drive", RouteStep::kFilter2},
    {"AmpGain", RouteStep::kNone},
    {"AmpPan", RouteStep::kNone},
    {"ChorusRate", RouteStep::kNone},
    {"ChorusAmount", RouteStep::kNone},
    {"ChorusDryWet", RouteStep::kNone},
    {"DelayTime", RouteStep::kNone},
    {"DelayFeedback", RouteStep::kNone},
    {"DelayHPFreq", RouteStep::kNone},
    {"DelayDryWet", RouteStep::kNone},
    {"MasterVol", RouteStep::kNone},
    {"LFO1Rate", RouteStep::kLfo1},
    {"LFO2Rate", RouteStep::kLfo2},
};

constexpr bool stepsFollowTheItems()
{
    constexpr const char* kItems = zarn::controltext::kItemsModDestinations;
    if (std::size(kDestinationSteps) != static_cast<size_t>(zarn::controltext::itemCount(kItems)))
        return false;
    for (size_t d = 0; d < std::size(kDestinationSteps); ++d)
        if (kDestinationSteps[d].item != zarn::controltext::itemText(kItems, static_cast<int>(d)))
            return false;
    return true;
}
static_assert(stepsFollowTheItems(), "each destination item needs its row, in the list's order");
static_assert(kDestLast + 1 == std::size(kDestinationSteps));

} // namespace

// ---- stage 5: sources ----
void CVelmorSynthi::applyModulationSources(const zarn::CSettingsWrite& write)
{
    CModMatrix& matrix = modMatrix.write(write);
    const zarn::CVoiceBank::Voices writable = voices.write(write);
    const uint32_t sourceControls[kRouteCount] = {mod1SourceEnum, mod2SourceEnum, mod3SourceEnum,
                                                  mod4SourceEnum, mod5SourceEnum};
    const uint32_t destControls[kRouteCount] = {mod1DestEnum, mod2DestEnum, mod3DestEnum, mod4DestEnum,
                                                mod5DestEnum};
    for (int r = 0; r < kRouteCount; ++r)
    {
        const uint32_t s = sourceControls[r];
        if (s == kSourceNone || s > kSourceConstant)
        {
            matrix.deactivateRoute(r); // the old pointers stay but are not read
            continue;
        }
        matrix.activateRoute(r);
        // Slot 1's output into slot 1's own volume stays off, and so does the output of a
        // bypassed filter slot (its input passing through).
        if ((s == kSourceOsc1 && destControls[r] == kDestOsc1Vol) ||
            (s == kSourceFilter1 && fil1TypeEnum == 0) || (s == kSourceFilter2 && fil2TypeEnum == 0))
            matrix.deactivateRoute(r);

        double** row = modSources[r];
        switch (s)
        {
        case kSourceLfo2:
            matrix.setRouteSource(&lfo2Out, r);
            continue;
        case kSourceX:
            matrix.setRouteSource(&smoothedX, r);
            continue;
        case kSourceY:
            matrix.setRouteSource(&smoothedY, r);
            continue;
        case kSourceConstant:
            matrix.setRouteSource(&constantOne, r);
            continue;
        default:
            break;
        }
        for (int v = 0; v < kVoices; ++v)
        {
            switch (s)
            {
            case kSourceOsc1:
                row[v] = &osc1Out[v];
                break;
            case kSourceOsc2:
                row[v] = &osc2Out[v];
                break;
            case kSourceOsc3:
                row[v] = &osc3Out[v];
                break;
            case kSourceFilter1:
                row[v] = &fil1Out[v];
                break;
            case kSourceFilter2:
                row[v] = &fil2Out[v];
                break;
            case kSourceAmpEnv:
                row[v] = &ampEnvOut[v];
                break;
            case kSourceFilterEnv:
                row[v] = &filterEnvOut[v];
                break;
            case kSourceLfo1:
                row[v] = &lfo1Out[v];
                break;
            case kSourceKey:
                row[v] = &writable[v].key;
                break;
            default:
                row[v] = &writable[v].velocity;
                break;
            }
        }
        matrix.setRouteVoiceSources(row, r);
    }
}

// ---- stage 6: every destination-enable flag off before the routes set theirs ----
void CVelmorSynthi::clearDestinationFlags(const zarn::CSettingsWrite& write)
{
    for (CSynthVoice& voice : voices.write(write))
    {
        for (OscillatorSlot& slot : voice.oscSlots)
        {
            slot.waveTableOsc.boostOn = false;
            slot.multiOsc.boostOn = false;
            slot.fmOsc.boostOn = false;
            slot.noise.boostOn = false;
            slot.multiOsc.spreadModOn = false;
        }
        for (FilterSlot& slot : voice.filterSlots)
        {
            slot.ladder.boostOn = false;
            slot.comb.boostOn = false;
        }
        voice.amp.gainModOn = false;
    }
    chorusLeft.rateModulated = false;
    chorusRight.rateModulated = false;
    delayLeft.timeModulated = false;
    delayRight.timeModulated = false;
    delayLeft.highPassModulated = false;
    delayRight.highPassModulated = false;
    masterVolIsDestination = false;
}

// ---- stage 7: destinations ----
void CVelmorSynthi::applyModulationDestinations(const zarn::CSettingsWrite& write)
{
    CModMatrix& matrix = modMatrix.write(write);
    const uint32_t destControls[kRouteCount] = {mod1DestEnum, mod2DestEnum, mod3DestEnum, mod4DestEnum,
                                                mod5DestEnum};
    for (int r = 0; r < kRouteCount; ++r)
    {
        const uint32_t d = destControls[r];
        if (d == 0 || d > kDestLast)
            matrix.disableRoute(r);
        else if (d <= kDestLastOscillator)
            aimRouteAtOscillator(write, r, d);
        else if (d <= kDestLastVoice)
            aimRouteAtFilterOrAmp(write, r, d);
        else
            aimRouteAtGlobal(write, r, d);
        routeSteps.write(write)[r] = matrix.routes[r].enabled ? kDestinationSteps[d].step : RouteStep::kNone;
    }
}

// Destinations 1..9: pitch, own modulation parameter or volume of an oscillator slot, aimed
// at the generator that the slot's type control selects.
void CVelmorSynthi::aimRouteAtOscillator(const zarn::CSettingsWrite& write, int r, uint32_t d)
{
    CModMatrix& matrix = modMatrix.write(write);
    enum class Input
    {
        kNone,
        kPitch,
        kOffset,
        kSpread,
        kIndex,
        kColor,
        kVolume
    };
    enum Kind
    {
        kPitch,
        kModulation,
        kVolume
    };
    const int slot = static_cast<int>((d - 1) % 3);
    const int kind = static_cast<int>((d - 1) / 3);
    const uint32_t typeControls[CSynthVoice::kOscSlots] = {osc1TypeEnum, osc2TypeEnum, osc3TypeEnum};
    const uint32_t t = typeControls[slot]; // "None,Wavetable,Arithmetic,Multi,FM,Noise"

    Input input = Input::kNone;
    if (kind == kPitch && t >= 1 && t <= 4)
        input = Input::kPitch;
    else if (kind == kModulation && t >= 2 && t <= 5)
        input = t == 2 ? Input::kOffset : t == 3 ? Input::kSpread : t == 4 ? Input::kIndex : Input::kColor;
    else if (kind == kVolume && t >= 1 && t <= 5)
        input = Input::kVolume;
    if (input == Input::kNone)
    {
        matrix.disableRoute(r);
        return;
    }

    double** row = modDestinations[r];
    for (int v = 0; v < kVoices; ++v)
    {
        OscillatorSlot& s = voices.write(write)[v].oscSlots[slot];
        // The generator of the type: wavetable for 1 and 2, stack 3, FM 4, noise 5.
        COscillator& osc = t <= 2   ? static_cast<COscillator&>(s.waveTableOsc)
                           : t == 3 ? static_cast<COscillator&>(s.multiOsc)
                                    : static_cast<COscillator&>(s.fmOsc);
        switch (input)
        {
        case Input::kPitch:
            row[v] = &osc.pitchMod;
            break;
        case Input::kOffset:
            row[v] = &s.waveTableOsc.secondReadOffsetMod;
            break;
        case Input::kSpread:
            row[v] = &s.multiOsc.spreadMod;
            s.multiOsc.spreadModOn = true;
            break;
        case Input::kIndex:
            row[v] = &s.fmOsc.indexModulation;
            break;
        case Input::kColor:
            row[v] = &s.noise.colorMod;
            break;
        case Input::kVolume:
            if (t == 5)
            {
                row[v] = &s.noise.boostAmount;
                s.noise.boostOn = true;
            }
            else
            {
                row[v] = &osc.boostAmount;
                osc.boostOn = true;
            }
            break;
        case Input::kNone:
            break;
        }
    }
    matrix.setRouteVoiceDestinations(row, r);
    matrix.enableRoute(r);
    matrix.setRouteSecondPass(r);
}

// Destinations 10..15 follow the filter slot's type (ladder for 1..6, comb for 7 and 8,
// nothing for bypass); 16 and 17 are the amplifier's gain and pan.
void CVelmorSynthi::aimRouteAtFilterOrAmp(const zarn::CSettingsWrite& write, int r, uint32_t d)
{
    CModMatrix& matrix = modMatrix.write(write);
    constexpr uint32_t kAmpGain = 16;
    constexpr uint32_t kAmpPan = 17;
    double** row = modDestinations[r];
    if (d == kAmpGain || d == kAmpPan)
    {
        for (int v = 0; v < kVoices; ++v)
        {
            CVoiceAmp& amp = voices.write(write)[v].amp;
            if (d == kAmpGain)
            {
                row[v] = &amp.gainMod;
                amp.gainModOn = true;
            }
            else
            {
                row[v] = &amp.panMod;
            }
        }
    }
    else
    {
        enum Kind
        {
            kFrequency,
            kResonance,
            kDrive
        };
        matrix.disableRoute(r);
        const int slot = static_cast<int>((d - 10) % 2);
        const int kind = static_cast<int>((d - 10) / 2);
        const int t = slot == 0 ? fil1TypeControl : fil2TypeControl;
        const bool ladder = t >= zarn::kFilterLadderFirst && t <= zarn::kFilterLadderLast;
        const bool comb = t == zarn::kFilterCombPlus || t == zarn::kFilterCombMinus;
        if (!ladder && !comb)
            return;
        for (int v = 0; v < kVoices; ++v)
        {
            FilterSlot& s = voices.write(write)[v].filterSlots[slot];
            if (ladder)
            {
                switch (kind)
                {
                case kFrequency:
                    row[v] = &s.ladder.cutoffMod;
                    break;
                case kResonance:
                    row[v] = &s.ladder.resonanceMod;
                    break;
                default:
                    row[v] = &s.ladder.boostAmount;
                    s.ladder.boostOn = true;
                    break;
                }
            }
            else
            {
                switch (kind)
                {
                case kFrequency:
                    row[v] = &s.comb.pitchMod;
                    break;
                case kResonance:
                    row[v] = &s.comb.feedbackMod;
                    break;
                default:
                    row[v] = &s.comb.boostAmount;
                    s.comb.boostOn = true;
                    break;
                }
            }
        }
    }
    matrix.setRouteVoiceDestinations(row, r);
    matrix.enableRoute(r);
    matrix.setRouteSecondPass(r);
}

// Destinations 18..27: the chorus and delay pairs, the master volume and the LFO rates.
// The LFO rates run in the first pass, before the frame's LFOs are computed.
void CVelmorSynthi::aimRouteAtGlobal(const zarn::CSettingsWrite& write, int r, uint32_t d)
{
    CModMatrix& matrix = modMatrix.write(write);
    double** row = modDestinations[r];
    auto completePair = [&](double& left, double& right) {
        row[0] = &left;
        row[1] = &right;
        matrix.setRouteDestinationPair(row, r);
        matrix.enableRoute(r);
        matrix.setRouteSecondPass(r);
    };
    switch (d)
    {
    case 18:
        completePair(chorusLeft.rateModulation, chorusRight.rateModulation);
        chorusLeft.rateModulated = true;
        chorusRight.rateModulated = true;
        break;
    case 19:
        completePair(chorusLeft.depthModulation, chorusRight.depthModulation);
        break;
    case 20:
        completePair(chorusLeft.mixModulation, chorusRight.mixModulation);
        break;
    case 21:
        completePair(delayLeft.timeModulation, delayRight.timeModulation);
        delayLeft.timeModulated = true;
        delayRight.timeModulated = true;
        break;
    case 22:
        completePair(delayLeft.feedbackModulation, delayRight.feedbackModulation);
        break;
    case 23:
        completePair(delayLeft.highPassModulation, delayRight.highPassModulation);
        delayLeft.highPassModulated = true;
        delayRight.highPassModulated = true;
        break;
    case 24:
        completePair(delayLeft.dryWetModulation, delayRight.dryWetModulation);
        break;
    case 25:
        row[0] = &masterVolMod;
        matrix.setRouteDestination(&masterVolMod, r);
        matrix.enableRoute(r);
        matrix.setRouteSecondPass(r);
        masterVolIsDestination = true;
        break;
    case 26:
        for (int v = 0; v < kVoices; ++v)
            row[v] = &voices.write(write)[v].lfo1.pitchMod;
        matrix.setRouteVoiceDestinations(row, r);
        matrix.enableRoute(r);
        matrix.setRouteFirstPass(r);
        break;
    default: // 27
        row[0] = &lfo2.write(write).pitchMod;
        matrix.setRouteDestination(row[0], r);
        matrix.enableRoute(r);
        matrix.setRouteFirstPass(r);
        break;
    }
}
