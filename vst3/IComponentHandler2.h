/*
 * Extra host callbacks for an edit controller: mark the project dirty, ask for an editor view to
 * be opened, and bracket several edits as one group.
 */
#pragma once

#include "vst3/FUnknown.h"

namespace Steinberg::Vst {

class IComponentHandler2 : public FUnknown
{
public:
    virtual tresult setDirty(TBool state) = 0;
    virtual tresult requestOpenEditor(FIDString name = ViewType::kEditor) = 0;
    virtual tresult startGroupEdit() = 0;
    virtual tresult finishGroupEdit() = 0;

    static constexpr InterfaceID iid = makeIID(0xF040B4B3, 0xA36045EC, 0xABCDC045, 0xB4D5A2CC);
};

} // namespace Steinberg::Vst
