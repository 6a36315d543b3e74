// The synthesizer's GUI handler on a headless frame: the views it makes by name, what the
// close forgets, and the value read-out driven by a scripted mouse and the engine's updates.
#include "EditorViewNodes.h"
#include "SynthTestSupport.h"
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

// Each test gets a prepared synth and a headless 810 by 560 frame opened on an image window of the
// same size; the tests script that window's mouse position and buttons, and the synth's handler
// sees them only when a timer tick arrives.
class EditorViews : public ::testing::Test
{
protected:
    void SetUp() override
    {
        synth = zarn::synthtest::makePreparedSynth();
        frame = new VSTGUI::CFrame(VSTGUI::CRect(0, 0, 810, 560), nullptr);
        window.setListener(frame);
        frame->open(&window);
    }
    // The close message goes first, so the synth drops its view pointers before the frame closes
    // and releases the views it holds.
    void TearDown() override
    {
        closeEditor();
        if (frame != nullptr)
            frame->close();
    }

    // Asks the handler for a node's view with the null listener as the view's listener; null comes
    // back when the name makes nothing.
    VSTGUI::CView* request(const EditorViewNode& node)
    {
        GuiMessageRecord record = customViewRequest(node, &listener);
        return static_cast<VSTGUI::CView*>(synth->handleGuiMessage(&record));
    }
    // Builds every view into the frame as the editor does when it opens.
    void openEditor()
    {
        // An ASSERT failure here returns from openEditor only, and the calling test carries on
        // with the views added so far.
        for (const EditorViewNode& node : kEditorViewNodes)
        {
            VSTGUI::CView* view = request(node);
            ASSERT_NE(view, nullptr) << node.name;
            frame->addView(view);
        }
    }
    void closeEditor()
    {
        GuiMessageRecord record;
        record.message = kGuiWillClose;
        synth->handleGuiMessage(&record);
    }
    // Mouse polling, the value read-out and rate-knob visibility change only on a tick, so the
    // tests tick after each change they want to see.
    void tick()
    {
        GuiMessageRecord record;
        record.message = kGuiTimerPing;
        synth->handleGuiMessage(&record);
    }
    // The button stays held across ticks until release or another setButtons call.
    void holdLeftAt(double x, double y)
    {
        window.setMouseLocation(x, y);
        window.setButtons(zarn::platform::kWindowLeftButton);
    }
    void release() { window.setButtons(0); }

    std::unique_ptr<CVelmorSynthi> synth;
    NullListener listener;
    zarn::toolkit::ImageWindow window{810, 560};
    VSTGUI::CFrame* frame = nullptr;
};

// The node table's order shows here: the five tab menus come first, node 7 is the patch label, and
// the six rate knobs are nodes 9 to 14.
TEST_F(EditorViews, EachNameGivesItsViewAndPointer)
{
    openEditor();
    for (int i = 0; i < 5; ++i)
    {
        ASSERT_NE(synth->tabControllerMenus[i], nullptr);
        EXPECT_FALSE(synth->tabControllerMenus[i]->isVisible());
        EXPECT_EQ(synth->tabControllerMenus[i]->getTag(), kEditorViewNodes[i].tag);
    }
    ASSERT_NE(synth->frameMenu, nullptr);
    EXPECT_FALSE(synth->frameMenu->isVisible());
    ASSERT_NE(synth->initPatchTestMenu, nullptr);
    EXPECT_FALSE(synth->initPatchTestMenu->isVisible());
    ASSERT_NE(synth->patchTextLabel, nullptr);
    EXPECT_TRUE(synth->patchTextLabel->isVisible());
    EXPECT_STREQ(synth->patchTextLabel->getText(), "init Patch");
    ASSERT_NE(synth->valueLabel, nullptr);
    EXPECT_FALSE(synth->valueLabel->isVisible());
    EXPECT_STREQ(synth->valueLabel->getText(), "ShowValue");
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_NE(synth->rateKnobs[i], nullptr);
        // Even indices are the free-rate knobs and odd indices the synced ones.
        EXPECT_EQ(synth->rateKnobs[i]->isVisible(), i % 2 == 0); // the synced ones start hidden
        EXPECT_EQ(synth->rateKnobs[i]->getTag(), kEditorViewNodes[9 + i].tag);
        EXPECT_EQ(synth->rateKnobs[i]->getListener(), &listener);
        EXPECT_EQ(synth->rateKnobs[i]->getNumSubPixmaps(), 120);
    }
}

