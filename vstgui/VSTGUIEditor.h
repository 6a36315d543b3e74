// The bridge between a host's IPlugView and our toolkit: the host attaches it to its window, it
// makes the platform child window, and hands it to the editor (`open`); the host's run loop (VST 3
// IRunLoop, or a VST 2 host's idle calls) drives the window's events and the editor's idle timer.
// Threads: UI thread only.
#pragma once

#include "platform/Window.h"
#include "vst3/PluginView.h"

#include <cstdint>
#include <memory>

namespace Steinberg::Vst {

class EditController;

class VSTGUIEditor : public CPluginView
{
public:
    explicit VSTGUIEditor(EditController* controller, ViewRect* size = nullptr);
    ~VSTGUIEditor() override;

    EditController* getController() const { return controller; }

    // Build the views into `window`; false leaves nothing open.
    virtual bool open(zarn::platform::IWindow& window) = 0;
    // Tear the views down; the window is destroyed after this returns.
    virtual void close() = 0;
    // Called every getIdleRate() milliseconds while open.
    virtual void onIdleTimer() = 0;
    uint32_t getIdleRate() const { return idleRate; }
    void setIdleRate(uint32_t milliseconds) { idleRate = milliseconds; }

    // Opens on a window made elsewhere (a VST 2 host's window, the headless test window).
    bool openInWindow(std::unique_ptr<zarn::platform::IWindow> window);
    // Closes and destroys the window; safe when nothing is open.
    void closeWindow();
    // For hosts without a run loop: processes pending window events and runs the idle timer
    // when its period has passed.
    void idle();
    bool isOpen() const { return window != nullptr; }

protected:
    EditController* controller = nullptr;
    std::unique_ptr<zarn::platform::IWindow> window;
    uint32_t idleRate = 50;
};

} // namespace Steinberg::Vst
