// The editor window in a real X server (the test runs under Xvfb): embedding, drawing through
// the back buffer, pointer input, popups, and the editor bridge on a host's run loop.
// gtest first: Xlib defines macros (None, Bool) that its templates would trip over.
#include <gtest/gtest.h>

#include "X11HostDoubles.h"

#include "platform/Window.h"
#include "vst3/EditController.h"
#include "vstgui/VSTGUIEditor.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <cairo.h>
#include <poll.h>

#include <chrono>
#include <string>
#include <vector>

using namespace zarn::platform;

namespace zarn::test {

namespace {

// Paints its whole area in one colour and records what it is told.
class Recorder : public IWindowListener
{
public:
    explicit Recorder(uint32_t colour = 0xD02040) : colour(colour) {}

    void onWindowDraw(cairo_t* context, const WindowRect&) override
    {
        ++draws;
        cairo_set_source_rgb(context, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                             (colour & 0xFF) / 255.0);
        cairo_paint(context);
    }
    void onWindowMouseDown(double x, double y, uint32_t buttons) override
    {
        log.push_back({'D', x, y, buttons});
    }
    void onWindowMouseUp(double x, double y, uint32_t buttons) override
    {
        log.push_back({'U', x, y, buttons});
    }
    void onWindowMouseMoved(double x, double y, uint32_t buttons) override
    {
        log.push_back({'M', x, y, buttons});
    }
    bool onWindowMouseWheel(double x, double y, float distance, uint32_t buttons) override
    {
        log.push_back({distance > 0 ? 'W' : 'w', x, y, buttons});
        return true;
    }
    bool onWindowKeyDown(uint32_t, uint32_t virtualKey, uint32_t) override
    {
        keys.push_back(virtualKey);
        return false;
    }
    void onWindowClosed() override { ++closed; }

    struct Entry
    {
        char kind;
        double x;
        double y;
        uint32_t buttons;
    };
    const Entry* first(char kind) const
    {
        for (const auto& e : log)
            if (e.kind == kind)
                return &e;
        return nullptr;
    }

    uint32_t colour;
    int draws = 0;
    int closed = 0;
    std::vector<Entry> log;
    std::vector<uint32_t> keys;
};

// Dispatches the window's events until `done` holds; false if it still does not after a
// deadline far beyond any wait a loaded machine needs.
template <class Condition>
bool waitFor(IWindow& window, Condition done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;)
    {
        window.processEvents();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // Wakes at the next event; the short timeout covers what no event of ours announces
        // (the host's pixels, another connection's requests).
        pollfd ready{window.eventDescriptor(), POLLIN, 0};
        poll(&ready, 1, 5);
    }
}

// Flushes until the host shows the colour at (x, y): the window is mapped and drawn.
bool waitUntilShown(IWindow& window, const HostWindow& host, int x, int y, uint32_t colour = 0xD02040)
{
    return waitFor(window, [&] {
        window.flush();
        return host.pixel(x, y) == colour;
    });
}

// Until the window has seen its X window destroyed: an invalid region then draws nothing.
bool waitUntilGone(IWindow& window, const Recorder& recorder)
{
    return waitFor(window, [&] {
        const int before = recorder.draws;
        window.invalidate({0, 0, 10, 10});
        window.flush();
        return recorder.draws == before;
    });
}

} // namespace

class X11Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!haveDisplay())
            GTEST_SKIP() << "no X display (the CTest entry runs this under xvfb-run)";
    }
};

TEST_F(X11Test, ChildWindowDrawsIntoTheHostWindow)
{
    HostWindow host(300, 200);
    Recorder recorder;
    auto window = createX11ChildWindow(host.id(), 200, 100, recorder);
    ASSERT_NE(window, nullptr);
    EXPECT_GE(window->eventDescriptor(), 0);
    ASSERT_TRUE(waitUntilShown(*window, host, 10, 10));
    EXPECT_GE(recorder.draws, 1);
    EXPECT_EQ(host.pixel(10, 10), 0xD02040u);
    EXPECT_EQ(host.pixel(199, 99), 0xD02040u);
    EXPECT_EQ(host.pixel(250, 150), 0xFFFFFFu); // the host's own white beyond the child

    // Nothing invalid: a flush draws nothing; an invalid strip draws once.
    const int before = recorder.draws;
    window->flush();
    EXPECT_EQ(recorder.draws, before);
    window->invalidate({5, 5, 20, 20});
    window->invalidate({10, 10, 30, 30});
    window->flush();
    EXPECT_GT(recorder.draws, before);
}

