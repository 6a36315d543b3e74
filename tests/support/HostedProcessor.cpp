/*
 * Wraps one Processor. The constructor initializes it with no host context, gives it one stereo
 * output and no inputs, then brings it up, and the destructor undoes those steps in reverse order.
 * process() refills the block's ProcessData on each call and checks the rendered samples. state()
 * and reset() save and restore the component state through MemoryStream.
 */
#include "tests/support/HostedProcessor.h"

#include <cmath>

namespace zarn::test {

using Steinberg::Vst::Mesk2VST3::Processor;

namespace {

// Checks only the first count samples; callers clamp count to the buffer length.
bool allFinite(const std::vector<float>& samples, int32 count)
{
    for (int32 i = 0; i < count; ++i)
        if (!std::isfinite(samples[static_cast<size_t>(i)]))
            return false;
    return true;
}

// The order is setupProcessing, then setActive, then setProcessing. reset() runs the same steps
// again with the kept block size.
void bringUp(Processor& processor, double sampleRate, int32 maxBlock)
{
    ProcessSetup setup{kRealtime, kSample32, maxBlock, sampleRate};
    processor.setupProcessing(setup);
    processor.setActive(true);
    processor.setProcessing(true);
}

} // namespace

HostedProcessor::HostedProcessor(double sampleRate, int32 maxBlock) : blockSize(maxBlock), block(maxBlock)
{
    processor = new Processor;
    processor->initialize(nullptr);
    SpeakerArrangement stereo = SpeakerArr::kStereo;
    processor->setBusArrangements(nullptr, 0, &stereo, 1);
    bringUp(*processor, sampleRate, maxBlock);
}

HostedProcessor::~HostedProcessor()
{
    processor->setProcessing(false);
    processor->setActive(false);
    processor->terminate();
    processor->release();
}

bool HostedProcessor::process(int32 frames, IEventList* events, IParameterChanges* changes,
                              ProcessContext* context)
{
    block.data.processMode = kRealtime;
    block.data.symbolicSampleSize = kSample32;
    block.data.numSamples = frames;
    block.data.inputEvents = events;
    block.data.inputParameterChanges = changes;
    block.data.processContext = context;
    processor->process(block.data);
    // frames of 0 or less gives n = 0, and the check passes with nothing to inspect. With frames
    // 2000 and maxBlock 1024, only the 1024 samples the buffers hold are checked.
    const int32 n = frames > 0 ? std::min(frames, blockSize) : 0;
    return allFinite(block.left, n) && allFinite(block.right, n);
}

std::vector<unsigned char> HostedProcessor::state() const
{
    MemoryStream saved;
    processor->getState(&saved);
    return saved.bytes;
}

void HostedProcessor::reset(double sampleRate, const std::vector<unsigned char>& state)
{
    processor->setProcessing(false);
    processor->setActive(false);
    // restore is a member, so repeated resets reuse its vector. Its position is rewound because
    // the previous setState left it at the end.
    restore.bytes.assign(state.begin(), state.end());
    restore.position = 0;
    processor->setState(&restore);
    bringUp(*processor, sampleRate, blockSize);
    allNotesOff.count = 0; // pedal up first, or the notes would stay held
    allNotesOff.set(Steinberg::Vst::Mesk2VST3::kSustainPedalId, 0.0);
    allNotesOff.set(Steinberg::Vst::Mesk2VST3::kAllNotesOffId, 1.0);
    // A zero-frame block delivers only the two parameter changes, in the order they were added.
    process(0, nullptr, &allNotesOff);
}

} // namespace zarn::test
