// The Processor's editor side: which view a host gets, the editor's life reported to the
// plug-in, the parameter resync on the editor's timer.
// Threads: UI thread only; the plug-in's refresh request is the one value the audio thread writes.
#include "framework/Processor.h"

#include "framework/EditorHooks.h"
#include "framework/PointString.h"
#include "framework/SubControllerName.h"
#include "framework/VST3EditorVyk.h"
#include "framework/ZimbCustomView.h"

#include "vstgui/Controllers.h"
#include "vstgui/UIDescription.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace Steinberg::Vst::Mesk2VST3 {

namespace {

const char* const kEmptyText = "";

// The attribute's text when the node has it and it is not empty; null otherwise.
const std::string* nonEmpty(const VSTGUI::UIAttributes& attributes, const char* name)
{
    const std::string* value = attributes.getAttributeValue(name);
    return value != nullptr && !value->empty() ? value : nullptr;
}

VSTGUI::CPoint pointOf(const VSTGUI::UIAttributes& attributes, const char* name)
{
    VSTGUI::CPoint point(0, 0);
    if (const std::string* value = attributes.getAttributeValue(name))
        zarn::parsePointString(*value, point);
    return point;
}

int32 wholeNumberOf(const VSTGUI::UIAttributes& attributes, const char* name)
{
    const std::string* value = nonEmpty(attributes, name);
    return value != nullptr ? zarn::readDecimalClamped(*value) : 0;
}

// A far corner that would leave int32 is held at its bound.
int32 clampedSum(double a, double b)
{
    const double sum = a + b;
    return static_cast<int32>(std::clamp(sum, static_cast<double>(std::numeric_limits<int32>::min()),
                                         static_cast<double>(std::numeric_limits<int32>::max())));
}

bool hasMeterAttributes(const VSTGUI::UIAttributes& attributes)
{
    for (const char* name : {"size", "origin", "bitmap", "off-bitmap", "num-led"})
        if (!attributes.hasAttribute(name))
            return false;
    return true;
}

} // namespace

// ---- UI thread: editor side ----

IPlugView* Processor::createView(FIDString name)
{
    if (plugIn == nullptr || name == nullptr || std::strcmp(name, ViewType::kEditor) != 0 ||
        !plugIn->hasEditor)
        return nullptr;
    GuiMessageRecord question;
    question.message = kGuiHasOwnEditor;
    question.replyFlag = 0;
    plugIn->handleGuiMessage(&question);
    if (question.replyFlag != 0)
    {
        auto* view = new CZimbCustomView(this, nullptr);
        view->plugIn = plugIn;
        customView = view;
        return view;
    }
    auto* view = new VST3EditorVyk(this, "Editor", "zimb.uidesc");
    editor = view;
    view->knobMode = plugIn->knobMode;
    return view;
}

void Processor::editorDestroyed(CPluginView* view)
{
    // Neither pointer may outlive its view: they are identities, never used to reach a view.
    if (view == nullptr)
        return;
    if (view == static_cast<CPluginView*>(customView))
        customView = nullptr;
    if (view == static_cast<CPluginView*>(editor))
    {
        if (guiMessage.editor == editor)
            guiMessage.editor = nullptr;
        editor = nullptr;
        alphaWheelKnob = nullptr;
    }
}

void Processor::logLine(const char* text)
{
    debugLog << text;
    debugLog.endLine();
}

