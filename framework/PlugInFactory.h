#pragma once
// Which plug-in createPlugInInstance makes. The framework never names a concrete plug-in:
// the module (or a test) registers a maker before the first instance is created, so this
// layer links without the engine above it.

class CPlugIn;

namespace zarn {

// Returns a new plug-in on the heap, or null. May throw; createPlugInInstance catches.
using PlugInMaker = CPlugIn* (*)();

// Any thread, before instances are created; a later call replaces the maker.
void setPlugInMaker(PlugInMaker maker);

} // namespace zarn
