#pragma once
// The engine's editor side: the views the engine makes for its editor, the editor's GUI
// messages and the patch dialogs. It lives in the layer above the engine (synthui/), which
// links the toolkit; whoever creates the engine hands one in (CVelmorSynthi::editorSide).
// Without one the engine makes no views and opens no dialogs.
//
// UI thread only.

struct GuiMessageRecord;

namespace zarn {

class SynthEditorSide
{
public:
    virtual ~SynthEditorSide() = default;
    // A GUI message the framework left unanswered: a custom view by name (the view, else
    // null), the editor's close, the timer tick.
    virtual void* handleGuiMessage(GuiMessageRecord& record) = 0;
    // True while the editor shows the patch name: the patch files then refuse a path
    // without a folder and name what they load and save.
    virtual bool showsPatchName() const = 0;
    // audioLock held: the name the engine just published.
    virtual void showPatchName(const char* name) = 0;
};

} // namespace zarn
