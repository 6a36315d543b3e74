// The LCD sub-controller: shows and edits, through one knob, one text edit and two labels, the
// parameter of the LCD list that the "Alpha Wheel" selector picks. The wheel knob refreshes it
// when it draws; the knob's gestures become a group edit of the shown parameter; changes of that
// parameter come back through its dependents.
// Threads: UI thread only.
#pragma once

#include "editor/LcdSelection.h"
#include "vst3/EditController.h"
#include "vstgui/Controllers.h"

#include <vector>

namespace VSTGUI {

class CAnimKnob;
class CKnobVyk;
class CTextEdit;
class CTextLabel;

class LCDController : public Steinberg::FObject, public DelegationController
{
public:
    LCDController(IController* parent, Steinberg::Vst::ParameterContainer* parameterList,
                  Steinberg::Vst::Parameter* selectorParameter,
                  Steinberg::Vst::EditController* editController);
    // Leaves the current parameter's dependents and every wheel knob it is attached to.
    ~LCDController() override;

    // Moves to the parameter the selector now picks and rewrites the views; nothing when unchanged.
    void refresh();

    // ---- FObject ----
    void update(Steinberg::FUnknown* changedUnknown, Steinberg::int32 message) override;
    static Steinberg::FClassID getFClassID() { return "LCDController"; }
    Steinberg::FClassID isA() const override { return getFClassID(); }
    bool isA(Steinberg::FClassID name) const { return isTypeOf(name, false); }
    bool isTypeOf(Steinberg::FClassID name, bool askBaseClass = true) const override;

    // ---- controller ----
    void valueChanged(CControl* control) override;
    void controlBeginEdit(CControl* control) override;
    void controlEndEdit(CControl* control) override;
    CView* verifyView(CView* view, const UIAttributes& attributes,
                      const IUIDescription* description) override;

    // ---- the wheel knobs that refresh it (CKnobVyk keeps them in step) ----
    void attachedToKnob(CKnobVyk* wheel);
    void knobGone(CKnobVyk* wheel);

    Steinberg::Vst::Parameter* getCurrentParameter() const { return selection.current(); }
    const std::string& getIndexText() const { return selection.indexText(); }
    CAnimKnob* getKnob() const { return knob; }
    CTextLabel* getNameLabel() const { return nameLabel; }
    CTextLabel* getIndexLabel() const { return indexLabel; }
    CTextEdit* getTextEdit() const { return textEdit; }

private:
    void retagTextEdit();

    Steinberg::Vst::EditController* editController;
    zarn::lcd::ParameterSelection selection;
    CAnimKnob* knob = nullptr;
    CTextLabel* nameLabel = nullptr;
    CTextLabel* indexLabel = nullptr;
    CTextEdit* textEdit = nullptr;
    std::vector<CKnobVyk*> wheelKnobs;
};

} // namespace VSTGUI
