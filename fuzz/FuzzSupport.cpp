#include "fuzz/FuzzSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zarn::fuzz {

std::vector<uint8_t> ByteReader::rest()
{
    std::vector<uint8_t> bytes;
    if (!empty())
        bytes.assign(data + position, data + size);
    position = size;
    return bytes;
}

HostedProcessor::HostedProcessor(double sampleRate, int32 maxBlock)
{
    processor = new Processor;
    processor->initialize(nullptr);
    SpeakerArrangement stereo = SpeakerArr::kStereo;
    processor->setBusArrangements(nullptr, 0, &stereo, 1);
    ProcessSetup setup{kRealtime, kSample32, maxBlock, sampleRate};
    processor->setupProcessing(setup);
    processor->setActive(true);
    processor->setProcessing(true);
    if (processor->getPlugIn() == nullptr)
        fail("no plug-in after set-up");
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
    float* channels[2] = {left, right};
    AudioBusBuffers bus;
    bus.numChannels = 2;
    bus.channelBuffers32 = channels;
    ProcessData data;
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = frames;
    data.numOutputs = 1;
    data.outputs = &bus;
    data.inputEvents = events;
    data.inputParameterChanges = changes;
    data.processContext = context;
    processor->process(data);
    const size_t n = frames > 0 ? static_cast<size_t>(frames) : 0;
    return allFinite(left, n) && allFinite(right, n);
}

void fail(const char* what, long detail)
{
    std::fprintf(stderr, "fuzz finding: %s (%ld)\n", what, detail);
    std::abort();
}

bool allFinite(const float* samples, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(samples[i]))
            return false;
    return true;
}

namespace {

// Descriptors keep their bounds as floats: allow their rounding, nothing more.
bool within(double value, float minValue, float maxValue)
{
    const double low = std::fmin(minValue, maxValue);
    const double high = std::fmax(minValue, maxValue);
    const double slack = 1e-6 * std::fmax(1.0, std::fmax(std::fabs(low), std::fabs(high)));
    return std::isfinite(value) && value >= low - slack && value <= high + slack;
}

} // namespace

void requireControlsInRange(const CPlugIn& plugIn, bool enumerations)
{
    const int32_t count = plugIn.controls.count();
    for (int32_t i = 0; i < count; ++i)
    {
        const CControlDescriptor* c = plugIn.controls.getAt(i);
        if (c == nullptr)
            continue;
        bool ok = true;
        switch (c->dataType)
        {
        case kControlFloat:
            ok = c->floatVariable == nullptr || within(*c->floatVariable, c->minValue, c->maxValue);
            break;
        case kControlDouble:
            ok = c->doubleVariable == nullptr || within(*c->doubleVariable, c->minValue, c->maxValue);
            break;
        case kControlUint:
            ok = !enumerations || c->uintVariable == nullptr ||
                 within(*c->uintVariable, c->minValue, c->maxValue);
            break;
        default:
            break;
        }
        if (!ok)
            fail("control value out of its range, list index", i);
    }
}

} // namespace zarn::fuzz
