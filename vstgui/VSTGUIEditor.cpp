/*
 * Connects a host's plug view to a platform window and the host's run loop. attached makes an X11
 * child window whose events go to WindowEvents, registers RunLoopTimer with the host's IRunLoop,
 * opens the subclass's views and only then registers RunLoopEvents on the window's event
 * descriptor. removed and the destructor undo this through unregisterFromRunLoop and closeWindow.
 * The run loop handlers are reference counted and hold a pointer to the editor that detach clears,
 * so a host that keeps one after the editor is gone reaches nothing. Without a run loop,
 * openInWindow and idle drive the same event and timer paths.
 */
#include "vstgui/VSTGUIEditor.h"

#include "vst3/EditController.h"
#include "vst3/IRunLoop.h"
#include "vstgui/CFrame.h"

#include <atomic>

namespace Steinberg::Vst {

using zarn::platform::IWindowListener;
using zarn::platform::WindowRect;

// ---- the window's events, passed on to whatever listener the toolkit set ----

class VSTGUIEditor::WindowEvents final : public IWindowListener
{
public:
    // Null drops every event; set by setWindowListener or by openViews.
    IWindowListener* target = nullptr;

    void onWindowDraw(cairo_t* context, const WindowRect& dirty) override
    {
        if (target)
            target->onWindowDraw(context, dirty);
    }
    void onWindowMouseDown(double x, double y, uint32_t buttons) override
    {
        if (target)
            target->onWindowMouseDown(x, y, buttons);
    }
    void onWindowMouseUp(double x, double y, uint32_t buttons) override
    {
        if (target)
            target->onWindowMouseUp(x, y, buttons);
    }
    void onWindowMouseMoved(double x, double y, uint32_t buttons) override
    {
        if (target)
            target->onWindowMouseMoved(x, y, buttons);
    }
    bool onWindowMouseWheel(double x, double y, float distance, uint32_t buttons) override
    {
        // With no target the wheel and key events report not handled.
        return target && target->onWindowMouseWheel(x, y, distance, buttons);
    }
    bool onWindowKeyDown(uint32_t character, uint32_t virtualKey, uint32_t modifiers) override
    {
        return target && target->onWindowKeyDown(character, virtualKey, modifiers);
    }
    void onWindowClosed() override
    {
        if (target)
            target->onWindowClosed();
    }
};

// ---- the handlers the host's run loop calls; they outlive the editor if the host holds them ----

namespace {

// Shared reference counting for both run loop handlers, with the host-facing interface as the
// base.
template <class Interface>
class RunLoopHandler : public Interface
{
public:
    tresult queryInterface(const TUID _iid, void** obj) override
    {
        return answerSingleInterface<Interface>(this, _iid, obj);
    }
    uint32 addRef() override { return ++refs; }
    uint32 release() override
    {
        // The last release deletes the handler, whether it comes from the editor or from the host.
        const uint32 remaining = --refs;
        if (remaining == 0)
            delete this;
        return remaining;
    }
    // Cut off from the editor: later calls from the host do nothing.
    void detach() { editor = nullptr; }

protected:
    explicit RunLoopHandler(VSTGUIEditor* editor) : editor(editor) {}
    virtual ~RunLoopHandler() = default;