TEST_F(X11Test, HostWindowGoneBeforeTheEditorCloses)
{
    // Xlib's default error handler ends the process: this test passing means no error escaped.
    Recorder recorder;
    std::unique_ptr<IWindow> window;
    {
        HostWindow host(300, 200);
        window = createX11ChildWindow(host.id(), 200, 100, recorder);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(waitUntilShown(*window, host, 10, 10));
    }
    ASSERT_TRUE(waitUntilGone(*window, recorder));
    window->invalidate({0, 0, 50, 50});
    window->flush();
    EXPECT_EQ(window->currentButtons(), 0u);
    window.reset();

    // The same when the destruction was not seen yet.
    {
        HostWindow host(300, 200);
        window = createX11ChildWindow(host.id(), 200, 100, recorder);
        ASSERT_NE(window, nullptr);
    }
    window.reset();
}

TEST_F(X11Test, MissingParentGivesNoWindow)
{
    Recorder recorder;
    EXPECT_EQ(createX11ChildWindow(0, 100, 100, recorder), nullptr);
    EXPECT_EQ(createX11ChildWindow(0x7FFFFF0, 100, 100, recorder), nullptr);
}

// A VST 2 host opens the editor right after creating its window, which may still sit in its
// connection's buffer; syncing the display it passes lets us find the parent.
TEST_F(X11Test, ParentStillInTheHostBufferIsFoundAfterSyncingTheHostDisplay)
{
    Display* hostDisplay = XOpenDisplay(nullptr);
    ASSERT_NE(hostDisplay, nullptr);
    const Window parent =
        XCreateSimpleWindow(hostDisplay, DefaultRootWindow(hostDisplay), 0, 0, 100, 100, 0, 0, 0);
    Recorder recorder;
    EXPECT_EQ(createX11ChildWindow(parent, 50, 50, recorder), nullptr);
    syncHostDisplay(hostDisplay);
    auto window = createX11ChildWindow(parent, 50, 50, recorder);
    EXPECT_NE(window, nullptr);
    window.reset();
    syncHostDisplay(nullptr);
    XDestroyWindow(hostDisplay, parent);
    XCloseDisplay(hostDisplay);
}

// GTK hosts install a process-wide X error handler that aborts on any error, ours included;
// one that closes its editor window before removing the view must not get a BadWindow from us.
int hostErrors = 0;
int countHostError(Display*, XErrorEvent*)
{
    ++hostErrors;
    return 0;
}

TEST_F(X11Test, HostWindowDestroyedFirstRaisesNoXError)
{
    HostWindow host(300, 200);
    Recorder recorder;
    auto window = createX11ChildWindow(host.id(), 200, 100, recorder);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitUntilShown(*window, host, 10, 10));

    hostErrors = 0;
    XErrorHandler previous = XSetErrorHandler(countHostError);
    host.destroyWindow();
    EXPECT_TRUE(waitUntilGone(*window, recorder));
    // The host's timer may still fire once before it removes the view.
    window->invalidate({0, 0, 200, 100});
    window->flush();
    EXPECT_EQ(window->currentButtons(), 0u);
    window->processEvents();
    window.reset();
    XSync(host.display(), False);
    XSetErrorHandler(previous);
    EXPECT_EQ(hostErrors, 0);
}

