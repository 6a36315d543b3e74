// The editor window on X11: a child of the host's window on a display connection of our own,
// drawn with cairo into an off-screen image that is copied to the window (no flicker), and
// popups as override-redirect windows on the same connection. The host's run loop watches the
// connection's descriptor and calls processEvents; nothing here runs on another thread.
#include "platform/Window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace zarn::platform {
namespace {

class X11Window;

// One display connection, shared by a child window and the popups it opens.
struct Connection
{
    Display* display = nullptr;
    std::vector<X11Window*> windows;
    uint32_t sideButtons = 0; // kWindowButton4/5 held, followed from the press and release events

    ~Connection();
    X11Window* find(Window id) const;
    void dispatchPending();
};

// Catches the errors of one request batch without leaving a handler of ours behind: the host
// keeps its own handler for the rest of the process.
int errorsCaught = 0;
int catchError(Display*, XErrorEvent*)
{
    ++errorsCaught;
    return 0;
}

// Runs `requests` with errors caught and waited for; true when none came. The connection is ours
// alone, so any error still pending on it (a drawing request that met a window the host has just
// destroyed) is ours to catch here too.
template <class Requests>
bool withErrorsCaught(Display* display, Requests&& requests)
{
    errorsCaught = 0;
    XErrorHandler previous = XSetErrorHandler(catchError);
    requests();
    XSync(display, False);
    XSetErrorHandler(previous);
    return errorsCaught == 0;
}

bool windowExists(Display* display, Window window)
{
    Status ok = 0;
    const bool clean = withErrorsCaught(display, [&] {
        XWindowAttributes attributes;
        ok = XGetWindowAttributes(display, window, &attributes);
    });
    return clean && ok != 0;
}

// Errors on our connection (the host destroyed its window under ours, say) must never reach
// the host's handler: GTK's aborts the process. Our requests are made inside a trap that ends
// with XSync, so every error they cause arrives while it stands; others go on to the host.
std::vector<Display*> ownDisplays;
XErrorHandler hostHandler = nullptr;
int trapDepth = 0;

int trapError(Display* display, XErrorEvent* event)
{
    if (std::find(ownDisplays.begin(), ownDisplays.end(), display) != ownDisplays.end())
        return 0;
    return hostHandler != nullptr ? hostHandler(display, event) : 0;
}

class ErrorTrap
{
public:
    explicit ErrorTrap(Display* display) : display(display)
    {
        if (trapDepth++ == 0)
            hostHandler = XSetErrorHandler(trapError);
    }
    ~ErrorTrap()
    {
        XSync(display, False);
        if (--trapDepth == 0)
            XSetErrorHandler(hostHandler);
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

private:
    Display* display;
};

uint32_t modifierBits(unsigned int state)
{
    uint32_t bits = 0;
    if (state & Button1Mask)
        bits |= kWindowLeftButton;
    if (state & Button2Mask)
        bits |= kWindowMiddleButton;
    if (state & Button3Mask)
        bits |= kWindowRightButton;
    if (state & ShiftMask)
        bits |= kWindowShift;
    if (state & ControlMask)
        bits |= kWindowControl;
    if (state & Mod1Mask)
        bits |= kWindowAlt;
    return bits;
}

uint32_t buttonBit(unsigned int button)
{
    switch (button)
    {
    case Button1:
        return kWindowLeftButton;
    case Button2:
        return kWindowMiddleButton;
    case Button3:
        return kWindowRightButton;
    case 8:
        return kWindowButton4;
    case 9:
        return kWindowButton5;
    default:
        return 0;
    }
}

// Latin-1 keysyms are their code points; Unicode keysyms carry theirs in the low 24 bits.
uint32_t keysymToCharacter(KeySym keysym)
{
    if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff))
        return static_cast<uint32_t>(keysym);
    if ((keysym & 0xff000000) == 0x01000000)
        return static_cast<uint32_t>(keysym & 0x00ffffff);
    switch (keysym)
    {
    case XK_Return:
    case XK_KP_Enter:
        return '\r';
    case XK_Tab:
        return '\t';
    case XK_BackSpace:
        return 0x08;
    case XK_Escape:
        return 0x1b;
    default:
        return 0;
    }
}

