// The framework's own custom views, built from a description node: kick buttons, XY pads,
// filmstrip knobs, slider switches and meters. The editor delegate's custom-view factory asks
// here first and offers a name that none of these take (null) to the plug-in.
// A node may lack any attribute: it reads as empty text, so (0, 0) for a point, tag -1 and no
// listener, opaque white for a colour and 0 for a number. Meters alone need their attributes.
// Threads: UI thread (while the editor's views are built).
#pragma once

#include "vstgui/CControl.h"

#include <cstdint>
#include <string>

class CControlList;

namespace VSTGUI {
class CKnobVyk;
} // namespace VSTGUI

namespace zarn {

// What the factory reads of a node and its description.
class FrameworkViewNode
{
public:
    virtual ~FrameworkViewNode() = default;
    // The attribute's text, or null when the node lacks it.
    virtual const std::string* attribute(const char* name) const = 0;
    // -1 for a name the description does not define.
    virtual int32_t tagForName(const char* tagName) const = 0;
    virtual VSTGUI::CControlListener* listenerForName(const char* tagName) const = 0;
    // Writes the colour and answers true when the description resolves the text.
    virtual bool colorForName(const char* colorName, VSTGUI::CColor& color) const = 0;
};

// Two base-10 integers separated by the first comma; the point is left as it was without one.
bool parsePointAttribute(const std::string& text, VSTGUI::CPoint& point);

// The view for a framework name, or null for any other name (and for a meter node without the
// attributes a meter needs). `alphaWheelKnob` is set to each alpha-wheel knob made here, and the
// knob clears it when it is destroyed first; the meters bind to `controls` when given.
VSTGUI::CView* createFrameworkView(const std::string& name, const FrameworkViewNode& node,
                                   const CControlList* controls, VSTGUI::CKnobVyk** alphaWheelKnob);

} // namespace zarn
