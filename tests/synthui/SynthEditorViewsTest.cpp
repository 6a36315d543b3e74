// The synthesizer's GUI handler on a headless frame: the views it makes by name, what the
// close forgets, and the value read-out driven by a scripted mouse and the engine's updates.
#include "tests/synth/SynthTestSupport.h"
#include "tests/synthui/EditorViewNodes.h"
#include "vstgui/ImageWindow.h"
#include "vstgui/vstgui.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using VSTGUI::CAnimKnob;
using VSTGUI::COptionMenu;
using VSTGUI::CTextLabel;
using zarn::synthtest::customViewRequest;
using zarn::synthtest::EditorViewNode;
using zarn::synthtest::kEditorViewNodes;
using zarn::synthtest::NullListener;

// Each test gets a prepared synth with its editor attached, and an 810 by 560 frame opened on an
// image window of the same size. The tests move the mouse and press buttons by setting the
// window's state directly, then send a tick.
class EditorViews : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The synth is built before the editor is attached to it, because the attach call takes
        // the synth itself.
        synth = zarn::synthtest::makePreparedSynth();
        editor = &zarn::synthtest::attachEditor(*synth);
        frame = new VSTGUI::CFrame(VSTGUI::CRect(0, 0, 810, 560), nullptr);
        // The window is given the frame as its listener before the frame opens on it.
        window.setListener(frame);
        frame->open(&window);
    }
    void TearDown() override
    {
        // The close message goes first, so the editor drops its view pointers before the frame
        // that holds the views is closed.
        closeEditor();
        if (frame != nullptr)
            frame->close();
    }

    // Builds a custom-view request for the node, with the fixture's listener, and hands it to the
    // synth's GUI handler. The reply is the new view, or null when the name is not one the handler
    // makes.
    VSTGUI::CView* request(const EditorViewNode& node)
    {
        GuiMessageRecord record = customViewRequest(node, &listener);
        return static_cast<VSTGUI::CView*>(synth->handleGuiMessage(&record));
    }
    // Builds every view into the frame as the editor does when it opens.
    void openEditor()
    {
        // The tests rely on this table's order: entries 0 to 4 are the tab controller menus, entry
        // 7 is the patch text label, and entries 9 to 14 are the rate knobs.
        for (const EditorViewNode& node : kEditorViewNodes)
        {
            VSTGUI::CView* view = request(node);
            // A fatal assertion inside a void helper returns only from the helper. The calling
            // test then goes on with whatever views were already added.
            ASSERT_NE(view, nullptr) << node.name;
            // Once added, the views belong to the frame and are freed with it, not by the editor.
            frame->addView(view);
        }
    }
    // The editor's reply to this message clears every view pointer it holds, as
    // CloseForgetsEveryView checks.
    void closeEditor()
    {
        GuiMessageRecord record;
        record.message = kGuiWillClose;
        synth->handleGuiMessage(&record);
    }
    // Each timer ping is when the editor samples the window's mouse state and applies what the
    // engine has published since the last ping, so nothing a test sets shows until a tick.
    void tick()
    {
        GuiMessageRecord record;
        record.message = kGuiTimerPing;
        synth->handleGuiMessage(&record);
    }
    // The location is set before the buttons, so the next tick sees the left button down at this
    // point.
    void holdLeftAt(double x, double y)
    {
        window.setMouseLocation(x, y);
        window.setButtons(zarn::platform::kWindowLeftButton);
    }
    void release() { window.setButtons(0); }

    std::unique_ptr<CVelmorSynthi> synth;
    zarn::CSynthEditor* editor = nullptr;
    // Every requested view is given this listener; the rate knob checks compare against its
    // address.
    NullListener listener;
    zarn::toolkit::ImageWindow window{810, 560};
    VSTGUI::CFrame* frame = nullptr;
};

// The views are checked straight after they are built, before any tick, so the visibility seen
// here is what the views start with.
TEST_F(EditorViews, EachNameGivesItsViewAndPointer)
{
    openEditor();
    for (int i = 0; i < 5; ++i)
    {
        ASSERT_NE(editor->tabControllerMenus[i], nullptr);
        EXPECT_FALSE(editor->tabControllerMenus[i]->isVisible());
        // The five tab menus take their tags from the first five table entries, in order.
        EXPECT_EQ(editor->tabControllerMenus[i]->getTag(), kEditorViewNodes[i].tag);
    }
    ASSERT_NE(editor->frameMenu, nullptr);
    EXPECT_FALSE(editor->frameMenu->isVisible());
    ASSERT_NE(editor->initPatchTestMenu, nullptr);
    EXPECT_FALSE(editor->initPatchTestMenu->isVisible());
    ASSERT_NE(editor->patchTextLabel, nullptr);
    EXPECT_TRUE(editor->patchTextLabel->isVisible());
    EXPECT_STREQ(editor->patchTextLabel->getText(), "init Patch");
    ASSERT_NE(editor->valueLabel, nullptr);
    EXPECT_FALSE(editor->valueLabel->isVisible());
    EXPECT_STREQ(editor->valueLabel->getText(), "ShowValue");
    // The six rate knobs come from table entries 9 to 14, and each strip has 120 frames.
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_NE(editor->rateKnobs[i], nullptr);
        EXPECT_EQ(editor->rateKnobs[i]->isVisible(), i % 2 == 0); // the synced ones start hidden
        EXPECT_EQ(editor->rateKnobs[i]->getTag(), kEditorViewNodes[9 + i].tag);
        EXPECT_EQ(editor->rateKnobs[i]->getListener(), &listener);
        EXPECT_EQ(editor->rateKnobs[i]->getNumSubPixmaps(), 120);
    }
}

