// Controllers between views and an edit controller's parameters.
// - DelegationController passes every call on to its parent controller.
// - ParameterChangeListener binds one parameter to every control on its tag and keeps them in step.
// - PadController drives an x and a y parameter from an XY pad.
// Threads: UI thread only.
#pragma once

#include "vst3/FObject.h"
#include "vst3/Types.h"
#include "vstgui/IController.h"

#include <vector>

namespace Steinberg::Vst {
class EditController;
class Parameter;
} // namespace Steinberg::Vst

namespace VSTGUI {

class CXYPad;

class DelegationController : public IController
{
public:
    explicit DelegationController(IController* controller) : controller(controller) {}

    void valueChanged(CControl* control) override;
    int32_t controlModifierClicked(CControl* control, CButtonState buttons) override;
    void controlBeginEdit(CControl* control) override;
    void controlEndEdit(CControl* control) override;
    void controlTagWillChange(CControl* control) override;
    void controlTagDidChange(CControl* control) override;
    int32_t getTagForName(UTF8StringPtr name, int32_t registeredTag) const override;
    CControlListener* getControlListener(UTF8StringPtr name) override;
    CView* createView(const UIAttributes& attributes, const IUIDescription* description) override;
    CView* verifyView(CView* view, const UIAttributes& attributes,
                      const IUIDescription* description) override;
    IController* createSubController(UTF8StringPtr name, const IUIDescription* description) override;

protected:
    IController* controller;
};

// One parameter and the controls on its tag. A change of the parameter sets every control (and
// redraws it); an edit of one control goes to the edit controller and so reaches the others.
// Holds its own reference to each control it binds.
class ParameterChangeListener : public Steinberg::FObject
{
public:
    ParameterChangeListener(Steinberg::Vst::EditController* editController,
                            Steinberg::Vst::Parameter* parameter, CControl* control);
    ~ParameterChangeListener() override;

    void addControl(CControl* control);
    void removeControl(CControl* control);
    bool containsControl(const CControl* control) const;
    const std::vector<CControl*>& getControls() const { return controls; }

    // Host side of an edit: begin, the new value (set on the controller, then reported), end.
    void beginEdit();
    void endEdit();
    void performEdit(Steinberg::Vst::ParamValue normalized);

    Steinberg::Vst::Parameter* getParameter() const { return parameter; }
    Steinberg::Vst::ParamID getParameterID() const;
    // The normalized parameter value a control's value stands for.
    Steinberg::Vst::ParamValue normalizedFromControl(CControl* control) const;
    // Sets every control from the parameter (or from `normalized` when no parameter is bound).
    void updateControlValue(Steinberg::Vst::ParamValue normalized);

    void update(Steinberg::FUnknown* changedUnknown, Steinberg::int32 message) override;

private:
    void prepareControl(CControl* control);

    Steinberg::Vst::EditController* editController;
    Steinberg::Vst::Parameter* parameter;
    std::vector<CControl*> controls;
};

// Drives two parameters from the pad it finds among its views: pad edits become a group edit of x
// and y; a change of either parameter moves the pad.
class PadController : public Steinberg::FObject, public DelegationController
{
public:
    PadController(IController* baseController, Steinberg::Vst::EditController* editController,
                  Steinberg::Vst::Parameter* xParam, Steinberg::Vst::Parameter* yParam);
    ~PadController() override;

    CView* verifyView(CView* view, const UIAttributes& attributes,
                      const IUIDescription* description) override;
    void valueChanged(CControl* control) override;
    void controlBeginEdit(CControl* control) override;
    void controlEndEdit(CControl* control) override;
    void update(Steinberg::FUnknown* changedUnknown, Steinberg::int32 message) override;

    CXYPad* getPad() const { return padControl; }

    static Steinberg::FClassID getFClassID() { return "PadController"; }
    Steinberg::FClassID isA() const override { return getFClassID(); }
    bool isTypeOf(Steinberg::FClassID name, bool askBaseClass = true) const override
    {
        return Steinberg::classIDsEqual(name, getFClassID()) ||
               (askBaseClass && FObject::isTypeOf(name, true));
    }

protected:
    Steinberg::Vst::EditController* editController;
    Steinberg::Vst::Parameter* xParam;
    Steinberg::Vst::Parameter* yParam;
    CXYPad* padControl = nullptr;

private:
    // Told when the pad is destroyed before the controller.
    struct PadWatch : public CBaseObject
    {
        CMessageResult notify(CBaseObject* sender, IdStringPtr message) override;
        PadController* owner = nullptr;
    };
    PadWatch padWatch;
};

} // namespace VSTGUI
