// The module's start and end hooks: nothing to set up or tear down in this build.
#include "framework/ModuleEntry.h"

bool InitModule()
{
    return true;
}

bool DeinitModule()
{
    return true;
}
