/*
 * Tests FUID conversions between the four words, the 16 raw bytes and 32-character hex text, with
 * upper- and lowercase input accepted. Malformed text, including null, is rejected and leaves the
 * ID unchanged. A default ID is not valid until generate fills it, and two generated IDs differ.
 */
#include <gtest/gtest.h>

#include "vst3/FUID.h"

using namespace Steinberg;

TEST(FUID, WordsRoundTripThroughBytesAndText)
{
    const FUID id(0x12345678, 0x9ABCDEF0, 0x0F1E2D3C, 0x4B5A6978);
    // Byte 0 is the top byte of the first word, and byte 7 is the bottom byte of the second word.
    EXPECT_EQ(static_cast<uint8>(id.toTUID()[0]), 0x12);
    EXPECT_EQ(static_cast<uint8>(id.toTUID()[7]), 0xF0);
    EXPECT_EQ(id.getLong1(), 0x12345678u);
    EXPECT_EQ(id.getLong4(), 0x4B5A6978u);

    TUID raw;
    id.toTUID(raw);
    EXPECT_EQ(FUID(raw), id);

    char text[33];
    id.toString(text);
    EXPECT_STREQ(text, "123456789ABCDEF00F1E2D3C4B5A6978");
    FUID parsed;
    ASSERT_TRUE(parsed.fromString(text));
    EXPECT_EQ(parsed, id);
    ASSERT_TRUE(parsed.fromString("123456789abcdef00f1e2d3c4b5a6978"));
    EXPECT_EQ(parsed, id);
}

TEST(FUID, RejectsMalformedText)
{
    FUID id(1, 2, 3, 4);
    const FUID before = id;
    // Empty, too short, a non-hex last digit, 33 digits, and a null pointer.
    for (const char* bad : std::initializer_list<const char*>{"", "1234", "123456789ABCDEF00F1E2D3C4B5A697G",
                                                              "123456789ABCDEF00F1E2D3C4B5A69780", nullptr})
        EXPECT_FALSE(id.fromString(bad)) << (bad ? bad : "null");
    EXPECT_EQ(id, before);
}

TEST(FUID, GenerateGivesValidDistinctIds)
{
    FUID a, b;
    EXPECT_FALSE(a.isValid());
    ASSERT_TRUE(a.generate());
    ASSERT_TRUE(b.generate());
    EXPECT_TRUE(a.isValid());
    EXPECT_NE(a, b);
}
