/*
 * Checks the UTF-8/UTF-16 conversion helpers and the UString wrappers. Each conversion writes into
 * a buffer whose size is given in char16 or char units, cuts the text so the terminator still
 * fits, never splits a multi-unit character, and turns malformed or lone units into U+FFFD.
 * UString prints and scans floats through a buffer that the caller owns, while UString128 keeps
 * its own copy.
 */
#include <gtest/gtest.h>

#include <string>

#include "vst3/UString.h"

using namespace Steinberg;

namespace {

// Builds a std::u16string from a terminated buffer, so EXPECT_EQ compares and prints whole
// strings.
std::u16string toU16(const char16* s)
{
    return std::u16string(s);
}

TEST(UString, Utf8ToUtf16CutsToTheBufferAndTerminates)
{
    char16 small[4];
    // Filling with 'x' first shows that the conversion writes its own terminator rather than
    // relying on zeroed memory.
    for (char16& c : small)
        c = u'x';
    // A size of 4 leaves room for 3 characters and the terminator, so "abcdef" becomes "abc".
    utf8ToUtf16(small, 4, "abcdef");
    EXPECT_EQ(toU16(small), u"abc");

    // With a size of 1 only the terminator fits, so the result is empty.
    char16 one[1] = {u'x'};
    utf8ToUtf16(one, 1, "abc");
    EXPECT_EQ(one[0], 0);

    String128 full;
    // A null source gives an empty string instead of leaving the buffer as it was.
    utf8ToUtf16(full, 128, nullptr);
    EXPECT_EQ(full[0], 0);

    const std::string longText(300, 'a');
    utf8ToUtf16(full, 128, longText.c_str());
    // 300 characters into 128 units keeps 127 characters plus the terminator.
    EXPECT_EQ(strlen16(full), 127);
}

TEST(UString, Utf8DecodesMultiByteAndReplacesMalformedBytes)
{
    String128 text;
    utf8ToUtf16(text, 128, "-\xE2\x88\x9E"); // minus, U+221E
    EXPECT_EQ(toU16(text), u"-\u221E");
    utf8ToUtf16(text, 128, "\xF0\x9F\x8E\xB9"); // U+1F3B9, a surrogate pair
    EXPECT_EQ(toU16(text), u"\U0001F3B9");
    // "\xFF" can never start UTF-8, and "\xE2\x88" is a three-byte sequence cut short at the end;
    // each becomes one U+FFFD.
    utf8ToUtf16(text, 128,
                "a\xFF"
                "b\xE2\x88");
    EXPECT_EQ(toU16(text), u"a\uFFFDb\uFFFD");
}

TEST(UString, SurrogatePairsAreNeverSplitWhenCutting)
{
    char16 buffer[3];
    // Size 3 leaves two units before the terminator. 'a' takes one and the pair needs two, so the
    // pair is dropped whole rather than keeping a lone high surrogate.
    utf8ToUtf16(buffer, 3, "a\xF0\x9F\x8E\xB9");
    EXPECT_EQ(toU16(buffer), u"a");
    copyString16(buffer, 3, u"a\U0001F3B9");
    EXPECT_EQ(toU16(buffer), u"a");

    char narrow[4];
    utf16ToUtf8(narrow, 4, u"\u221E");
    EXPECT_STREQ(narrow, "\xE2\x88\x9E");
    // U+221E takes three bytes, but size 3 leaves only two before the terminator, so none of it is
    // written.
    utf16ToUtf8(narrow, 3, u"\u221E"); // no room for the whole character
    EXPECT_STREQ(narrow, "");
}

TEST(UString, Utf16ToUtf8RoundTripAndLoneSurrogates)
{
    char text[64];
    utf16ToUtf8(text, sizeof(text), u"Osc2 \u00C4\U0001F3B9");
    String128 back;
    utf8ToUtf16(back, 128, text);
    EXPECT_EQ(toU16(back), u"Osc2 \u00C4\U0001F3B9");
    // 0xD800 is a high surrogate with no low one after it; it becomes the three-byte UTF-8 form of
    // U+FFFD.
    utf16ToUtf8(text, sizeof(text), u"a\xD800z");
    EXPECT_STREQ(text, "a\xEF\xBF\xBDz");
}

TEST(UString, PrintAndScanFloat)
{
    String128 buffer;
    // UString writes into the caller's buffer, so `buffer` shows each result directly.
    UString text(buffer, 128);
    ASSERT_TRUE(text.printFloat(440.0, 2));
    EXPECT_EQ(toU16(buffer), u"440.00");
    ASSERT_TRUE(text.printFloat(-0.123456, 0));
    // With zero decimals, -0.123456 rounds to zero but keeps its sign.
    EXPECT_EQ(toU16(buffer), u"-0");

    double value = -1;
    text.assign(u"  440 Hz");
    // Leading spaces are skipped, and text after the number is ignored.
    ASSERT_TRUE(text.scanFloat(value));
    EXPECT_EQ(value, 440.0);
    value = -1;
    text.assign(u"Hz");
    EXPECT_FALSE(text.scanFloat(value));
    // A failed scan leaves the output variable untouched.
    EXPECT_EQ(value, -1);

    // 1e300 with 4 decimals needs over 300 characters; the output is cut to 127 plus the
    // terminator.
    ASSERT_TRUE(text.printFloat(1e300, 4)); // far more digits than the buffer holds
    EXPECT_EQ(strlen16(buffer), 127);
}

TEST(UString, UString128HoldsItsOwnCopy)
{
    UString128 title("Alpha Wheel");
    UString128 copy = title;
    // Changing the source after the copy must leave the copy as it was.
    title.fromAscii("x");
    EXPECT_EQ(toU16(copy), u"Alpha Wheel");
    EXPECT_TRUE(equalStrings16(copy, u"Alpha Wheel"));
    EXPECT_FALSE(equalStrings16(copy, u"Alpha"));
    // A null string compares equal to an empty one.
    EXPECT_TRUE(equalStrings16(nullptr, u""));
}

} // namespace