TEST_F(EditorViews, CreatingReferencesAreGivenUp)
{
    openEditor();
    // the views hold the only references to the backgrounds they were given
    ASSERT_NE(editor->valueLabel->getBackground(), nullptr);
    // A count of 1 means the view holds the only reference to its background.
    EXPECT_EQ(editor->valueLabel->getBackground()->getNbReference(), 1);
    ASSERT_NE(editor->rateKnobs[0]->getBackground(), nullptr);
    EXPECT_EQ(editor->rateKnobs[0]->getBackground()->getNbReference(), 1);
}

// Near-misses also make nothing: an unhandled name, a different case, a trailing space, an empty
// name, or a name the handler does not build. No editor pointer is set by any of them.
TEST_F(EditorViews, OtherNamesAndMessagesMakeNothing)
{
    for (const char* name :
         {"Mod1Knob", "Mod4Knob", "patchtextlabel", "PatchTextLabel ", "", "ZimbKickButton"})
    {
        EditorViewNode node{name, 1, 0, 0, 10, 10, ""};
        EXPECT_EQ(request(node), nullptr) << name;
    }
    // openEditor was never called here, so the only requests made are the unknown names above.
    EXPECT_EQ(editor->patchTextLabel, nullptr);
    EXPECT_EQ(synth->handleGuiMessage(nullptr), nullptr);
    // Codes the handler does not act on return null and leave the reply flag as the caller set it.
    for (uint32_t code : {0u, 4u, 6u, 7u, 8u, 1000u})
    {
        GuiMessageRecord record;
        record.message = code;
        record.replyFlag = 1;
        EXPECT_EQ(synth->handleGuiMessage(&record), nullptr);
        EXPECT_EQ(record.replyFlag, 1);
    }
    // The own-editor query also returns null, but it clears the reply flag to 0.
    GuiMessageRecord ownEditor;
    ownEditor.message = kGuiHasOwnEditor;
    ownEditor.replyFlag = 1;
    EXPECT_EQ(synth->handleGuiMessage(&ownEditor), nullptr);
    EXPECT_EQ(ownEditor.replyFlag, 0);
}

// Requesting entry 7 twice builds two labels. The editor keeps a pointer only to the later one.
TEST_F(EditorViews, ASecondViewOfANameReplacesThePointer)
{
    auto* first = static_cast<CTextLabel*>(request(kEditorViewNodes[7]));
    auto* second = static_cast<CTextLabel*>(request(kEditorViewNodes[7]));
    EXPECT_EQ(editor->patchTextLabel, second);
    EXPECT_NE(first, second);
    // Neither label was added to a frame, so the test releases both itself.
    first->forget();
    second->forget();
}

TEST_F(EditorViews, CloseForgetsEveryView)
{
    openEditor();
    closeEditor();
    for (auto* menu : editor->tabControllerMenus)
        EXPECT_EQ(menu, nullptr);
    for (auto* knob : editor->rateKnobs)
        EXPECT_EQ(knob, nullptr);
    EXPECT_EQ(editor->patchTextLabel, nullptr);
    EXPECT_EQ(editor->valueLabel, nullptr);
    EXPECT_EQ(editor->frameMenu, nullptr);
    EXPECT_EQ(editor->initPatchTestMenu, nullptr);
    // the views are the frame's: ticks after the close leave them alone
    holdLeftAt(759, 500);
    tick();
    // Even with the left button held over the master knob, no selection is made once the editor is
    // closed.
    EXPECT_EQ(synth->readoutSelection.load(), 0u);
}

