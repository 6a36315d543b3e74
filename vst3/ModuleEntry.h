// Nesting-counted module entry and exit for the exported entry points: the first entry runs the
// module's start hook, the matching last exit its end hook.
// Threads: hosts load and unload modules from their main thread.
#pragma once

namespace Steinberg {

using ModuleHook = bool (*)();

// Remembers the library handle on the first entry. False when the start hook fails.
bool enterModule(void* sharedLibraryHandle, ModuleHook initHook);
// False for an exit without an entry.
bool exitModule(ModuleHook deinitHook);
// The handle passed to the first entry, null outside an entry.
void* getModuleHandle();
// Adds a hook for the last exit, run after its end hook (once; a hook already listed is not
// added again). Up to eight hooks; the list empties when they have run.
void runAtModuleExit(ModuleHook hook);

} // namespace Steinberg
