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

// The update is a function of the control values, except where a change itself acts: the
// dialog and random triggers and the route clear buttons fire on an edge, switching the delay
// off clears its lines, either effect switch decides whether a silent engine snaps its gain,
// and an oscillator type without a read mode keeps the one the last update left.
bool CVelmorSynthi::updatesFromValuesOnly(const CControlDescriptor& control) const
{
    const uint32_t* const acting[] = {
        &saveEnum,       &loadEnum,       &randEnum,       &mod1ButtonEnum, &mod2ButtonEnum,
        &mod3ButtonEnum, &mod4ButtonEnum, &mod5ButtonEnum, &chorusOnEnum,   &delayOnEnum,
        &osc1TypeEnum,   &osc2TypeEnum,   &osc3TypeEnum,
    };
    if (control.uintVariable == nullptr)
        return true;
    for (const uint32_t* variable : acting)
        if (control.uintVariable == variable)
            return false;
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