VSTGUI::CView* Processor::createCustomView(const char* name, const VSTGUI::UIAttributes& attributes,
                                           const VSTGUI::IUIDescription* description, VSTGUI::VST3Editor*)
{
    if (plugIn == nullptr)
        return nullptr;
    const std::string viewName = name != nullptr ? name : "";
    const auto& makers = zarn::editorMakers();
    const auto frameworkView = [&]() -> VSTGUI::CView* {
        if (makers.frameworkView == nullptr)
            return nullptr;
        // Meters bind to the control list only while an editor is kept.
        return makers.frameworkView(viewName, attributes, description,
                                    editor != nullptr ? &plugIn->controls : nullptr, &alphaWheelKnob);
    };
    if (viewName == "ZimbKickButton" || viewName == "ZimbKickButtonDU" || viewName == "ZimbKickButtonU" ||
        viewName == "ZimbKickButtonD" || viewName == "TrackPad" || viewName == "Joystick" ||
        viewName == "KnobSwitchView" || viewName == "AlphaWheelKnobView" || viewName == "SliderSwitchView")
        return frameworkView();
    if (viewName.find("AnalogMeterView") != std::string::npos && hasMeterAttributes(attributes))
        return frameworkView();
    if ((viewName == "InvertedMeterView" || viewName == "MeterView") && hasMeterAttributes(attributes))
        return frameworkView();
    if (viewName.empty())
        return nullptr;

    // The plug-in's request. Every text and colour the record points at is a copy the Processor
    // keeps, so no field is left pointing into this node once the description is gone.
    GuiMessageRecord& r = guiMessage;
    GuiRequestTexts& t = guiTexts;
    r.message = kGuiCustomView;
    t.customViewName = viewName;
    r.customViewName = t.customViewName.c_str();
    r.controlTag = -1;
    r.controlListener = nullptr;
    if (const std::string* tagName = nonEmpty(attributes, "control-tag");
        tagName != nullptr && description != nullptr)
    {
        r.controlTag = description->getTagForName(tagName->c_str());
        r.controlListener = description->getControlListener(tagName->c_str());
    }
    const VSTGUI::CPoint origin = pointOf(attributes, "origin");
    const VSTGUI::CPoint size = pointOf(attributes, "size");
    const VSTGUI::CPoint offset = pointOf(attributes, "background-offset");
    r.rectLeft = static_cast<int32>(origin.x);
    r.rectTop = static_cast<int32>(origin.y);
    r.rectRight = clampedSum(origin.x, size.x);
    r.rectBottom = clampedSum(origin.y, size.y);
    r.backgroundOffsetX = static_cast<int32>(offset.x);
    r.backgroundOffsetY = static_cast<int32>(offset.y);

    const auto fileName = [&](const char* attribute, std::string& storage) {
        const std::string* value = nonEmpty(attributes, attribute);
        storage = value != nullptr ? *value + ".png" : std::string();
        return storage.c_str();
    };
    r.bitmapName = fileName("bitmap", t.bitmapName);
    r.handleBitmapName = fileName("handle-bitmap", t.handleBitmapName);
    t.offBitmapName.clear();
    r.offBitmapName =
        t.handleBitmapName.empty() ? fileName("off-bitmap", t.offBitmapName) : t.offBitmapName.c_str();
    const std::string* orientation = attributes.getAttributeValue("orientation");
    t.orientation = orientation != nullptr ? *orientation : std::string();
    r.orientation = t.orientation.c_str();

    const auto colour = [&](const char* attribute, VSTGUI::CColor& storage) -> const VSTGUI::CColor* {
        const std::string* value = nonEmpty(attributes, attribute);
        if (value == nullptr)
            return nullptr;
        storage = VSTGUI::CColor(255, 255, 255, 255);
        if (description != nullptr)
            description->getColor(value->c_str(), storage);
        return &storage;
    };
    r.backColor = colour("back-color", t.backColor);
    r.frameColor = colour("frame-color", t.frameColor);
    r.fontColor = colour("font-color", t.fontColor);

    r.frameWidth = wholeNumberOf(attributes, "frame-width");
    r.roundRectRadius = wholeNumberOf(attributes, "round-rect-radius");
    const std::string* noFrame = attributes.getAttributeValue("style-no-frame");
    const std::string* roundRect = attributes.getAttributeValue("style-round-rect");
    r.styleNoFrame = noFrame != nullptr && *noFrame == "true";
    r.styleRoundRect = roundRect != nullptr && *roundRect == "true";
    r.heightOfOneImage = wholeNumberOf(attributes, "height-of-one-image");
    r.subPixmaps = wholeNumberOf(attributes, "sub-pixmaps");
    r.reservedText = kEmptyText;
    r.editor = editor;
    r.parentWindow = nullptr;
    r.reservedHandle = nullptr;
    r.moduleHandle = nullptr;
    r.replyFlag = 0;
    r.replyWidth = 0;
    r.replyHeight = 0;
    return static_cast<VSTGUI::CView*>(plugIn->handleGuiMessage(&r));
}

