// The one place that names the plug-in of this build.
#include "synth/VelmorSynthi.h"

#include <new>

// Thread of the adapter call that needs a plug-in (its constructor, initialize,
// setActive or setupProcessing). Allocation failure gives null; nothing throws past here.
CPlugIn* createPlugInInstance()
{
    try
    {
        return new (std::nothrow) CVelmorSynthi;
    }
    catch (...)
    {
        // A failure inside a member's construction (the bank, the streams) lands here.
        return nullptr;
    }
}
