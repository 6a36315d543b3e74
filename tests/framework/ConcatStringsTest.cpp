/*
 * Checks that concatStrings returns a new array holding the first text and then the second, with
 * exactly their combined length, and leaves both inputs unchanged; unique_ptr<char[]> frees the
 * result with delete[], so it must come from new[].
 */
#include "framework/ConcatStrings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

TEST(ConcatStrings, JoinsIntoANewArrayOfExactLength)
{
    struct Case
    {
        const char* first;
        const char* second;
        const char* joined;
    };
    const Case cases[] = {
        {"dimknob45", ".png", "dimknob45.png"}, {"", "", ""}, {"", "/", "/"}, {"3/", "12", "3/12"}};
    for (const Case& c : cases)
    {
        const std::string firstBefore = c.first;
        const std::string secondBefore = c.second;
        std::unique_ptr<char[]> joined(concatStrings(c.first, c.second));
        EXPECT_STREQ(joined.get(), c.joined);
        EXPECT_EQ(std::strlen(joined.get()), std::strlen(c.first) + std::strlen(c.second));
        EXPECT_EQ(firstBefore, c.first);
        EXPECT_EQ(secondBefore, c.second);
    }
}

} // namespace
