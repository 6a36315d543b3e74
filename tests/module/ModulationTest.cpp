// Control changes through the module reshape the sound: an LFO routed to the
// filter cutoff sweeps the spectrum, and the host tempo times the synced LFOs
// and the synced delay.
#include <algorithm>
#include <cmath>
#include <string>

#include "tests/module/ModuleFixture.h"
#include "tests/module/ModuleHelpers.h"
#include "tools/hostlib/Renderer.h"

namespace zarn::host::test {
namespace {

constexpr int kSources = 15, kDestinations = 28;
constexpr int kLfo1 = 8, kLfo2 = 9;
constexpr int kFilter1Freq = 10, kAmpGain = 16, kMasterVol = 25;
constexpr size_t kWindow = 441; // 10 ms: the envelopes below are read at 100 Hz

// Route 1 from `source` to `destination`; the route applies the cube of `amount`.
std::vector<Setting> route(int source, int destination, double amount)
{
    return {{"mod1SourceEnum", listValue(source, kSources)},
            {"mod1DestEnum", listValue(destination, kDestinations)},
            {"mod1Amount", (amount + 1.0) / 2.0}};
}

std::vector<float> play(PluginInstance& instance, const std::vector<Setting>& settings,
                        const MidiSchedule& notes, double seconds, double tempo)
{
    applySettings(instance, settings);
    RenderOptions options;
    options.tempo = tempo;
    options.tailFrames = framesAt(seconds) - scheduleLength(notes);
    return render(instance, notes, options);
}

// Per 50 ms: long enough that where the waveform's edges fall in a window hardly matters.
constexpr size_t kBrightnessWindow = 2205;

std::vector<double> brightnessPerWindow(const std::vector<double>& x)
{
    std::vector<double> values;
    for (size_t start = 0; start + kBrightnessWindow <= x.size(); start += kBrightnessWindow)
        values.push_back(brightness(std::vector<double>(
            x.begin() + static_cast<long>(start), x.begin() + static_cast<long>(start + kBrightnessWindow))));
    return values;
}

using ModulationTest = ModuleFixture;

TEST_F(ModulationTest, LfoRoutedToFilterCutoffSweepsTheSpectrumAtTheLfoRate)
{
    struct Case
    {
        const char* name;
        std::vector<Setting> settings;
        bool sweeps;
    };
    const Case cases[] = {
        {"no route", {}, false},
        {"LFO1 to Filter1Freq", route(kLfo1, kFilter1Freq, 0.7), true},
        {"LFO2 to Filter1Freq", route(kLfo2, kFilter1Freq, 0.7), true},
        {"route without amount", route(kLfo2, kFilter1Freq, 0.0), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto instance = activeInstance();
        ASSERT_TRUE(instance);
        std::vector<Setting> settings = c.settings;
        settings.push_back({"Sustain", 1.0});
        const std::vector<float> audio = play(*instance, settings, {{0, 0x90, 45, 100}}, 3.2, 120.0);
        const std::vector<double> bright = brightnessPerWindow(leftChannel(audio, 0.2, 3.2));
        ASSERT_FALSE(bright.empty());
        const auto [low, high] = std::minmax_element(bright.begin(), bright.end());
        ASSERT_GT(*low, 0.0);
        if (c.sweeps)
        {
            EXPECT_GT(*high / *low, 2.0) << *high / *low;
            // The default LFO rate is 1 Hz.
            EXPECT_NEAR(strongestPeriod(bright, 12, 28) / 20.0, 1.0, 0.05);
        }
        else
        {
            EXPECT_LT(*high / *low, 1.25) << *high / *low;
        }
    }
}

// Each case times a periodic level change (an LFO on a gain) or an echo (the delay)
// at 120 and then at 90 beats per minute on one instance.
TEST_F(ModulationTest, HostTempoTimesTheSyncedLfosAndDelay)
{
    struct Case
    {
        const char* name;
        std::vector<Setting> settings;
        bool echo; // a short note and its echoes, else a held note
        double secondsAt120, secondsAt90;
    };
    const double quarterRate = 10.0 / 17.0; // LFO division "OneOverFour"
    std::vector<Setting> lfo1 = route(kLfo1, kAmpGain, 0.8);
    lfo1.insert(lfo1.end(), {{"LFO1SyncEnum", 1.0}, {"LFO1RateSyncedControl", quarterRate}});
    std::vector<Setting> lfo2 = route(kLfo2, kMasterVol, 0.8);
    lfo2.insert(lfo2.end(), {{"LFO2SyncEnum", 1.0}, {"LFO2RateSyncedControl", quarterRate}});
    const std::vector<Setting> freeLfo2 = route(kLfo2, kMasterVol, 0.8);
    const std::vector<Setting> delay = {
        {"DelayOnEnum", 1.0}, {"delaySyncEnum", 1.0}, {"delayTimeSyncedControl", 7.0 / 8.0}};
    const std::vector<Setting> freeDelay = {{"DelayOnEnum", 1.0}};

    const Case cases[] = {
        {"synced LFO1 to AmpGain", lfo1, false, 0.5, 2.0 / 3.0},
        {"synced LFO2 to MasterVol", lfo2, false, 0.5, 2.0 / 3.0},
        {"free LFO2 to MasterVol", freeLfo2, false, 1.0, 1.0},
        {"synced delay", delay, true, 0.5, 2.0 / 3.0},
        {"free delay", freeDelay, true, 0.5, 0.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto instance = activeInstance();
        ASSERT_TRUE(instance);
        std::vector<Setting> settings = c.settings;
        settings.insert(settings.end(), {{"Sustain", 1.0}, {"Release", 0.0}});
        applySettings(*instance, settings);

        for (double tempo : {120.0, 90.0})
        {
            const double expected = tempo == 120.0 ? c.secondsAt120 : c.secondsAt90;
            MidiSchedule notes = {{framesAt(0.5), 0x90, 69, 100}};
            notes.push_back({framesAt(c.echo ? 0.55 : 3.45), 0x80, 69, 0});
            // The first half second lets the delay line settle on the new time.
            const std::vector<float> audio = play(*instance, {}, notes, 3.5, tempo);
            const std::vector<double> x = leftChannel(audio, c.echo ? 0.4 : 0.8, 3.4);
            const std::vector<double> env = c.echo ? levelEnvelope(x, kWindow) : levelEnvelopeDb(x, kWindow);
            const double lags = expected * kSampleRate / kWindow;
            const double period =
                strongestPeriod(env, static_cast<size_t>(0.6 * lags), static_cast<size_t>(1.4 * lags));
            EXPECT_NEAR(period / lags, 1.0, 0.03) << tempo << " BPM";
        }
    }
}

// A synced delay keeps its time in seconds at the host's rate: the echo of a short note
// (wet only) comes that long after the note itself (dry only).
TEST_F(ModulationTest, SyncedDelayKeepsItsTimeAtEveryRate)
{
    struct Case
    {
        double division; // normalized "delayTimeSyncedControl"
        double seconds;  // at 120 beats per minute
    };
    const Case cases[] = {{7.0 / 8.0, 0.5}, {1.0, 0.75}};
    for (double rate : {44100.0, 96000.0})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::to_string(rate) + " Hz, " + std::to_string(c.seconds) + " s");
            auto onset = [&](double dryWet) {
                auto instance = activeInstance(rate);
                EXPECT_TRUE(instance);
                if (!instance)
                    return -1.0;
                applySettings(*instance, {{"DelayOnEnum", 1.0},
                                          {"delaySyncEnum", 1.0},
                                          {"delayTimeSyncedControl", c.division},
                                          {"Delay Feedback", 0.0},
                                          {"Delay DryWet", dryWet},
                                          {"Release", 0.0}});
                // Two seconds let the line glide from its start-up length to the synced one.
                const auto at = [rate](double seconds) {
                    return static_cast<int64_t>(seconds * rate);
                };
                const MidiSchedule notes = {{at(2.0), 0x90, 69, 100}, {at(2.05), 0x80, 69, 0}};
                RenderOptions options;
                options.tailFrames = at(1.0);
                const std::vector<float> audio = render(*instance, notes, options);
                double loudest = 0.0;
                for (size_t i = 0; i < audio.size(); i += 2)
                    loudest = std::max(loudest, std::fabs(static_cast<double>(audio[i])));
                for (size_t i = 0; i < audio.size(); i += 2)
                    if (std::fabs(audio[i]) > 0.05 * loudest)
                        return static_cast<double>(i / 2) / rate;
                return -1.0;
            };
            const double dry = onset(0.0);
            const double echo = onset(1.0);
            ASSERT_GT(dry, 0.0);
            EXPECT_NEAR(echo - dry, c.seconds, 0.001);
        }
}

} // namespace
} // namespace zarn::host::test