// With the views in the frame, a count of 1 means the handler kept none of its own references to
// the bitmaps it handed over.
TEST_F(EditorViews, CreatingReferencesAreGivenUp)
{
    openEditor();
    // the views hold the only references to the backgrounds they were given
    ASSERT_NE(synth->valueLabel->getBackground(), nullptr);
    EXPECT_EQ(synth->valueLabel->getBackground()->getNbReference(), 1);
    ASSERT_NE(synth->rateKnobs[0]->getBackground(), nullptr);
    EXPECT_EQ(synth->rateKnobs[0]->getBackground()->getNbReference(), 1);
}

TEST_F(EditorViews, OtherNamesAndMessagesMakeNothing)
{
    // Names match exactly, so a different case or a trailing space makes nothing, and so do names
    // of other views.
    for (const char* name :
         {"Mod1Knob", "Mod4Knob", "patchtextlabel", "PatchTextLabel ", "", "ZimbKickButton"})
    {
        EditorViewNode node{name, 1, 0, 0, 10, 10, ""};
        EXPECT_EQ(request(node), nullptr) << name;
    }
    EXPECT_EQ(synth->patchTextLabel, nullptr);
    EXPECT_EQ(synth->handleGuiMessage(nullptr), nullptr);
    // Unhandled codes return null and leave replyFlag as it was; only kGuiHasOwnEditor sets
    // replyFlag to 0.
    for (uint32_t code : {0u, 4u, 6u, 7u, 8u, 1000u})
    {
        GuiMessageRecord record;
        record.message = code;
        record.replyFlag = 1;
        EXPECT_EQ(synth->handleGuiMessage(&record), nullptr);
        EXPECT_EQ(record.replyFlag, 1);
    }
    GuiMessageRecord ownEditor;
    ownEditor.message = kGuiHasOwnEditor;
    ownEditor.replyFlag = 1;
    EXPECT_EQ(synth->handleGuiMessage(&ownEditor), nullptr);
    EXPECT_EQ(ownEditor.replyFlag, 0);
}

// Neither view goes into a frame, so the test releases both itself; the handler keeps a pointer
// only to the latest one.
TEST_F(EditorViews, ASecondViewOfANameReplacesThePointer)
{
    auto* first = static_cast<CTextLabel*>(request(kEditorViewNodes[7]));
    auto* second = static_cast<CTextLabel*>(request(kEditorViewNodes[7]));
    EXPECT_EQ(synth->patchTextLabel, second);
    EXPECT_NE(first, second);
    first->forget();
    second->forget();
}

TEST_F(EditorViews, CloseForgetsEveryView)
{
    openEditor();
    closeEditor();
    for (auto* menu : synth->tabControllerMenus)
        EXPECT_EQ(menu, nullptr);
    for (auto* knob : synth->rateKnobs)
        EXPECT_EQ(knob, nullptr);
    EXPECT_EQ(synth->patchTextLabel, nullptr);
    EXPECT_EQ(synth->valueLabel, nullptr);
    EXPECT_EQ(synth->frameMenu, nullptr);
    EXPECT_EQ(synth->initPatchTestMenu, nullptr);
    // the views are the frame's: ticks after the close leave them alone
    holdLeftAt(759, 500);
    tick();
    EXPECT_EQ(synth->readoutSelection.load(), 0u);
}

