#pragma once
// What a Linux host gives an editor: its own top-level window on its own display connection,
// and an IPlugFrame whose IRunLoop the test drives by hand.

#include "vst3/IPlugFrame.h"
#include "vst3/IRunLoop.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <functional>

namespace zarn::test {

using namespace Steinberg;

// Whether an X server answers (the tests skip without one).
bool haveDisplay();

class HostWindow
{
public:
    HostWindow(int width, int height);
    ~HostWindow();
    Display* display() const { return dpy; }
    Window id() const { return window; }
    // The colour (0xRRGGBB) at a point of the host window, child windows included.
    uint32_t pixel(int x, int y) const;
    // Root coordinates of a point of the host window.
    void toRoot(int x, int y, int& rootX, int& rootY) const;
    // Destroys the window now, as a host closing its editor window before the view is removed.
    void destroyWindow();
    // Moves the window on the screen, or hides it, as a host does with its editor window.
    void moveTo(int rootX, int rootY);
    void hide();
    // The key presses the window has received so far (it selects them, as a DAW's window does).
    int keyPresses();

private:
    Display* dpy = nullptr;
    Window window = 0;
    int keysReceived = 0;
};

// Moves the pointer and presses buttons through the XTest extension on its own connection.
class Pointer
{
public:
    Pointer();
    ~Pointer();
    bool available() const { return dpy != nullptr && xtest; }
    void moveTo(int rootX, int rootY);
    void press(unsigned button);
    void release(unsigned button);
    // Presses and releases the key of an X keysym.
    void key(unsigned long keysym);

private:
    Display* dpy = nullptr;
    bool xtest = false;
};

class RunLoopFrame final : public IPlugFrame, public Linux::IRunLoop
{
public:
    tresult queryInterface(const TUID _iid, void** obj) override;
    uint32 addRef() override { return ++refs; }
    uint32 release() override { return --refs; }
    tresult resizeView(IPlugView*, ViewRect*) override { return kResultOk; }
    tresult registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override;
    tresult unregisterEventHandler(Linux::IEventHandler* handler) override;
    tresult registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override;
    tresult unregisterTimer(Linux::ITimerHandler* handler) override;

    // One turn of the loop: descriptor handler when readable (or always), timer when asked.
    void pump(bool fireTimer);

    uint32 refs = 1;
    Linux::IEventHandler* eventHandler = nullptr;
    int fd = -1;
    Linux::ITimerHandler* timer = nullptr;
    Linux::TimerInterval interval = 0;
    int registrations = 0;
    int unregistrations = 0;
};

// A frame without a run loop, as some hosts offer.
class PlainFrame final : public IPlugFrame
{
public:
    tresult queryInterface(const TUID _iid, void** obj) override
    {
        return answerSingleInterface<IPlugFrame>(this, _iid, obj);
    }
    uint32 addRef() override { return ++refs; }
    uint32 release() override { return --refs; }
    tresult resizeView(IPlugView*, ViewRect*) override { return kResultOk; }
    uint32 refs = 1;
};

} // namespace zarn::test