class X11Window final : public IWindow
{
public:
    X11Window(std::shared_ptr<Connection> connection, Window window, int width, int height,
              IWindowListener& listener, bool popup)
        : connection(std::move(connection))
        , window(window)
        , width(width)
        , height(height)
        , listener(&listener)
        , popup(popup)
    {
        this->connection->windows.push_back(this);
        dirty = cairo_region_create();
        createSurfaces();
        invalidate({0.0, 0.0, static_cast<double>(width), static_cast<double>(height)});
    }

    ~X11Window() override
    {
        ErrorTrap trap(connection->display);
        auto& list = connection->windows;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        destroySurfaces();
        cairo_region_destroy(dirty);
        Display* display = connection->display;
        for (X11Window* other : list)
            if (other->owner == this)
                other->owner = nullptr;
        if (popup)
        {
            XUngrabPointer(display, CurrentTime);
            XUngrabKeyboard(display, CurrentTime);
        }
        // A host may destroy its window (and ours with it) before it removes the view: an
        // error here must not reach the host's handler, which may end the process.
        if (alive)
            withErrorsCaught(display, [&] { XDestroyWindow(display, window); });
    }

    Window id() const { return window; }

    // ---- IWindow ----
    void invalidate(const WindowRect& region) override
    {
        const int left = std::max(0, static_cast<int>(std::floor(region.left)));
        const int top = std::max(0, static_cast<int>(std::floor(region.top)));
        const int right = std::min(width, static_cast<int>(std::ceil(region.right)));
        const int bottom = std::min(height, static_cast<int>(std::ceil(region.bottom)));
        if (right <= left || bottom <= top)
            return;
        const cairo_rectangle_int_t rect{left, top, right - left, bottom - top};
        cairo_region_union_rectangle(dirty, &rect);
    }

    void flush() override
    {
        if (!alive || cairo_region_is_empty(dirty) || backBuffer == nullptr)
            return;
        ErrorTrap trap(connection->display);
        // Many small rectangles cost more in clip set-up than one pass over their bounds.
        constexpr int kMaxRectangles = 8;
        std::vector<cairo_rectangle_int_t> rects;
        const int count = cairo_region_num_rectangles(dirty);
        if (count > kMaxRectangles)
        {
            cairo_rectangle_int_t extents;
            cairo_region_get_extents(dirty, &extents);
            rects.push_back(extents);
        }
        else
        {
            for (int i = 0; i < count; ++i)
            {
                cairo_rectangle_int_t r;
                cairo_region_get_rectangle(dirty, i, &r);
                rects.push_back(r);
            }
        }
        cairo_region_destroy(dirty);
        dirty = cairo_region_create();
        for (const auto& r : rects)
        {
            cairo_t* context = cairo_create(backBuffer);
            cairo_rectangle(context, r.x, r.y, r.width, r.height);
            cairo_clip(context);
            listener->onWindowDraw(context,
                                   {static_cast<double>(r.x), static_cast<double>(r.y),
                                    static_cast<double>(r.x + r.width), static_cast<double>(r.y + r.height)});
            cairo_destroy(context);
            present(r.x, r.y, r.width, r.height);
        }
        needsFullDraw = false;
        XFlush(connection->display);
    }

