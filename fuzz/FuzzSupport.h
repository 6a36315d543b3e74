#pragma once
// What the fuzz targets share: a reader that draws typed values from the fuzzer's bytes,
// a processor brought up as a host brings it up, and the checks whose failure is a
// finding (the target aborts, so libFuzzer keeps the input).

#include "framework/Processor.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zarn::fuzz {

using namespace Steinberg;
using namespace Steinberg::Vst;
using Steinberg::Vst::Mesk2VST3::Processor;

// Reads values from the input front to back; once the bytes run out every read gives 0.
class ByteReader
{
public:
    ByteReader(const uint8_t* data, size_t size) : data(data), size(size) {}

    bool empty() const { return position >= size; }
    size_t remaining() const { return empty() ? 0 : size - position; }

    template <class T>
    T raw()
    {
        T value{};
        const size_t n = remaining() < sizeof(T) ? remaining() : sizeof(T);
        if (n > 0)
            std::memcpy(&value, data + position, n);
        position += sizeof(T);
        return value;
    }
    uint8_t byte() { return raw<uint8_t>(); }
    // 0 .. count - 1; count must be positive.
    uint32_t below(uint32_t count) { return raw<uint32_t>() % count; }
    // 0 .. 1 in 65536 steps, both ends reachable.
    double unit() { return raw<uint16_t>() / 65535.0; }
    // The rest of the input, consumed.
    std::vector<uint8_t> rest();

private:
    const uint8_t* data;
    size_t size;
    size_t position = 0;
};

// A processor initialized, set up (stereo, 32-bit) and active, as a host leaves it before
// its first process call. Released with its plug-in by the destructor.
class HostedProcessor
{
public:
    static constexpr int32 kMaxBlock = 1024;

    explicit HostedProcessor(double sampleRate = 44100.0, int32 maxBlock = kMaxBlock);
    ~HostedProcessor();
    HostedProcessor(const HostedProcessor&) = delete;
    HostedProcessor& operator=(const HostedProcessor&) = delete;

    Processor& operator*() const { return *processor; }
    Processor* operator->() const { return processor; }

    // One block of `frames` (<= kMaxBlock) with these inputs; false when an output
    // sample is not finite.
    bool process(int32 frames, IEventList* events = nullptr, IParameterChanges* changes = nullptr,
                 ProcessContext* context = nullptr);

private:
    Processor* processor = nullptr;
    float left[kMaxBlock] = {};
    float right[kMaxBlock] = {};
};

// Writes what went wrong to stderr and aborts: libFuzzer reports and keeps the input.
[[noreturn]] void fail(const char* what, long detail = 0);

bool allFinite(const float* samples, size_t count);

// Every float and double control inside its descriptor's range (with float rounding of the
// bounds); with `enumerations` the enumeration indices too. Int controls are left out: the
// update rewrites some of them with internal table numbers.
void requireControlsInRange(const CPlugIn& plugIn, bool enumerations);

} // namespace zarn::fuzz
