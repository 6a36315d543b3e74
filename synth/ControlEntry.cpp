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
