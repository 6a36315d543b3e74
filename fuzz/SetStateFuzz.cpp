// The host state from arbitrary bytes, then audio. A stream that is accepted must leave
// every control inside its range, must render finite samples, and must come back out of
// getState as a stream that setState accepts and that reproduces itself.

#include "fuzz/FuzzSupport.h"
#include "tests/support/HostDoubles.h"

namespace {

using namespace zarn::fuzz;

constexpr int32 kFrames = 16;

std::vector<unsigned char> savedState(Processor& processor)
{
    zarn::test::MemoryStream out;
    if (processor.getState(&out) != kResultOk)
        fail("getState failed");
    return out.bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One instance for the whole run, reset between inputs as a host reuses an instance.
    static HostedProcessor host;
    static const std::vector<unsigned char> startup = host.state();
    host.reset(44100.0, startup);
    // Streams reused between inputs: their buffers keep their room.
    static zarn::test::MemoryStream in;
    in.bytes.assign(data, data + size);
    in.position = 0;
    const bool accepted = host->setState(&in) == kResultOk;
    requireControlsInRange(*host->getPlugIn(), accepted);
    // The controller side reads the same bytes; it must not trip over them either.
    in.position = 0;
    host->setComponentState(&in);

    zarn::test::EventList chord;
    for (int16 k = 0; k < 4; ++k)
        chord.noteOn(k * 3, static_cast<int16>(48 + 5 * k), 0.8f);
    // A short phrase: a state that breaks the voices or effects shows within a few frames,
    // and rendering is what a run spends its time on.
    if (!host.process(kFrames, &chord))
        fail("non-finite sample after setState");
    if (!host.process(kFrames))
        fail("non-finite sample after setState, second block");

    requireControlsInRange(*host->getPlugIn(), false);
    if (!accepted)
        return 0;
    const std::vector<unsigned char> first = savedState(*host);
    zarn::test::MemoryStream again(first);
    if (host->setState(&again) != kResultOk)
        fail("setState refused what getState wrote");
    if (savedState(*host) != first)
        fail("state changed on a round trip");
    return 0;
}
