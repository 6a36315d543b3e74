#pragma once
// What /proc says of this process's children: a message box must leave none behind.

#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace zarn::platformtest {

struct ProcessStatus
{
    char state = '\0'; // '\0': gone; 'Z': ended and not reaped
    pid_t parent = 0;
    std::string name;
};

inline ProcessStatus statusOf(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(in, text);
    const size_t open = text.find('(');
    const size_t close = text.rfind(')');
    ProcessStatus status;
    if (open == std::string::npos || close == std::string::npos || close < open)
        return status;
    status.name = text.substr(open + 1, close - open - 1);
    std::istringstream(text.substr(close + 1)) >> status.state >> status.parent;
    return status;
}

// The children of any thread of this process that ended and were never reaped, as
// "id (name) " each; empty when there are none.
inline std::string zombieChildren()
{
    std::string zombies;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    {
        std::ifstream children(task.path() / "children");
        for (pid_t child = 0; children >> child;)
        {
            const ProcessStatus status = statusOf(child);
            if (status.state == 'Z')
                zombies += std::to_string(child) + " (" + status.name + ") ";
        }
    }
    return zombies;
}

} // namespace zarn::platformtest
