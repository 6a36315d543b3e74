/*
 * Keeps a cairo ARGB32 surface as the window's pixels and a cairo region of pixels still to be
 * redrawn. invalidate adds whole-pixel rectangles, clipped to the surface, to the region, and
 * flush hands each rectangle to the listener's onWindowDraw; pixel, countNonBlankPixels and
 * writePng then read the result. The script methods record the buttons and mouse location before
 * they call the listener, so currentButtons and currentMouseLocation answer with the state of the
 * event being handled. Popups are further ImageWindows, tied to the window that made them by an
 * owner pointer and the owner's popups list, and both destructors keep the two in step.
 */
#include "vstgui/ImageWindow.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace zarn::toolkit {

ImageWindow::ImageWindow(int width, int height, platform::IWindowListener* listener)
    : listener(listener)
    , invalidRegion(cairo_region_create())
{
    setSize(width, height);
}

ImageWindow::~ImageWindow()
{
    // A popup leaves its owner's list, and an owner destroyed first clears each popup's owner
    // pointer, so neither side keeps a pointer to a destroyed window.
    if (owner != nullptr)
        owner->popups.erase(std::remove(owner->popups.begin(), owner->popups.end(), this),
                            owner->popups.end());
    for (ImageWindow* popup : popups)
        popup->owner = nullptr;
    cairo_region_destroy(invalidRegion);
    if (surface != nullptr)
        cairo_surface_destroy(surface);
}

void ImageWindow::setSize(int width, int height)
{
    // Sizes are clamped to 0..16384 pixels; a call with the current size keeps the surface and its
    // pixels and marks nothing.
    width = std::clamp(width, 0, 16384);
    height = std::clamp(height, 0, 16384);
    if (surface != nullptr && width == surfaceWidth && height == surfaceHeight)
        return;
    if (surface != nullptr)
        cairo_surface_destroy(surface);
    surfaceWidth = width;
    surfaceHeight = height;
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // A new surface holds no drawing yet, so the old region is dropped and the whole surface is
    // marked for the next flush.
    cairo_region_destroy(invalidRegion);
    invalidRegion = cairo_region_create();
    invalidate({0, 0, static_cast<double>(width), static_cast<double>(height)});
}

void ImageWindow::invalidate(const platform::WindowRect& region)
{
    // Fractional edges grow outward to whole pixels and are clipped to the surface: {-3.5, 2.2,
    // 10.1, 5} on an 8 by 8 surface becomes x 0..8, y 2..5. An empty or inverted rectangle adds
    // nothing.
    const int left = std::max(0, static_cast<int>(std::floor(region.left)));
    const int top = std::max(0, static_cast<int>(std::floor(region.top)));
    const int right = std::min(surfaceWidth, static_cast<int>(std::ceil(region.right)));
    const int bottom = std::min(surfaceHeight, static_cast<int>(std::ceil(region.bottom)));
    if (right <= left || bottom <= top)
        return;
    const cairo_rectangle_int_t rect{left, top, right - left, bottom - top};
    cairo_region_union_rectangle(invalidRegion, &rect);
}

bool ImageWindow::hasInvalidRegion() const
{
    return !cairo_region_is_empty(invalidRegion);
}