TEST_F(EditorViews, HeldKnobShowsItsValueOnceItChangesAndReleaseHidesIt)
{
    openEditor();
    // The first tick happens with no button down, so the press below is seen as a new press on the
    // next tick.
    tick();
    holdLeftAt(759, 500); // the master knob
    tick();
    EXPECT_NE(synth->readoutSelection.load(), 0u);
    EXPECT_FALSE(editor->valueLabel->isVisible());
    const VSTGUI::CRect placed = editor->valueLabel->getViewSize();
    // The value label is a 60 by 20 rectangle whose top-left corner is 30 pixels left of and 51
    // above the press at (759, 500).
    EXPECT_EQ(placed, VSTGUI::CRect(729, 449, 789, 469));
    tick();
    EXPECT_FALSE(editor->valueLabel->isVisible()) << "a press alone shows nothing";

    // Setting the value and reporting control 118 is how the engine announces a change; the label
    // appears on the next tick.
    synth->masterVoldB = -3.0;
    synth->onControlChange(118);
    tick();
    EXPECT_TRUE(editor->valueLabel->isVisible());
    EXPECT_STREQ(editor->valueLabel->getText(), "-3dB");
    EXPECT_EQ(editor->valueLabel->getFontColor(), VSTGUI::CColor(45, 165, 210, 255));

    synth->masterVoldB = -12.25;
    synth->onControlChange(118);
    tick();
    // -12.25 is shown to one decimal as -12.3, while the whole value -3 above was shown with no
    // decimals.
    EXPECT_STREQ(editor->valueLabel->getText(), "-12.3dB");

    release();
    tick();
    EXPECT_FALSE(editor->valueLabel->isVisible());
    // A release clears the selection as well as hiding the label.
    EXPECT_EQ(synth->readoutSelection.load(), 0u);
    // an update after the release shows nothing
    synth->onControlChange(118);
    tick();
    EXPECT_FALSE(editor->valueLabel->isVisible());
}

// The update is reported while the first press is held but is not read before the release. The
// next press on the same knob must not show it.
TEST_F(EditorViews, AReportOfAnEarlierPressIsNotShown)
{
    openEditor();
    holdLeftAt(759, 500);
    tick();
    synth->onControlChange(118); // reported for this press, not yet read
    release();
    tick();
    holdLeftAt(759, 500); // a new press on the same knob
    tick();
    EXPECT_FALSE(editor->valueLabel->isVisible());
}

TEST_F(EditorViews, PressOnBackgroundOrWithAnotherButtonShowsNothing)
{
    openEditor();
    holdLeftAt(400, 150); // between the oscillator knobs
    tick();
    EXPECT_EQ(synth->readoutSelection.load(), 0u);
    release();
    tick();

    // The same knob that selected nothing after the background press now selects normally.
    holdLeftAt(759, 500);
    tick();
    EXPECT_NE(synth->readoutSelection.load(), 0u);
    window.setButtons(zarn::platform::kWindowLeftButton | zarn::platform::kWindowRightButton);
    tick(); // a second button counts as a release
    EXPECT_EQ(synth->readoutSelection.load(), 0u);
    window.setButtons(zarn::platform::kWindowLeftButton);
    tick(); // the left button alone again: a new press
    EXPECT_NE(synth->readoutSelection.load(), 0u);
}

// The oscillator types are published by applyAllControls and read on a tick, and a press uses the
// types from the last tick. With type 4, the point (395, 130) selects the modulation knob.
TEST_F(EditorViews, ThePressReadsTheTypesTheEngineLastPublished)
{
    openEditor();
    synth->osc2TypeEnum = 4; // FM: the modulation knob reads out, red
    synth->applyAllControls();
    tick();
    holdLeftAt(395, 130);
    tick();
    // Changing the amount and applying all controls counts as an update, so the held knob's value
    // appears.
    synth->osc2ModAmount = 0.25;
    synth->applyAllControls();
    tick();
    EXPECT_TRUE(editor->valueLabel->isVisible());
    EXPECT_STREQ(editor->valueLabel->getText(), "0.25");
    EXPECT_EQ(editor->valueLabel->getFontColor(), VSTGUI::CColor(187, 0, 0, 255));
    release();
    tick();

    // Once type 0 has been published, the same point selects nothing.
    synth->osc2TypeEnum = 0; // None: nothing there
    synth->applyAllControls();
    tick();
    holdLeftAt(395, 130);
    tick();
    EXPECT_EQ(synth->readoutSelection.load(), 0u);
}

// The rate knobs come in pairs: the even index is shown when its sync switch is off, and the odd
// index is shown when it is on. After the tick, pairs 0/1 and 4/5 swap their visibility, and pair
// 2/3 keeps the starting state.
TEST_F(EditorViews, RateKnobsFollowTheSyncSwitches)
{
    openEditor();
    synth->LFO1SyncEnum = 1;
    synth->delaySyncEnum = 1;
    synth->applyAllControls();
    tick();
    const bool expected[6] = {false, true, true, false, false, true};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(editor->rateKnobs[i]->isVisible(), expected[i]) << i;
}

TEST_F(EditorViews, ANewEditorGetsTheCurrentRateKnobs)
{
    openEditor();
    synth->LFO2SyncEnum = 1;
    synth->applyAllControls();
    tick();
    closeEditor();
    // The old views are removed from the frame before the second set is built, so the frame holds
    // only one set.
    frame->removeAll();
    openEditor();
    // The newly built knobs start from the default visibility. The current sync state reaches them
    // only on the first tick below.
    EXPECT_FALSE(editor->rateKnobs[3]->isVisible());
    tick();
    EXPECT_FALSE(editor->rateKnobs[2]->isVisible());
    EXPECT_TRUE(editor->rateKnobs[3]->isVisible());
}

} // namespace
