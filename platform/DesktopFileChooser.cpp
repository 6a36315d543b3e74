#include "platform/DesktopFileChooser.h"

#include "platform/DebugLog.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <spawn.h>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zarn {
namespace {

// A path never comes near this; the cap only bounds what a misbehaving program can send.
constexpr size_t kMaxOutputBytes = 1 << 20;

std::string fileName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isKdialog(const std::string& program)
{
    return fileName(program) == "kdialog";
}

// How a file dialog that ended with `status` failed, or empty when it ended as an answer or a
// cancel does: zenity and kdialog both exit with 0 on an answer and with 1 on a cancel or a
// closed window. Anything else means it broke down, as zenity did of SIGXFSZ writing its list
// of recent files under a host's file-size limit; the user would otherwise take that for a
// save or a load that went through.
std::string dialogFailure(const std::string& program, int status)
{
    if (WIFSIGNALED(status))
    {
        const int signal = WTERMSIG(status);
        const char* description = sigdescr_np(signal);
        return program + " was killed by signal " + std::to_string(signal) + " (" +
               (description != nullptr ? description : "unknown") + ")";
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) > 1)
        return program + " exited with status " + std::to_string(WEXITSTATUS(status));
    return {};
}

std::string defaultFolder()
{
    const char* home = std::getenv("HOME");
    return home != nullptr && home[0] != '\0' ? std::string(home) : std::string(".");
}

// What posix_spawn needs to start a desktop program: stdin and stderr on /dev/null, stdout on
// `output` (a pipe's write end) or on /dev/null without one, no other descriptor of the host,
// default handlers, a clear signal mask, and the environment without the loader's variables.
// All of it is made before any child exists: a child that shares the host's memory must not
// allocate, since another thread of the host may hold the allocator's lock.
class ProgramStart
{
public:
    ProgramStart(const std::vector<std::string>& arguments, int output)
        : arguments(arguments)
        , environment(DesktopFileChooser::childEnvironment(environ))
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        if (output >= 0)
            posix_spawn_file_actions_adddup2(&actions, output, 1);
        else
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // The host's descriptors (sockets, devices, files without close-on-exec) stay its own.
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);

        // The host may block signals on its UI thread or catch them; the program starts clean.
        posix_spawnattr_init(&attributes);
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

        for (const std::string& argument : this->arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        for (const std::string& entry : environment)
            envp.push_back(const_cast<char*>(entry.c_str()));
        envp.push_back(nullptr);
    }
    ~ProgramStart()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    ProgramStart(const ProgramStart&) = delete;
    ProgramStart& operator=(const ProgramStart&) = delete;

    // 0 once the program runs (glibc reports a failed exec), else the errno why it does not.
    int spawn(pid_t* child) const
    {
        return posix_spawn(child, argv[0], &actions, &attributes, argv.data(), envp.data());
    }

private:
    const std::vector<std::string> arguments;
    const std::vector<std::string> environment;
    std::vector<char*> argv;
    std::vector<char*> envp;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

// Starts argv[0] with stdout on a non-blocking pipe whose read end goes to `output`; returns
// the child's id or -1.
pid_t spawnChild(const std::vector<std::string>& arguments, int* output)
{
    int pipeEnds[2] = {-1, -1};
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return -1;
    pid_t child = 0;
    const int spawned = ProgramStart(arguments, pipeEnds[1]).spawn(&child);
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

struct DetachedStart
{
    const ProgramStart* program;
    int error = 0;
};

// The child startDetached makes: starts the program, which becomes its own child, and ends.
// It runs on a stack of its own in the host's memory and writes nothing there but `error`.
int startAndLeave(void* argument)
{
    auto* start = static_cast<DetachedStart*>(argument);
    start->error = start->program->spawn(nullptr);
    return 0;
}

// More than startAndLeave and posix_spawn take, sanitizers' interceptors included.
constexpr size_t kDetachedStackBytes = 256 << 10;

// Starts argv[0] as spawnChild does, but as the child of a child that exits at once: the
// program belongs to init (or the host's subreaper) from then on, which reaps it whenever it
// closes, with the editor closed too. This process holds no id of it, so it never signals
// an id the system may have given to another process. 0 once the program runs, else the
// errno why it does not.
//
// That child shares the host's memory as posix_spawn's own does (CLONE_VM), and this thread
// waits while it runs (CLONE_VFORK), a few milliseconds. A fork would copy the host's page
// tables and write-protect every page it holds: with a gigabyte held that stalled the host's
// audio thread for over a hundred milliseconds, and its caller for most of a second.
int startDetached(const std::vector<std::string>& arguments)
{
    const ProgramStart program(arguments, -1);
    void* const stack = mmap(nullptr, kDetachedStackBytes, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED)
        return errno;
    DetachedStart start{&program};

    // Every signal blocked in the child: a handler of the host must never run on the memory it
    // shares. posix_spawn gives the program its own clear mask and default handlers.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    // No exit signal: the host hears nothing of it, and a reaper of the host's, which waits
    // without __WCLONE, never takes it from us.
    const pid_t middle =
        clone(startAndLeave, static_cast<char*>(stack) + kDetachedStackBytes, CLONE_VM | CLONE_VFORK, &start);
    const int error = middle < 0 ? errno : start.error;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (middle > 0)
    {
        int status = 0;
        while (waitpid(middle, &status, __WCLONE) < 0 && errno == EINTR)
        {}
    }
    munmap(stack, kDetachedStackBytes);
    return error;
}

// A message box's text as shown. zenity and kdialog make a box as wide as the text's longest
// line, or its longest unbroken run, whatever the screen (zenity even when given a width),
// and as tall as its lines: a file name of 300 characters gave a box 2530 pixels wide. So the
// box gets lines of its own, at most kLineColumns each, broken after a space or a '/' or, in a
// longer run, inside it; and a long text keeps only its start and end, with "…" between.
// The breaks only add '\n'. The shown text is for the eye; the log keeps the whole.
constexpr size_t kMaxShownColumns = 400;
constexpr size_t kLineColumns = 60;
// zenity's --width for those lines: its box is then 576 pixels wide in the default theme and
// font, 876 for a line of 60 'W's, which is as wide as such a line gets.
constexpr int kErrorBoxWidth = 480;
constexpr char kEllipsis[] = "\u2026";

// The columns of the character whose UTF-8 starts at text[i]; none for a continuation byte.
// A character from U+1100 up counts two: the wide scripts of East Asia lie there, and a glyph
// a font lacks is drawn as a wide box.
size_t columnsAt(std::string_view text, size_t i)
{
    const auto byte = [&](size_t at) {
        return static_cast<unsigned char>(text[at]);
    };
    if ((byte(i) & 0xC0) == 0x80)
        return 0;
    if (byte(i) != 0xE1) // U+1100 is E1 84 80
        return byte(i) < 0xE1 ? 1 : 2;
    return i + 1 < text.size() && byte(i + 1) >= 0x84 ? 2 : 1;
}

size_t columns(std::string_view text)
{
    size_t total = 0;
    for (size_t i = 0; i < text.size(); ++i)
        total += columnsAt(text, i);
    return total;
}

// The bytes of the longest start of `text` within `limit` columns, one character at least.
size_t headWithin(std::string_view text, size_t limit)
{
    size_t used = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        used += columnsAt(text, i);
        if (used > limit && i > 0 && columnsAt(text, i) > 0)
            return i;
    }
    return text.size();
}

