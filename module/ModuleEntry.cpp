// The module's exported entry points for VST 3 hosts and the one class it registers.
// Hosts load, query and unload the module from their main thread.

#include "framework/ModuleEntry.h"
#include "editor/FrameworkMakers.h"
#include "framework/EditorHooks.h"
#include "framework/PlugInFactory.h"
#include "framework/Processor.h"
#include "module/Product.h"

#include "vst3/ModuleEntry.h"
#include "vst3/PluginFactory.h"

#include <cstring>

// Gives the entry points C linkage and default visibility, so hosts can look them up by name even
// when the library hides its other symbols.
#define ZARN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace Steinberg;

// Copies at most N-1 bytes and always ends the field with a null, so a text longer than the field
// is cut short instead of overrunning it.
template <size_t N>
void copyText(char8 (&field)[N], const char* text)
{
    std::strncpy(field, text, N - 1);
    field[N - 1] = '\0';
}

const PFactoryInfo& factoryInfo()
{
    // Built on the first call only. Local statics initialize once even with concurrent callers,
    // and the returned reference stays valid until the module unloads.
    static const PFactoryInfo info = [] {
        PFactoryInfo result{};
        copyText(result.vendor, "KestrunDSP");
        copyText(result.url, "");
        copyText(result.email, "");
        result.flags = PFactoryInfo::kUnicode;
        return result;
    }();
    return info;
}

const PClassInfo2& classInfo()
{
    static const PClassInfo2 info = [] {
        PClassInfo2 result{};
        // The registered id is the processor's own cid, the same one the VST 2 entry asks this
        // factory for.
        Vst::Mesk2VST3::Processor::cid.toTUID(result.cid);
        result.cardinality = PClassInfo::kManyInstances;
        copyText(result.category, "Audio Module Class");
        copyText(result.name, "Zarn_0_9_1");
        result.classFlags = 0;
        copyText(result.subCategories, "Instrument|Synth");
        copyText(result.vendor, "");
        copyText(result.version, "1.0.0.0");
        copyText(result.sdkVersion, "VST 3.6.5");
        return result;
    }();
    return info;
}

} // namespace

ZARN_EXPORT Steinberg::IPluginFactory* GetPluginFactory()
{
    using namespace Steinberg;
    try
    {
        // A later call hands back the existing factory with one more reference, and each caller
        // releases its own.
        if (gPluginFactory != nullptr)
        {
            gPluginFactory->addRef();
            return gPluginFactory;
        }
        // The makers are installed before the factory exists, so every instance the factory
        // creates finds them set.
        zarn::setPlugInMaker(&zarn::module::createSynthesizer);
        zarn::setEditorMakers({&zarn::makeFrameworkView, &zarn::makeLcdController, &zarn::makePadController});
        auto* factory = new CPluginFactory(factoryInfo());
        factory->registerClass(&classInfo(), &Vst::Mesk2VST3::Processor::createInstance, nullptr);
        gPluginFactory = factory;
        return factory;
    }
    catch (...)
    { // no exception crosses the module boundary
        return nullptr;
    }
}

ZARN_EXPORT bool ModuleEntry(void* sharedLibraryHandle)
{
    return Steinberg::enterModule(sharedLibraryHandle, InitModule);
}

ZARN_EXPORT bool ModuleExit()
{
    return Steinberg::exitModule(DeinitModule);
}

ZARN_EXPORT bool InitDll()
{
    // This is the same path as ModuleEntry, but with no library handle.
    return Steinberg::enterModule(nullptr, InitModule);
}

ZARN_EXPORT bool ExitDll()
{
    return Steinberg::exitModule(DeinitModule);
}
