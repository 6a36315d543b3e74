#pragma once
// The module's start and end hooks, shared by the VST 3 and VST 2 entry points.
// Hosts load and unload the module from their main thread.

// Does nothing and succeeds.
bool InitModule();
// Does nothing and succeeds; runs at the last module exit and when a VST 2 effect closes.
bool DeinitModule();
