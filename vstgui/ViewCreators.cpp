/*
 * Makes views by class name from a table of creators, each holding a base class name, a factory
 * for a zero-sized view with default settings, and an apply function that copies attributes onto
 * the view. creatorChain walks from a class through its bases and returns them base first, so
 * applying the chain in order sets shared attributes such as size and tag before class-specific
 * ones. The readers treat a missing or empty attribute as absent, which leaves the view's default.
 * Each apply returns false when the view is not of its class. validateAttributes separately checks
 * that point and number attributes parse and that a few stay within bounds.
 */
#include "vstgui/ViewCreators.h"

#include "vstgui/CButtons.h"
#include "vstgui/CKnob.h"
#include "vstgui/COptionMenu.h"
#include "vstgui/CParamDisplay.h"
#include "vstgui/CSlider.h"
#include "vstgui/CVuMeter.h"
#include "vstgui/CXYPad.h"
#include "vstgui/UIViewSwitchContainer.h"

#include <cmath>
#include <cstring>

namespace VSTGUI {
namespace {

const std::string* value(const UIAttributes& a, const char* name)
{
    // An empty value counts as absent, so "size" written as an empty string changes nothing.
    const std::string* v = a.getAttributeValue(name);
    return v != nullptr && !v->empty() ? v : nullptr;
}

bool readBool(const UIAttributes& a, const char* name, bool& out)
{
    return value(a, name) != nullptr && a.getBooleanAttribute(name, out);
}

bool readNumber(const UIAttributes& a, const char* name, double& out)
{
    const std::string* v = value(a, name);
    return v != nullptr && zarn::toolkit::parseNumberText(*v, out);
}

bool readPoint(const UIAttributes& a, const char* name, CPoint& out)
{
    const std::string* v = value(a, name);
    return v != nullptr && zarn::toolkit::parsePointText(*v, out);
}

bool readColor(const UIAttributes& a, const char* name, const IUIDescription* d, CColor& out)
{
    const std::string* v = value(a, name);
    // Colors are looked up by name in the description; without a description nothing is set.
    return v != nullptr && d != nullptr && d->getColor(v->c_str(), out);
}

CBitmap* readBitmap(const UIAttributes& a, const char* name, const IUIDescription* d)
{
    const std::string* v = value(a, name);
    // Null when the attribute is absent, there is no description, or the description returns no
    // bitmap.
    return v != nullptr && d != nullptr ? d->getBitmap(v->c_str()) : nullptr;
}

// ---- CView ----
CView* createView(const UIAttributes&, const IUIDescription*)
{
    return new CView(CRect(0, 0, 0, 0));
}

bool applyView(CView* view, const UIAttributes& a, const IUIDescription* d)
{
    // Starts from the current rect, so an attribute given alone keeps the other: only size 100,40
    // on a view at 10,20 gives 10,20 to 110,60.
    CPoint origin = view->getViewSize().getTopLeft();
    CPoint size = view->getViewSize().getSize();
    const bool hasOrigin = readPoint(a, "origin", origin);
    const bool hasSize = readPoint(a, "size", size);
    if (hasOrigin || hasSize)
    {
        const CRect rect(origin, size);
        view->setViewSize(rect, false);
        view->setMouseableArea(rect);
    }
    bool flag = false;
    if (readBool(a, "transparent", flag))
        view->setTransparency(flag);
    if (readBool(a, "mouse-enabled", flag))
        view->setMouseEnabled(flag);
    if (readBool(a, "wants-focus", flag))
        view->setWantsFocus(flag);
    // Checked before reading, so a name the description does not resolve still sets the
    // background, to null.
    if (value(a, "bitmap") != nullptr)
        view->setBackground(readBitmap(a, "bitmap", d));
    if (value(a, "disabled-bitmap") != nullptr)
        view->setDisabledBackground(readBitmap(a, "disabled-bitmap", d));
    return true;
}

// ---- CViewContainer ----
CView* createContainer(const UIAttributes&, const IUIDescription*)
{
    return new CViewContainer(CRect(0, 0, 0, 0));
}

bool applyContainer(CView* view, const UIAttributes& a, const IUIDescription* d)
{
    auto* container = dynamic_cast<CViewContainer*>(view);
    if (container == nullptr)
        return false;
    CColor color;
    if (readColor(a, "background-color", d, color))
        container->setBackgroundColor(color);
    if (const std::string* style = value(a, "background-color-draw-style"))
    {
        // A style other than the three listed leaves the container's style as it was.
        if (*style == "stroked")
            container->setBackgroundColorDrawStyle(kDrawStroked);
        else if (*style == "filled")
            container->setBackgroundColorDrawStyle(kDrawFilled);
        else if (*style == "filled and stroked")
            container->setBackgroundColorDrawStyle(kDrawFilledAndStroked);
    }
    return true;
}

// ---- CControl ----
bool applyControl(CView* view, const UIAttributes& a, const IUIDescription* d)
{
    auto* control = dynamic_cast<CControl*>(view);
    if (control == nullptr)
        return false;
    double number = 0;
    if (readNumber(a, "min-value", number))
        control->setMin(static_cast<float>(number));
    if (readNumber(a, "max-value", number))
        control->setMax(static_cast<float>(number));
    if (readNumber(a, "default-value", number))
        control->setDefaultValue(static_cast<float>(number));
    if (readNumber(a, "wheel-inc-value", number))
        control->setWheelInc(static_cast<float>(number));
    // Tag and listener both come from the same tag name; a control without "control-tag" keeps tag
    // -1 and no listener.
    if (const std::string* tagName = value(a, "control-tag"); tagName != nullptr && d != nullptr)
    {
        // The tag first, then the listener: binding happens when the finished view is verified.
        control->setTag(d->getTagForName(tagName->c_str()));
        control->setListener(d->getControlListener(tagName->c_str()));
    }
    return true;
}

// ---- CKnob and CAnimKnob ----
CView* createKnob(const UIAttributes&, const IUIDescription*)
{
    // Tag -1 marks the control as bound to nothing until "control-tag" is applied.
    return new CKnob(CRect(0, 0, 0, 0), nullptr, -1, nullptr, nullptr);
}

bool applyKnob(CView* view, const UIAttributes& a, const IUIDescription* d)
{
    auto* knob = dynamic_cast<CKnob*>(view);
    if (knob == nullptr)
        return false;
    double number = 0;
    if (readNumber(a, "angle-start", number))
        knob->setStartAngle(static_cast<float>(number));
    if (readNumber(a, "angle-range", number))
        knob->setRangeAngle(static_cast<float>(number));
    if (readNumber(a, "zoom-factor", number))
        knob->setZoomFactor(static_cast<float>(number));
    CColor color;
    if (readColor(a, "handle-color", d, color))
        knob->setColorHandle(color);
    if (readColor(a, "handle-shadow-color", d, color))
        knob->setColorShadowHandle(color);
    CPoint offset;
    if (readPoint(a, "background-offset", offset))
        knob->setOffset(offset);
    if (value(a, "handle-bitmap") != nullptr)
        knob->setHandleBitmap(readBitmap(a, "handle-bitmap", d));
    return true;
}

CView* createAnimKnob(const UIAttributes&, const IUIDescription*)
{
    return new CAnimKnob(CRect(0, 0, 0, 0), nullptr, -1, 0, 0., nullptr);
}

bool applyMultiBitmap(IMultiBitmapControl* control, CView* view, const UIAttributes& a)
{
    double number = 0;
    // An explicit height wins; otherwise the view's height is used only when no height is set yet.
    if (readNumber(a, "height-of-one-image", number))
        control->setHeightOfOneImage(number);
    else if (control->getHeightOfOneImage() <= 0.)
        control->setHeightOfOneImage(view->getViewSize().getHeight());
    // Without an explicit count the control computes its own from the image heights.
    if (readNumber(a, "sub-pixmaps", number))
        control->setNumSubPixmaps(static_cast<int32_t>(number));
    else
        control->autoComputeHeightOfOneImage();
    return true;
}

bool applyAnimKnob(CView* view, const UIAttributes& a, const IUIDescription*)
{
    auto* knob = dynamic_cast<CAnimKnob*>(view);
    if (knob == nullptr)
        return false;
    bool flag = false;
    if (readBool(a, "inverse-bitmap", flag))
        knob->setInverseBitmap(flag);
    // The knob's own flag first, then the image strip settings shared with other multi-bitmap
    // controls.
    return applyMultiBitmap(knob, view, a);
}

// ---- buttons ----
CView* createKickButton(const UIAttributes&, const IUIDescription*)
{
    return new CKickButton(CRect(0, 0, 0, 0), nullptr, -1, nullptr);
}

bool applyKickButton(CView* view, const UIAttributes& a, const IUIDescription*)
{
    auto* button = dynamic_cast<CKickButton*>(view);
    if (button == nullptr)
        return false;
    CPoint offset;
    if (readPoint(a, "background-offset", offset))
        button->setOffset(offset);
    double number = 0;
    // The height is always set here, to the view's height when the attribute is absent.
    if (readNumber(a, "height-of-one-image", number))
        button->setHeightOfOneImage(number);
    else
        button->setHeightOfOneImage(view->getViewSize().getHeight());
    if (readNumber(a, "sub-pixmaps", number))
        button->setNumSubPixmaps(static_cast<int32_t>(number));
    return true;
}

CView* createOnOffButton(const UIAttributes&, const IUIDescription*)
{
    return new COnOffButton(CRect(0, 0, 0, 0));
}

bool applyOnOffButton(CView* view, const UIAttributes& a, const IUIDescription*)
{
    auto* button = dynamic_cast<COnOffButton*>(view);
    if (button == nullptr)
        return false;
    if (const std::string* follows = value(a, "frame-follows"))
    {
        // Values other than "press" and "value" are ignored.
        if (*follows == "press")
            button->setFrameFollows(COnOffButton::FrameFollows::Press);
        else if (*follows == "value")
            button->setFrameFollows(COnOffButton::FrameFollows::Value);
    }
    return true;
}

// ---- text ----
CView* createParamDisplay(const UIAttributes&, const IUIDescription*)
{
    return new CParamDisplay(CRect(0, 0, 0, 0));
}

bool applyParamDisplay(CView* view, const UIAttributes& a, const IUIDescription* d)
{
    auto* display = dynamic_cast<CParamDisplay*>(view);
    if (display == nullptr)
        return false;
    // A font name the description does not resolve leaves the display's font.
    if (const std::string* fontName = value(a, "font"); fontName != nullptr && d != nullptr)
        if (CFontRef font = d->getFont(fontName->c_str()))
            display->setFont(font);
    CColor color;
    if (readColor(a, "font-color", d, color))
        display->setFontColor(color);
    if (readColor(a, "back-color", d, color))
        display->setBackColor(color);
    if (readColor(a, "frame-color", d, color))
        display->setFrameColor(color);
    if (readColor(a, "shadow-color", d, color))
        display->setShadowColor(color);
    double number = 0;
    if (readNumber(a, "frame-width", number))
        display->setFrameWidth(number);
    if (readNumber(a, "round-rect-radius", number))
        display->setRoundRectRadius(number);
    if (readNumber(a, "value-precision", number))
        display->setPrecision(static_cast<int32_t>(number));
    CPoint inset;
    if (readPoint(a, "text-inset", inset))
        display->setTextInset(inset);
    bool flag = false;
    if (readBool(a, "antialias", flag))
        display->setAntialias(flag);
    if (readBool(a, "text-transparency", flag))
        display->setTextTransparency(flag);
    static const struct
    {
        const char* name;
        int32_t bit;
    } styles[] = {{"style-3D-in", k3DIn},
                  {"style-3D-out", k3DOut},
                  {"style-no-frame", kNoFrame},
                  {"style-no-text", kNoTextStyle},
                  {"style-no-draw", kNoDrawStyle},
                  {"style-shadow-text", kShadowText},
                  {"style-round-rect", kRoundRectStyle}};
    // Each style attribute sets or clears its own bit and leaves the others: "style-no-frame" true
    // ORs in kNoFrame, false masks it out, absent keeps it.
    for (const auto& style : styles)
        if (readBool(a, style.name, flag))
            display->setStyle(flag ? (display->getStyle() | style.bit) : (display->getStyle() & ~style.bit));
    if (const std::string* align = value(a, "text-alignment"))
    {
        if (*align == "left")
            display->setHoriAlign(kLeftText);
        else if (*align == "right")
            display->setHoriAlign(kRightText);
        else if (*align == "center")
            display->setHoriAlign(kCenterText);
    }
    return true;
}

CView* createTextLabel(const UIAttributes&, const IUIDescription*)
{
    return new CTextLabel(CRect(0, 0, 0, 0));
}

bool applyTextLabel(CView* view, const UIAttributes& a, const IUIDescription*)
{
    auto* label = dynamic_cast<CTextLabel*>(view);
    if (label == nullptr)
        return false;
    // Read without the empty filter, so an empty "title" sets empty text rather than keeping the
    // default.
    if (const std::string* title = a.getAttributeValue("title"))
        label->setText(title->c_str());
    return true;
}

CView* createTextEdit(const UIAttributes&, const IUIDescription*)
{
    return new CTextEdit(CRect(0, 0, 0, 0), nullptr, -1);
}

bool applyTextEdit(CView* view, const UIAttributes&, const IUIDescription*)
{
    // Nothing to apply; the result only says whether the view is a text edit.
    return dynamic_cast<CTextEdit*>(view) != nullptr;
}

CView* createOptionMenu(const UIAttributes&, const IUIDescription*)
{
    return new COptionMenu(CRect(0, 0, 0, 0));
}

bool applyOptionMenu(CView* view, const UIAttributes&, const IUIDescription*)
{
    // "menu-popup-style" and "menu-check-style" change nothing in our popup.
    return dynamic_cast<COptionMenu*>(view) != nullptr;
}

// ---- sliders ----
CView* createSlider(const UIAttributes&, const IUIDescription*)
{
    return new CSlider(CRect(0, 0, 0, 0), nullptr, -1, 0, 0, nullptr, nullptr);
}

CView* createHorizontalSlider(const UIAttributes&, const IUIDescription*)
{
    return new CHorizontalSlider(CRect(0, 0, 0, 0), nullptr, -1, 0, 0, nullptr, nullptr);
}

CView* createVerticalSlider(const UIAttributes&, const IUIDescription*)
{
    return new CVerticalSlider(CRect(0, 0, 0, 0), nullptr, -1, 0, 0, nullptr, nullptr);
}

bool applySlider(CView* view, const UIAttributes& a, const IUIDescription* d)
{
    auto* slider = dynamic_cast<CSlider*>(view);
    if (slider == nullptr)
        return false;
    if (const std::string* orientation = value(a, "orientation"))
    {
        // All placement bits are cleared first; "vertical" sets vertical with bottom, and any
        // other value sets horizontal with left.
        int32_t style = slider->getStyle() & ~(kHorizontal | kVertical | kLeft | kRight | kTop | kBottom);
        style |= *orientation == "vertical" ? (kVertical | kBottom) : (kHorizontal | kLeft);
        slider->setStyle(style);
    }
    if (const std::string* mode = value(a, "mode"))
    {
        // A mode other than the three listed keeps the slider's mode.
        if (*mode == "touch")
            slider->setMode(CSlider::kTouchMode);
        else if (*mode == "relative touch")
            slider->setMode(CSlider::kRelativeTouchMode);
        else if (*mode == "free click")
            slider->setMode(CSlider::kFreeClickMode);
    }
    if (value(a, "handle-bitmap") != nullptr)
        slider->setHandle(readBitmap(a, "handle-bitmap", d));
    CPoint point;
    if (readPoint(a, "handle-offset", point))
        slider->setOffsetHandle(point);
    if (readPoint(a, "background-offset", point))
        slider->setOffset(point);
    double number = 0;
    if (readNumber(a, "zoom-factor", number))
        slider->setZoomFactor(static_cast<float>(number));
    bool flag = false;
    if (readBool(a, "transparent-handle", flag))
        slider->setDrawTransparentHandle(flag);
    static const struct
    {
        const char* name;
        int32_t bit;
    } styles[] = {{"draw-frame", CSlider::kDrawFrame},
                  {"draw-back", CSlider::kDrawBack},
                  {"draw-value", CSlider::kDrawValue}};
    // Same pattern as the display styles: true sets the draw bit, false clears it, absent keeps
    // it.
    for (const auto& style : styles)
        if (readBool(a, style.name, flag))
            slider->setDrawStyle(flag ? (slider->getDrawStyle() | style.bit)
                                      : (slider->getDrawStyle() & ~style.bit));
    CColor color;
    if (readColor(a, "draw-frame-color", d, color))
        slider->setFrameColor(color);
    if (readColor(a, "draw-back-color", d, color))
        slider->setBackColor(color);
    if (readColor(a, "draw-value-color", d, color))
        slider->setValueColor(color);
    return true;
}

// ---- pad and meter ----
CView* createXYPad(const UIAttributes&, const IUIDescription*)
{
    return new CXYPad(CRect(0, 0, 0, 0));
}

bool applyXYPad(CView* view, const UIAttributes& a, const IUIDescription*)
{
    auto* pad = dynamic_cast<CXYPad*>(view);
    if (pad == nullptr)
        return false;
    bool flag = false;
    if (readBool(a, "stop-tracking-on-mouse-exit", flag))
        pad->setStopTrackingOnMouseExit(flag);
    // Whatever "min-value" and "max-value" said, the pad's range holds every packed point.
    pad->setMin(0.f);
    pad->setMax(2.f);
    return true;
}

CView* createVuMeter(const UIAttributes&, const IUIDescription*)
{
    return new CVuMeter(CRect(0, 0, 0, 0), nullptr, nullptr, 100);
}

bool applyVuMeter(CView* view, const UIAttributes& a, const IUIDescription* d)
{
    auto* meter = dynamic_cast<CVuMeter*>(view);
    if (meter == nullptr)
        return false;
    if (value(a, "off-bitmap") != nullptr)
        meter->setOffBitmap(readBitmap(a, "off-bitmap", d));
    double number = 0;
    if (readNumber(a, "num-led", number))
        meter->setNbLed(static_cast<int32_t>(number));
    if (readNumber(a, "decrease-step-value", number))
        meter->setDecreaseStepValue(static_cast<float>(number));
    if (const std::string* orientation = value(a, "orientation"))
        meter->setStyle(*orientation == "horizontal" ? kHorizontal : kVertical);
    return true;
}

// ---- view switch ----
CView* createViewSwitch(const UIAttributes&, const IUIDescription*)
{
    return new UIViewSwitchContainer(CRect(0, 0, 0, 0));
}

// Splits on commas, trims spaces at both ends, and drops empty names: "a, b,,c " gives a, b, c.
// The condition start <= size keeps the last segment; an empty text yields one empty segment,
// dropped, so an empty list.
std::vector<std::string> splitNames(const std::string& text)
{
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        std::string name = text.substr(start, end - start);
        while (!name.empty() && name.front() == ' ')
            name.erase(name.begin());
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        if (!name.empty())
            names.push_back(name);
        start = end + 1;
    }
    return names;
}

bool applyViewSwitch(CView* view, const UIAttributes& a, const IUIDescription* d)
{
    auto* container = dynamic_cast<UIViewSwitchContainer*>(view);
    if (container == nullptr)
        return false;
    // An existing controller is reused, so applying the attributes again updates it rather than
    // replacing it.
    auto* controller = dynamic_cast<UIDescriptionViewSwitchController*>(container->getController());
    if (controller == nullptr)
    {
        controller =
            new UIDescriptionViewSwitchController(container, d, d != nullptr ? d->getController() : nullptr);
        container->setController(controller);
    }
    // Read without the empty filter, so an empty "template-names" clears the list.
    if (const std::string* names = a.getAttributeValue("template-names"))
        controller->setTemplateNames(splitNames(*names));
    if (const std::string* tagName = value(a, "template-switch-control"); tagName != nullptr && d != nullptr)
        controller->setSwitchControlTag(d->getTagForName(tagName->c_str()));
    double number = 0;
    // The time is truncated to whole milliseconds.
    if (readNumber(a, "animation-time", number))
        container->setAnimationTime(static_cast<int32_t>(number));
    return true;
}

// Each entry is name, base name, factory and apply. CControl has no factory, so it serves only as
// a base; the slider variants share applySlider.
const ViewCreator kCreators[] = {
    {"CView", nullptr, createView, applyView},
    {"CViewContainer", "CView", createContainer, applyContainer},
    {"CControl", "CView", nullptr, applyControl},
    {"CKnob", "CControl", createKnob, applyKnob},
    {"CAnimKnob", "CKnob", createAnimKnob, applyAnimKnob},
    {"CKickButton", "CControl", createKickButton, applyKickButton},
    {"COnOffButton", "CControl", createOnOffButton, applyOnOffButton},
    {"CParamDisplay", "CControl", createParamDisplay, applyParamDisplay},
    {"CTextLabel", "CParamDisplay", createTextLabel, applyTextLabel},
    {"CTextEdit", "CTextLabel", createTextEdit, applyTextEdit},
    {"COptionMenu", "CParamDisplay", createOptionMenu, applyOptionMenu},
    {"CSlider", "CControl", createSlider, applySlider},
    {"CHorizontalSlider", "CSlider", createHorizontalSlider, applySlider},
    {"CVerticalSlider", "CSlider", createVerticalSlider, applySlider},
    {"CXYPad", "CParamDisplay", createXYPad, applyXYPad},
    {"CVuMeter", "CControl", createVuMeter, applyVuMeter},
    {"UIViewSwitchContainer", "CViewContainer", createViewSwitch, applyViewSwitch},
};

} // namespace

