// Linked into test, benchmark and fuzz programs that drive the real engine through the
// framework: registers the synthesizer as the plug-in of the program, as the module does,
// before main() runs, with its editor side. Dialogs get no chooser here (a requested dialog
// is dropped).
#include "framework/PlugInFactory.h"
#include "synth/VelmorSynthi.h"
#include "synthui/SynthEditor.h"

#include <memory>
#include <new>

namespace {

CPlugIn* makeSynthesizer()
{
    std::unique_ptr<CVelmorSynthi> synth(new (std::nothrow) CVelmorSynthi);
    if (synth != nullptr)
        synth->editorSide = std::make_unique<zarn::CSynthEditor>(*synth);
    return synth.release();
}

const bool registered = (zarn::setPlugInMaker(&makeSynthesizer), true);

} // namespace
