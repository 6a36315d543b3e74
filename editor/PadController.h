// Binds one XY pad to an x and a y parameter of the edit controller: parameter changes move the
// puck, pad gestures become a group edit of both parameters (x first). It retains both
// parameters and is their dependent for its whole life.
// Threads: UI thread only.
#pragma once

#include "editor/DelegationController.h"
#include "vst3/EditController.h"

namespace VSTGUI {

class CXYPad;

class PadController : public Steinberg::FObject, public DelegationController
{
public:
    PadController(IController* parent, Steinberg::Vst::EditController* editController,
                  Steinberg::Vst::Parameter* xParameter, Steinberg::Vst::Parameter* yParameter);
    ~PadController() override;

    // ---- FObject ----
    void update(Steinberg::FUnknown* changedUnknown, Steinberg::int32 message) override;
    static Steinberg::FClassID getFClassID() { return "PadController"; }
    Steinberg::FClassID isA() const override { return getFClassID(); }
    bool isTypeOf(Steinberg::FClassID name, bool askBaseClass = true) const override;

    // ---- controller ----
    void valueChanged(CControl* control) override;
    void controlBeginEdit(CControl* control) override;
    void controlEndEdit(CControl* control) override;
    CView* verifyView(CView* view, const UIAttributes& attributes,
                      const IUIDescription* description) override;

    CXYPad* getPad() const { return padControl; }

protected:
    void showParameters();

    Steinberg::Vst::EditController* editController;
    Steinberg::Vst::Parameter* xParameter;
    Steinberg::Vst::Parameter* yParameter;
    CXYPad* padControl = nullptr;
};

} // namespace VSTGUI
