// Typed reads and writes over a host IBStream in a fixed byte order. Each call moves exactly the
// bytes of its type; a read that gets fewer fails and leaves 0 (false) in its target.
// Threads: whoever owns the stream (state calls come on the UI thread).
#pragma once

#include "vst3/IBStream.h"

namespace Steinberg {

constexpr int16 kLittleEndian = 0;
constexpr int16 kBigEndian = 1;

class IBStreamer
{
public:
    explicit IBStreamer(IBStream* stream, int16 byteOrder = kLittleEndian)
        : stream(stream)
        , byteOrder(byteOrder)
    {}

    IBStream* getStream() const { return stream; }
    int16 getByteOrder() const { return byteOrder; }

    bool writeInt8(int8 value) { return writeValue(value); }
    bool writeInt8u(uint8 value) { return writeValue(value); }
    bool writeInt16(int16 value) { return writeValue(value); }
    bool writeInt16u(uint16 value) { return writeValue(value); }
    bool writeInt32(int32 value) { return writeValue(value); }
    bool writeInt32u(uint32 value) { return writeValue(value); }
    bool writeInt64(int64 value) { return writeValue(value); }
    bool writeInt64u(uint64 value) { return writeValue(value); }
    bool writeFloat(float value) { return writeValue(value); }
    bool writeDouble(double value) { return writeValue(value); }
    // A bool travels as a 16-bit integer, 1 or 0.
    bool writeBool(bool value) { return writeInt16(value ? 1 : 0); }

    bool readInt8(int8& value) { return readValue(value); }
    bool readInt8u(uint8& value) { return readValue(value); }
    bool readInt16(int16& value) { return readValue(value); }
    bool readInt16u(uint16& value) { return readValue(value); }
    bool readInt32(int32& value) { return readValue(value); }
    bool readInt32u(uint32& value) { return readValue(value); }
    bool readInt64(int64& value) { return readValue(value); }
    bool readInt64u(uint64& value) { return readValue(value); }
    bool readFloat(float& value) { return readValue(value); }
    bool readDouble(double& value) { return readValue(value); }
    // Any non-zero 16-bit value reads as true.
    bool readBool(bool& value);

    // Raw bytes, no byte-order change; the number of bytes moved.
    TSize writeRaw(const void* buffer, TSize size);
    TSize readRaw(void* buffer, TSize size);

    bool seek(int64 pos, int32 mode, int64* result = nullptr);
    int64 tell();

private:
    bool writeBytes(const void* bytes, int32 size);
    bool readBytes(void* bytes, int32 size);
    bool needsSwap() const { return byteOrder != kLittleEndian; } // the host CPU is little endian

    template <class T>
    bool writeValue(T value)
    {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        if (needsSwap())
            reverse(bytes, sizeof(T));
        return writeBytes(bytes, sizeof(T));
    }

    template <class T>
    bool readValue(T& value)
    {
        unsigned char bytes[sizeof(T)];
        if (!readBytes(bytes, sizeof(T)))
        {
            value = T{};
            return false;
        }
        if (needsSwap())
            reverse(bytes, sizeof(T));
        std::memcpy(&value, bytes, sizeof(T));
        return true;
    }

    static void reverse(unsigned char* bytes, int size);

    IBStream* stream;
    int16 byteOrder;
};

} // namespace Steinberg
