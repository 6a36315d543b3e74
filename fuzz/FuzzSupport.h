#pragma once
// What the fuzz targets share: a reader that draws typed values from the fuzzer's bytes
// and the checks whose failure is a finding (the target aborts, so libFuzzer keeps the
// input). The processor a host brings up is tests/support/HostedProcessor.h: each target
// keeps one for the whole run and resets it between inputs as a host would.

#include "framework/Processor.h"
#include "tests/support/HostedProcessor.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zarn::fuzz {

using namespace Steinberg;
using namespace Steinberg::Vst;
using Steinberg::Vst::Mesk2VST3::Processor;
using zarn::test::HostedProcessor;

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

// Writes what went wrong to stderr and aborts: libFuzzer reports and keeps the input.
[[noreturn]] void fail(const char* what, long detail = 0);

bool allFinite(const float* samples, size_t count);

// Every float and double control inside its descriptor's range (with float rounding of the
// bounds); with `enumerations` the enumeration indices too. Int controls are left out: the
// update rewrites some of them with internal table numbers.
void requireControlsInRange(const CPlugIn& plugIn, bool enumerations);

} // namespace zarn::fuzz
