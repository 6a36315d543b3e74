#pragma once
// The plug-in of this build: the one place that names the synthesizer. The module registers
// it with the framework (setPlugInMaker) before the factory hands out any class.

class CPlugIn;

namespace zarn::module {

// A new synthesizer on the heap with the desktop's file chooser, or null.
CPlugIn* createSynthesizer();

} // namespace zarn::module