TEST_F(X11Test, PointerReachesTheListener)
{
    HostWindow host(300, 200);
    Pointer pointer;
    if (!pointer.available())
        GTEST_SKIP() << "no XTest extension";
    Recorder recorder;
    auto window = createX11ChildWindow(host.id(), 200, 100, recorder);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitUntilShown(*window, host, 40, 30));
    int rx = 0, ry = 0;
    host.toRoot(40, 30, rx, ry);
    pointer.moveTo(rx, ry);
    pointer.press(1);
    EXPECT_TRUE(waitFor(*window, [&] { return recorder.first('D') != nullptr; }));
    EXPECT_EQ(window->currentButtons() & kWindowLeftButton, kWindowLeftButton);
    double mx = 0, my = 0;
    ASSERT_TRUE(window->currentMouseLocation(mx, my));
    EXPECT_EQ(mx, 40);
    EXPECT_EQ(my, 30);
    pointer.moveTo(rx + 10, ry + 5);
    pointer.release(1);
    pointer.press(3);
    pointer.release(3);
    pointer.press(4);
    pointer.release(4);
    pointer.press(8);
    EXPECT_TRUE(waitFor(*window, [&] { return (window->currentButtons() & kWindowButton4) != 0; }))
        << "the 4th (side) button";
    pointer.release(8);
    EXPECT_TRUE(waitFor(*window, [&] { return (window->currentButtons() & kWindowButton4) == 0; }));
    EXPECT_EQ(window->currentButtons() & (kWindowLeftButton | kWindowRightButton), 0u);

    const auto* down = recorder.first('D');
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->x, 40);
    EXPECT_EQ(down->y, 30);
    EXPECT_EQ(down->buttons & kWindowLeftButton, kWindowLeftButton);
    bool dragged = false;
    for (const auto& e : recorder.log)
        dragged = dragged || (e.kind == 'M' && (e.buttons & kWindowLeftButton));
    EXPECT_TRUE(dragged);
    const auto* up = recorder.first('U');
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->x, 50);
    EXPECT_EQ(up->y, 35);
    bool rightDown = false;
    for (const auto& e : recorder.log)
        rightDown = rightDown || (e.kind == 'D' && (e.buttons & kWindowRightButton));
    EXPECT_TRUE(rightDown);
    EXPECT_NE(recorder.first('W'), nullptr); // wheel up
}

TEST_F(X11Test, PopupClosesOnAClickOutside)
{
    HostWindow host(300, 200);
    Pointer pointer;
    if (!pointer.available())
        GTEST_SKIP() << "no XTest extension";
    Recorder recorder;
    auto window = createX11ChildWindow(host.id(), 300, 200, recorder);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitUntilShown(*window, host, 30, 30));
    Recorder menu(0x2040D0);
    auto popup = window->createPopup(20, 20, 80, 60, menu);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(waitFor(*window, [&] {
        popup->flush();
        return host.pixel(30, 30) == 0x2040D0u;
    }));
    int rx = 0, ry = 0;
    host.toRoot(30, 30, rx, ry);
    pointer.moveTo(rx, ry);
    pointer.press(1);
    pointer.release(1);
    EXPECT_TRUE(waitFor(*window, [&] { return menu.first('D') != nullptr; }));
    EXPECT_NE(menu.first('D'), nullptr);
    EXPECT_EQ(menu.closed, 0);
    host.toRoot(250, 150, rx, ry);
    pointer.moveTo(rx, ry);
    pointer.press(1);
    pointer.release(1);
    EXPECT_TRUE(waitFor(*window, [&] { return menu.closed > 0; }));
    EXPECT_EQ(menu.closed, 1);
    EXPECT_EQ(recorder.first('D'), nullptr); // the dismissing click is the popup's
    popup.reset();
    window->processEvents();
}

