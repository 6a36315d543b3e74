/*
 * Provides bounded text helpers and an in-memory stream used by the VST 2 adapter. copyText writes
 * up to maxChars bytes plus a terminator, so dest must hold maxChars + 1 bytes. narrow maps UTF-16
 * units one by one to 8-bit characters. ChunkStream reads and writes at a single position over a
 * vector it references but does not own; writes grow the vector as needed, and seek may move the
 * position past the end.
 */
#pragma once
// Small helpers of the VST 2 adapter: bounded text copies and a byte stream for
// chunks. UI thread only.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "vst3/IBStream.h"

namespace zarn::vst2 {

// Copies at most `maxChars` characters and always terminates: VST 2 hosts size
// their buffers by the ABI's fixed lengths.
inline void copyText(char* dest, const std::string& text, size_t maxChars)
{
    if (!dest)
        return;
    // "Hello" with maxChars 3 writes "Hel" and a terminator, four bytes in all.
    const size_t n = std::min(text.size(), maxChars);
    std::memcpy(dest, text.data(), n);
    dest[n] = '\0';
}

// UTF-16 to 8-bit; characters outside ASCII become '?'.
inline std::string narrow(const Steinberg::char16* text, size_t max = 128)
{
    std::string s;
    for (size_t i = 0; i < max && text[i]; ++i)
        s += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    return s;
}

// A byte stream over a vector owned by the caller.
class ChunkStream final : public Steinberg::IBStream
{
public:
    // The vector must outlive the stream; the position starts at 0.
    explicit ChunkStream(std::vector<uint8_t>& bytes) : data(bytes) {}

    Steinberg::tresult queryInterface(const Steinberg::TUID _iid, void** obj) override
    {
        if (!obj)
            return Steinberg::kInvalidArgument;
        if (Steinberg::queryInterfaceAs<IBStream>(this, _iid, obj) ||
            Steinberg::queryInterfaceAs<Steinberg::FUnknown>(this, _iid, obj))
            return Steinberg::kResultOk;
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 addRef() override { return 1; } // lives on the caller's stack
    Steinberg::uint32 release() override { return 1; }

    Steinberg::tresult read(void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override
    {
        if (numBytes < 0 || (numBytes > 0 && !buffer))
            return Steinberg::kInvalidArgument;
        // The min handles a position sought past the end: such a read copies 0 bytes and still
        // returns kResultOk.
        const size_t left = data.size() - std::min(position, data.size());
        const size_t n = std::min(static_cast<size_t>(numBytes), left);
        if (n > 0)
            std::memcpy(buffer, data.data() + position, n);
        position += n;
        if (numBytesRead)
            *numBytesRead = static_cast<Steinberg::int32>(n);
        return Steinberg::kResultOk;
    }

    Steinberg::tresult write(void* buffer, Steinberg::int32 numBytes,
                             Steinberg::int32* numBytesWritten) override
    {
        if (numBytes < 0 || (numBytes > 0 && !buffer))
            return Steinberg::kInvalidArgument;
        // Writing past the end grows the vector and zero-fills any gap: 2 bytes written at
        // position 10 of a 4-byte vector give size 12, with bytes 4 to 9 set to 0.
        const size_t end = position + static_cast<size_t>(numBytes);
        if (end > data.size())
            data.resize(end);
        if (numBytes > 0)
            std::memcpy(data.data() + position, buffer, static_cast<size_t>(numBytes));
        position = end;
        if (numBytesWritten)
            *numBytesWritten = numBytes;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult seek(Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override
    {
        Steinberg::int64 base = 0;
        // An unknown mode, or a target before 0, is refused and leaves the position unchanged.
        if (mode == kIBSeekCur)
            base = static_cast<Steinberg::int64>(position);
        else if (mode == kIBSeekEnd)
            base = static_cast<Steinberg::int64>(data.size());
        else if (mode != kIBSeekSet)
            return Steinberg::kInvalidArgument;
        if (base + pos < 0)
            return Steinberg::kInvalidArgument;
        // A position beyond the data is allowed; read then returns nothing, and write extends the
        // vector.
        position = static_cast<size_t>(base + pos);
        if (result)
            *result = static_cast<Steinberg::int64>(position);
        return Steinberg::kResultOk;
    }

    Steinberg::tresult tell(Steinberg::int64* pos) override
    {
        // A null pointer is refused rather than written through.
        if (!pos)
            return Steinberg::kInvalidArgument;
        *pos = static_cast<Steinberg::int64>(position);
        return Steinberg::kResultOk;
    }

private:
    std::vector<uint8_t>& data;
    size_t position = 0;
};

} // namespace zarn::vst2
