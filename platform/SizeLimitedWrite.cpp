#include "platform/SizeLimitedWrite.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <pthread.h>
#include <unistd.h>

namespace zarn {

namespace {

int writeAll(int fd, const char* data, size_t size)
{
    size_t done = 0;
    while (done < size)
    {
        const ssize_t wrote = ::write(fd, data + done, size - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0)
            return errno;
        if (wrote == 0)
            return EIO;
        done += static_cast<size_t>(wrote);
    }
    return 0;
}

} // namespace

int writeAllWithinSizeLimit(int fd, const char* data, size_t size)
{
    // The kernel sends SIGXFSZ to the writing thread: blocked on this thread alone, the write
    // fails with EFBIG, and a signal it raised is taken off again before the mask returns.
    // One pending before stays for the host.
    sigset_t fileSize, previousMask, pending;
    sigemptyset(&fileSize);
    sigaddset(&fileSize, SIGXFSZ);
    ::pthread_sigmask(SIG_BLOCK, &fileSize, &previousMask);
    ::sigpending(&pending);
    const bool pendingBefore = sigismember(&pending, SIGXFSZ) == 1;
    const int error = writeAll(fd, data, size);
    ::sigpending(&pending);
    if (!pendingBefore && sigismember(&pending, SIGXFSZ) == 1)
    {
        const timespec now{0, 0};
        while (::sigtimedwait(&fileSize, nullptr, &now) < 0 && errno == EINTR)
        {}
    }
    ::pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    return error;
}

} // namespace zarn
