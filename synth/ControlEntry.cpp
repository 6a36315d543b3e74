// The entries through which control changes and the host tempo reach the one update.
#include "synth/VelmorSynthi.h"

#include <cmath>

// Audio thread for parameter changes and assign buttons; UI thread (audioLock held) for
// the factory-preset recall. The id is not needed: every change costs one full update.
bool CVelmorSynthi::onControlChange(int32_t controlId)
{
    (void)controlId;
    applyAllControls();
    return true;
}

// The update is a function of the control values, except where a write acts: a trigger or
// a route clear button whose state moved fires, either effect switch starts its cross-fade
// (or acts at once in silence) and decides whether a silent engine snaps its gains, and an oscillator
// type without a read mode keeps the one the last update left. Each compares with what the
// last update saw.
bool CVelmorSynthi::updatesFromValuesOnly(const CControlDescriptor& control) const
{
    const uint32_t* variable = control.uintVariable;
    if (variable == nullptr)
        return true;
    const bool on = *variable != 0;
    const struct
    {
        const uint32_t* variable;
        bool seen;
    } switches[] = {
        {&saveEnum, saveEdgeState},
        {&loadEnum, loadEdgeState},
        {&randEnum, randomEdgeState},
        {&mod1ButtonEnum, modButtonStates[0]},
        {&mod2ButtonEnum, modButtonStates[1]},
        {&mod3ButtonEnum, modButtonStates[2]},
        {&mod4ButtonEnum, modButtonStates[3]},
        {&mod5ButtonEnum, modButtonStates[4]},
        {&chorusOnEnum, wiring->chorusOn},
        {&delayOnEnum, wiring->delayOn},
    };
    for (const auto& s : switches)
        if (variable == s.variable)
            return on == s.seen;
    const uint32_t* oscTypes[CSynthVoice::kOscSlots] = {&osc1TypeEnum, &osc2TypeEnum, &osc3TypeEnum};
    for (int k = 0; k < CSynthVoice::kOscSlots; ++k)
        if (variable == oscTypes[k])
            return *variable == editorState.switches.oscType[k];
    return true;
}

// ---- audio thread: start of every process call ----
// An unchanged tempo costs one comparison. A tempo that is not a finite number above 0
// would make every synced rate and delay length meaningless: the previous one stays.
bool CVelmorSynthi::setHostTempo(float bpm)
{
    const double tempo = static_cast<double>(bpm);
    if (!std::isfinite(tempo) || tempo <= 0.0 || tempo == hostTempo)
        return true;
    hostTempo = tempo;
    applyAllControls();
    return true;
}