const ViewCreator* findViewCreator(const std::string& className)
{
    // Linear search; the first entry with the name wins, and an unknown name gives null.
    for (const ViewCreator& creator : kCreators)
        if (className == creator.name)
            return &creator;
    return nullptr;
}

std::vector<const ViewCreator*> creatorChain(const std::string& className)
{
    std::vector<const ViewCreator*> chain;
    const ViewCreator* creator = findViewCreator(className);
    // The cap of 16 ends the walk even if base names loop; CTextEdit gives CView, CControl,
    // CParamDisplay, CTextLabel, CTextEdit.
    while (creator != nullptr && chain.size() < 16)
    {
        // Inserting at the front turns the child-to-base walk into base-first order.
        chain.insert(chain.begin(), creator);
        creator = creator->baseName != nullptr ? findViewCreator(creator->baseName) : nullptr;
    }
    return chain;
}

bool validateAttributes(const UIAttributes& attributes, std::string& reason)
{
    static const char* const points[] = {"origin", "size", "background-offset", "handle-offset",
                                         "text-inset"};
    static const char* const numbers[] = {
        "min-value",   "max-value",           "default-value",  "wheel-inc-value",     "angle-start",
        "angle-range", "zoom-factor",         "frame-width",    "round-rect-radius",   "value-precision",
        "num-led",     "decrease-step-value", "animation-time", "height-of-one-image", "sub-pixmaps"};
    for (const char* name : points)
        if (const std::string* text = value(attributes, name))
        {
            CPoint point;
            if (!zarn::toolkit::parsePointText(*text, point))
            {
                reason = std::string("unreadable ") + name + " \"" + *text + "\"";
                return false;
            }
            // Size must lie in 0 to 16384 on each axis, the same bounds the editor's constructor
            // uses.
            if (std::strcmp(name, "size") == 0 &&
                (point.x < 0 || point.y < 0 || point.x > 16384 || point.y > 16384))
            {
                reason = "size out of range \"" + *text + "\"";
                return false;
            }
            // Origin may be negative, down to -16384, since a view may start left of or above its
            // parent.
            if (std::strcmp(name, "origin") == 0 &&
                (std::fabs(point.x) > 16384 || std::fabs(point.y) > 16384))
            {
                reason = "origin out of range \"" + *text + "\"";
                return false;
            }
        }
    for (const char* name : numbers)
        if (const std::string* text = value(attributes, name))
        {
            double number = 0;
            if (!zarn::toolkit::parseNumberText(*text, number))
            {
                reason = std::string("unreadable ") + name + " \"" + *text + "\"";
                return false;
            }
            // Counts must lie in 0 to 100000; other numbers only need to parse, so num-led -1
            // fails while angle-start -1 passes.
            const bool count = std::strcmp(name, "sub-pixmaps") == 0 || std::strcmp(name, "num-led") == 0 ||
                               std::strcmp(name, "height-of-one-image") == 0 ||
                               std::strcmp(name, "value-precision") == 0;
            if (count && (number < 0 || number > 100000))
            {
                reason = std::string(name) + " out of range \"" + *text + "\"";
                return false;
            }
        }
    // The first failing attribute ends the check, points before numbers, and reason describes only
    // that one.
    return true;
}

} // namespace VSTGUI
