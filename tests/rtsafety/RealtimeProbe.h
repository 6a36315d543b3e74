#pragma once
// Counts what the audio path must never do, on the calling thread only, while a probe
// scope is open: heap allocations and frees (malloc family, so operator new too),
// blocking lock waits (mutex lock, condition and semaphore waits, sleeps) and file
// operations (open, read, write, stdio streams). try-locks are allowed and not counted.
//
// The counters come from interposed C-library entry points defined in RealtimeProbe.cpp,
// so this only works in a build without a sanitizer that intercepts the same calls.

namespace zarn::rtprobe {

struct Counts
{
    long allocations = 0;
    long frees = 0;
    long lockWaits = 0;
    long fileOperations = 0;
};

class Scope
{
public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    Counts counts() const;
};

} // namespace zarn::rtprobe
