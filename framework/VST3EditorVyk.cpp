/*
 * Extends the library's VST 3 editor with a 50 ms idle rate, a knob mode that can defer to the
 * host, and two text messages to the controller. On each timer tick, the controller hears
 * "VSTGUITimerPing" before the base editor handles the tick. After a view rebuild that was pending
 * when the message arrived, it also hears "RecreateView".
 */
#include "framework/VST3EditorVyk.h"

#include "vst3/EditController.h"

namespace Steinberg::Vst::Mesk2VST3 {

namespace {

constexpr uint32_t kEditorIdleRate = 50;

} // namespace

VST3EditorVyk::VST3EditorVyk(EditController* controller, VSTGUI::UTF8StringPtr templateName,
                             VSTGUI::UTF8StringPtr xmlFile)
    : VST3Editor(controller, templateName, xmlFile)
{
    setIdleRate(kEditorIdleRate);
}

VST3EditorVyk::~VST3EditorVyk()
{
    closeWindow();
}

int32_t VST3EditorVyk::getKnobMode() const
{
    switch (knobMode)
    {
    case VSTGUI::kCircularMode:
    case VSTGUI::kRelativCircularMode:
    case VSTGUI::kLinearMode:
        return knobMode;
    // Mode 3 means "follow the host": host mode 0 and 1 map directly, and any other host value
    // falls back to linear.
    case 3:
        switch (EditController::getHostKnobMode())
        {
        case 0:
            return VSTGUI::kCircularMode;
        case 1:
            return VSTGUI::kRelativCircularMode;
        default:
            return VSTGUI::kLinearMode;
        }
    default:
        return VSTGUI::kLinearMode;
    }
}

VSTGUI::CMessageResult VST3EditorVyk::notify(VSTGUI::CBaseObject* sender, VSTGUI::IdStringPtr message)
{
    // The controller's tick work (the plug-in's ping, then any resync) lands before the frame redraws.
    if (message == VSTGUI::CVSTGUITimer::kMsgTimer && controller != nullptr)
        controller->receiveText("VSTGUITimerPing");
    // The flag is read before the base handles the message, so "RecreateView" is sent only for a
    // rebuild that was pending when this message arrived.
    const bool rebuildPending = isRecreateViewPending();
    const VSTGUI::CMessageResult result = VST3Editor::notify(sender, message);
    if (rebuildPending && controller != nullptr)
        controller->receiveText("RecreateView");
    return result;
}

} // namespace Steinberg::Vst::Mesk2VST3
