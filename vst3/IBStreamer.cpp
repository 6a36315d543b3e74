/*
 * Implements the non-template parts of IBStreamer: raw transfers that reject any request
 * IBStream's int32 counts cannot carry and turn a failed call into zero bytes, the exact-size
 * checks the typed reads and writes depend on, and stream positioning.
 */
#include "vst3/IBStreamer.h"

#include <algorithm>
#include <bit>

namespace Steinberg {

static_assert(std::endian::native == std::endian::little,
              "the byte-order handling assumes a little-endian CPU");

bool IBStreamer::readBool(bool& value)
{
    int16 raw = 0;
    const bool ok = readInt16(raw);
    value = ok && raw != 0;
    return ok;
}

TSize IBStreamer::writeRaw(const void* buffer, TSize size)
{
    // Zero or negative sizes, and sizes past the int32 range, move nothing, because IBStream
    // counts bytes in int32.
    if (!stream || !buffer || size <= 0 || size > kMaxInt32)
        return 0;
    int32 written = 0;
    // IBStream::write takes a non-const buffer but only reads it.
    if (stream->write(const_cast<void*>(buffer), static_cast<int32>(size), &written) != kResultOk)
        return 0;
    return written;
}

TSize IBStreamer::readRaw(void* buffer, TSize size)
{
    if (!stream || !buffer || size <= 0 || size > kMaxInt32)
        return 0;
    int32 read = 0;
    // A read the stream reports as failed counts as 0 bytes, even if part of the buffer was
    // filled.
    if (stream->read(buffer, static_cast<int32>(size), &read) != kResultOk)
        return 0;
    return read;
}

bool IBStreamer::writeBytes(const void* bytes, int32 size)
{
    // A short transfer counts as failure, so a typed value is never half written without the
    // caller learning of it.
    return writeRaw(bytes, size) == size;
}

bool IBStreamer::readBytes(void* bytes, int32 size)
{
    return readRaw(bytes, size) == size;
}

bool IBStreamer::seek(int64 pos, int32 mode, int64* result)
{
    return stream && stream->seek(pos, mode, result) == kResultOk;
}

int64 IBStreamer::tell()
{
    int64 pos = 0;
    // Returns 0 when there is no stream or tell fails, since pos starts at 0.
    if (stream)
        stream->tell(&pos);
    return pos;
}

void IBStreamer::reverse(unsigned char* bytes, int size)
{
    std::reverse(bytes, bytes + size);
}

} // namespace Steinberg
