// A window without a display: draws into a cairo image surface, takes its mouse from a script and
// draws only when flushed. Tests and benchmarks open frames and editors on it.
// Threads: UI thread only.
#pragma once

#include "platform/Window.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_region cairo_region_t;

namespace zarn::toolkit {

class ImageWindow : public platform::IWindow
{
public:
    ImageWindow(int width, int height, platform::IWindowListener* listener = nullptr);
    ~ImageWindow() override;
    ImageWindow(const ImageWindow&) = delete;
    ImageWindow& operator=(const ImageWindow&) = delete;

    // The listener that receives draws and events (a CFrame sets none itself: tests set it).
    void setListener(platform::IWindowListener* value) { listener = value; }
    platform::IWindowListener* getListener() const { return listener; }

    // ---- IWindow ----
    void invalidate(const platform::WindowRect& region) override;
    void flush() override;
    void setSize(int width, int height) override;
    void setTakesKeys(bool takes) override { keys = takes; }
    uint32_t currentButtons() const override { return buttons; }
    bool currentMouseLocation(double& x, double& y) const override;
    int eventDescriptor() const override { return -1; }
    void processEvents() override {}
    std::unique_ptr<platform::IWindow> createPopup(int x, int y, int width, int height,
                                                   platform::IWindowListener& popupListener) override;
    bool screenArea(platform::WindowRect& area) const override;

    // ---- the script: each call sets the system state, then sends the event ----
    void setButtons(uint32_t state) { buttons = state; }
    void setMouseLocation(double x, double y);
    void clearMouseLocation() { hasLocation = false; }
    void mouseDown(double x, double y, uint32_t state = platform::kWindowLeftButton);
    void mouseMove(double x, double y);
    void mouseUp(double x, double y);
    // Press and release at one point.
    void click(double x, double y, uint32_t state = platform::kWindowLeftButton);
    // Press at `from`, moves in `steps` equal steps to `to`, release there.
    void drag(double fromX, double fromY, double toX, double toY, int steps = 4,
              uint32_t state = platform::kWindowLeftButton);
    bool wheel(double x, double y, float distance);
    // A key press over the window: reaches the listener only while the window takes keys (a
    // popup always does), as in the X11 window; false when it went on to the host.
    bool key(uint32_t character, uint32_t virtualKey, uint32_t modifiers = 0);
    bool takesKeys() const { return keys || owner != nullptr; }
    // The window system closes the window (a popup dismissed by a click elsewhere).
    void closeBySystem();
    // The monitor around the window, in window pixels; none (the default) leaves popups
    // where their menus ask.
    void setScreenArea(const platform::WindowRect& area);
    // The window moves on its monitor by (dx, dy): its open popups are dismissed, as the X11
    // window dismisses them.
    void moveOnScreen(double dx, double dy);

    // ---- what was drawn ----
    int width() const { return surfaceWidth; }
    int height() const { return surfaceHeight; }
    cairo_surface_t* getSurface() const { return surface; }
    // ARGB (premultiplied) of one pixel; 0 outside the surface.
    uint32_t pixel(int x, int y) const;
    // Pixels that are not fully transparent black.
    int countNonBlankPixels() const;
    bool writePng(const std::string& path) const;
    int flushCount() const { return flushes; }
    int drawnRegionCount() const { return drawnRegions; }
    bool hasInvalidRegion() const;

    // The popups this window made that are still open, oldest first; and their position.
    const std::vector<ImageWindow*>& openPopups() const { return popups; }
    int popupX() const { return positionX; }
    int popupY() const { return positionY; }

private:
    platform::IWindowListener* listener;
    cairo_surface_t* surface = nullptr;
    cairo_region_t* invalidRegion = nullptr;
    int surfaceWidth = 0;
    int surfaceHeight = 0;
    uint32_t buttons = 0;
    double mouseX = 0;
    double mouseY = 0;
    bool hasLocation = false;
    bool keys = false;
    int flushes = 0;
    int drawnRegions = 0;
    ImageWindow* owner = nullptr;
    std::vector<ImageWindow*> popups;
    int positionX = 0;
    int positionY = 0;
    bool hasScreen = false;
    platform::WindowRect screen;
};

} // namespace zarn::toolkit
