#include "framework/PlugInFactory.h"
#include "framework/PlugIn.h"

#include <atomic>

namespace {

std::atomic<zarn::PlugInMaker> registeredMaker{nullptr};

} // namespace

void zarn::setPlugInMaker(PlugInMaker maker)
{
    registeredMaker.store(maker);
}

// Thread of the adapter call that needs a plug-in (its constructor, initialize, setActive or
// setupProcessing). No maker, an allocation failure or a failed construction give null;
// nothing throws past here.
CPlugIn* createPlugInInstance()
{
    const zarn::PlugInMaker maker = registeredMaker.load();
    if (maker == nullptr)
        return nullptr;
    try
    {
        return maker();
    }
    catch (...)
    {
        return nullptr;
    }
}
