// The one place that names the plug-in of this build.
#include "module/Product.h"
#include "platform/DesktopFileChooser.h"
#include "synth/VelmorSynthi.h"
#include "synthui/SynthEditor.h"
#include "vst3/ModuleEntry.h"
#include "wavetables/TableSet.h"

#include <memory>
#include <new>

// Thread of the adapter call that needs a plug-in (its constructor, initialize,
// setActive or setupProcessing). Allocation failure gives null; a failure inside a
// member's construction passes on to createPlugInInstance, which catches it.
CPlugIn* zarn::module::createSynthesizer()
{
    std::unique_ptr<CVelmorSynthi> synth(new (std::nothrow) CVelmorSynthi);
    std::unique_ptr<zarn::CSynthEditor> editor;
    if (synth != nullptr)
        editor.reset(new (std::nothrow) zarn::CSynthEditor(*synth));
    if (editor == nullptr)
        return nullptr;
    // The engine keeps its built tables past its last instance; the module's last exit frees them.
    Steinberg::runAtModuleExit(&zarn::wavetables::releaseHeldTableSets);
    editor->fileChooserMaker = [](zarn::DebugLog* log) -> std::unique_ptr<zarn::FileChooser> {
        return std::make_unique<zarn::DesktopFileChooser>(log);
    };
    synth->editorSide = std::move(editor);
    return synth.release();
}
