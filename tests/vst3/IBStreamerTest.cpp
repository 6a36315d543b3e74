/*
 * Tests IBStreamer against a test MemoryStream whose data vector, read position and write cap the
 * tests set directly. It checks the exact bytes written in each byte order and the round trip
 * back. It also checks that reads failing on too little data or no stream zero their output, and
 * that writes past the cap fail.
 */
#include <gtest/gtest.h>

#include "MemoryStream.h"
#include "vst3/IBStreamer.h"

using namespace Steinberg;
using zarn::test::MemoryStream;

TEST(IBStreamer, WritesEveryTypeLittleEndian)
{
    MemoryStream stream;
    IBStreamer out(&stream, kLittleEndian);
    ASSERT_TRUE(out.writeInt64u(0));
    ASSERT_TRUE(out.writeInt32(-3));
    ASSERT_TRUE(out.writeFloat(0.25f));
    ASSERT_TRUE(out.writeDouble(1000.0));
    ASSERT_TRUE(out.writeInt32u(2));
    ASSERT_TRUE(out.writeBool(true));
    // Eight zero bytes come first, then -3 as FD FF FF FF, 0.25f as 00 00 80 3E, 1000.0 as six
    // zeros then 40 8F 40, and 2 as 02 00 00 00. Last, true takes two bytes, 01 00.
    const std::vector<unsigned char> expected = {0,    0,    0,    0,    0,    0,    0, 0, 0xFD, 0xFF,
                                                 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3E, 0, 0, 0,    0,
                                                 0,    0x40, 0x8F, 0x40, 2,    0,    0, 0, 1,    0};
    EXPECT_EQ(stream.data, expected);

    // The position is rewound so the second streamer reads back what the first one wrote.
    stream.pos = 0;
    IBStreamer in(&stream, kLittleEndian);
    uint64 header = 1;
    int32 i = 0;
    float f = 0;
    double d = 0;
    uint32 u = 0;
    bool b = false;
    EXPECT_TRUE(in.readInt64u(header) && in.readInt32(i) && in.readFloat(f) && in.readDouble(d) &&
                in.readInt32u(u) && in.readBool(b));
    EXPECT_EQ(header, 0u);
    EXPECT_EQ(i, -3);
    EXPECT_EQ(f, 0.25f);
    EXPECT_EQ(d, 1000.0);
    EXPECT_EQ(u, 2u);
    EXPECT_TRUE(b);
}

TEST(IBStreamer, BigEndianSwapsBytes)
{
    MemoryStream stream;
    IBStreamer out(&stream, kBigEndian);
    ASSERT_TRUE(out.writeInt32u(0x01020304));
    EXPECT_EQ(stream.data, (std::vector<unsigned char>{1, 2, 3, 4}));
    stream.pos = 0;
    uint32 value = 0;
    ASSERT_TRUE(IBStreamer(&stream, kBigEndian).readInt32u(value));
    EXPECT_EQ(value, 0x01020304u);
}

TEST(IBStreamer, AnyNonZeroBoolReadsTrue)
{
    // The bool is read as two bytes, here 00 02, which is non-zero and so true.
    MemoryStream stream({0x00, 0x02});
    bool value = false;
    ASSERT_TRUE(IBStreamer(&stream).readBool(value));
    EXPECT_TRUE(value);
}

TEST(IBStreamer, ShortReadsFailAndLeaveZero)
{
    MemoryStream stream({0x01, 0x02, 0x03});
    IBStreamer in(&stream);
    double d = 5.0;
    // Three bytes are too few for an 8-byte double. The read fails and overwrites the 5.0 with 0.
    EXPECT_FALSE(in.readDouble(d));
    EXPECT_EQ(d, 0.0);

    MemoryStream oneByte({0x01});
    bool b = true;
    // One byte is too few for a two-byte bool.
    EXPECT_FALSE(IBStreamer(&oneByte).readBool(b));
    EXPECT_FALSE(b);

    int32 i = 7;
    EXPECT_FALSE(IBStreamer(nullptr).readInt32(i));
    EXPECT_EQ(i, 0);
}

TEST(IBStreamer, ShortWritesFail)
{
    MemoryStream stream;
    // With a cap of 6, the first 4-byte write fits but a second would need 8 bytes, so it fails.
    stream.writeCap = 6;
    IBStreamer out(&stream);
    EXPECT_TRUE(out.writeInt32(1));
    EXPECT_FALSE(out.writeInt32(2));
    EXPECT_FALSE(IBStreamer(nullptr).writeInt16(1));
}
