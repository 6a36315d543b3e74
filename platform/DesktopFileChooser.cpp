#include "platform/DesktopFileChooser.h"

#include "platform/DebugLog.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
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

// Starts argv[0] with stdin and stderr on /dev/null and stdout on a non-blocking pipe
// whose read end goes to `output`, or on /dev/null without `output`; returns the child's id
// or -1.
pid_t spawnChild(const std::vector<std::string>& arguments, int* output)
{
    int pipeEnds[2] = {-1, -1};
    if (output != nullptr && pipe2(pipeEnds, O_CLOEXEC) != 0)
        return -1;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (output != nullptr)
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The host's descriptors (sockets, devices, files without close-on-exec) stay its own.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    // The host may block signals on its UI thread or catch them; the dialog starts clean.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const std::vector<std::string> environment = DesktopFileChooser::childEnvironment(environ);
    std::vector<char*> envp;
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (output == nullptr)
        return spawned == 0 ? child : -1;
    close(pipeEnds[1]);
    if (spawned != 0)
    {
        close(pipeEnds[0]);
        return -1;
    }
    fcntl(pipeEnds[0], F_SETFL, fcntl(pipeEnds[0], F_GETFL) | O_NONBLOCK);
    *output = pipeEnds[0];
    return child;
}

// Closes a dialog that is still open and collects its status.
void closeAndReap(pid_t child)
{
    kill(child, SIGTERM);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {}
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

std::vector<std::string> DesktopFileChooser::buildErrorArguments(const std::string& program,
                                                                 const std::string& title,
                                                                 const std::string& text)
{
    if (isKdialog(program))
        return {program, "--title", title, "--error", text};
    // Plain text: a file name may hold '<' or '&', which zenity would read as markup.
    return {program, "--error", "--title=" + title, "--no-markup", "--text=" + text};
}

DesktopFileChooser::~DesktopFileChooser()
{
    stop();
}

std::vector<std::string> DesktopFileChooser::childEnvironment(char** environment)
{
    std::vector<std::string> kept;
    for (char** entry = environment; entry != nullptr && *entry != nullptr; ++entry)
    {
        const std::string text = *entry;
        if (text.rfind("LD_PRELOAD=", 0) == 0 || text.rfind("LD_LIBRARY_PATH=", 0) == 0)
            continue; // the host's loader settings are no business of a desktop program
        kept.push_back(text);
    }
    return kept;
}

std::string DesktopFileChooser::findDialogProgram() const
{
    const std::string program = findProgram("zenity");
    return program.empty() ? findProgram("kdialog") : program;
}

bool DesktopFileChooser::start(const FileChooserRequest& newRequest)
{
    if (isOpen())
        return false;
    const std::string program = findDialogProgram();
    if (program.empty())
    {
        if (log != nullptr)
        {
            *log << "File chooser: neither zenity nor kdialog was found; request dropped: "
                 << newRequest.title.c_str();
            log->endLine();
        }
        return false;
    }
    request = newRequest;
    collected.clear();
    child = spawnChild(buildArguments(program, request), &output);
    return isOpen();
}

void DesktopFileChooser::showError(const std::string& title, const std::string& text)
{
    reapMessages();
    const std::string program = findDialogProgram();
    if (program.empty())
    {
        if (log != nullptr)
        {
            *log << "File chooser: neither zenity nor kdialog was found; message not shown: " << text.c_str();
            log->endLine();
        }
        return;
    }
    const pid_t box = spawnChild(buildErrorArguments(program, title, text), nullptr);
    if (box > 0)
        messages.push_back(box);
    else if (log != nullptr)
    {
        *log << "File chooser: " << program.c_str()
             << " could not be started; message not shown: " << text.c_str();
        log->endLine();
    }
}

void DesktopFileChooser::reapMessages()
{
    std::erase_if(messages, [](int box) {
        int status = 0;
        const pid_t waited = waitpid(box, &status, WNOHANG);
        // A host that ignores SIGCHLD reaps it itself (ECHILD).
        return waited == box || (waited < 0 && errno != EINTR);
    });
}

DesktopFileChooser::Answer DesktopFileChooser::poll(std::string& path)
{
    reapMessages();
    if (!isOpen())
        return Answer::kWaiting;
    char buffer[4096];
    for (;;)
    {
        const ssize_t got = read(output, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        if (collected.size() < kMaxOutputBytes)
            collected.append(buffer, static_cast<size_t>(got));
    }
    int status = 0;
    const pid_t waited = waitpid(child, &status, WNOHANG);
    if (waited == 0)
        return Answer::kWaiting;
    // A host that ignores SIGCHLD leaves no status to collect: trust the output then.
    const bool succeeded = waited == child ? WIFEXITED(status) && WEXITSTATUS(status) == 0 : errno == ECHILD;
    return finish(succeeded, path);
}

DesktopFileChooser::Answer DesktopFileChooser::finish(bool succeeded, std::string& path)
{
    // The pipe may still hold the last of the output.
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(output, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
        if (got > 0 && collected.size() < kMaxOutputBytes)
            collected.append(buffer, static_cast<size_t>(got));
    close(output);
    output = -1;
    child = -1;
    std::string answer = std::move(collected);
    collected.clear();
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r'))
        answer.pop_back();
    if (!succeeded || answer.empty())
        return Answer::kCancelled;
    path = std::move(answer);
    return Answer::kChosen;
}

void DesktopFileChooser::stop()
{
    // The instance goes away with its dialogs open: close them and reap them.
    reapMessages();
    for (const int box : messages)
        closeAndReap(box);
    messages.clear();
    if (!isOpen())
        return;
    closeAndReap(child);
    close(output);
    output = -1;
    child = -1;
}

bool DesktopFileChooser::choose(const FileChooserRequest& newRequest, std::string& path)
{
    if (!start(newRequest))
        return false;
    for (;;)
    {
        pollfd ready{output, POLLIN, 0};
        ::poll(&ready, 1, 50);
        const Answer answer = poll(path);
        if (answer != Answer::kWaiting)
            return answer == Answer::kChosen;
    }
}

} // namespace zarn
