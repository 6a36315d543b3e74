// The one place that names the plug-in of this build.
#include "module/Product.h"
#include "platform/DesktopFileChooser.h"
#include "synth/VelmorSynthi.h"

#include <memory>
#include <new>

// Thread of the adapter call that needs a plug-in (its constructor, initialize,
// setActive or setupProcessing). Allocation failure gives null; a failure inside a
// member's construction passes on to createPlugInInstance, which catches it.
CPlugIn* zarn::module::createSynthesizer()
{
    auto* synth = new (std::nothrow) CVelmorSynthi;
    if (synth == nullptr)
        return nullptr;
    synth->fileChooserMaker = [](zarn::DebugLog* log) -> std::unique_ptr<zarn::FileChooser> {
        return std::make_unique<zarn::DesktopFileChooser>(log);
    };
    return synth;
}