// Where the longest end of `text` within `limit` columns starts.
size_t tailWithin(std::string_view text, size_t limit)
{
    size_t used = 0;
    for (size_t i = text.size(); i > 0; --i)
    {
        used += columnsAt(text, i - 1);
        if (used > limit)
        {
            while (i < text.size() && columnsAt(text, i) == 0)
                ++i;
            return i;
        }
    }
    return 0;
}

std::string shownMessage(const std::string& text)
{
    std::string whole = text;
    if (columns(text) > kMaxShownColumns)
    {
        const size_t kept = (kMaxShownColumns - 1) / 2;
        whole = text.substr(0, headWithin(text, kept)) + kEllipsis + text.substr(tailWithin(text, kept));
    }
    std::string shown;
    size_t lineColumns = 0;
    std::string_view rest = whole;
    while (!rest.empty())
    {
        // One word: up to and with the next space or '/', or up to a line end.
        const size_t end = rest.find_first_of(" /\n");
        std::string_view word = rest.substr(0, end == std::string_view::npos ? rest.size() : end + 1);
        rest.remove_prefix(word.size());
        const bool endsLine = word.back() == '\n';
        if (endsLine)
            word.remove_suffix(1);
        // A space at the end of a line takes no room.
        const auto wordColumns = [&] {
            return columns(word) - (word.ends_with(' ') ? 1 : 0);
        };
        if (lineColumns > 0 && lineColumns + wordColumns() > kLineColumns)
        {
            shown += '\n';
            lineColumns = 0;
        }
        while (wordColumns() > kLineColumns)
        {
            const size_t cut = headWithin(word, kLineColumns);
            shown += word.substr(0, cut);
            shown += '\n';
            word.remove_prefix(cut);
        }
        shown += word;
        lineColumns += columns(word);
        if (endsLine)
        {
            shown += '\n';
            lineColumns = 0;
        }
    }
    return shown;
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
        return {program, "--title", title, "--error", shownMessage(text)};
    // Plain text: a file name may hold '<' or '&', which zenity would read as markup.
    return {program,
            "--error",
            "--title=" + title,
            "--no-markup",
            "--width=" + std::to_string(kErrorBoxWidth),
            "--text=" + shownMessage(text)};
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
    dialogName = fileName(program);
    collected.clear();
    child = spawnChild(buildArguments(program, request), &output);
    return isOpen();
}

void DesktopFileChooser::showError(const std::string& title, const std::string& text)
{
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
    const int error = startDetached(buildErrorArguments(program, title, text));
    if (error != 0 && log != nullptr)
    {
        *log << "File chooser: " << program.c_str() << " could not be started (" << std::strerror(error)
             << "); message not shown: " << text.c_str();
        log->endLine();
    }
}

DesktopFileChooser::Answer DesktopFileChooser::poll(std::string& path)
{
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
    const bool ended = waited == child;
    const bool succeeded = ended ? WIFEXITED(status) && WEXITSTATUS(status) == 0 : errno == ECHILD;
    const std::string failure = ended ? dialogFailure(dialogName, status) : std::string();
    const Answer answer = finish(succeeded, path);
    if (!failure.empty())
        tellFailure(failure);
    return answer;
}

void DesktopFileChooser::tellFailure(const std::string& failure)
{
    const std::string text = "The file dialog ended without an answer: " + failure + ". Nothing was " +
                             (request.mode == FileChooserMode::kSave ? "saved." : "loaded.");
    if (log != nullptr)
    {
        *log << "File chooser: " << request.title.c_str() << ": " << text.c_str();
        log->endLine();
    }
    showError(request.title, text);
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
    // The instance goes away with its file dialog open: close it and reap it.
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
