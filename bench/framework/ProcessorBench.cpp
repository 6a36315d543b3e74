// Instance creation as a host does it (a second instance: the first warms the caches and
// any one-time tables) and one 256-frame block through the adapter with notes playing.

#include "framework/Processor.h"

#include "vst3/IEventList.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using Steinberg::Vst::Mesk2VST3::Processor;

namespace {

// Each instance is initialised with no host context and set up for real-time, 32-bit processing
// with blocks of up to 256 samples at 44.1 kHz, then activated. The caller must terminate and
// release it.
Processor* makeInstance()
{
    auto* processor = new Processor;
    processor->initialize(nullptr);
    ProcessSetup setup{kRealtime, kSample32, 256, 44100.0};
    processor->setupProcessing(setup);
    processor->setActive(true);
    return processor;
}

// The reference-count stubs always return 1 and never delete, so an Events object can live on the
// stack. queryInterface refuses every interface.
class Events : public IEventList
{
public:
    tresult queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    int32 getEventCount() override { return static_cast<int32>(events.size()); }
    tresult getEvent(int32 index, Event& e) override
    {
        e = events[static_cast<size_t>(index)];
        return kResultOk;
    }
    tresult addEvent(Event& e) override
    {
        events.push_back(e);
        return kResultOk;
    }
    std::vector<Event> events;
};

void SecondInstanceCreation(benchmark::State& state)
{
    // The first instance stays alive for the whole loop, so every timed creation is a second
    // instance.
    Processor* first = makeInstance();
    for (auto _ : state)
    {
        // Termination and release run inside the timed iteration too.
        Processor* second = makeInstance();
        benchmark::DoNotOptimize(second);
        second->terminate();
        second->release();
    }
    first->terminate();
    first->release();
}
BENCHMARK(SecondInstanceCreation)->Unit(benchmark::kMillisecond);

void TwelveNotesThroughTheAdapter(benchmark::State& state)
{
    constexpr int32 kFrames = 256;
    Processor* processor = makeInstance();
    std::vector<float> left(kFrames), right(kFrames);
    float* channels[2] = {left.data(), right.data()};
    AudioBusBuffers bus;
    bus.numChannels = 2;
    bus.channelBuffers32 = channels;
    ProcessData data;
    data.numSamples = kFrames;
    data.numOutputs = 1;
    data.outputs = &bus;

    Events notes;
    for (int16 k = 0; k < 12; ++k)
    {
        Event e{};
        e.type = Event::kNoteOnEvent;
        // The notes are twelve pitches two semitones apart, 48 through 70.
        e.noteOn.pitch = static_cast<int16>(48 + k * 2);
        e.noteOn.velocity = 0.8f;
        notes.addEvent(e);
    }
    // The notes are sent only with this untimed first block. Clearing inputEvents afterwards makes
    // the loop render held notes without triggering them again.
    data.inputEvents = &notes;
    processor->process(data);
    data.inputEvents = nullptr;

    for (auto _ : state)
    {
        processor->process(data);
        benchmark::DoNotOptimize(left.data());
    }
    // The rendered audio in seconds, divided by elapsed time through kIsRate, gives the real-time
    // multiple. Inverting the sample rate gives time per sample.
    const double seconds = static_cast<double>(state.iterations()) * kFrames / 44100.0;
    state.counters["realtime_x"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
    state.counters["ns_per_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kFrames,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    processor->terminate();
    processor->release();
}
BENCHMARK(TwelveNotesThroughTheAdapter);

} // namespace
