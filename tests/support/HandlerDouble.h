#pragma once
// The interface side of a host's component handler double (both handler interfaces, on the
// test's stack: reference counting is not exercised); the double adds the edit methods.

#include "vst3/IComponentHandler.h"
#include "vst3/IComponentHandler2.h"

namespace zarn::test {

class HandlerDouble : public Steinberg::Vst::IComponentHandler, public Steinberg::Vst::IComponentHandler2
{
public:
    Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** obj) override
    {
        using namespace Steinberg;
        using namespace Steinberg::Vst;
        if (iidEqual(iid, FUnknown::iid) || iidEqual(iid, IComponentHandler::iid))
            *obj = static_cast<IComponentHandler*>(this);
        else if (iidEqual(iid, IComponentHandler2::iid))
            *obj = static_cast<IComponentHandler2*>(this);
        else
        {
            *obj = nullptr;
            return kNoInterface;
        }
        return kResultOk;
    }
    Steinberg::uint32 addRef() override { return 1; }
    Steinberg::uint32 release() override { return 1; }
};

} // namespace zarn::test
