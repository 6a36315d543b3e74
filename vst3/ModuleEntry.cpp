/*
 * Implements module entry and exit with file-scope state: an entry counter, the stored library
 * handle, and a fixed array of exit hooks guarded by a mutex. The hooks are copied out and the
 * list is emptied under the lock, then run with the lock released, so a hook that calls
 * runAtModuleExit cannot deadlock, and anything it adds waits for the next exit.
 */
#include "vst3/ModuleEntry.h"

#include <mutex>

namespace Steinberg {

namespace {
int entryCount = 0;
void* moduleHandle = nullptr;
// Instances (which add hooks) may be created on any thread.
std::mutex exitHooksMutex;
constexpr int kMaxExitHooks = 8;
ModuleHook exitHooks[kMaxExitHooks] = {};
int exitHookCount = 0;

bool runExitHooks()
{
    ModuleHook hooks[kMaxExitHooks] = {};
    int count = 0;
    {
        std::lock_guard<std::mutex> lock(exitHooksMutex);
        count = exitHookCount;
        for (int i = 0; i < count; ++i)
            hooks[i] = exitHooks[i];
        exitHookCount = 0;
    }
    bool ok = true;
    // Every hook runs even after one fails; ok ends false if any of them returned false.
    for (int i = 0; i < count; ++i)
        ok = hooks[i]() && ok;
    return ok;
}
} // namespace

bool enterModule(void* sharedLibraryHandle, ModuleHook initHook)
{
    if (entryCount++ > 0)
        return true;
    moduleHandle = sharedLibraryHandle;
    if (initHook && !initHook())
    {
        // A failed start hook undoes the entry, so the next enterModule counts as a first entry
        // and tries the hook again.
        entryCount = 0;
        moduleHandle = nullptr;
        return false;
    }
    return true;
}

bool exitModule(ModuleHook deinitHook)
{
    if (entryCount <= 0)
        return false;
    if (--entryCount > 0)
        return true;
    moduleHandle = nullptr;
    const bool ok = deinitHook ? deinitHook() : true;
    return runExitHooks() && ok;
}

void runAtModuleExit(ModuleHook hook)
{
    if (hook == nullptr)
        return;
    std::lock_guard<std::mutex> lock(exitHooksMutex);
    for (int i = 0; i < exitHookCount; ++i)
        if (exitHooks[i] == hook)
            return;
    if (exitHookCount < kMaxExitHooks)
        exitHooks[exitHookCount++] = hook;
}

void* getModuleHandle()
{
    return moduleHandle;
}

} // namespace Steinberg
