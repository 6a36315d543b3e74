// A growable in-memory IBStream for the tests, with an optional cap that makes writes fall short.
#pragma once

#include <algorithm>
#include <vector>

#include "vst3/IBStream.h"

namespace zarn::test {

// An IBStream over a byte vector whose fields are public, so a test can seed input, inspect what
// was written, move pos or lower writeCap directly. Every call returns kResultOk, so a short read
// or write shows only in the reported byte count.
class MemoryStream : public Steinberg::IBStream
{
public:
    using int32 = Steinberg::int32;
    using int64 = Steinberg::int64;

    MemoryStream() = default;
    explicit MemoryStream(std::vector<unsigned char> bytes) : data(std::move(bytes)) {}

    // Refuses every interface and clears the out pointer, so no other interface can be reached
    // from the stream.
    Steinberg::tresult queryInterface(const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    // Reference counting does nothing and nothing is freed, so the stream lives exactly as long as
    // its owner's scope.
    Steinberg::uint32 addRef() override { return 1; }
    Steinberg::uint32 release() override { return 1; }

    Steinberg::tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        // Copies at most what lies between pos and the end: with 5 bytes stored, pos 3 and a
        // request for 4, available is 2, so n is 2 and pos ends at 5.
        const auto available = static_cast<int64>(data.size()) - pos;
        const auto n = static_cast<int32>(std::clamp<int64>(available, 0, numBytes));
        std::copy_n(data.begin() + pos, n, static_cast<unsigned char*>(buffer));
        pos += n;
        if (numBytesRead)
            *numBytesRead = n;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        // writeCap bounds the absolute position, not the amount per call: with pos 8, writeCap 10
        // and 4 bytes asked, n is 2, the vector grows to 10 and 2 is reported. When pos is already
        // past writeCap, n is negative and max(n, 0) below writes nothing.
        const int32 n = std::min<int64>(numBytes, writeCap - pos);
        if (pos + n > static_cast<int64>(data.size()))
            data.resize(static_cast<size_t>(pos + n));
        std::copy_n(static_cast<unsigned char*>(buffer), std::max(n, 0), data.begin() + pos);
        pos += std::max(n, 0);
        if (numBytesWritten)
            *numBytesWritten = std::max(n, 0);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult seek(int64 to, int32 mode, int64* result) override
    {
        // Any mode other than kIBSeekSet and kIBSeekCur counts from the end of the data.
        pos = mode == kIBSeekSet ? to : mode == kIBSeekCur ? pos + to : static_cast<int64>(data.size()) + to;
        if (result)
            *result = pos;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult tell(int64* result) override
    {
        *result = pos;
        return Steinberg::kResultOk;
    }

    std::vector<unsigned char> data;
    int64 pos = 0;
    // 1 << 30 bytes is far above any test data, so writes fall short only after a test lowers it.
    int64 writeCap = 1 << 30;
};

} // namespace zarn::test