// The popup takes the keys even where the pointer and the focus are elsewhere, and is dismissed
// once the window it belongs to moves or is hidden.
TEST_F(X11Test, PopupTakesTheKeysAndGoesWithItsWindow)
{
    Pointer pointer;
    if (!pointer.available())
        GTEST_SKIP() << "no XTest extension";
    for (const bool hide : {false, true})
    {
        SCOPED_TRACE(hide ? "hidden" : "moved");
        HostWindow host(300, 200);
        Recorder recorder;
        auto window = createX11ChildWindow(host.id(), 300, 200, recorder);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(waitUntilShown(*window, host, 150, 100));
        Recorder menu(0x2040D0);
        auto popup = window->createPopup(20, 20, 80, 60, menu);
        ASSERT_NE(popup, nullptr);
        int rx = 0, ry = 0;
        host.toRoot(250, 150, rx, ry);
        pointer.moveTo(rx, ry);
        pointer.key(0xff1b); // Escape
        pointer.key(0xff54); // Down
        EXPECT_TRUE(waitFor(*window, [&] { return menu.keys.size() >= 2; }));
        EXPECT_EQ(menu.keys, (std::vector<uint32_t>{0xff1b, 0xff54}));
        EXPECT_TRUE(recorder.keys.empty());
        window->processEvents();
        EXPECT_EQ(menu.closed, 0) << "the window has not moved yet";
        if (hide)
            host.hide();
        else
        {
            int left = 0, top = 0;
            host.toRoot(0, 0, left, top);
            host.moveTo(left + 30, top + 20);
        }
        EXPECT_TRUE(waitFor(*window, [&] { return menu.closed > 0; }));
        EXPECT_EQ(menu.closed, 1);
        popup.reset();
        window->processEvents();
    }
}

// Keys pressed over the window reach the host's window (its shortcuts, its computer-keyboard
// MIDI) unless the window takes them, with the focus on the host's window as a window manager
// gives it, or following the pointer as a server without one leaves it. An open popup takes them.
TEST_F(X11Test, KeysOverTheWindowReachTheHostUnlessItTakesThem)
{
    Pointer pointer;
    if (!pointer.available())
        GTEST_SKIP() << "no XTest extension";
    for (const bool focusOnHost : {true, false})
    {
        SCOPED_TRACE(focusOnHost ? "focus on the host's window" : "focus follows the pointer");
        HostWindow host(300, 200);
        Recorder recorder;
        auto window = createX11ChildWindow(host.id(), 200, 100, recorder);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(waitUntilShown(*window, host, 40, 30));
        XSetInputFocus(host.display(), focusOnHost ? host.id() : PointerRoot, RevertToPointerRoot,
                       CurrentTime);
        XSync(host.display(), False);
        int rx = 0, ry = 0;
        host.toRoot(40, 30, rx, ry);
        pointer.moveTo(rx, ry);

        pointer.key(0x20); // space
        pointer.key(0x61); // a
        EXPECT_TRUE(waitFor(*window, [&] { return host.keyPresses() >= 2; }));
        EXPECT_EQ(host.keyPresses(), 2);
        EXPECT_TRUE(recorder.keys.empty());

        window->setTakesKeys(true);
        pointer.key(0xff0d); // Return
        EXPECT_TRUE(waitFor(*window, [&] { return !recorder.keys.empty(); }));
        EXPECT_EQ(recorder.keys, std::vector<uint32_t>{0xff0d});

        window->setTakesKeys(false);
        pointer.key(0x20);
        EXPECT_TRUE(waitFor(*window, [&] { return host.keyPresses() >= 3; }));

        Recorder menu(0x2040D0);
        auto popup = window->createPopup(20, 20, 80, 60, menu);
        ASSERT_NE(popup, nullptr);
        pointer.key(0xff54); // Down
        pointer.key(0xff1b); // Escape
        EXPECT_TRUE(waitFor(*window, [&] { return menu.keys.size() >= 2; }));
        EXPECT_EQ(menu.keys, (std::vector<uint32_t>{0xff54, 0xff1b}));
        popup.reset();
        window->processEvents();
        pointer.key(0x20);
        EXPECT_TRUE(waitFor(*window, [&] { return host.keyPresses() >= 4; }));
        EXPECT_EQ(host.keyPresses(), 4) << "the popup's keys are its own";
        EXPECT_EQ(recorder.keys.size(), 1u);
    }
    Display* display = XOpenDisplay(nullptr);
    XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
    XCloseDisplay(display);
}

