// The edit controller: serves the parameter container to the host and passes edits to the host's
// component handler (every use of the handler checks that the host has set one).
// Threads: every call on the UI thread.
#pragma once

#include "vst3/ComponentBase.h"
#include "vst3/IComponentHandler2.h"
#include "vst3/IEditController.h"
#include "vst3/IEditController2.h"
#include "vst3/ParameterContainer.h"

namespace Steinberg {
class CPluginView;
}

namespace Steinberg::Vst {

class EditController : public ComponentBase, public IEditController, public IEditController2
{
public:
    static FClassID getFClassID() { return "EditController"; }
    FClassID isA() const override { return getFClassID(); }
    bool isTypeOf(FClassID name, bool askBaseClass = true) const override;

    tresult queryInterface(const TUID _iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // IPluginBase
    tresult initialize(FUnknown* context) override;
    // Removes every parameter, releases the component handlers, then the ComponentBase part.
    tresult terminate() override;

    // IEditController
    tresult setComponentState(IBStream* state) override;
    tresult setState(IBStream* state) override;
    tresult getState(IBStream* state) override;
    int32 getParameterCount() override;
    tresult getParameterInfo(int32 paramIndex, ParameterInfo& info) override;
    tresult getParamStringByValue(ParamID tag, ParamValue valueNormalized, String128 string) override;
    tresult getParamValueByString(ParamID tag, TChar* string, ParamValue& valueNormalized) override;
    // Both conversions return the value unchanged for an unknown id.
    ParamValue normalizedParamToPlain(ParamID tag, ParamValue valueNormalized) override;
    ParamValue plainParamToNormalized(ParamID tag, ParamValue plainValue) override;
    ParamValue getParamNormalized(ParamID tag) override;
    tresult setParamNormalized(ParamID tag, ParamValue value) override;
    tresult setComponentHandler(IComponentHandler* handler) override;
    IPlugView* createView(FIDString name) override;

    // IEditController2
    tresult setKnobMode(KnobMode mode) override;
    tresult openHelp(TBool onlyCheck) override;
    tresult openAboutBox(TBool onlyCheck) override;

    virtual Parameter* getParameterObject(ParamID tag) { return parameters.getParameter(tag); }

    // Edits and requests to the host; kResultFalse while the host has set no (suitable) handler.
    tresult beginEdit(ParamID tag);
    tresult performEdit(ParamID tag, ParamValue valueNormalized);
    tresult endEdit(ParamID tag);
    tresult restartComponent(int32 flags);
    tresult startGroupEdit();
    tresult finishGroupEdit();
    tresult setDirty(TBool state);
    tresult requestOpenEditor(FIDString name = ViewType::kEditor);

    IComponentHandler* getComponentHandler() const { return componentHandler.get(); }

    // A view made by this controller is being destroyed (the controller forgets any pointer to it).
    virtual void editorDestroyed(CPluginView*) {}
    // One line for the controller's debug log; dropped unless the controller keeps one.
    virtual void logLine(const char*) {}

    // The knob mode the host asked for last (shared by every controller of the module).
    static KnobMode getHostKnobMode() { return hostKnobMode; }

protected:
    ParameterContainer parameters;
    IPtr<IComponentHandler> componentHandler;
    IPtr<IComponentHandler2> componentHandler2;

    static inline KnobMode hostKnobMode = kCircularMode;
};

} // namespace Steinberg::Vst
