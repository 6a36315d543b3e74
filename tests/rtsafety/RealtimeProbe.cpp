/*
 * Replaces the C library's heap, blocking-wait and file entry points in this process so that calls
 * can be counted per thread. Each replacement bumps a thread_local counter when its thread has an
 * open Scope, then forwards the call. Heap calls go straight to glibc's __libc_ functions, and the
 * rest go through pointers looked up with dlsym(RTLD_NEXT) once during static initialization.
 * Scope's constructor zeroes the counts and starts counting, counts() copies them, and the
 * destructor stops counting. An inner Scope would reset the outer Scope's counts, and its end
 * would stop counting for both.
 */
#include "RealtimeProbe.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>

extern "C" {
// These are glibc's own allocator entry points. Calling them directly lets the overrides reach the
// real heap without dlsym, which may itself allocate.
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
void* __libc_memalign(size_t, size_t);
}

namespace {

// Both the flag and the counts are per thread, so calls made by other threads are never counted,
// even while a Scope is open elsewhere.
thread_local bool probing = false;
thread_local zarn::rtprobe::Counts probeCounts;

// Finds the next definition of name after this object in symbol lookup order, which is normally
// the library's, and casts it to F. dlsym yields null when no definition is found.
template <class F>
F next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Resolved before main, before any scope can be open: dlsym may allocate.
struct RealFunctions
{
    int (*mutexLock)(pthread_mutex_t*) = next<int (*)(pthread_mutex_t*)>("pthread_mutex_lock");
    int (*condWait)(pthread_cond_t*,
                    pthread_mutex_t*) = next<int (*)(pthread_cond_t*, pthread_mutex_t*)>("pthread_cond_wait");
    int (*condTimedWait)(pthread_cond_t*, pthread_mutex_t*, const timespec*) =
        next<int (*)(pthread_cond_t*, pthread_mutex_t*, const timespec*)>("pthread_cond_timedwait");
    int (*semWait)(sem_t*) = next<int (*)(sem_t*)>("sem_wait");
    int (*nanoSleep)(const timespec*, timespec*) = next<int (*)(const timespec*, timespec*)>("nanosleep");
    int (*open)(const char*, int, ...) = next<int (*)(const char*, int, ...)>("open");
    int (*open64)(const char*, int, ...) = next<int (*)(const char*, int, ...)>("open64");
    int (*openat)(int, const char*, int, ...) = next<int (*)(int, const char*, int, ...)>("openat");
    FILE* (*fopen)(const char*, const char*) = next<FILE* (*)(const char*, const char*)>("fopen");
    FILE* (*fopen64)(const char*, const char*) = next<FILE* (*)(const char*, const char*)>("fopen64");
    ssize_t (*read)(int, void*, size_t) = next<ssize_t (*)(int, void*, size_t)>("read");
    ssize_t (*write)(int, const void*, size_t) = next<ssize_t (*)(int, const void*, size_t)>("write");
    size_t (*fwrite)(const void*, size_t, size_t,
                     FILE*) = next<size_t (*)(const void*, size_t, size_t, FILE*)>("fwrite");
    size_t (*fread)(void*, size_t, size_t, FILE*) = next<size_t (*)(void*, size_t, size_t, FILE*)>("fread");
};

const RealFunctions& real()
{
    static const RealFunctions functions;
    return functions;
}
// Nothing reads this reference. Its initializer exists only to run real() during static
// initialization, so the dlsym lookups happen before any Scope is open.
const RealFunctions& resolvedAtStart = real();

// Each counter moves only while this thread's probing flag is set, so calls outside a Scope pass
// through uncounted.
void countAllocation()
{
    if (probing)
        ++probeCounts.allocations;
}
void countLockWait()
{
    if (probing)
        ++probeCounts.lockWaits;
}
void countFileOperation()
{
    if (probing)
        ++probeCounts.fileOperations;
}

// The mode argument is present only when O_CREAT or O_TMPFILE is set, and reading it otherwise
// would read an argument that was never passed. It is read as int because of variadic promotion;
// in every other case the mode is 0.
mode_t modeArgument(int flags, va_list args)
{
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

} // namespace

extern "C" {

// ---- heap ----
void* malloc(size_t size)
{
    countAllocation();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size)
{
    countAllocation();
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size)
{
    countAllocation();
    return __libc_realloc(p, size);
}
void free(void* p)
{
    // free(nullptr) does nothing in the C library, so it is not counted as a free.
    if (probing && p != nullptr)
        ++probeCounts.frees;
    __libc_free(p);
}
void* aligned_alloc(size_t alignment, size_t size)
{
    // aligned_alloc is served by __libc_memalign with the same alignment and size.
    countAllocation();
    return __libc_memalign(alignment, size);
}
void* memalign(size_t alignment, size_t size)
{
    countAllocation();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size)
{
    countAllocation();
    *out = __libc_memalign(alignment, size);
    // On failure *out holds null, and the function returns an error code instead of setting errno.
    return *out != nullptr ? 0 : 12; // ENOMEM
}

// ---- blocking waits ----
int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    // Every lock attempt counts as a wait, even when the mutex is free, because the count happens
    // before the real call.
    countLockWait();
    return real().mutexLock(mutex);
}
int pthread_cond_wait(pthread_cond_t* cond, pthread_mutex_t* mutex)
{
    countLockWait();
    return real().condWait(cond, mutex);
}
int pthread_cond_timedwait(pthread_cond_t* cond, pthread_mutex_t* mutex, const timespec* time)
{
    countLockWait();
    return real().condTimedWait(cond, mutex, time);
}
int sem_wait(sem_t* semaphore)
{
    countLockWait();
    return real().semWait(semaphore);
}
int nanosleep(const timespec* duration, timespec* left)
{
    // A sleep blocks the thread just as a lock wait does, so it goes into the same counter.
    countLockWait();
    return real().nanoSleep(duration, left);
}

// ---- files ----
int open(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    // The optional mode is pulled out before forwarding, and the real open always receives a third
    // argument, which is 0 when the flags call for no mode.
    const mode_t mode = modeArgument(flags, args);
    va_end(args);
    countFileOperation();
    return real().open(path, flags, mode);
}
int open64(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArgument(flags, args);
    va_end(args);
    countFileOperation();
    return real().open64(path, flags, mode);
}
int openat(int dir, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArgument(flags, args);
    va_end(args);
    countFileOperation();
    return real().openat(dir, path, flags, mode);
}
FILE* fopen(const char* path, const char* mode)
{
    countFileOperation();
    return real().fopen(path, mode);
}
FILE* fopen64(const char* path, const char* mode)
{
    countFileOperation();
    return real().fopen64(path, mode);
}
ssize_t read(int fd, void* buffer, size_t size)
{
    // Reads and writes on any descriptor count, including pipes and sockets, not only files on
    // disk.
    countFileOperation();
    return real().read(fd, buffer, size);
}
ssize_t write(int fd, const void* buffer, size_t size)
{
    countFileOperation();
    return real().write(fd, buffer, size);
}
size_t fwrite(const void* buffer, size_t size, size_t count, FILE* file)
{
    countFileOperation();
    return real().fwrite(buffer, size, count, file);
}
size_t fread(void* buffer, size_t size, size_t count, FILE* file)
{
    countFileOperation();
    return real().fread(buffer, size, count, file);
}

} // extern "C"

namespace zarn::rtprobe {

Scope::Scope()
{
    // Zeroes the counts before counting starts, so nothing from an earlier Scope on this thread
    // carries over.
    probeCounts = Counts{};
    probing = true;
}

Scope::~Scope()
{
    // Stops counting without clearing the counts.
    probing = false;
}

Counts Scope::counts() const
{
    // Returns a snapshot of this thread's counts at the moment of the call.
    return probeCounts;
}

} // namespace zarn::rtprobe
