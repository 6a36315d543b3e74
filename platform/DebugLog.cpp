#include "platform/DebugLog.h"

#include <cstdlib>

namespace zarn {

DebugLog::DebugLog()
{
    openFile(std::getenv("ZARN_DEBUG_LOG"));
}

DebugLog::~DebugLog()
{
    close();
}

void DebugLog::openFile(const char* path)
{
    close();
    if (path != nullptr && path[0] != '\0')
        file = std::fopen(path, "w");
}

void DebugLog::close()
{
    if (file != nullptr)
        std::fclose(file);
    file = nullptr;
}

DebugLog& DebugLog::operator<<(const char* text)
{
    if (file != nullptr && text != nullptr)
        std::fputs(text, file);
    return *this;
}

DebugLog& DebugLog::operator<<(int value)
{
    if (file != nullptr)
        std::fprintf(file, "%d", value);
    return *this;
}

DebugLog& DebugLog::operator<<(double value)
{
    if (file != nullptr)
        std::fprintf(file, "%g", value);
    return *this;
}

void DebugLog::endLine()
{
    if (file == nullptr)
        return;
    std::fputc('\n', file);
    std::fflush(file);
}

} // namespace zarn
