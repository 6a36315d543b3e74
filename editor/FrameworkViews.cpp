/*
 * Builds each framework view from a description node. A missing attribute reads as empty text, so
 * a point parses to (0, 0) and a number to 0. createFrameworkView picks the builder by name.
 * Builders take the rect from "origin" and "size", the tag and listener from "control-tag", and
 * bitmaps from PNG resources named by attributes. Each builder drops its own bitmap references
 * once the view holds them. Only meters check for their attributes first.
 */
#include "editor/FrameworkViews.h"

#include "editor/CKickButtonVyk.h"
#include "editor/CKnobVyk.h"
#include "editor/CSliderVyk.h"
#include "editor/CVuMeterVyk.h"
#include "editor/CXYPadVyk.h"
#include "editor/MeterBinding.h"
#include "editor/SafeConvert.h"
#include "framework/ControlList.h"
#include "vstgui/CBitmap.h"

#include <cstdlib>

namespace zarn {

using namespace VSTGUI;

// x is parsed from the start of the whole text and y from just after the first comma, so for
// "10,20" y reads "20"; parseInt32Clamped decides where each number ends.
bool parsePointAttribute(const std::string& text, CPoint& point)
{
    const size_t comma = text.find(',');
    // Callers here pass a default CPoint, so a text without a comma leaves (0, 0).
    if (comma == std::string::npos)
        return false;
    point.x = zarn::parseInt32Clamped(text.c_str());
    point.y = zarn::parseInt32Clamped(text.c_str() + comma + 1);
    return true;
}

namespace {

// A shared empty string, so text() can return a reference for a missing attribute without handing
// out a temporary.
const std::string kEmpty;

const std::string& text(const FrameworkViewNode& node, const char* name)
{
    const std::string* value = node.attribute(name);
    return value ? *value : kEmpty;
}

CPoint point(const FrameworkViewNode& node, const char* name)
{
    CPoint p;
    parsePointAttribute(text(node, name), p);
    return p;
}

// setSize after setTopLeft: the size attribute is a width and height measured from the origin.
CRect viewRect(const FrameworkViewNode& node)
{
    CRect rect;
    rect.setTopLeft(point(node, "origin"));
    rect.setSize(point(node, "size"));
    return rect;
}

// A new bitmap of the PNG resource the attribute names, holding the caller's reference.
CBitmap* bitmapFor(const FrameworkViewNode& node, const char* name)
{
    // The attribute names the resource without its extension.
    const std::string resource = text(node, name) + ".png";
    return new CBitmap(CResourceDescription(resource.c_str()));
}

// The view holds its own references now; the factory's go.
void release(CBitmap* bitmap)
{
    if (bitmap)
        bitmap->forget();
}

CView* makeKickButton(int32_t sendMode, const FrameworkViewNode& node)
{
    const CRect rect = viewRect(node);
    const std::string& tagName = text(node, "control-tag");
    CBitmap* background = bitmapFor(node, "bitmap");
    auto* button =
        new CKickButtonVyk(rect, node.listenerForName(tagName.c_str()), node.tagForName(tagName.c_str()),
                           background, point(node, "background-offset"));
    button->sendMode = sendMode;
    // Released only after the constructor has taken its own reference, so the bitmap stays alive
    // throughout.
    release(background);
    return button;
}

CView* makeXYPad(bool joystick, const FrameworkViewNode& node)
{
    const CRect rect = viewRect(node);
    CColor back, frame, font; // opaque white unless the description resolves the name
    node.colorForName(text(node, "back-color").c_str(), back);
    node.colorForName(text(node, "frame-color").c_str(), frame);
    node.colorForName(text(node, "font-color").c_str(), font);
    auto* pad = new CXYPadVyk(rect);
    pad->joystickMode = joystick;
    pad->setBackColor(back);
    pad->setFrameColor(frame);
    pad->setFontColor(font);
    // An absent width or radius parses to 0.
    pad->setFrameWidth(static_cast<CCoord>(zarn::parseInt32Clamped(text(node, "frame-width").c_str())));
    pad->setRoundRectRadius(
        static_cast<CCoord>(zarn::parseInt32Clamped(text(node, "round-rect-radius").c_str())));
    // Only the exact text "true" sets a flag; anything else, absence included, clears it. The
    // style is read again before the second flag so that change builds on the first.
    int32_t style = pad->getStyle();
    style = text(node, "style-round-rect") == "true" ? (style | kRoundRectStyle) : (style & ~kRoundRectStyle);
    pad->setStyle(style);
    style = pad->getStyle();
    style = text(node, "style-no-frame") == "true" ? (style | kNoFrame) : (style & ~kNoFrame);
    pad->setStyle(style);
    return pad;
}

CKnobVyk* makeKnob(bool switchMode, bool alphaWheelMode, const FrameworkViewNode& node)
{
    const CRect rect = viewRect(node);
    const std::string& tagName = text(node, "control-tag");
    const int32_t subPixmaps = zarn::parseInt32Clamped(text(node, "sub-pixmaps").c_str());
    const double heightOfOneImage = zarn::parseDouble(text(node, "height-of-one-image").c_str());
    CBitmap* background = bitmapFor(node, "bitmap");
    auto* knob = new CKnobVyk(rect, node.listenerForName(tagName.c_str()), node.tagForName(tagName.c_str()),
                              subPixmaps, heightOfOneImage, background, point(node, "background-offset"),
                              switchMode, alphaWheelMode);
    release(background);
    return knob;
}

CView* makeSliderSwitch(const FrameworkViewNode& node)
{
    const CRect rect = viewRect(node);
    const std::string& tagName = text(node, "control-tag");
    CControlListener* listener = node.listenerForName(tagName.c_str());
    const int32_t tag = node.tagForName(tagName.c_str());
    CBitmap* background = bitmapFor(node, "bitmap");
    CBitmap* handle = bitmapFor(node, "handle-bitmap");
    const CPoint offset = point(node, "handle-offset");
    // Both orientations use a range of 0 to 1 and the handle offset. Any orientation text other
    // than "vertical" gives a horizontal slider, styled kRight; the vertical one is styled
    // kBottom.
    CView* slider = nullptr;
    if (text(node, "orientation") == "vertical")
        slider = new CVerticalSliderVyk(rect, listener, tag, 0, 1, handle, background, offset, kBottom);
    else
        slider = new CHorizontalSliderVyk(rect, listener, tag, 0, 1, handle, background, offset, kRight);
    release(handle);
    release(background);
    return slider;
}

CView* makeMeter(const std::string& name, const zarn::meter::MeterKind& kind, const FrameworkViewNode& node,
                 const CControlList* controls)
{
    // Checked before any bitmap is made, so a rejected meter allocates nothing and its name falls
    // through to the plug-in.
    for (const char* needed : {"size", "origin", "bitmap", "off-bitmap", "num-led"})
        if (!node.attribute(needed))
            return nullptr;
    const CRect rect = viewRect(node);
    CBitmap* onBitmap = bitmapFor(node, "bitmap");
    CBitmap* offBitmap = bitmapFor(node, "off-bitmap");
    const std::string& leds = text(node, "num-led");
    auto* meter = new CVuMeterVyk(rect, onBitmap, offBitmap, zarn::parseInt32Clamped(leds.c_str()),
                                  kind.inverted, kind.imageStrip, kVertical);
    release(onBitmap);
    release(offBitmap);
    // Frame height and zero frame come from the view name; frameCount reuses the LED count text,
    // read as a double.
    if (kind.imageStrip)
    {
        const zarn::meter::FrameNumbers numbers = zarn::meter::frameNumbersFromName(name);
        meter->frameHeight = numbers.frameHeight;
        meter->frameCount = zarn::parseDouble(leds.c_str());
        meter->zeroFrame = numbers.zeroFrame;
    }
    const std::string* tagText = node.attribute("control-tag");
    // Without a control list, a control-tag or a matching meter control, the meter keeps its
    // default detector.
    if (controls && tagText)
    {
        if (const auto settings = zarn::meter::findMeterControl(*controls, tagText->c_str(), kind.imageStrip))
            meter->configureDetector(zarn::meter::kMeterDetectorRate, settings->attackMs, settings->releaseMs,
                                     true, settings->mode, settings->logOutput);
    }
    return meter;
}

} // namespace

CView* createFrameworkView(const std::string& name, const FrameworkViewNode& node,
                           const CControlList* controls, CKnobVyk** alphaWheelKnob)
{
    // Each test is an exact name match, and the first builder that takes the name wins.
    if (const auto sendMode = zarn::kick::sendModeForName(name))
        return makeKickButton(*sendMode, node);
    if (name == "TrackPad" || name == "Joystick")
        return makeXYPad(name != "TrackPad", node);
    if (name == "KnobSwitchView")
        return makeKnob(true, false, node);
    if (name == "AlphaWheelKnobView")
    {
        CKnobVyk* knob = makeKnob(false, true, node);
        // Each alpha-wheel knob overwrites the pointer, so after several only the last one is
        // remembered.
        if (alphaWheelKnob)
        {
            *alphaWheelKnob = knob;
            knob->setRememberedBy(alphaWheelKnob);
        }
        return knob;
    }
    // "LCDValueKnobView" builds nothing of the framework's: the plug-in, or the node's own class,
    // makes its knob, which the LCD controller takes as its value knob all the same.
    if (name == "SliderSwitchView")
        return makeSliderSwitch(node);
    // A meter node without the attributes a meter needs goes on to the plug-in (an analog name
    // can never be one of the two LED names it would be tested against next).
    if (const auto kind = zarn::meter::meterKindForName(name))
        return makeMeter(name, *kind, node, controls);
    // Null tells the caller to offer the name to the plug-in.
    return nullptr;
}

} // namespace zarn
