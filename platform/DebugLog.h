#pragma once
// An optional plain-text debug log. It exists only when the environment variable
// ZARN_DEBUG_LOG names a file: the process opens it once, for appending, and every instance
// writes whole lines into it tagged with its own number ("[zarn 2] ..."), so instances
// never truncate or interleave each other's lines. Only a regular file is ever written: a
// FIFO, a device or a symbolic link at the path is refused without blocking.
// Without the variable, or when the file cannot be opened, every write is dropped.
// UI thread only: writing blocks on the file system, so the audio path never logs.

#include <memory>
#include <string>

namespace zarn {

class DebugLog
{
public:
    DebugLog();
    ~DebugLog();
    DebugLog(const DebugLog&) = delete;
    DebugLog& operator=(const DebugLog&) = delete;

    // Writes to `path` (appended, a regular file only) instead of the process's log;
    // null closes the log.
    void openFile(const char* path);
    void close();
    bool isOpen() const { return file != nullptr; }
    int tag() const { return number; }

    DebugLog& operator<<(const char* text);
    DebugLog& operator<<(int value);
    // General notation with six significant digits ("0.5", "1e-05"), whatever the locale.
    DebugLog& operator<<(double value);
    DebugLog& operator<<(float value) { return *this << static_cast<double>(value); }
    // Ends the line: the tagged line reaches the file in one write.
    void endLine();

    struct File;

private:
    std::shared_ptr<File> file;
    std::string line;
    int number;
};

} // namespace zarn