void ImageWindow::flush()
{
    if (cairo_region_is_empty(invalidRegion))
        return;
    ++flushes;
    // The region is swapped out before drawing, so a listener that invalidates while it draws adds
    // to a fresh region for the next flush, not to the one being walked. The flush is counted even
    // with no listener or surface, and the region is then discarded undrawn.
    cairo_region_t* region = invalidRegion;
    invalidRegion = cairo_region_create();
    if (listener != nullptr && surface != nullptr)
    {
        const int count = cairo_region_num_rectangles(region);
        for (int i = 0; i < count; ++i)
        {
            cairo_rectangle_int_t rect;
            cairo_region_get_rectangle(region, i, &rect);
            // Each rectangle gets its own context, clipped to it, so drawing cannot spill past the
            // rectangle it was asked for.
            cairo_t* cr = cairo_create(surface);
            cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
            cairo_clip(cr);
            // What lies under the views is cleared first, as an exposed X window would be.
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_paint(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            listener->onWindowDraw(cr, {static_cast<double>(rect.x), static_cast<double>(rect.y),
                                        static_cast<double>(rect.x + rect.width),
                                        static_cast<double>(rect.y + rect.height)});
            cairo_destroy(cr);
            ++drawnRegions;
        }
        cairo_surface_flush(surface);
    }
    cairo_region_destroy(region);
}

bool ImageWindow::currentMouseLocation(double& x, double& y) const
{
    if (!hasLocation)
        return false;
    x = mouseX;
    y = mouseY;
    return true;
}

std::unique_ptr<platform::IWindow> ImageWindow::createPopup(int x, int y, int width, int height,
                                                            platform::IWindowListener& popupListener)
{
    auto popup = std::make_unique<ImageWindow>(width, height, &popupListener);
    popup->owner = this;
    popup->positionX = x;
    popup->positionY = y;
    popups.push_back(popup.get());
    return popup;
}

bool ImageWindow::screenArea(platform::WindowRect& area) const
{
    if (owner != nullptr)
    {
        if (!owner->screenArea(area))
            return false;
        // A popup's monitor is its owner's, moved into popup pixels by the popup's position: owner
        // area {0, 0, 1920, 1080} and a popup at (200, 300) give {-200, -300, 1720, 780}.
        area = {area.left - positionX, area.top - positionY, area.right - positionX, area.bottom - positionY};
        return true;
    }
    area = screen;
    return hasScreen;
}

void ImageWindow::setScreenArea(const platform::WindowRect& area)
{
    screen = area;
    hasScreen = true;
}

void ImageWindow::moveOnScreen(double dx, double dy)
{
    // The monitor is kept in window pixels, so moving the window by (dx, dy) moves the monitor by
    // (-dx, -dy).
    screen = {screen.left - dx, screen.top - dy, screen.right - dx, screen.bottom - dy};
    // A copy is walked because a listener may destroy popups during onWindowClosed, which takes
    // them out of popups; each popup is closed only while it is still listed.
    const std::vector<ImageWindow*> open = popups;
    for (ImageWindow* popup : open)
        if (std::find(popups.begin(), popups.end(), popup) != popups.end())
            popup->closeBySystem();
}

void ImageWindow::setMouseLocation(double x, double y)
{
    mouseX = x;
    mouseY = y;
    hasLocation = true;
}

void ImageWindow::mouseDown(double x, double y, uint32_t state)
{
    setMouseLocation(x, y);
    buttons = state;
    if (listener != nullptr)
        listener->onWindowMouseDown(x, y, state);
}

void ImageWindow::mouseMove(double x, double y)
{
    setMouseLocation(x, y);
    if (listener != nullptr)
        listener->onWindowMouseMoved(x, y, buttons);
}

void ImageWindow::mouseUp(double x, double y)
{
    setMouseLocation(x, y);
    // The listener gets the buttons as they were pressed, so it can tell which button went up;
    // only the button and double-click bits are cleared, and any other bits stay.
    const uint32_t state = buttons;
    buttons &= ~static_cast<uint32_t>(platform::kWindowLeftButton | platform::kWindowMiddleButton |
                                      platform::kWindowRightButton | platform::kWindowButton4 |
                                      platform::kWindowButton5 | platform::kWindowDoubleClick);
    if (listener != nullptr)
        listener->onWindowMouseUp(x, y, state);
}

void ImageWindow::click(double x, double y, uint32_t state)
{
    mouseDown(x, y, state);
    mouseUp(x, y);
}

void ImageWindow::drag(double fromX, double fromY, double toX, double toY, int steps, uint32_t state)
{
    mouseDown(fromX, fromY, state);
    // At least one move is sent, and the last one lands exactly on the end point: x from 0 to 100
    // in 4 steps moves to 25, 50, 75, 100.
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i)
        mouseMove(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
    mouseUp(toX, toY);
}

bool ImageWindow::wheel(double x, double y, float distance)
{
    setMouseLocation(x, y);
    return listener != nullptr && listener->onWindowMouseWheel(x, y, distance, buttons);
}

bool ImageWindow::key(uint32_t character, uint32_t virtualKey, uint32_t modifiers)
{
    return takesKeys() && listener != nullptr && listener->onWindowKeyDown(character, virtualKey, modifiers);
}

void ImageWindow::closeBySystem()
{
    if (listener != nullptr)
        listener->onWindowClosed();
}

uint32_t ImageWindow::pixel(int x, int y) const
{
    if (surface == nullptr || x < 0 || y < 0 || x >= surfaceWidth || y >= surfaceHeight)
        return 0;
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Rows lie stride bytes apart, which can be more than width times four; the value read is one
    // native-endian 32-bit word.
    return *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
}

int ImageWindow::countNonBlankPixels() const
{
    int count = 0;
    for (int y = 0; y < surfaceHeight; ++y)
        for (int x = 0; x < surfaceWidth; ++x)
            if (pixel(x, y) != 0)
                ++count;
    return count;
}

bool ImageWindow::writePng(const std::string& path) const
{
    return surface != nullptr && cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

} // namespace zarn::toolkit
