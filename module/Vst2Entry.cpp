// The module's VST 2.4 entry: VST 2 hosts call VSTPluginMain with their callback
// and get an effect record that drives the same processor class VST 3 hosts see.
// Hosts call it from their main thread.
#include "framework/ModuleEntry.h"
#include "framework/Processor.h"
#include "vst2/Vst2Adapter.h"

extern "C" Steinberg::IPluginFactory* GetPluginFactory();

namespace {

// 'M2v3', first character in the most significant byte.
constexpr int32_t kVst2UniqueId = zarn::vst2::fourCC('M', '2', 'v', '3');

} // namespace

// The one factory of every VST 2 instance: taken with the first instance and held until
// the module is unloaded, so instances never create and destroy the process's factory.
Steinberg::IPluginFactory* sharedFactory()
{
    struct Held
    {
        Steinberg::IPluginFactory* factory = GetPluginFactory();
        ~Held()
        {
            if (factory != nullptr)
                factory->release();
        }
    };
    static Held held;
    return held.factory;
}

zarn::vst2::AEffect* createEffectInstance(zarn::vst2::HostCallback host)
{
    Steinberg::IPluginFactory* factory = sharedFactory();
    if (!factory)
        return nullptr;
    return zarn::vst2::Vst2Adapter::create(factory, Steinberg::Vst::Mesk2VST3::Processor::cid.toTUID(),
                                           kVst2UniqueId, host);
}

extern "C" __attribute__((visibility("default"))) zarn::vst2::AEffect*
VSTPluginMain(zarn::vst2::HostCallback host)
{
    try
    {
        if (!host || host(nullptr, zarn::vst2::audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
            return nullptr;
        if (!InitModule())
            return nullptr;
        return createEffectInstance(host);
    }
    catch (...)
    { // no exception crosses the module boundary
        return nullptr;
    }
}
