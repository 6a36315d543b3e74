#pragma once
// The framework's editor view: the library's VST 3 editor with a 50 ms timer whose every tick
// first reaches the controller ("VSTGUITimerPing", before the frame's idle work), a
// "RecreateView" after each rebuild of the views, and the knob mode the plug-in chose.
// Threads: UI thread only.

#include "vstgui/VST3Editor.h"

namespace Steinberg::Vst::Mesk2VST3 {

class VST3EditorVyk : public VSTGUI::VST3Editor
{
public:
    VST3EditorVyk(EditController* controller, VSTGUI::UTF8StringPtr templateName,
                  VSTGUI::UTF8StringPtr xmlFile);
    // Closes while the whole editor still exists, so the delegate is told of a complete editor.
    ~VST3EditorVyk() override;

    // 0, 1 and 2 as set; 3 the host's mode (0 and 1 as they are, anything else linear); any
    // other value linear.
    int32_t getKnobMode() const override;
    VSTGUI::CMessageResult notify(VSTGUI::CBaseObject* sender, VSTGUI::IdStringPtr message) override;

    int32 knobMode = 3;
};

} // namespace Steinberg::Vst::Mesk2VST3
