// The framework's pad sub-controller: the library's pad binding under the framework's class name;
// it adds nothing, and answers class-name queries as "PadController".
// Threads: UI thread only.
#pragma once

#include "vstgui/Controllers.h"

namespace VSTGUI {

class CPadControllerVyk : public PadController
{
public:
    CPadControllerVyk(IController* parent, Steinberg::Vst::EditController* editController,
                      Steinberg::Vst::Parameter* xParameter, Steinberg::Vst::Parameter* yParameter)
        : PadController(parent, editController, xParameter, yParameter)
    {}
    ~CPadControllerVyk() override = default;
};

} // namespace VSTGUI
