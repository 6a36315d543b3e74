/*
 * Lifecycle shared by plug-in objects: initialize with a host context, terminate before being
 * released.
 */
#pragma once

#include "vst3/FUnknown.h"

namespace Steinberg {

class IPluginBase : public FUnknown
{
public:
    virtual tresult initialize(FUnknown* context) = 0;
    virtual tresult terminate() = 0;

    static constexpr InterfaceID iid = makeIID(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
};

} // namespace Steinberg
