#pragma once
// The one hand-over rule between the host's UI thread and its audio thread.
//
// UI-thread operations that change the plug-in's state (setState, the factory-preset
// recall, prepareForAudio while active, loading a patch) hold the lock for their whole
// change. The audio thread only ever tries it: process() that cannot take it renders
// silence for that block and keeps its events and parameter changes for the next block,
// so nothing is half-applied and nothing is lost.

#include <mutex>

namespace zarn {

class AudioLock
{
public:
    // ---- UI thread: may block ----
    void lock() { mutex.lock(); }
    void unlock() { mutex.unlock(); }

    // ---- audio thread: never blocks ----
    bool tryLock() { return mutex.try_lock(); }

private:
    std::mutex mutex;
};

} // namespace zarn
