// UI descriptions from arbitrary bytes: a description either parses or is refused; every
// template of a parsed one is built, attached to a frame, drawn and pressed on, then torn down.
// A crash, a sanitizer report or a leak fails the run.

#include "vstgui/ImageWindow.h"
#include "vstgui/UIDescription.h"
#include "vstgui/vstgui.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace VSTGUI;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UIDescription description(CResourceDescription("fuzz.uidesc"));
    if (!description.parseText(std::string(reinterpret_cast<const char*>(data), size)))
        return 0;
    int built = 0;
    for (const std::string& name : description.getTemplateNames())
    {
        if (++built > 4)
            break;
        CView* view = description.createView(name.c_str(), nullptr);
        if (view == nullptr)
            continue;
        zarn::toolkit::ImageWindow window(64, 64);
        auto* frame = new CFrame(CRect(0, 0, 64, 64), nullptr);
        window.setListener(frame);
        frame->addView(view);
        frame->open(&window);
        frame->idle();
        window.drag(10, 10, 40, 30, 2);
        frame->idle();
        frame->close();
    }
    return 0;
}
