// Doubles for the controls' tests: a host that logs every edit, an edit controller with
// parameters the test adds, and a draw context on an image surface.
#pragma once

#include "tests/support/HandlerDouble.h"
#include "vst3/EditController.h"
#include "vst3/IComponentHandler.h"
#include "vstgui/CDrawContext.h"
#include "vstgui/IController.h"
#include "vstgui/UIDescription.h"

#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace zarn::test {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Logs "start", "begin 5", "perform 5 0.5000", "end 5", "finish", space separated.
class RecordingHost : public HandlerDouble
{
public:
    // Each edit call appends its entry and returns kResultOk, so a test compares log against one
    // expected string.
    tresult beginEdit(ParamID id) override { return add("begin " + std::to_string(id)); }
    tresult performEdit(ParamID id, ParamValue value) override
    {
        char text[64];
        // %.4f rounds the value to four decimals, so 0.5 logs as 0.5000.
        std::snprintf(text, sizeof text, "perform %u %.4f", id, value);
        return add(text);
    }
    tresult endEdit(ParamID id) override { return add("end " + std::to_string(id)); }
    // Calls that carry no edit return kResultOk without logging.
    tresult restartComponent(int32) override { return kResultOk; }
    tresult setDirty(TBool) override { return kResultOk; }
    tresult requestOpenEditor(FIDString) override { return kResultOk; }
    tresult startGroupEdit() override { return add("start"); }
    tresult finishGroupEdit() override { return add("finish"); }

    tresult add(const std::string& entry)
    {
        // A space goes before every entry but the first, so the log has no leading or trailing
        // space.
        log += (log.empty() ? "" : " ") + entry;
        return kResultOk;
    }
    std::string log;
};

class TestController : public EditController
{
public:
    // The controller reports to its own host. The handler is cleared in the destructor body, which
    // runs before the member host is destroyed.
    TestController() { setComponentHandler(&host); }
    ~TestController() override { setComponentHandler(nullptr); }
    // Exposes the protected parameter container so tests can add parameters to it.
    ParameterContainer& list() { return parameters; }
    RecordingHost host;
};

inline const VSTGUI::UIAttributes& noAttributes()
{
    // One empty attribute set, shared by every caller for the life of the program.
    static const VSTGUI::UIAttributes none;
    return none;
}

// A draw context on a small image surface.
class ImageContext
{
public:
    // Members initialise in declaration order: the surface exists before cr, and cr before the
    // context drawn through it.
    explicit ImageContext(int width = 200, int height = 200)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height))
        , cr(cairo_create(surface))
        , context(cr, VSTGUI::CRect(0, 0, width, height))
    {}
    ~ImageContext()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    VSTGUI::CDrawContext* operator->() { return &context; }
    // The pixels drawn so far, row by row.
    std::string pixels()
    {
        // Flushing first makes pending drawing show in the surface data. The copy is stride ×
        // height bytes, so any padding at row ends is included.
        cairo_surface_flush(surface);
        const auto* data = reinterpret_cast<const char*>(cairo_image_surface_get_data(surface));
        return std::string(data, static_cast<size_t>(cairo_image_surface_get_stride(surface) *
                                                     cairo_image_surface_get_height(surface)));
    }
    VSTGUI::CDrawContext* get() { return &context; }
    // One pixel as drawn (premultiplied: exact for opaque pixels).
    VSTGUI::CColor pixel(int x, int y)
    {
        cairo_surface_flush(surface);
        // Rows lie stride bytes apart. Each pixel is one 32-bit word in native byte order, with
        // alpha in the top byte and then red, green and blue.
        const unsigned char* row =
            cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        uint32_t argb;
        std::memcpy(&argb, row + 4 * x, sizeof argb);
        return VSTGUI::CColor(static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
                              static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 24));
    }

private:
    cairo_surface_t* surface;
    cairo_t* cr;
    VSTGUI::CDrawContext context;
};

} // namespace zarn::test
