#pragma once
// CSynthEditor: the engine's editor side. It makes the fifteen views the description names
// for the engine, runs the 50 ms timer tick (the patch dialogs, then what the engine
// published, then the left mouse button for the value read-out) and forgets the views when
// the editor closes.
//
// The engine owns one (CVelmorSynthi::editorSide) and hands it GUI messages; this side reads
// the engine's published state and its read-out selection, and calls its patch files.
// Everything here runs on the host's UI thread; the audio thread never touches these views.

#include "framework/GuiHelper.h"
#include "platform/FileChooser.h"
#include "synth/EditorSide.h"
#include "synth/EditorState.h"

#include <cstdint>
#include <functional>
#include <memory>

class CVelmorSynthi;

namespace VSTGUI {
class CAnimKnob;
class COptionMenu;
class CTextLabel;
class CView;
} // namespace VSTGUI

namespace zarn {

class DebugLog;

class CSynthEditor : public SynthEditorSide
{
public:
    static constexpr int kRateKnobCount = 6;
    static constexpr int kTabControllerCount = 5;

    explicit CSynthEditor(CVelmorSynthi& synth);

    void* handleGuiMessage(GuiMessageRecord& record) override;
    bool showsPatchName() const override { return patchTextLabel != nullptr; }
    void showPatchName(const char* name) override;

    VSTGUI::CView* makeEditorView(const GuiMessageRecord& record);
    void forgetEditorViews();
    // Every 50 ms: dialogs, then what the engine published, then the mouse.
    void onEditorTimer();
    void showPublishedState();
    void followMouseForReadout();
    // A new left press at (x, y) in editor pixels: chooses the control to read out and
    // places the still hidden label over it.
    void showValueAtClick(int x, int y);

    // ---- patch dialogs (PatchDialogs.cpp), audioLock NOT held ----
    // Runs the dialogs that the engine's update requested: save first, then load.
    void servicePatchRequests(FileChooser& chooser);
    // Asks for a file and saves or loads it; a cancelled dialog does nothing.
    void savePatchDialog(FileChooser& chooser, const char* initialFolder);
    void openPatchDialog(FileChooser& chooser, const char* initialFolder);
    // The timer: opens a requested dialog with a chooser from fileChooserMaker and picks up
    // its answer on a later tick (the host's UI thread never waits for the user).
    void runRequestedDialogs();
    // Makes the chooser for the patch dialogs, given the host's log. Handed in by whoever
    // creates the engine (the module: the desktop's chooser; tests: a scripted one). Without
    // one, requested dialogs are dropped. Set before the editor runs.
    std::function<std::unique_ptr<FileChooser>(DebugLog* log)> fileChooserMaker;
    // The chooser of the patch dialogs, made on the first request.
    std::unique_ptr<FileChooser> patchDialog;

    // Set while an editor is open and cleared when it closes.
    VSTGUI::COptionMenu* tabControllerMenus[kTabControllerCount] = {};
    VSTGUI::COptionMenu* initPatchTestMenu = nullptr;
    VSTGUI::CTextLabel* patchTextLabel = nullptr;
    VSTGUI::CTextLabel* valueLabel = nullptr;
    VSTGUI::COptionMenu* frameMenu = nullptr;
    VSTGUI::CAnimKnob* rateKnobs[kRateKnobCount] = {};

private:
    CVelmorSynthi& synth;
    CGuiHelper guiHelper;
    bool mouseButtonWasDown = false;
    uint32_t readoutPresses = 0;
    uint32_t editorStateSerial = 0;
    CEditorState shownEditorState;
};

} // namespace zarn
