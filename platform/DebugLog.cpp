#include "platform/DebugLog.h"
#include "platform/SizeLimitedWrite.h"

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace zarn {

struct DebugLog::File
{
    explicit File(int descriptor) : descriptor(descriptor) {}
    ~File() { ::close(descriptor); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    void writeLine(const std::string& text)
    {
        const std::lock_guard<std::mutex> hold(mutex);
        // A full disk or a log grown past the file-size limit loses log lines, never the host.
        writeAllWithinSizeLimit(descriptor, text.data(), text.size());
    }

    int descriptor;
    std::mutex mutex;
};

namespace {

std::atomic<int> instanceCount{0};

// Opens `path` for appending without following a link and without waiting for a FIFO's
// reader; anything but a regular file is closed again.
std::shared_ptr<DebugLog::File> openRegularFile(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return nullptr;
    const int descriptor =
        ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return nullptr;
    struct stat info;
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(descriptor);
        return nullptr;
    }
    return std::make_shared<DebugLog::File>(descriptor);
}

// The process's one log, opened by the first instance that asks and kept while any uses it.
std::shared_ptr<DebugLog::File> processLog()
{
    static std::mutex mutex;
    static std::weak_ptr<DebugLog::File> shared;
    const std::lock_guard<std::mutex> hold(mutex);
    std::shared_ptr<DebugLog::File> file = shared.lock();
    if (file == nullptr)
    {
        file = openRegularFile(std::getenv("ZARN_DEBUG_LOG"));
        shared = file;
    }
    return file;
}

} // namespace

DebugLog::DebugLog() : number(++instanceCount)
{
    file = processLog();
}

DebugLog::~DebugLog()
{
    close();
}

void DebugLog::openFile(const char* path)
{
    close();
    file = openRegularFile(path);
}

void DebugLog::close()
{
    if (file != nullptr && !line.empty())
        endLine();
    file = nullptr;
    line.clear();
}

DebugLog& DebugLog::operator<<(const char* text)
{
    if (file != nullptr && text != nullptr)
        line += text;
    return *this;
}

DebugLog& DebugLog::operator<<(int value)
{
    if (file != nullptr)
        line += std::to_string(value);
    return *this;
}

DebugLog& DebugLog::operator<<(double value)
{
    if (file == nullptr)
        return *this;
    char text[64];
    const std::to_chars_result result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    if (result.ec == std::errc())
        line.append(text, result.ptr);
    return *this;
}

void DebugLog::endLine()
{
    if (file == nullptr)
        return;
    file->writeLine("[zarn " + std::to_string(number) + "] " + line + "\n");
    line.clear();
}

} // namespace zarn
