#pragma once
// A VST 2 effect opened through the module's entry, with the instrument and processor it drives:
// what only its editor reaches (a patch load, the editor's timer) a test reaches through them.

#include "framework/PlugInFactory.h"
#include "framework/Processor.h"
#include "module/Product.h"
#include "synth/VelmorSynthi.h"
#include "vst2/Vst2Abi.h"

extern "C" zarn::vst2::AEffect* VSTPluginMain(zarn::vst2::HostCallback host);

namespace zarn::test {

struct Vst2Opened
{
    vst2::AEffect* effect = nullptr;
    CVelmorSynthi* synth = nullptr;
    Steinberg::Vst::Mesk2VST3::Processor* processor = nullptr;
};

inline CPlugIn*& lastMadePlugIn()
{
    static CPlugIn* made = nullptr;
    return made;
}

// The module's factory registers the module's maker when it is first made: one effect is
// opened and closed before the maker that keeps its instance takes over for the next one.
inline Vst2Opened openVst2Keeping(vst2::HostCallback host)
{
    if (vst2::AEffect* first = VSTPluginMain(host))
        first->dispatcher(first, vst2::effClose, 0, 0, nullptr, 0.0f);
    setPlugInMaker([]() -> CPlugIn* { return lastMadePlugIn() = module::createSynthesizer(); });
    Vst2Opened opened;
    opened.effect = VSTPluginMain(host);
    setPlugInMaker(&module::createSynthesizer);
    if (opened.effect != nullptr)
        opened.synth = dynamic_cast<CVelmorSynthi*>(lastMadePlugIn());
    if (opened.synth != nullptr)
        opened.processor = dynamic_cast<Steinberg::Vst::Mesk2VST3::Processor*>(opened.synth->valueReaders);
    return opened;
}

} // namespace zarn::test
