/*
 * Routes add a source value, shaped by law() with the route's amount, into one destination, a
 * pair, or one per voice, on the passes where isLive() accepts them. Because process() only adds,
 * each destination holds the sum of every route aimed at it. zeroDestinations() resets those sums.
 * CModMatrix forwards each setter to the route at an index and runs every route in order.
 */
#include "dsp/ModMatrix.h"

void CModRoute::setDestinationPair(double* const* pair)
{
    destinations[0] = pair[0];
    destinations[1] = pair[1];
    // voiceDestinations is left as it is; process() tests destinationPair first, so the pair takes
    // precedence.
    destinationPair = true;
}

void CModRoute::setVoiceDestinations(double* const* perVoice)
{
    for (int i = 0; i < kVoices; ++i)
        destinations[i] = perVoice[i];
    voiceDestinations = true;
    destinationPair = false;
}

void CModRoute::setDestination(double* destination)
{
    destinations[0] = destination;
    voiceDestinations = false;
    destinationPair = false;
}

void CModRoute::setVoiceSources(double* const* perVoice)
{
    for (int i = 0; i < kVoices; ++i)
        sources[i] = perVoice[i];
    voiceSources = true;
}

void CModRoute::setSource(double* source)
{
    sources[0] = source;
    voiceSources = false;
}

// ---- audio thread: no allocation, no lock, no I/O ----
void CModRoute::process(int voiceIndex, uint8_t passToRun) const
{
    if (!isLive(passToRun))
        return;
    const double a = amount;
    auto contribution = [a](double s) {
        return law(a, s);
    };

    // Per-voice destinations each take their own voice's source, or all take the one shared
    // source.
    if (!destinationPair && voiceDestinations)
    {
        if (voiceSources)
        {
            for (int i = 0; i < kVoices; ++i)
                *destinations[i] += contribution(*sources[i]);
        }
        else
        {
            for (int i = 0; i < kVoices; ++i)
                *destinations[i] += contribution(*sources[0]);
        }
        return;
    }

    // A single destination or a pair follows the source of voiceIndex when sources are per voice.
    const double* source = sources[0];
    if (voiceSources)
    {
        // A voiceIndex outside 0..kVoices-1 with per-voice sources adds nothing.
        if (voiceIndex < 0 || voiceIndex >= kVoices)
            return; // no voice to follow
        source = sources[voiceIndex];
    }
    *destinations[0] += contribution(*source);
    if (destinationPair)
        *destinations[1] += contribution(*source);
}

void CModRoute::process(int voiceIndex, uint8_t passToRun, const int* voices, int voiceCount) const
{
    if (!isLive(passToRun))
        return;
    // Only per-voice destinations can be narrowed to a list of voices; other routes take the
    // single-voice path.
    if (destinationPair || !voiceDestinations)
    {
        process(voiceIndex, passToRun);
        return;
    }
    const double a = amount;
    if (voiceSources)
    {
        for (int k = 0; k < voiceCount; ++k)
        {
            // Each listed index is used directly, so it must lie in 0..kVoices-1.
            const int i = voices[k];
            *destinations[i] += law(a, *sources[i]);
        }
    }
    else
    {
        // a shared source (LFO 2, the pad, the constant) is no voice's input: one product
        const double c = law(a, *sources[0]);
        for (int k = 0; k < voiceCount; ++k)
            *destinations[voices[k]] += c;
    }
}

void CModRoute::zeroDestinations(uint8_t passToRun, bool voicesToo) const
{
    if (!isLive(passToRun))
        return;
    // A pair or a single destination is zeroed on every call; per-voice destinations are zeroed
    // only when voicesToo is set.
    if (destinationPair)
    {
        *destinations[0] = 0.0;
        *destinations[1] = 0.0;
    }
    else if (voiceDestinations)
    {
        if (!voicesToo)
            return;
        for (int i = 0; i < kVoices; ++i)
            *destinations[i] = 0.0;
    }
    else
    {
        *destinations[0] = 0.0;
    }
}

void CModMatrix::enableRoute(int index)
{
    // An index for which route() gives no route is ignored, here and in each setter below.
    if (CModRoute* r = route(index))
        r->enable();
}

void CModMatrix::disableRoute(int index)
{
    if (CModRoute* r = route(index))
        r->disable();
}

void CModMatrix::activateRoute(int index)
{
    if (CModRoute* r = route(index))
        r->activate();
}

void CModMatrix::deactivateRoute(int index)
{
    if (CModRoute* r = route(index))
        r->deactivate();
}

void CModMatrix::setRouteFirstPass(int index)
{
    if (CModRoute* r = route(index))
        r->setFirstPass();
}

void CModMatrix::setRouteSecondPass(int index)
{
    if (CModRoute* r = route(index))
        r->setSecondPass();
}

void CModMatrix::setRouteDestinationPair(double* const* pair, int index)
{
    if (CModRoute* r = route(index))
        r->setDestinationPair(pair);
}

void CModMatrix::setRouteVoiceDestinations(double* const* perVoice, int index)
{
    if (CModRoute* r = route(index))
        r->setVoiceDestinations(perVoice);
}

void CModMatrix::setRouteDestination(double* destination, int index)
{
    if (CModRoute* r = route(index))
        r->setDestination(destination);
}

void CModMatrix::setRouteVoiceSources(double* const* perVoice, int index)
{
    if (CModRoute* r = route(index))
        r->setVoiceSources(perVoice);
}

void CModMatrix::setRouteSource(double* source, int index)
{
    if (CModRoute* r = route(index))
        r->setSource(source);
}

void CModMatrix::setRouteAmount(double amount, int index)
{
    if (CModRoute* r = route(index))
        r->setAmount(amount);
}

void CModMatrix::process(int voiceIndex, uint8_t pass) const
{
    // Routes run in array order; when several routes share a destination, their contributions sum.
    for (const CModRoute& r : routes)
        r.process(voiceIndex, pass);
}

void CModMatrix::process(int voiceIndex, uint8_t pass, const int* voices, int voiceCount) const
{
    for (const CModRoute& r : routes)
        r.process(voiceIndex, pass, voices, voiceCount);
}

void CModMatrix::zeroDestinations(uint8_t pass, bool voicesToo) const
{
    for (const CModRoute& r : routes)
        r.zeroDestinations(pass, voicesToo);
}
