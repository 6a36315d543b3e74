// The VST 3 editor built from a UI description: the template's views in a frame, every control
// whose listener is the editor bound to the edit controller's parameter of its tag, custom views
// and sub-controllers from the controller's VST3EditorDelegate side, and a timer tick that
// performs a requested rebuild and then the frame's idle work (one redraw).
// Threads: UI thread only.
#pragma once

#include "vstgui/CFrame.h"
#include "vstgui/Controllers.h"
#include "vstgui/UIDescription.h"
#include "vstgui/VSTGUIEditor.h"

#include <map>
#include <memory>
#include <string>

namespace VSTGUI {

class VST3Editor;

// The timer's message (compared by identity).
class CVSTGUITimer : public CBaseObject
{
public:
    static IdStringPtr kMsgTimer;
};

// What an edit controller offers the editor it makes; found by dynamic_cast on the controller.
class VST3EditorDelegate
{
public:
    virtual ~VST3EditorDelegate() = default;
    // A view for a node with a "custom-view-name" (the empty name included); null for the
    // node's own class.
    virtual CView* createCustomView(UTF8StringPtr name, const UIAttributes& attributes,
                                    const IUIDescription* description, VST3Editor* editor)
    {
        (void)name;
        (void)attributes;
        (void)description;
        (void)editor;
        return nullptr;
    }
    // A controller for a node with a "sub-controller" attribute; the view that node makes owns it.
    virtual IController* createSubController(UTF8StringPtr name, const IUIDescription* description,
                                             VST3Editor* editor)
    {
        (void)name;
        (void)description;
        (void)editor;
        return nullptr;
    }
    // After the template's views are built and attached.
    virtual void didOpen(VST3Editor* editor) { (void)editor; }
    // Before the frame is released, while the views still exist.
    virtual void willClose(VST3Editor* editor) { (void)editor; }
};

class VST3Editor : public Steinberg::Vst::VSTGUIEditor,
                   public VSTGUIEditorInterface,
                   public CBaseObject,
                   public IController,
                   public IViewAddedRemovedObserver
{
public:
    // Loads and parses `xmlFile` from the resources; the template's "size" is the view size.
    // The idle rate starts at 300 ms.
    VST3Editor(Steinberg::Vst::EditController* controller, UTF8StringPtr templateName, UTF8StringPtr xmlFile);
    ~VST3Editor() override;

    using Steinberg::CPluginView::isTypeOf;

    // VSTGUIEditor
    bool open(zarn::platform::IWindow& window) override;
    void close() override;
    // Sends the timer message to notify().
    void onIdleTimer() override;

    // The timer message: a pending rebuild, then the frame's idle work; kMessageNotified. Any
    // other message: kMessageUnknown.
    CMessageResult notify(CBaseObject* sender, IdStringPtr message) override;

    // VSTGUIEditorInterface: the host's knob mode (circular for a mode we do not know).
    int32_t getKnobMode() const override;
    CFrame* getFrame() const override { return frame; }

    // Rebuild the views from another (or the same) template at the next timer tick.
    bool exchangeView(UTF8StringPtr newTemplateName);
    void requestRecreateView() { recreateViewPending = true; }
    bool isRecreateViewPending() const { return recreateViewPending; }

    UIDescription* getUIDescription() const { return description.get(); }
    const std::string& getTemplateName() const { return templateName; }
    VST3EditorDelegate* getDelegate() const { return delegate; }
    // The binding of a tag; null for -1 or a tag nothing is bound to.
    ParameterChangeListener* getParameterChangeListener(int32_t tag) const;

    // CControlListener and IController
    void valueChanged(CControl* control) override;
    void controlBeginEdit(CControl* control) override;
    void controlEndEdit(CControl* control) override;
    void controlTagWillChange(CControl* control) override;
    void controlTagDidChange(CControl* control) override;
    CView* createView(const UIAttributes& attributes, const IUIDescription* description) override;
    CView* verifyView(CView* view, const UIAttributes& attributes,
                      const IUIDescription* description) override;
    IController* createSubController(UTF8StringPtr name, const IUIDescription* description) override;

    // IViewAddedRemovedObserver: a removed control leaves its binding.
    void onViewAdded(CFrame* frame, CView* view) override;
    void onViewRemoved(CFrame* frame, CView* view) override;

protected:
    // Binds a control whose listener is the editor to the parameter of its tag.
    void bindControl(CControl* control);
    void unbindControl(CControl* control);
    void releaseBindings();
    bool rebuildViews();

    VST3EditorDelegate* delegate = nullptr;
    std::unique_ptr<UIDescription> description;
    std::string templateName;
    CFrame* frame = nullptr;
    CVSTGUITimer timer;
    std::map<int32_t, ParameterChangeListener*> bindings;
    bool recreateViewPending = false;
};

} // namespace VSTGUI
