// The synthesizer's side of the editor: the fifteen views it makes for the description's
// custom-view names, and the 50 ms timer tick that runs the patch dialogs, brings the views
// up to date with what the engine published (rate knobs, value read-out) and follows the
// left mouse button for the read-out.
//
// Everything here runs on the host's UI thread. The engine's update may run on the audio
// thread; it never touches these views but publishes editorState, which the tick reads.

#include "synthui/SynthEditor.h"

#include "synth/ValueReadout.h"
#include "synth/VelmorSynthi.h"
#include "vstgui/vstgui.h"

#include <cstring>

namespace {

using VSTGUI::CAnimKnob;
using VSTGUI::COptionMenu;
using VSTGUI::CRect;
using VSTGUI::CTextLabel;

// The kind decides which toolkit class makeEditorView constructs for a row and which member
// pointer keeps the new view.
enum class ViewKind
{
    Menu,
    Label,
    Knob
};

// One row of kNamedViews: the custom-view name, matched exactly, the kind of view to make for it,
// and whether it starts hidden.
struct NamedView
{
    const char* name;
    ViewKind kind;
    // Honoured for menus and knobs only; makeEditorView skips labels when applying it, and the
    // value read-out label hides itself when it is made.
    bool hidden;
};

// In the order the names are tested.
constexpr NamedView kNamedViews[] = {
    {"Osc1TabController", ViewKind::Menu, true},    {"Osc2TabController", ViewKind::Menu, true},
    {"Osc3TabController", ViewKind::Menu, true},    {"Filter1TabController", ViewKind::Menu, true},
    {"Filter2TabController", ViewKind::Menu, true}, {"PatchTextLabel", ViewKind::Label, false},
    {"LFO1RateVC", ViewKind::Knob, false},          {"LFO1RateSyncedVC", ViewKind::Knob, true},
    {"LFO2RateVC", ViewKind::Knob, false},          {"LFO2RateSyncedVC", ViewKind::Knob, true},
    {"delayTimeVC", ViewKind::Knob, false},         {"delayTimeSyncedVC", ViewKind::Knob, true},
    {"globalValueTagVC", ViewKind::Label, true},    {"getFrameVC", ViewKind::Menu, true},
    {"InitPatchTest", ViewKind::Menu, true},
};

// Rows 6 to 11 of kNamedViews are the knobs, so a knob's row minus this lands in rateKnobs 0 to 5;
// "delayTimeSyncedVC" at row 11 goes to rateKnobs[5]. Reordering the table must keep this value in
// step.
constexpr int kFirstRateKnobView = 6; // "LFO1RateVC": the six rate knobs follow in order

// Mouse buttons as the toolkit reports them: left, middle, right, fourth, fifth.
constexpr int32_t kAnyMouseButton = 0x30E;
// After masking, a press counts only when the left button is the sole masked button down; left
// held together with any other masked button gives another value and reads as not pressed.
constexpr int32_t kLeftMouseButton = 2;

} // namespace

// ---- UI thread ----

zarn::CSynthEditor::CSynthEditor(CVelmorSynthi& synth) : synth(synth) {}

// Only the custom-view message yields something, the new view; closing, timer and every other
// message return nullptr.
void* zarn::CSynthEditor::handleGuiMessage(GuiMessageRecord& record)
{
    switch (record.message)
    {
    case kGuiWillClose:
        // Nulls the view pointers so showPatchName, showsPatchName and later ticks see null and
        // leave the views alone.
        forgetEditorViews();
        return nullptr;
    case kGuiTimerPing:
        onEditorTimer();
        return nullptr;
    case kGuiCustomView:
        return makeEditorView(record);
    default:
        return nullptr;
    }
}

void zarn::CSynthEditor::showPatchName(const char* name)
{
    if (patchTextLabel != nullptr)
        patchTextLabel->setText(name);
}

