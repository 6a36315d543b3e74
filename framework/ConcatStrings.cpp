/*
 * Allocates a new array sized for both texts and copies them end to end.
 */
#include "framework/ConcatStrings.h"

#include <cstring>

char* concatStrings(const char* first, const char* second)
{
    const size_t firstLength = std::strlen(first);
    const size_t secondLength = std::strlen(second);
    char* joined = new char[firstLength + secondLength + 1];
    std::memcpy(joined, first, firstLength);
    // Copying secondLength + 1 bytes brings the second text's terminator along.
    std::memcpy(joined + firstLength, second, secondLength + 1);
    return joined;
}