    void setSize(int newWidth, int newHeight) override
    {
        newWidth = std::max(1, newWidth);
        newHeight = std::max(1, newHeight);
        if (!alive || (newWidth == width && newHeight == height))
            return;
        width = newWidth;
        height = newHeight;
        ErrorTrap trap(connection->display);
        XResizeWindow(connection->display, window, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
        destroySurfaces();
        createSurfaces();
        cairo_region_destroy(dirty);
        dirty = cairo_region_create();
        invalidate({0.0, 0.0, static_cast<double>(width), static_cast<double>(height)});
        XFlush(connection->display);
    }

    void setTakesKeys(bool takes) override
    {
        // A client that selects the keys on our window keeps them from the host's window above
        // it; a popup has them through its keyboard grab.
        if (popup || !alive || takes == takesKeys)
            return;
        takesKeys = takes;
        ErrorTrap trap(connection->display);
        XSelectInput(connection->display, window, takes ? kEventMask | kKeyEventMask : kEventMask);
    }

    uint32_t currentButtons() const override
    {
        if (!alive)
            return 0;
        Window root = 0;
        Window child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0;
        ErrorTrap trap(connection->display);
        if (!XQueryPointer(connection->display, window, &root, &child, &rootX, &rootY, &x, &y, &mask))
            return 0;
        // The core protocol's state has no bits for the side buttons (X buttons 8 and 9).
        return modifierBits(mask) | connection->sideButtons;
    }

    bool currentMouseLocation(double& x, double& y) const override
    {
        if (!alive)
            return false;
        Window root = 0;
        Window child = 0;
        int rootX = 0, rootY = 0, winX = 0, winY = 0;
        unsigned int mask = 0;
        ErrorTrap trap(connection->display);
        if (!XQueryPointer(connection->display, window, &root, &child, &rootX, &rootY, &winX, &winY, &mask))
            return false;
        x = winX;
        y = winY;
        return true;
    }

    int eventDescriptor() const override { return ConnectionNumber(connection->display); }

    void processEvents() override
    {
        ErrorTrap trap(connection->display);
        connection->dispatchPending();
        dismissPopupsIfMoved();
    }

    bool screenArea(WindowRect& area) const override
    {
        if (!alive)
            return false;
        ErrorTrap trap(connection->display);
        XWindowAttributes attributes;
        int rootX = 0, rootY = 0;
        if (!XGetWindowAttributes(connection->display, window, &attributes) || !rootOrigin(rootX, rootY))
            return false;
        // The monitor that shows most of the editor; the whole screen where the server names
        // no monitors.
        const Screen* screen = attributes.screen;
        int left = 0, top = 0, right = WidthOfScreen(screen), bottom = HeightOfScreen(screen);
        monitorUnder(attributes.root, {rootX, rootY, rootX + attributes.width, rootY + attributes.height},
                     left, top, right, bottom);
        area = {static_cast<double>(left - rootX), static_cast<double>(top - rootY),
                static_cast<double>(right - rootX), static_cast<double>(bottom - rootY)};
        return true;
    }

    struct RootRect
    {
        int left, top, right, bottom;
    };

    // Narrows left..bottom to the monitor with the largest share of `window` (root
    // coordinates); leaves them as they are without monitors or where none overlaps.
    void monitorUnder(Window root, RootRect window, int& left, int& top, int& right, int& bottom) const
    {
        Display* display = connection->display;
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        if (!XRRQueryExtension(display, &eventBase, &errorBase) ||
            !XRRQueryVersion(display, &major, &minor) || major * 100 + minor < 105)
            return;
        int count = 0;
        XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count);
        if (monitors == nullptr)
            return;
        long bestShare = 0;
        for (int k = 0; k < count; ++k)
        {
            const XRRMonitorInfo& m = monitors[k];
            const long width = std::min(window.right, m.x + m.width) - std::max(window.left, m.x);
            const long height = std::min(window.bottom, m.y + m.height) - std::max(window.top, m.y);
            const long share = width > 0 && height > 0 ? width * height : 0;
            if (share > bestShare)
            {
                bestShare = share;
                left = m.x;
                top = m.y;
                right = m.x + m.width;
                bottom = m.y + m.height;
            }
        }
        XRRFreeMonitors(monitors);
    }

