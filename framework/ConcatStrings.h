#pragma once
// Joins two texts into a new array (used to turn a description's bitmap names into PNG
// resource names, and by the LCD controller's index text).

// Any thread. A new char array of strlen(first) + strlen(second) + 1 bytes holding first,
// second and a NUL; the caller owns it and frees it with delete[].
char* concatStrings(const char* first, const char* second);
