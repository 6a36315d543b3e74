#include "platform/DesktopFileChooser.h"

#include "platform/DebugLog.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zarn {
namespace {

// A path never comes near this; the cap only bounds what a misbehaving program can send.
constexpr size_t kMaxOutputBytes = 1 << 20;

bool isKdialog(const std::string& program)
{
    const size_t slash = program.rfind('/');
    const std::string name = slash == std::string::npos ? program : program.substr(slash + 1);
    return name == "kdialog";
}

std::string defaultFolder()
{
    const char* home = std::getenv("HOME");
    return home != nullptr && home[0] != '\0' ? std::string(home) : std::string(".");
}

// Runs argv[0] with stdin and stderr on /dev/null and collects its standard output.
// False when it could not be started, or it ended with a failure status.
bool runAndCollect(const std::vector<std::string>& arguments, std::string& output)
{
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return false;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0)
    {
        close(pipeEnds[0]);
        return false;
    }

    char buffer[4096];
    for (;;)
    {
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        if (output.size() < kMaxOutputBytes)
            output.append(buffer, static_cast<size_t>(got));
    }
    close(pipeEnds[0]);

    int status = 0;
    pid_t waited;
    do
        waited = waitpid(child, &status, 0);
    while (waited < 0 && errno == EINTR);
    // A host that ignores SIGCHLD leaves no status to collect: trust the output then.
    if (waited < 0)
        return errno == ECHILD;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

DesktopFileChooser::DesktopFileChooser(DebugLog* log, std::string searchPath)
    : log(log)
    , searchPath(std::move(searchPath))
{}

std::string DesktopFileChooser::findProgram(const std::string& name) const
{
    std::string folders = searchPath;
    if (folders.empty())
    {
        const char* environmentPath = std::getenv("PATH");
        folders = environmentPath != nullptr ? environmentPath : "";
    }
    size_t start = 0;
    while (start <= folders.size())
    {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        // An empty entry would mean the current folder; never run a program from there.
        if (end > start)
        {
            const std::string candidate = folders.substr(start, end - start) + "/" + name;
            struct stat info;
            if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
                access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return {};
}

std::vector<std::string> DesktopFileChooser::buildArguments(const std::string& program,
                                                            const FileChooserRequest& request)
{
    const bool save = request.mode == FileChooserMode::kSave;
    if (isKdialog(program))
    {
        // kdialog wants a start folder before its filter, written "pattern|name".
        return {program,
                "--title",
                request.title,
                save ? "--getsavefilename" : "--getopenfilename",
                request.initialFolder.empty() ? defaultFolder() : request.initialFolder,
                request.filterPattern + "|" + request.filterName};
    }
    std::vector<std::string> arguments = {program, "--file-selection", "--title=" + request.title,
                                          "--file-filter=" + request.filterName + " | " +
                                              request.filterPattern};
    if (save)
        arguments.push_back("--save");
    // A trailing slash makes zenity open the folder rather than propose a file name.
    if (!request.initialFolder.empty())
        arguments.push_back("--filename=" + request.initialFolder + "/");
    return arguments;
}

bool DesktopFileChooser::choose(const FileChooserRequest& request, std::string& path)
{
    std::string program = findProgram("zenity");
    if (program.empty())
        program = findProgram("kdialog");
    if (program.empty())
    {
        if (log != nullptr)
        {
            *log << "File chooser: neither zenity nor kdialog was found; request dropped: "
                 << request.title.c_str();
            log->endLine();
        }
        return false;
    }

    std::string output;
    if (!runAndCollect(buildArguments(program, request), output))
        return false;
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    if (output.empty())
        return false;
    path = std::move(output);
    return true;
}

} // namespace zarn