    std::unique_ptr<IWindow> createPopup(int x, int y, int popupWidth, int popupHeight,
                                         IWindowListener& popupListener) override
    {
        Display* display = connection->display;
        ErrorTrap trap(display);
        const int screen = DefaultScreen(display);
        Window root = RootWindow(display, screen);
        int originX = 0, originY = 0;
        rootOrigin(originX, originY);
        const int rootX = originX + x;
        const int rootY = originY + y;
        popupWidth = std::max(1, popupWidth);
        popupHeight = std::max(1, popupHeight);

        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.event_mask = kEventMask | kKeyEventMask;
        // No background of its own: the server clears nothing before our first draw (no flash).
        attributes.background_pixmap = None;
        Window popupWindow =
            XCreateWindow(display, root, rootX, rootY, static_cast<unsigned>(popupWidth),
                          static_cast<unsigned>(popupHeight), 0, CopyFromParent, InputOutput, CopyFromParent,
                          CWOverrideRedirect | CWEventMask | CWBackPixel, &attributes);
        XMapRaised(display, popupWindow);
        XSync(display, False);
        auto result = std::make_unique<X11Window>(connection, popupWindow, popupWidth, popupHeight,
                                                  popupListener, true);
        result->owner = this;
        result->ownerRootX = originX;
        result->ownerRootY = originY;
        // Every click comes to the popup while it is open (our other windows included), so one
        // outside it can dismiss it; the keys come to it too, whichever window has the focus.
        XGrabPointer(display, popupWindow, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                     GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
        XGrabKeyboard(display, popupWindow, False, GrabModeAsync, GrabModeAsync, CurrentTime);
        XFlush(display);
        return result;
    }

    void handle(const XEvent& event)
    {
        switch (event.type)
        {
        case Expose:
            if (needsFullDraw)
                flush();
            else
            {
                present(event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height);
            }
            break;
        case ButtonPress:
            onButtonPress(event.xbutton);
            break;
        case ButtonRelease:
            onButtonRelease(event.xbutton);
            break;
        case MotionNotify:
        {
            XEvent latest = event;
            // Only the newest position of a burst matters.
            while (XCheckTypedWindowEvent(connection->display, window, MotionNotify, &latest))
            {}
            listener->onWindowMouseMoved(latest.xmotion.x, latest.xmotion.y,
                                         modifierBits(latest.xmotion.state));
            break;
        }
        case DestroyNotify:
            // Gone with the host's window: no request may name it again.
            if (event.xdestroywindow.window == window)
                alive = false;
            break;
        case KeyPress:
        {
            XKeyEvent key = event.xkey;
            char text[8];
            KeySym keysym = NoSymbol;
            XLookupString(&key, text, sizeof(text), &keysym, nullptr);
            listener->onWindowKeyDown(keysymToCharacter(keysym), static_cast<uint32_t>(keysym),
                                      modifierBits(key.state));
            break;
        }
        default:
            break;
        }
    }

    static constexpr long kEventMask =
        ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | StructureNotifyMask;
    static constexpr long kKeyEventMask = KeyPressMask | KeyReleaseMask;

private:
    bool outside(int x, int y) const { return x < 0 || y < 0 || x >= width || y >= height; }

    bool rootOrigin(int& rootX, int& rootY) const
    {
        Window child = 0;
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(connection->display, window, &attributes))
            return false;
        return XTranslateCoordinates(connection->display, window, attributes.root, 0, 0, &rootX, &rootY,
                                     &child) != 0;
    }

    // A popup stands where its window was when it opened: once that window moved (the host
    // moved its own) or is no longer shown, a click on the popup's old place would choose an
    // entry of a menu the user no longer sees there.
    void dismissPopupsIfMoved()
    {
        std::vector<X11Window*> open;
        for (X11Window* other : connection->windows)
            if (other->owner == this && !other->dismissed)
                open.push_back(other);
        if (open.empty() || !alive)
            return;
        XWindowAttributes attributes;
        int rootX = 0, rootY = 0;
        const bool shown = XGetWindowAttributes(connection->display, window, &attributes) &&
                           attributes.map_state == IsViewable && rootOrigin(rootX, rootY);
        for (X11Window* popupWindow : open)
        {
            // A listener may close other popups: only those still open are told.
            const auto& list = connection->windows;
            if (std::find(list.begin(), list.end(), popupWindow) == list.end())
                continue;
            if (shown && rootX == popupWindow->ownerRootX && rootY == popupWindow->ownerRootY)
                continue;
            popupWindow->dismissed = true;
            popupWindow->listener->onWindowClosed();
        }
    }