// The matched row's position in kNamedViews decides which member keeps the view, so the table
// order is part of the logic. A null or unknown name makes nothing and returns nullptr.
VSTGUI::CView* zarn::CSynthEditor::makeEditorView(const GuiMessageRecord& record)
{
    if (record.customViewName == nullptr)
        return nullptr;
    const NamedView* named = nullptr;
    int index = 0;
    for (const NamedView& candidate : kNamedViews)
    {
        if (std::strcmp(candidate.name, record.customViewName) == 0)
        {
            named = &candidate;
            break;
        }
        // Counts the rows passed over, so after the break index is the matched row's position.
        ++index;
    }
    if (named == nullptr)
        return nullptr;

    const CRect rect(record.rectLeft, record.rectTop, record.rectRight, record.rectBottom);
    VSTGUI::CView* view = nullptr;
    switch (named->kind)
    {
    case ViewKind::Menu:
    {
        auto* menu = new COptionMenu(rect, record.controlListener, record.controlTag, nullptr, nullptr, 0);
        // Rows 0 to 4 are the tab controllers and map straight into tabControllerMenus; of the
        // other menu rows "getFrameVC" is kept as frameMenu and "InitPatchTest", the only one
        // left, as initPatchTestMenu.
        if (index < kTabControllerCount)
            tabControllerMenus[index] = menu;
        else if (std::strcmp(named->name, "getFrameVC") == 0)
            frameMenu = menu;
        else
            initPatchTestMenu = menu;
        view = menu;
        break;
    }
    case ViewKind::Label:
    {
        auto* label = new CTextLabel(rect, nullptr, nullptr, 0);
        // The two label rows are told apart by name; the other one, "globalValueTagVC", becomes
        // the value read-out label.
        if (std::strcmp(named->name, "PatchTextLabel") == 0)
        {
            patchTextLabel = label;
            label->setTransparency(true);
            label->setFontColor(VSTGUI::CColor(45, 165, 210, 255));
            label->setFont(VSTGUI::kNormalFont);
            label->setText("init Patch");
        }
        else
        {
            // Opaque and hidden until showPublishedState has a report for the current press.
            valueLabel = label;
            label->setTransparency(false);
            label->setFont(VSTGUI::kNormalFont);
            label->setText("ShowValue");
            label->setVisible(false);
            VSTGUI::CBitmap* background =
                guiHelper.createBitmap(VSTGUI::CResourceDescription("labelBackground.png"));
            label->setBackground(background);
            background->forget(); // the label holds its own reference
            label->setWantsFocus(true);
        }
        view = label;
        break;
    }
    case ViewKind::Knob:
    {
        // The record's own bitmap, which may be null; the forget below checks for that.
        VSTGUI::CBitmap* background = guiHelper.createBackgroundBitmap(&record);
        auto* knob = new CAnimKnob(rect, record.controlListener, record.controlTag, record.subPixmaps,
                                   VSTGUI::CCoord(record.heightOfOneImage), background, VSTGUI::CPoint(0, 0));
        if (background != nullptr)
            background->forget(); // the knob holds its own reference
        rateKnobs[index - kFirstRateKnobView] = knob;
        view = knob;
        break;
    }
    }
    // Menus and knobs flagged hidden start invisible; the rate knobs' visibility is then reset on
    // each tick from the engine's published flags.
    if (named->hidden && named->kind != ViewKind::Label)
        view->setVisible(false);
    return view;
}

// Runs the font cleanup once for each of the two labels that had been made, then nulls every view
// pointer.
void zarn::CSynthEditor::forgetEditorViews()
{
    for (auto*& menu : tabControllerMenus)
        menu = nullptr;
    if (patchTextLabel != nullptr)
        VSTGUI::CFontDesc::cleanup();
    patchTextLabel = nullptr;
    for (auto*& knob : rateKnobs)
        knob = nullptr;
    if (valueLabel != nullptr)
        VSTGUI::CFontDesc::cleanup();
    valueLabel = nullptr;
    frameMenu = nullptr;
    initPatchTestMenu = nullptr;
    // the next editor starts from the engine's current state
    editorStateSerial = 0;
}

// The order matters for the read-out: a new press seen by followMouseForReadout only places the
// hidden label and stores a selection, and showPublishedState shows it on a later tick, once the
// engine's report carries that same selection.
void zarn::CSynthEditor::onEditorTimer()
{
    runRequestedDialogs();
    showPublishedState();
    followMouseForReadout();
}

