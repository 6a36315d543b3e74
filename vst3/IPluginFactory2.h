/*
 * Extends the factory with a richer class info record for each class.
 */
#pragma once

#include "vst3/IPluginFactory.h"

namespace Steinberg {

class IPluginFactory2 : public IPluginFactory
{
public:
    virtual tresult getClassInfo2(int32 index, PClassInfo2* info) = 0;

    static constexpr InterfaceID iid = makeIID(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
};

} // namespace Steinberg
