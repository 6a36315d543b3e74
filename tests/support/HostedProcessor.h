#pragma once
// One processor brought up as a host brings it up before its first process call
// (initialized, stereo output, 32-bit, set up, active, processing), with a block of output
// buffers to render into. Shared by tests, benchmarks and fuzz targets that drive the
// adapter directly; the plug-in is whatever the program registered (UseSynthesizer.cpp).

#include "framework/Processor.h"
#include "tests/support/HostDoubles.h"

#include <vector>

namespace zarn::test {

class HostedProcessor
{
public:
    explicit HostedProcessor(double sampleRate = 44100.0, int32 maxBlock = 1024);
    // Deactivates, terminates and releases the processor (and with it the plug-in).
    ~HostedProcessor();
    HostedProcessor(const HostedProcessor&) = delete;
    HostedProcessor& operator=(const HostedProcessor&) = delete;

    Steinberg::Vst::Mesk2VST3::Processor& operator*() const { return *processor; }
    Steinberg::Vst::Mesk2VST3::Processor* operator->() const { return processor; }
    Steinberg::Vst::Mesk2VST3::Processor* get() const { return processor; }
    CPlugIn* plugIn() const { return processor->getPlugIn(); }
    int32 maxBlock() const { return blockSize; }

    // One block of `frames` (0 .. maxBlock()) into left()/right(). False when an output
    // sample is not finite.
    bool process(int32 frames, IEventList* events = nullptr, IParameterChanges* changes = nullptr,
                 ProcessContext* context = nullptr);
    const std::vector<float>& left() const { return block.left; }
    const std::vector<float>& right() const { return block.right; }

    // The component state, as a host saves it.
    std::vector<unsigned char> state() const;
    // What a host does before it reuses an instance for another song: stops processing,
    // deactivates, sets the rate up again, restores `state`, reactivates and sends the
    // sustain pedal up and all notes off. Released voices ring on, as they do in a host.
    void reset(double sampleRate, const std::vector<unsigned char>& state);

private:
    Steinberg::Vst::Mesk2VST3::Processor* processor = nullptr;
    int32 blockSize;
    StereoBlock block;
    // reset()'s stream and changes, kept: a fuzz target resets for every input.
    MemoryStream restore;
    ParameterChanges allNotesOff;
};

} // namespace zarn::test
