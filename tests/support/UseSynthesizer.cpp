// Linked into test, benchmark and fuzz programs that drive the real engine through the
// framework: registers the synthesizer as the plug-in of the program, as the module does,
// before main() runs. Dialogs get no chooser here (a requested dialog is dropped).
#include "framework/PlugInFactory.h"
#include "synth/VelmorSynthi.h"

#include <new>

namespace {

CPlugIn* makeSynthesizer()
{
    return new (std::nothrow) CVelmorSynthi;
}

const bool registered = (zarn::setPlugInMaker(&makeSynthesizer), true);

} // namespace