void zarn::CSynthEditor::showPublishedState()
{
    // A false result leaves shownEditorState and every view as they were for this tick.
    if (!synth.readEditorState(shownEditorState, editorStateSerial))
        return;
    // Each knob row has its own flag, so the engine can swap a free knob for its synced twin;
    // knobs that were never made are skipped.
    for (int i = 0; i < kRateKnobCount; ++i)
        if (rateKnobs[i] != nullptr)
            rateKnobs[i]->setVisible(shownEditorState.rateKnobVisible[i]);

    // A report shows the label only while the press it answers is still held.
    const zarn::CEditorState::ValueReadout& report = shownEditorState.readout;
    const uint32_t selection = synth.readoutSelection.load(std::memory_order_relaxed);
    // Selection 0 means no read-out; a different nonzero value means the report answers an earlier
    // press, and a release stores 0. In each case the label keeps its current state.
    if (report.selection == 0 || report.selection != selection || valueLabel == nullptr ||
        frameMenu == nullptr || frameMenu->getFrame() == nullptr)
        return;
    char text[64];
    // Hidden first, so a value that fails to format leaves the label hidden rather than showing
    // older text.
    valueLabel->setVisible(false);
    if (!zarn::readout::formatValue(text, sizeof text, report.kind, report.value, report.index, report.unit,
                                    report.precision))
        return;
    valueLabel->setText(text);
    valueLabel->setVisible(true);
}

// Acts on edges using mouseButtonWasDown: tick 1 pressed after up calls showValueAtClick, tick 2
// still pressed does nothing, tick 3 released clears the selection to 0 and hides the label.
void zarn::CSynthEditor::followMouseForReadout()
{
    if (frameMenu == nullptr || frameMenu->getFrame() == nullptr)
        return;
    VSTGUI::CFrame* frame = frameMenu->getFrame();
    const bool pressed = (frame->getCurrentMouseButtons() & kAnyMouseButton) == kLeftMouseButton;
    if (pressed && !mouseButtonWasDown)
    {
        VSTGUI::CPoint where;
        frame->getCurrentMouseLocation(where);
        // frameToLocal turns the frame's reported position into the editor pixels that findRow
        // expects.
        frame->frameToLocal(where);
        showValueAtClick(int(where.x), int(where.y));
    }
    else if (!pressed && synth.readoutSelection.load(std::memory_order_relaxed) != 0)
    {
        // Zero tells the engine no read-out is wanted; a report already published then no longer
        // matches in showPublishedState.
        synth.readoutSelection.store(0, std::memory_order_release);
        if (valueLabel != nullptr)
            valueLabel->setVisible(false);
    }
    mouseButtonWasDown = pressed;
    // While a selection stands the frame is marked dirty on every tick so the label keeps
    // redrawing.
    if (synth.readoutSelection.load(std::memory_order_relaxed) != 0 && frameMenu != nullptr &&
        frameMenu->getFrame() != nullptr)
        frameMenu->getFrame()->setDirty(true);
}

// Hit-tests against the switches from the last published state, so controls are matched as the
// engine last reported them.
void zarn::CSynthEditor::showValueAtClick(int x, int y)
{
    const zarn::readout::Switches& switches = shownEditorState.switches;
    const int row = zarn::readout::findRow(x, y, switches);
    int anchorX = 0;
    int anchorY = 0;
    // A negative row means no control under the click and leaves the selection as it was.
    if (row >= 0)
    {
        const zarn::readout::Row& box = zarn::readout::rows()[row];
        anchorX = box.anchorX;
        anchorY = box.anchorY;
        // a new press number, never 0 (which means no read-out)
        if (++readoutPresses >= UINT32_MAX / CVelmorSynthi::kReadoutRowSlots)
            readoutPresses = 1;
        // The selection packs press and row: press 3 on row 7 gives 3 * kReadoutRowSlots + 7.
        // Wrapping the press below UINT32_MAX / kReadoutRowSlots keeps the product within
        // uint32_t, and the fresh press number makes a second click on the same row differ from
        // the first, so a report for the older press cannot match.
        synth.readoutSelection.store(readoutPresses * CVelmorSynthi::kReadoutRowSlots + uint32_t(row),
                                     std::memory_order_release);
    }
    if (synth.readoutSelection.load(std::memory_order_relaxed) == 0 || frameMenu == nullptr ||
        frameMenu->getFrame() == nullptr || valueLabel == nullptr)
        return;
    const zarn::readout::Rect rect = zarn::readout::labelRect(anchorX, anchorY);
    // When no colour comes back the label keeps its previous font colour.
    if (const auto colour = zarn::readout::labelColour(x, y, switches))
        valueLabel->setFontColor(VSTGUI::CColor(colour->red, colour->green, colour->blue, colour->alpha));
    // Placed but kept hidden; showPublishedState shows it once the matching report arrives.
    valueLabel->setVisible(false);
    valueLabel->setViewSize(CRect(rect.left, rect.top, rect.right, rect.bottom), true);
}
