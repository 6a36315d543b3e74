#pragma once
// The editor view of a plug-in that draws its own user interface into the host's window: it hands
// the plug-in the parent window and the module handle on open (kGuiOwnEditorOpen), takes the size
// the plug-in answers, and tells it when the editor closes (kGuiOwnEditorClose). Its frame is
// never shown; it only carries the size.
// Threads: UI thread only.

#include "vstgui/CFrame.h"
#include "vstgui/VSTGUIEditor.h"

class CPlugIn;

namespace Steinberg::Vst::Mesk2VST3 {

class CZimbCustomView : public VSTGUIEditor, public VSTGUI::VSTGUIEditorInterface
{
public:
    CZimbCustomView(EditController* controller, ViewRect* size);
    ~CZimbCustomView() override;

    static FClassID getFClassID() { return "CZimbCustomView"; }
    FClassID isA() const override { return getFClassID(); }

    // A refused open still leaves the view attached: the host hears kResultOk, and the later
    // removed() tells the plug-in that the editor closed, as it does after an accepted open.
    tresult attached(void* parent, FIDString type) override;
    tresult removed() override;

    bool open(zarn::platform::IWindow& window) override;
    void close() override;
    void onIdleTimer() override;
    VSTGUI::CFrame* getFrame() const override { return frame; }

    CPlugIn* plugIn = nullptr; // not owned; set by the Processor right after construction

private:
    void releaseFrame();

    VSTGUI::CFrame* frame = nullptr;
    bool openRefused = false;     // the last open reached the plug-in's answer, or lacked a plug-in
    bool attachedRefused = false; // attached after a refused open, until removed
};

} // namespace Steinberg::Vst::Mesk2VST3
