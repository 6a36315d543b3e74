// The editor's window as the toolkit sees it: a surface to draw on that reports the mouse and keys.
// Xlib and cairo-xlib stay behind this interface (platform/X11Window.cpp); the toolkit's headless
// backend implements it on an image surface, so every view test runs without a display.
// Threads: UI thread only, like every view.
#pragma once

#include <cstdint>
#include <memory>

typedef struct _cairo cairo_t;

namespace zarn::platform {

struct WindowRect
{
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
};

// Button and modifier bits as the toolkit's CButtonState carries them.
enum WindowButtons : uint32_t
{
    kWindowLeftButton = 1u << 1,
    kWindowMiddleButton = 1u << 2,
    kWindowRightButton = 1u << 3,
    kWindowShift = 1u << 4,
    kWindowControl = 1u << 5,
    kWindowAlt = 1u << 6,
    kWindowDoubleClick = 1u << 7,
    kWindowButton4 = 1u << 8,
    kWindowButton5 = 1u << 9,
};

// What the window tells its owner; coordinates are in window pixels, origin top left.
class IWindowListener
{
public:
    virtual ~IWindowListener() = default;
    // Draw the given region into `context`, already clipped to it.
    virtual void onWindowDraw(cairo_t* context, const WindowRect& dirty) = 0;
    virtual void onWindowMouseDown(double x, double y, uint32_t buttons) = 0;
    virtual void onWindowMouseUp(double x, double y, uint32_t buttons) = 0;
    virtual void onWindowMouseMoved(double x, double y, uint32_t buttons) = 0;
    // distance > 0 is away from the user; true when the wheel was consumed.
    virtual bool onWindowMouseWheel(double x, double y, float distance, uint32_t buttons) = 0;
    // `character` is the UTF-32 code point typed (0 for none), `virtualKey` the X keysym.
    virtual bool onWindowKeyDown(uint32_t character, uint32_t virtualKey, uint32_t modifiers) = 0;
    // The window was closed by its system (a popup dismissed by a click outside it, for example).
    virtual void onWindowClosed() {}
};

class IWindow
{
public:
    virtual ~IWindow() = default;
    // Marks a region for the next redraw; regions are coalesced and drawn once per flush.
    virtual void invalidate(const WindowRect& region) = 0;
    // Draws whatever is invalid now (the editor calls this once per idle tick).
    virtual void flush() = 0;
    virtual void setSize(int width, int height) = 0;
    // Whether key presses over the window come to its listener (while a view has the keyboard
    // focus) or go on to the host's window, whose shortcuts and computer-keyboard MIDI would
    // otherwise stop working while the pointer rests on the editor. Off when made; a popup takes
    // the keyboard while open, whatever this says.
    virtual void setTakesKeys(bool takes) = 0;
    // The buttons and modifiers held at this moment, read from the system (not from the last event).
    virtual uint32_t currentButtons() const = 0;
    // The pointer position in window pixels; false when the system cannot tell.
    virtual bool currentMouseLocation(double& x, double& y) const = 0;
    // The descriptor a host's run loop watches for this window's events; -1 when there is none.
    virtual int eventDescriptor() const = 0;
    // Reads and dispatches every pending event without blocking.
    virtual void processEvents() = 0;
    // A borderless window above this one at the given position (relative to this window), for
    // popup menus. It reports to `listener`, takes the keyboard while open, and reports
    // onWindowClosed when the user clicks elsewhere or when this window moves on the screen or
    // stops being shown (found while this window processes its events).
    virtual std::unique_ptr<IWindow> createPopup(int x, int y, int width, int height,
                                                 IWindowListener& listener) = 0;
    // The area of the monitor that shows this window, in this window's pixels (its own top
    // left is 0, 0); false when the system cannot tell.
    virtual bool screenArea(WindowRect& area) const = 0;
};

// A child window embedded in the host's X11 window `parent` (an XID), on its own display
// connection; null when the display cannot be opened or the parent does not exist.
std::unique_ptr<IWindow> createX11ChildWindow(uintptr_t parent, int width, int height,
                                              IWindowListener& listener);

// Sends what the host asked of its own display connection (a Display*, as VST 2 hosts pass
// with effEditOpen) to the server and waits, so a parent window it has just created exists
// for our connection too. Does nothing for null.
void syncHostDisplay(void* hostDisplay);

} // namespace zarn::platform