    void onButtonPress(const XButtonEvent& button)
    {
        if (popup && outside(button.x, button.y))
        {
            listener->onWindowClosed();
            return;
        }
        const uint32_t modifiers = modifierBits(button.state) & (kWindowShift | kWindowControl | kWindowAlt);
        if (button.button == Button4 || button.button == Button5)
        {
            listener->onWindowMouseWheel(button.x, button.y, button.button == Button4 ? 1.0f : -1.0f,
                                         modifiers);
            return;
        }
        const uint32_t bit = buttonBit(button.button);
        if (bit == 0)
            return;
        connection->sideButtons |= bit & (kWindowButton4 | kWindowButton5);
        uint32_t buttons = bit | modifiers;
        // A second press of the same button soon after, close by, is a double click.
        constexpr Time kDoubleClickMs = 400;
        constexpr int kDoubleClickSlop = 4;
        if (bit == lastPressButton && button.time - lastPressTime <= kDoubleClickMs &&
            std::abs(button.x - lastPressX) <= kDoubleClickSlop &&
            std::abs(button.y - lastPressY) <= kDoubleClickSlop)
        {
            buttons |= kWindowDoubleClick;
            lastPressButton = 0;
        }
        else
        {
            lastPressButton = bit;
            lastPressTime = button.time;
            lastPressX = button.x;
            lastPressY = button.y;
        }
        listener->onWindowMouseDown(button.x, button.y, buttons);
    }

    void onButtonRelease(const XButtonEvent& button)
    {
        const uint32_t bit = buttonBit(button.button);
        if (bit == 0)
            return;
        connection->sideButtons &= ~bit;
        const uint32_t modifiers = modifierBits(button.state) & (kWindowShift | kWindowControl | kWindowAlt);
        listener->onWindowMouseUp(button.x, button.y, bit | modifiers);
    }

    void createSurfaces()
    {
        Display* display = connection->display;
        // The child inherits the host window's visual, which need not be the screen's default.
        XWindowAttributes attributes;
        XGetWindowAttributes(display, window, &attributes);
        // Views draw into client memory; finished regions go to the server. cairo's own xlib
        // backend keeps buffers per display connection that it never frees, so on the usual
        // 24-bit true-colour visuals the pixels go up with XPutImage instead.
        backBuffer = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        const Visual* visual = attributes.visual;
        if ((attributes.depth == 24 || attributes.depth == 32) && visual->red_mask == 0xFF0000 &&
            visual->green_mask == 0x00FF00 && visual->blue_mask == 0x0000FF)
        {
            image = XCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap,
                                 0, reinterpret_cast<char*>(cairo_image_surface_get_data(backBuffer)),
                                 static_cast<unsigned>(width), static_cast<unsigned>(height), 32,
                                 cairo_image_surface_get_stride(backBuffer));
            if (image != nullptr && (image->bits_per_pixel != 32 || image->byte_order != LSBFirst))
                releaseImage();
        }
        if (image != nullptr)
            gc = XCreateGC(display, window, 0, nullptr);
        else
            front = cairo_xlib_surface_create(display, window, attributes.visual, width, height);
        needsFullDraw = true;
    }

    void releaseImage()
    {
        image->data = nullptr; // cairo's memory: not Xlib's to free
        XDestroyImage(image);
        image = nullptr;
    }

    void destroySurfaces()
    {
        if (image != nullptr)
            releaseImage();
        if (gc != nullptr)
            XFreeGC(connection->display, gc);
        if (front != nullptr)
            cairo_surface_destroy(front);
        if (backBuffer != nullptr)
            cairo_surface_destroy(backBuffer);
        gc = nullptr;
        front = nullptr;
        backBuffer = nullptr;
    }

    // Copies a drawn part of the back buffer to the screen.
    void present(int x, int y, int w, int h)
    {
        if (!alive || backBuffer == nullptr)
            return;
        x = std::max(0, x);
        y = std::max(0, y);
        w = std::min(w, width - x);
        h = std::min(h, height - y);
        if (w <= 0 || h <= 0)
            return;
        cairo_surface_flush(backBuffer);
        if (image != nullptr)
        {
            XPutImage(connection->display, window, gc, image, x, y, x, y, static_cast<unsigned>(w),
                      static_cast<unsigned>(h));
            return;
        }
        if (front == nullptr)
            return;
        cairo_t* context = cairo_create(front);
        cairo_set_operator(context, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(context, backBuffer, 0, 0);
        cairo_rectangle(context, x, y, w, h);
        cairo_fill(context);
        cairo_destroy(context);
        cairo_surface_flush(front);
    }

    std::shared_ptr<Connection> connection;
    Window window = 0;
    int width = 0;
    int height = 0;
    IWindowListener* listener = nullptr;
    bool popup = false;
    bool takesKeys = false;     // a child window with its key events selected
    X11Window* owner = nullptr; // the window a popup belongs to
    int ownerRootX = 0;         // where that window was when the popup opened
    int ownerRootY = 0;
    bool dismissed = false; // the popup told its listener it is closed
    bool alive = true;
    bool needsFullDraw = true;
    cairo_region_t* dirty = nullptr;
    cairo_surface_t* front = nullptr; // only for visuals XPutImage cannot take our pixels on
    cairo_surface_t* backBuffer = nullptr;
    XImage* image = nullptr;
    GC gc = nullptr;
    uint32_t lastPressButton = 0;
    Time lastPressTime = 0;
    int lastPressX = 0;
    int lastPressY = 0;
};

