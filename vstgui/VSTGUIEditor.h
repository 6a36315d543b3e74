// The bridge between a host's view and our toolkit: the host attaches it to its window, it
// makes the platform child window, and hands it to the editor (`open`); the host's run loop (VST 3
// IRunLoop, or a VST 2 host's idle calls) drives the window's events and the editor's idle timer.
// Threads: UI thread only.
#pragma once

#include "platform/Window.h"
#include "vst3/PluginView.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace Steinberg::Linux {
class IRunLoop;
}

namespace Steinberg::Vst {

class EditController;

class VSTGUIEditor : public CPluginView
{
public:
    // Holds a reference on `controller` for the view's whole life.
    explicit VSTGUIEditor(EditController* controller, ViewRect* size = nullptr);
    // Tells the controller (editorDestroyed) and drops a window the host never removed; a
    // subclass closes its views in its own destructor (closeWindow), while it still exists.
    ~VSTGUIEditor() override;

    EditController* getController() const { return controller; }

    // Build the views into `window`; false leaves nothing open. The window's events go to the
    // listener set here with setWindowListener, else to the editor's frame when the editor is a
    // VSTGUIEditorInterface with one.
    virtual bool open(zarn::platform::IWindow& window) = 0;
    // Tear the views down; the window is destroyed after this returns.
    virtual void close() = 0;
    // Called every getIdleRate() milliseconds while open.
    virtual void onIdleTimer() = 0;
    uint32_t getIdleRate() const { return idleRate; }
    void setIdleRate(uint32_t milliseconds) { idleRate = milliseconds; }

    // IPlugView: X11 only. Needs the IRunLoop of the host's IPlugFrame (kResultFalse and a line
    // in the controller's debug log without one); registers the window's descriptor and the idle
    // timer with it.
    tresult attached(void* parent, FIDString type) override;
    tresult removed() override;

    // Opens on a window made elsewhere (a VST 2 host's window, the headless test window); that
    // window must report to windowListener().
    bool openInWindow(std::unique_ptr<zarn::platform::IWindow> window);
    // Closes and destroys the window; safe when nothing is open.
    void closeWindow();
    // For hosts without a run loop: processes pending window events and runs the idle timer
    // when its period has passed.
    void idle();
    bool isOpen() const { return window != nullptr; }
    zarn::platform::IWindow* getWindow() const { return window.get(); }

    // The listener every window of this editor reports to; it passes each event on to the one
    // set here (the toolkit's frame), and drops events while none is set.
    zarn::platform::IWindowListener& windowListener();
    void setWindowListener(zarn::platform::IWindowListener* listener);

protected:
    EditController* controller = nullptr;
    std::unique_ptr<zarn::platform::IWindow> window;
    uint32_t idleRate = 50;

private:
    class WindowEvents;
    class RunLoopEvents;
    class RunLoopTimer;

    bool openViews();
    void runIdleTimer();
    void unregisterFromRunLoop();

    std::unique_ptr<WindowEvents> windowEvents;
    RunLoopEvents* runLoopEvents = nullptr; // reference counted: the host may hold them a while
    RunLoopTimer* runLoopTimer = nullptr;
    Linux::IRunLoop* runLoop = nullptr;
    std::chrono::steady_clock::time_point lastIdle{};
};

} // namespace Steinberg::Vst
