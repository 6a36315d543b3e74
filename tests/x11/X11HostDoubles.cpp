/*
 * Test doubles that stand in for a Linux host. HostWindow opens its own display connection,
 * creates and maps a top-level window, and reads back what the screen shows through the root
 * window. Pointer injects pointer and key events through XTest on a second connection, and each
 * call ends with XSync so the server has handled the events before it returns. RunLoopFrame keeps
 * at most one descriptor handler and one timer, holding a reference to each until it is
 * unregistered. Its pump calls them only when the test asks.
 */
#include "X11HostDoubles.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <poll.h>

namespace zarn::test {

// Probes for a server by opening a connection and closing it again at once.
bool haveDisplay()
{
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr)
        return false;
    XCloseDisplay(d);
    return true;
}

HostWindow::HostWindow(int width, int height)
{
    // If the open fails, dpy stays null and window stays 0; the destructor and destroyWindow both
    // check for this.
    dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr)
        return;
    const int screen = DefaultScreen(dpy);
    window = XCreateSimpleWindow(dpy, RootWindow(dpy, screen), 0, 0, static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), 0, BlackPixel(dpy, screen),
                                 WhitePixel(dpy, screen));
    // StructureNotifyMask is needed for the MapNotify that the loop below waits for, and
    // KeyPressMask lets keyPresses count the keys that reach this window.
    XSelectInput(dpy, window, StructureNotifyMask | KeyPressMask);
    XMapWindow(dpy, window);
    XEvent event;
    // Blocks until the window is mapped, so pixels read afterwards come from a viewable window;
    // any events that arrive before MapNotify are discarded.
    do
        XNextEvent(dpy, &event);
    while (event.type != MapNotify);
}

HostWindow::~HostWindow()
{
    if (dpy == nullptr)
        return;
    destroyWindow();
    XCloseDisplay(dpy);
}

void HostWindow::destroyWindow()
{
    // Setting window to 0 below makes a second call, including the one from the destructor, do
    // nothing.
    if (dpy == nullptr || window == 0)
        return;
    XDestroyWindow(dpy, window);
    // Syncs so the destruction has reached the server before the caller goes on.
    XSync(dpy, False);
    window = 0;
}

uint32_t HostWindow::pixel(int x, int y) const
{
    // Read from the root window: what the screen shows there, popups above the window included.
    int rootX = 0, rootY = 0;
    toRoot(x, y, rootX, rootY);
    // A 1×1 grab of the root at the translated point.
    XImage* image = XGetImage(dpy, DefaultRootWindow(dpy), rootX, rootY, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return 0xFFFFFFFF;
    // The value is masked to 24 bits, so the failure value 0xFFFFFFFF above can never equal a real
    // colour.
    const auto value = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
    XDestroyImage(image);
    return value;
}

void HostWindow::moveTo(int rootX, int rootY)
{
    XMoveWindow(dpy, window, rootX, rootY);
    XSync(dpy, False);
}

void HostWindow::hide()
{
    XUnmapWindow(dpy, window);
    XSync(dpy, False);
}

int HostWindow::keyPresses()
{
    XEvent event;
    // Drains the KeyPress events queued for this window into a running total: two presses give 2,
    // and one more press gives 3 on a later call.
    while (XCheckTypedWindowEvent(dpy, window, KeyPress, &event))
        ++keysReceived;
    return keysReceived;
}

void HostWindow::toRoot(int x, int y, int& rootX, int& rootY) const
{
    Window child = 0;
    // The child window found under the point is not used.
    XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), x, y, &rootX, &rootY, &child);
}

Pointer::Pointer()
{
    dpy = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    // True only when the connection opened and the server has XTest.
    xtest = dpy != nullptr && XTestQueryExtension(dpy, &event, &error, &major, &minor);
}

Pointer::~Pointer()
{
    if (dpy != nullptr)
        XCloseDisplay(dpy);
}

void Pointer::moveTo(int rootX, int rootY)
{
    // A screen number of -1 moves the pointer on the current screen.
    XTestFakeMotionEvent(dpy, -1, rootX, rootY, CurrentTime);
    XSync(dpy, False);
}

void Pointer::press(unsigned button)
{
    XTestFakeButtonEvent(dpy, button, True, CurrentTime);
    XSync(dpy, False);
}

void Pointer::release(unsigned button)
{
    XTestFakeButtonEvent(dpy, button, False, CurrentTime);
    XSync(dpy, False);
}

void Pointer::key(unsigned long keysym)
{
    // Press and release are sent back to back, so each call is one complete keystroke.
    const KeyCode code = XKeysymToKeycode(dpy, keysym);
    XTestFakeKeyEvent(dpy, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, False, CurrentTime);
    XSync(dpy, False);
}

tresult RunLoopFrame::queryInterface(const TUID _iid, void** obj)
{
    // FUnknown is answered through the IPlugFrame base, because both bases derive from it and a
    // direct cast would be ambiguous.
    if (queryInterfaceAs<IPlugFrame>(this, _iid, obj) || queryInterfaceAs<Linux::IRunLoop>(this, _iid, obj) ||
        queryInterfaceAs<FUnknown>(static_cast<IPlugFrame*>(this), _iid, obj))
        return kResultOk;
    *obj = nullptr;
    return kNoInterface;
}

tresult RunLoopFrame::registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor descriptor)
{
    // Only one handler can be held; a second registration is refused while the first is held.
    if (handler == nullptr || eventHandler != nullptr)
        return kResultFalse;
    handler->addRef();
    eventHandler = handler;
    fd = descriptor;
    // Counts registrations of both kinds, so a balanced session ends with registrations equal to
    // unregistrations.
    ++registrations;
    return kResultOk;
}

tresult RunLoopFrame::unregisterEventHandler(Linux::IEventHandler* handler)
{
    // Only the handler that is currently registered can be removed.
    if (handler == nullptr || handler != eventHandler)
        return kResultFalse;
    eventHandler->release();
    eventHandler = nullptr;
    fd = -1;
    ++unregistrations;
    return kResultOk;
}

tresult RunLoopFrame::registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
    if (handler == nullptr || timer != nullptr)
        return kResultFalse;
    handler->addRef();
    timer = handler;
    interval = milliseconds;
    ++registrations;
    return kResultOk;
}

tresult RunLoopFrame::unregisterTimer(Linux::ITimerHandler* handler)
{
    if (handler == nullptr || handler != timer)
        return kResultFalse;
    timer->release();
    timer = nullptr;
    ++unregistrations;
    return kResultOk;
}

void RunLoopFrame::pump(bool fireTimer)
{
    if (eventHandler != nullptr && fd >= 0)
    {
        pollfd p{fd, POLLIN, 0};
        // Waits up to 20 ms and calls the handler only when the descriptor has become readable.
        if (poll(&p, 1, 20) > 0)
            eventHandler->onFDIsSet(fd);
    }
    // The timer fires only when the caller asks, so the number of ticks follows the number of
    // pump(true) calls.
    if (fireTimer && timer != nullptr)
        timer->onTimer();
}

} // namespace zarn::test