TEST_F(X11Test, ScreenAreaIsTheScreenSeenFromTheWindow)
{
    HostWindow host(300, 200);
    Recorder recorder;
    auto window = createX11ChildWindow(host.id(), 300, 200, recorder);
    ASSERT_NE(window, nullptr);
    int left = 0, top = 0;
    host.toRoot(0, 0, left, top);
    const int before = left;
    host.moveTo(left + 40, top + 25);
    EXPECT_TRUE(waitFor(*window, [&] {
        host.toRoot(0, 0, left, top);
        return left != before;
    }));
    WindowRect area;
    ASSERT_TRUE(window->screenArea(area));
    const Screen* screen = DefaultScreenOfDisplay(host.display());
    EXPECT_EQ(area.left, -left);
    EXPECT_EQ(area.top, -top);
    EXPECT_EQ(area.right, WidthOfScreen(screen) - left);
    EXPECT_EQ(area.bottom, HeightOfScreen(screen) - top);
}

// Two monitors side by side on one screen: the area is the one that shows the editor, so a
// popup never opens across the seam onto a monitor the user may not be looking at.
TEST_F(X11Test, ScreenAreaIsTheMonitorThatShowsTheWindow)
{
    HostWindow host(300, 200);
    Display* display = host.display();
    const Window root = DefaultRootWindow(display);
    int major = 0, minor = 0;
    if (!XRRQueryVersion(display, &major, &minor) || major * 100 + minor < 105)
        GTEST_SKIP() << "the server names no monitors";
    const int half = WidthOfScreen(DefaultScreenOfDisplay(display)) / 2;
    const int height = HeightOfScreen(DefaultScreenOfDisplay(display));
    const char* names[] = {"ZARN-LEFT", "ZARN-RIGHT"};
    for (int k = 0; k < 2; ++k)
    {
        XRRMonitorInfo monitor{};
        monitor.name = XInternAtom(display, names[k], False);
        monitor.x = k * half;
        monitor.width = half;
        monitor.height = height;
        monitor.mwidth = 300;
        monitor.mheight = 300;
        XRRSetMonitor(display, root, &monitor);
    }
    XSync(display, False);

    Recorder recorder;
    auto window = createX11ChildWindow(host.id(), 300, 200, recorder);
    ASSERT_NE(window, nullptr);
    int left = 0, top = 0;
    host.toRoot(0, 0, left, top);
    host.moveTo(half + 100, 50);
    EXPECT_TRUE(waitFor(*window, [&] {
        host.toRoot(0, 0, left, top);
        return left >= half;
    }));
    WindowRect area;
    const bool answered = window->screenArea(area);
    for (const char* name : names)
        XRRDeleteMonitor(display, root, XInternAtom(display, name, False));
    XSync(display, False);
    ASSERT_TRUE(answered);
    EXPECT_EQ(area.left, half - left);
    EXPECT_EQ(area.top, -top);
    EXPECT_EQ(area.right, 2 * half - left);
    EXPECT_EQ(area.bottom, height - top);
}

// ---- the editor bridge on a host's run loop ----

namespace {

class LoggingController : public Steinberg::Vst::EditController
{
public:
    void logLine(const char* text) override { lines.push_back(text); }
    void editorDestroyed(Steinberg::CPluginView*) override { ++destroyed; }
    std::vector<std::string> lines;
    int destroyed = 0;
};

class TestEditor : public Steinberg::Vst::VSTGUIEditor
{
public:
    TestEditor(Steinberg::Vst::EditController* controller, Steinberg::ViewRect* size)
        : VSTGUIEditor(controller, size)
    {}
    ~TestEditor() override { closeWindow(); }
    bool open(IWindow& window) override
    {
        ++opens;
        openedOn = &window;
        setWindowListener(&recorder);
        return !failOpen;
    }
    void close() override
    {
        ++closes;
        setWindowListener(nullptr);
    }
    void onIdleTimer() override { ++ticks; }

    Recorder recorder;
    IWindow* openedOn = nullptr;
    bool failOpen = false;
    int opens = 0;
    int closes = 0;
    int ticks = 0;
};

Steinberg::ViewRect editorSize()
{
    Steinberg::ViewRect r;
    r.right = 240;
    r.bottom = 120;
    return r;
}

} // namespace

