#pragma once
// An optional plain-text debug log. It exists only when the environment variable
// ZARN_DEBUG_LOG names a file: opening empties that file, and every line end flushes.
// Without the variable, or when the file cannot be opened, every write is dropped.
// UI thread only: writing blocks on the file system, so the audio path never logs.

#include <cstdio>

namespace zarn {

class DebugLog
{
public:
    DebugLog();
    ~DebugLog();
    DebugLog(const DebugLog&) = delete;
    DebugLog& operator=(const DebugLog&) = delete;

    // Opens `path` (emptied) instead of the environment's file; null closes the log.
    void openFile(const char* path);
    void close();
    bool isOpen() const { return file != nullptr; }

    DebugLog& operator<<(const char* text);
    DebugLog& operator<<(int value);
    // General notation with six significant digits ("0.5", "1e-05").
    DebugLog& operator<<(double value);
    DebugLog& operator<<(float value) { return *this << static_cast<double>(value); }
    // A newline, then the file is flushed.
    void endLine();

private:
    std::FILE* file = nullptr;
};

} // namespace zarn
