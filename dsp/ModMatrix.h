#pragma once
// Five routes that add (amount^3 * source) into modulation inputs of the DSP objects,
// in two passes per frame (pass 0 feeds the LFO rates before the LFOs run, pass 1 the
// rest). The matrix holds pointers only; the owner keeps live doubles behind every route
// that is enabled and active, and a zeroing pass clears each pass's inputs after use.

#include <cstdint>

class CModRoute
{
public:
    static constexpr int kVoices = 12;

    void enable() { enabled = true; }
    void disable() { enabled = false; }
    void activate() { active = true; }
    void deactivate() { active = false; }
    void setFirstPass() { pass = 0; }
    void setSecondPass() { pass = 1; }
    void setDestinationPair(double* const* pair);
    void setVoiceDestinations(double* const* perVoice);
    void setDestination(double* destination);
    void setVoiceSources(double* const* perVoice);
    void setSource(double* source);
    void setAmount(double value) { amount = value; }

    // What a route adds into its destination: amount^3 * source, in this order of steps, for
    // a double or per lane (every path that feeds a route takes it from here).
    template <class V>
    [[gnu::always_inline]] static V law(V amount, V source)
    {
        return ((amount * source) * amount) * amount;
    }

    // ---- audio thread: no allocation, no lock, no I/O ----
    // The passes write the destinations, never the route itself (const).
    void process(int voiceIndex, uint8_t passToRun) const;
    // As process, but a per-voice destination row is fed only for the listed voices (the
    // ones that sound); the others' inputs are read by nothing until the zeroing pass.
    void process(int voiceIndex, uint8_t passToRun, const int* voices, int voiceCount) const;
    // voicesToo false: a per-voice row is left as it stands (its feeder cleared it).
    void zeroDestinations(uint8_t passToRun, bool voicesToo = true) const;

    double* destinations[kVoices] = {};
    double* sources[kVoices] = {};
    bool enabled = false;
    bool active = false;
    bool voiceDestinations = false;
    bool voiceSources = false;
    double amount = 0.0;
    bool destinationPair = false;
    uint8_t pass = 0;

private:
    bool isLive(uint8_t passToRun) const { return pass == passToRun && active && enabled; }
};

class CModMatrix
{
public:
    static constexpr int kRoutes = 5;

    // Every per-route operation takes the route index 0..4 last; others are ignored.
    void enableRoute(int route);
    void disableRoute(int route);
    void activateRoute(int route);
    void deactivateRoute(int route);
    void setRouteFirstPass(int route);
    void setRouteSecondPass(int route);
    void setRouteDestinationPair(double* const* pair, int route);
    void setRouteVoiceDestinations(double* const* perVoice, int route);
    void setRouteDestination(double* destination, int route);
    void setRouteVoiceSources(double* const* perVoice, int route);
    void setRouteSource(double* source, int route);
    void setRouteAmount(double amount, int route);

    // ---- audio thread: no allocation, no lock, no I/O ----
    void process(int voiceIndex, uint8_t pass) const;
    void process(int voiceIndex, uint8_t pass, const int* voices, int voiceCount) const;
    void zeroDestinations(uint8_t pass, bool voicesToo = true) const;
    bool anyLive() const
    {
        for (const CModRoute& r : routes)
            if (r.active && r.enabled)
                return true;
        return false;
    }
    // True when a route that runs reads this source (the first of a per-voice row).
    bool reads(const double* source) const
    {
        for (const CModRoute& r : routes)
            if (r.active && r.enabled && r.sources[0] == source)
                return true;
        return false;
    }

    CModRoute routes[kRoutes];

private:
    CModRoute* route(int index) { return (index >= 0 && index < kRoutes) ? &routes[index] : nullptr; }
};
