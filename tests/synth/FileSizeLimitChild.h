#pragma once
// A save run as a host runs it under a file-size limit: in a child process, SIGXFSZ at its
// default action (which ends the process), and the limit low. The child reports back in
// words, so a fault shows as text or as the signal that ended the child.

#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

namespace zarn::synthtest {

// What a save must leave as it found it: SIGXFSZ's action, the calling thread's signal mask
// and the signals pending for it.
struct SignalState
{
    static SignalState now()
    {
        SignalState state;
        struct sigaction action = {};
        sigaction(SIGXFSZ, nullptr, &action);
        state.fileSizeAction = action.sa_handler;
        pthread_sigmask(SIG_SETMASK, nullptr, &state.mask);
        sigpending(&state.pending);
        return state;
    }

    // "" when both are alike, else what differs.
    std::string differenceFrom(const SignalState& before) const
    {
        std::string difference;
        if (fileSizeAction != before.fileSizeAction)
            difference += "SIGXFSZ's action changed; ";
        for (int signal = 1; signal < NSIG; ++signal)
        {
            if (sigismember(&mask, signal) != sigismember(&before.mask, signal))
                difference += std::string("the mask of ") + strsignal(signal) + " changed; ";
            if (sigismember(&pending, signal) != sigismember(&before.pending, signal))
                difference += std::string("pending ") + strsignal(signal) + " changed; ";
        }
        return difference;
    }

    void (*fileSizeAction)(int) = nullptr;
    sigset_t mask{};
    sigset_t pending{};
};

// Runs `check` in a forked child with SIGXFSZ at its default action and the soft file-size
// limit at `limit`. `check` returns what went wrong, "" when nothing did; the result is that,
// or how the child ended when it never returned.
inline std::string inChildUnderFileSizeLimit(rlim_t limit, const std::function<std::string()>& check)
{
    int report[2];
    if (pipe(report) != 0)
        return "no pipe";
    const pid_t child = fork();
    if (child < 0)
        return "no fork";
    if (child == 0)
    {
        close(report[0]);
        struct sigaction defaultAction = {};
        defaultAction.sa_handler = SIG_DFL;
        sigaction(SIGXFSZ, &defaultAction, nullptr);
        rlimit fileSize{};
        getrlimit(RLIMIT_FSIZE, &fileSize);
        fileSize.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &fileSize);
        const std::string problems = check();
        for (size_t done = 0; done < problems.size();)
        {
            const ssize_t wrote = write(report[1], problems.data() + done, problems.size() - done);
            if (wrote <= 0)
                break;
            done += static_cast<size_t>(wrote);
        }
        _exit(0);
    }
    close(report[1]);
    std::string problems;
    char buffer[4096];
    for (ssize_t got; (got = read(report[0], buffer, sizeof buffer)) != 0;)
        if (got > 0)
            problems.append(buffer, static_cast<size_t>(got));
        else if (errno != EINTR)
            break;
    close(report[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {}
    if (WIFSIGNALED(status))
        return problems + "the child died of signal " + std::to_string(WTERMSIG(status)) + " (" +
               strsignal(WTERMSIG(status)) + ")";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return problems + "the child ended with status " + std::to_string(status);
    return problems;
}

// The save temporaries left in `folder`, by name.
inline std::string temporariesIn(const std::filesystem::path& folder)
{
    std::string names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(".zarn-save-"))
            names += entry.path().filename().string() + " ";
    return names;
}

} // namespace zarn::synthtest