    VSTGUIEditor* editor = nullptr;

private:
    // Starts at 1 for the editor's own reference, dropped in unregisterFromRunLoop; any reference
    // the host takes adds to it.
    std::atomic<uint32> refs{1};
};

} // namespace

class VSTGUIEditor::RunLoopEvents final : public RunLoopHandler<Linux::IEventHandler>
{
public:
    explicit RunLoopEvents(VSTGUIEditor* editor) : RunLoopHandler(editor) {}
    void onFDIsSet(Linux::FileDescriptor) override
    {
        // A call after detach, or after the window is gone, does nothing.
        if (editor != nullptr && editor->window != nullptr)
            editor->window->processEvents();
    }
};

class VSTGUIEditor::RunLoopTimer final : public RunLoopHandler<Linux::ITimerHandler>
{
public:
    explicit RunLoopTimer(VSTGUIEditor* editor) : RunLoopHandler(editor) {}
    void onTimer() override
    {
        if (editor != nullptr)
            editor->runIdleTimer();
    }
};

// ---- the editor ----

VSTGUIEditor::VSTGUIEditor(EditController* controller, ViewRect* size)
    : CPluginView(size)
    , controller(controller)
    , windowEvents(std::make_unique<WindowEvents>())
{
    // The reference lasts until the destructor's release, after editorDestroyed.
    if (controller != nullptr)
        controller->addRef();
}

VSTGUIEditor::~VSTGUIEditor()
{
    // Handlers are cut off before the window is destroyed, so no later callback reaches a
    // destroyed window.
    unregisterFromRunLoop();
    window.reset();
    if (controller != nullptr)
    {
        // The controller is told while this view's reference still keeps it alive.
        controller->editorDestroyed(this);
        controller->release();
    }
}

IWindowListener& VSTGUIEditor::windowListener()
{
    return *windowEvents;
}

void VSTGUIEditor::setWindowListener(IWindowListener* listener)
{
    windowEvents->target = listener;
}

tresult VSTGUIEditor::attached(void* parent, FIDString type)
{
    // Refuses a null parent, an unsupported platform type, or a second attach while a window
    // exists.
    if (parent == nullptr || isPlatformTypeSupported(type) != kResultTrue || window != nullptr)
        return kResultFalse;
    IPtr<Linux::IRunLoop> loop = queryTo<Linux::IRunLoop>(plugFrame.get());
    if (!loop)
    {
        if (controller != nullptr)
            controller->logLine("editor: the host's IPlugFrame offers no IRunLoop; the editor cannot open");
        // The child window is never made without a run loop, so nothing needs undoing here.
        return kResultFalse;
    }
    auto created = zarn::platform::createX11ChildWindow(reinterpret_cast<uintptr_t>(parent), rect.getWidth(),
                                                        rect.getHeight(), *windowEvents);
    if (!created)
    {
        if (controller != nullptr)
            controller->logLine("editor: the child window could not be made in the host's window");
        return kResultFalse;
    }
    systemWindow = parent;
    window = std::move(created);
    // The timer first, then the views (their opening may already count on ticks to come).
    runLoop = loop.get();
    runLoop->addRef();
    runLoopTimer = new RunLoopTimer(this);
    // The timer fires every idleRate milliseconds, read at registration; a later setIdleRate does
    // not change this timer.
    runLoop->registerTimer(runLoopTimer, idleRate);
    if (!openViews())
    {
        // Undone in reverse: events dropped, timer unregistered, window destroyed.
        windowEvents->target = nullptr;
        unregisterFromRunLoop();
        window.reset();
        systemWindow = nullptr;
        return kResultFalse;
    }
    // Registered only after the views open, so a failed open leaves no event handler to
    // unregister.
    runLoopEvents = new RunLoopEvents(this);
    runLoop->registerEventHandler(runLoopEvents, window->eventDescriptor());
    // Resets the idle clock so idle() does not run a tick straight after opening.
    lastIdle = std::chrono::steady_clock::now();
    window->flush();
    return kResultOk;
}

tresult VSTGUIEditor::removed()
{
    // Handlers go first, so no tick or event arrives while the views close.
    unregisterFromRunLoop();
    closeWindow();
    systemWindow = nullptr;
    return kResultOk;
}

void VSTGUIEditor::unregisterFromRunLoop()
{
    if (runLoop != nullptr)
    {
        if (runLoopTimer != nullptr)
            runLoop->unregisterTimer(runLoopTimer);
        if (runLoopEvents != nullptr)
            runLoop->unregisterEventHandler(runLoopEvents);
    }
    if (runLoopTimer != nullptr)
    {
        runLoopTimer->detach();
        runLoopTimer->release();
        runLoopTimer = nullptr;
    }
    if (runLoopEvents != nullptr)
    {
        runLoopEvents->detach();
        runLoopEvents->release();
        runLoopEvents = nullptr;
    }
    if (runLoop != nullptr)
    {
        runLoop->release();
        runLoop = nullptr;
    }
}

bool VSTGUIEditor::openInWindow(std::unique_ptr<zarn::platform::IWindow> newWindow)
{
    // One window at a time; a null window is refused.
    if (!newWindow || window != nullptr)
        return false;
    window = std::move(newWindow);
    if (!openViews())
    {
        windowEvents->target = nullptr;
        window.reset();
        return false;
    }
    lastIdle = std::chrono::steady_clock::now();
    window->flush();
    return true;
}

void VSTGUIEditor::closeWindow()
{
    if (window == nullptr)
        return;
    // No event reaches views that are being torn down.
    windowEvents->target = nullptr;
    close();
    window.reset();
}

bool VSTGUIEditor::openViews()
{
    // The subclass may set its own listener during open; only when it did not does the frame take
    // its place.
    if (!open(*window))
        return false;
    // An editor that did not hook up a listener of its own gets its frame's events.
    if (windowEvents->target == nullptr)
        if (auto* editorInterface = dynamic_cast<VSTGUI::VSTGUIEditorInterface*>(this))
            windowEvents->target = editorInterface->getFrame();
    return true;
}

void VSTGUIEditor::runIdleTimer()
{
    if (window == nullptr)
        return;
    // Xlib may have queued events while answering a request, leaving the descriptor quiet.
    window->processEvents();
    // Processing events may close the window, so it is checked again before the tick.
    if (window == nullptr)
        return;
    // Marks when the tick ran, which idle() measures its period from.
    lastIdle = std::chrono::steady_clock::now();
    onIdleTimer();
    // onIdleTimer may close the window as well.
    if (window != nullptr)
        window->flush();
}

void VSTGUIEditor::idle()
{
    if (window == nullptr)
        return;
    const auto now = std::chrono::steady_clock::now();
    // With idleRate 50: 30 ms after the last tick only events are processed; at 50 ms or more a
    // full tick runs, which processes events too.
    if (now - lastIdle >= std::chrono::milliseconds(idleRate))
        runIdleTimer();
    else
        window->processEvents();
}

} // namespace Steinberg::Vst