TEST_F(X11Test, EditorNeedsTheHostRunLoop)
{
    HostWindow host(300, 200);
    auto* controller = new LoggingController;
    auto size = editorSize();
    auto* editor = new TestEditor(controller, &size);
    PlainFrame frame;
    editor->setFrame(&frame);
    EXPECT_EQ(editor->attached(reinterpret_cast<void*>(host.id()), "X11EmbedWindowID"), kResultFalse);
    EXPECT_EQ(editor->opens, 0);
    ASSERT_EQ(controller->lines.size(), 1u);
    EXPECT_NE(controller->lines[0].find("IRunLoop"), std::string::npos);
    EXPECT_EQ(editor->attached(reinterpret_cast<void*>(host.id()), "HWND"), kResultFalse);
    editor->release();
    EXPECT_EQ(controller->destroyed, 1);
    controller->release();
}

TEST_F(X11Test, EditorRunsOnTheHostLoopAndLeavesItClean)
{
    HostWindow host(300, 200);
    auto* controller = new LoggingController;
    auto size = editorSize();
    auto* editor = new TestEditor(controller, &size);
    RunLoopFrame loop;
    editor->setFrame(&loop);
    for (int round = 0; round < 10; ++round)
    {
        ASSERT_EQ(editor->attached(reinterpret_cast<void*>(host.id()), "X11EmbedWindowID"), kResultOk);
        ASSERT_NE(loop.eventHandler, nullptr);
        ASSERT_NE(loop.timer, nullptr);
        EXPECT_EQ(loop.fd, editor->getWindow()->eventDescriptor());
        EXPECT_EQ(loop.interval, 50u);
        for (int i = 0; i < 3; ++i)
            loop.pump(true);
        EXPECT_EQ(host.pixel(100, 100), 0xD02040u);
        EXPECT_EQ(host.pixel(260, 150), 0xFFFFFFu);
        EXPECT_EQ(editor->removed(), kResultOk);
        EXPECT_EQ(loop.eventHandler, nullptr);
        EXPECT_EQ(loop.timer, nullptr);
    }
    EXPECT_EQ(editor->opens, 10);
    EXPECT_EQ(editor->closes, 10);
    EXPECT_EQ(editor->ticks, 30);
    EXPECT_EQ(loop.registrations, loop.unregistrations);
    EXPECT_TRUE(controller->lines.empty());

    // A failed open leaves nothing registered and no window.
    editor->failOpen = true;
    EXPECT_EQ(editor->attached(reinterpret_cast<void*>(host.id()), "X11EmbedWindowID"), kResultFalse);
    EXPECT_FALSE(editor->isOpen());
    EXPECT_EQ(loop.eventHandler, nullptr);
    EXPECT_EQ(loop.timer, nullptr);
    editor->setFrame(nullptr);
    editor->release();
    EXPECT_EQ(loop.refs, 1u);
    controller->release();
}

TEST_F(X11Test, EditorOnAWindowMadeElsewhereIdlesByItself)
{
    HostWindow host(300, 200);
    auto* controller = new LoggingController;
    auto size = editorSize();
    auto* editor = new TestEditor(controller, &size);
    auto window = createX11ChildWindow(host.id(), 240, 120, editor->windowListener());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(editor->openInWindow(std::move(window)));
    // Ticks come from idle() alone, one per 50 ms at most: never more than the time allows.
    const auto start = std::chrono::steady_clock::now();
    IWindow& shown = *editor->getWindow();
    EXPECT_TRUE(waitFor(shown, [&] {
        editor->idle();
        return editor->ticks >= 3;
    }));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LE(editor->ticks, 1 + elapsed / std::chrono::milliseconds(50));
    EXPECT_TRUE(waitUntilShown(shown, host, 20, 20));
    editor->closeWindow();
    EXPECT_FALSE(editor->isOpen());
    editor->closeWindow(); // safe twice
    editor->release();
    controller->release();
}

} // namespace zarn::test
