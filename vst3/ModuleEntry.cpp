#include "vst3/ModuleEntry.h"

namespace Steinberg {

namespace {
int entryCount = 0;
void* moduleHandle = nullptr;
} // namespace

bool enterModule(void* sharedLibraryHandle, ModuleHook initHook)
{
    if (entryCount++ > 0)
        return true;
    moduleHandle = sharedLibraryHandle;
    if (initHook && !initHook())
    {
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
    return deinitHook ? deinitHook() : true;
}

void* getModuleHandle()
{
    return moduleHandle;
}

} // namespace Steinberg