VSTGUI::IController* Processor::createSubController(const char* name, const VSTGUI::IUIDescription*,
                                                    VSTGUI::VST3Editor* requester)
{
    return createSubController(name,
                               requester != nullptr ? static_cast<VSTGUI::IController*>(requester) : nullptr);
}

VSTGUI::IController* Processor::createSubController(const char* name, VSTGUI::IController* parent)
{
    if (plugIn == nullptr || name == nullptr)
        return nullptr;
    const std::string_view controllerName(name);
    const auto& makers = zarn::editorMakers();
    if (controllerName == "LCDController" || controllerName == "LCDControllerControlName" ||
        controllerName == "LCDControllerIndexCount")
    {
        Parameter* selector = getParameterObject(kAlphaWheelId);
        Parameter* value = getParameterObject(kLcdValueId);
        if (selector == nullptr || value == nullptr || makers.lcdController == nullptr)
            return nullptr;
        return makers.lcdController(parent, &lcdParameters, selector, value, this, alphaWheelKnob);
    }
    ParamID xId = kJoystickXId;
    ParamID yId = kJoystickYId;
    const bool vectorJoystick = controllerName == "VectorJoystick";
    if (!vectorJoystick && !zarn::parsePadControllerIds(controllerName, xId, yId))
        return nullptr;
    // A pad registers with both parameters at once: an id that names none gives no controller.
    Parameter* x = getParameterObject(xId);
    Parameter* y = getParameterObject(yId);
    if (x == nullptr || y == nullptr)
        return nullptr;
    if (!vectorJoystick && makers.padController != nullptr)
        return makers.padController(parent, this, x, y);
    return new VSTGUI::PadController(parent, this, x, y);
}

void Processor::didOpen(VSTGUI::VST3Editor* opened)
{
    // Only the editor built last is reported as opened.
    if (plugIn == nullptr || opened == nullptr || opened != static_cast<VSTGUI::VST3Editor*>(editor))
        return;
    sendEditorNotice(kGuiDidOpen);
}

void Processor::willClose(VSTGUI::VST3Editor*)
{
    // The alpha-wheel knob is one of the closing editor's views.
    alphaWheelKnob = nullptr;
    if (plugIn == nullptr)
        return;
    sendEditorNotice(kGuiWillClose);
}

void Processor::sendEditorNotice(uint32 message)
{
    guiMessage.message = message;
    guiMessage.customViewName = kEmptyText;
    guiMessage.reservedText = kEmptyText;
    guiMessage.editor = editor;
    guiMessage.controlListener = nullptr;
    guiMessage.replyFlag = 0;
    plugIn->handleGuiMessage(&guiMessage);
}

tresult Processor::receiveText(const char8* text)
{
    if (plugIn == nullptr || text == nullptr)
        return kResultOk;
    try
    {
        handleText(text);
    }
    catch (...)
    { // no exception crosses into the host (the resync and the dialogs allocate)
    }
    return kResultOk;
}

void Processor::handleText(const char8* text)
{
    if (std::strcmp(text, "VSTGUITimerPing") == 0)
    {
        guiMessage.message = kGuiTimerPing;
        plugIn->handleGuiMessage(&guiMessage);
        // After the ping, which may just have loaded a patch: a request the audio thread
        // raises meanwhile waits for the next tick. The host hears of what changed.
        if (plugIn->guiRefreshRequested.exchange(0) == 1)
        {
            refreshPublishedValues();
            if (syncParametersFromPlugIn())
                requestRestart(kParamValuesChanged);
        }
        // Hosts that take the block's output changes to the controller only and keep their own
        // values from performEdit and restarts hear of the plug-in's own changes here, though
        // the controller already holds them.
        if (ownChangeUntold.exchange(false, std::memory_order_acq_rel))
            requestRestart(kParamValuesChanged);
        // The timer runs from the host's own loop, outside any call it makes into us: the
        // one place that tells the host what changed inside its calls.
        sendPendingRestart();
    }
    else if (std::strcmp(text, "RecreateView") == 0)
    {
        sendEditorNotice(kGuiDidOpen);
    }
}

} // namespace Steinberg::Vst::Mesk2VST3