TEST_F(EditorViews, HeldKnobShowsItsValueOnceItChangesAndReleaseHidesIt)
{
    openEditor();
    tick();
    // The label's place is set at the press, but the label stays hidden until the engine reports a
    // changed value.
    holdLeftAt(759, 500); // the master knob
    tick();
    EXPECT_NE(synth->readoutSelection.load(), 0u);
    EXPECT_FALSE(synth->valueLabel->isVisible());
    const VSTGUI::CRect placed = synth->valueLabel->getViewSize();
    EXPECT_EQ(placed, VSTGUI::CRect(729, 449, 789, 469));
    tick();
    EXPECT_FALSE(synth->valueLabel->isVisible()) << "a press alone shows nothing";

    synth->masterVoldB = -3.0;
    // The value shows only after an update runs for the held knob and a tick follows it.
    synth->onControlChange(118);
    tick();
    EXPECT_TRUE(synth->valueLabel->isVisible());
    EXPECT_STREQ(synth->valueLabel->getText(), "-3dB");
    EXPECT_EQ(synth->valueLabel->getFontColor(), VSTGUI::CColor(45, 165, 210, 255));

    // -12.25 shows as -12.3dB, rounded to one decimal, while -3 shows with no decimal.
    synth->masterVoldB = -12.25;
    synth->onControlChange(118);
    tick();
    EXPECT_STREQ(synth->valueLabel->getText(), "-12.3dB");

    release();
    tick();
    EXPECT_FALSE(synth->valueLabel->isVisible());
    EXPECT_EQ(synth->readoutSelection.load(), 0u);
    // an update after the release shows nothing
    synth->onControlChange(118);
    tick();
    EXPECT_FALSE(synth->valueLabel->isVisible());
}

// The update reported during the first press is still unread when a new press begins on the same
// knob; the new press must not show it.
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
    EXPECT_FALSE(synth->valueLabel->isVisible());
}

TEST_F(EditorViews, PressOnBackgroundOrWithAnotherButtonShowsNothing)
{
    openEditor();
    // (400, 150) lies on no knob, so the press selects nothing.
    holdLeftAt(400, 150); // between the oscillator knobs
    tick();
    EXPECT_EQ(synth->readoutSelection.load(), 0u);
    release();
    tick();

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

// The press uses the oscillator types from the last update read at a tick, so each type change is
// applied and ticked before the press.
TEST_F(EditorViews, ThePressReadsTheTypesTheEngineLastPublished)
{
    openEditor();
    synth->osc2TypeEnum = 4; // FM: the modulation knob reads out, red
    synth->applyAllControls();
    tick();
    holdLeftAt(395, 130);
    tick();
    synth->osc2ModAmount = 0.25;
    synth->applyAllControls();
    tick();
    EXPECT_TRUE(synth->valueLabel->isVisible());
    EXPECT_STREQ(synth->valueLabel->getText(), "0.25");
    EXPECT_EQ(synth->valueLabel->getFontColor(), VSTGUI::CColor(187, 0, 0, 255));
    release();
    tick();

    synth->osc2TypeEnum = 0; // None: nothing there
    synth->applyAllControls();
    tick();
    holdLeftAt(395, 130);
    tick();
    EXPECT_EQ(synth->readoutSelection.load(), 0u);
}

// The rate knobs come in pairs of free and synced for LFO1, LFO2 and the delay. With LFO1 and the
// delay synced, pairs 0 and 2 show their synced knob, and LFO2 keeps its free knob at index 2.
TEST_F(EditorViews, RateKnobsFollowTheSyncSwitches)
{
    openEditor();
    synth->LFO1SyncEnum = 1;
    synth->delaySyncEnum = 1;
    synth->applyAllControls();
    tick();
    const bool expected[6] = {false, true, true, false, false, true};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(synth->rateKnobs[i]->isVisible(), expected[i]) << i;
}

// A reopened editor starts with the knobs in their start-up state: index 3 stays hidden until the
// first tick applies LFO2's sync.
TEST_F(EditorViews, ANewEditorGetsTheCurrentRateKnobs)
{
    openEditor();
    synth->LFO2SyncEnum = 1;
    synth->applyAllControls();
    tick();
    closeEditor();
    // The frame releases the old views before openEditor adds new ones under the same tags.
    frame->removeAll();
    openEditor();
    EXPECT_FALSE(synth->rateKnobs[3]->isVisible());
    tick();
    EXPECT_FALSE(synth->rateKnobs[2]->isVisible());
    EXPECT_TRUE(synth->rateKnobs[3]->isVisible());
}

} // namespace