Connection::~Connection()
{
    if (display == nullptr)
        return;
    {
        ErrorTrap trap(display);
    }
    ownDisplays.erase(std::remove(ownDisplays.begin(), ownDisplays.end(), display), ownDisplays.end());
    XCloseDisplay(display);
}

X11Window* Connection::find(Window id) const
{
    for (X11Window* w : windows)
        if (w->id() == id)
            return w;
    return nullptr;
}

void Connection::dispatchPending()
{
    // A listener may close a popup while we dispatch: look each window up again per event.
    while (XPending(display) > 0)
    {
        XEvent event;
        XNextEvent(display, &event);
        if (X11Window* target = find(event.xany.window))
            target->handle(event);
    }
}

} // namespace

std::unique_ptr<IWindow> createX11ChildWindow(uintptr_t parent, int width, int height,
                                              IWindowListener& listener)
{
    if (parent == 0)
        return nullptr;
    auto connection = std::make_shared<Connection>();
    connection->display = XOpenDisplay(nullptr);
    if (connection->display == nullptr)
        return nullptr;
    Display* display = connection->display;
    ownDisplays.push_back(display);
    ErrorTrap trap(display);
    const Window parentWindow = static_cast<Window>(parent);
    if (!windowExists(display, parentWindow))
        return nullptr;
    width = std::max(1, width);
    height = std::max(1, height);
    XSetWindowAttributes attributes{};
    attributes.event_mask = X11Window::kEventMask;
    // No background of its own: the server clears nothing before our first draw (no flash).
    attributes.background_pixmap = None;
    const Window window = XCreateWindow(display, parentWindow, 0, 0, static_cast<unsigned>(width),
                                        static_cast<unsigned>(height), 0, CopyFromParent, InputOutput,
                                        CopyFromParent, CWEventMask | CWBackPixmap, &attributes);
    XMapWindow(display, window);
    auto created = std::make_unique<X11Window>(connection, window, width, height, listener, false);
    // Everything made before the host may act on its window again.
    XSync(display, False);
    return created;
}

void syncHostDisplay(void* hostDisplay)
{
    if (hostDisplay != nullptr)
        XSync(static_cast<Display*>(hostDisplay), False);
}

} // namespace zarn::platform
