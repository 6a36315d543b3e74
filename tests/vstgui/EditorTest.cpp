/*
 * Drives the fixture editor through a headless image window and checks both what it draws and what
 * it sends to the host. Most tests build an EditorFixture, then act through window clicks, drags
 * and keys, or through controller->setParamNormalized as if the host had changed a value. They
 * then call tick(), since redraws, page switches and popup closing wait for the idle timer. Host
 * traffic is read back through handler.summary(). Two tests install a fake clock with
 * UIViewSwitchContainer::setClock and put it back with setClock(nullptr) at their end, because
 * that clock is shared by every later container.
 */
#include "EditorFixture.h"
#include "Harness.h"

#include "vstgui/Log.h"
#include "vstgui/UIViewSwitchContainer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <utility>

using namespace VSTGUI;
using zarn::test::EditorFixture;

TEST(Editor, OpensTheTemplateAtItsSizeAndDraws)
{
    EditorFixture f;
    ASSERT_TRUE(f.opened);
    Steinberg::ViewRect rect{};
    f.editor->getSize(&rect);
    EXPECT_EQ(rect.right - rect.left, 300);
    EXPECT_EQ(rect.bottom - rect.top, 200);
    // Half of 300 x 200 is 30000: at least that many pixels must have been drawn non-blank.
    EXPECT_GT(f.window->countNonBlankPixels(), 300 * 200 / 2);
    EXPECT_EQ(f.controller->events, std::vector<std::string>{"didOpen"});
    // Custom views are asked for in description order; the pad's sub-controller by name.
    EXPECT_EQ(f.controller->customViewNames, (std::vector<std::string>{"ResKnob", "UnansweredKnob"}));
    EXPECT_EQ(f.controller->subControllerNames, std::vector<std::string>{"Pad"});
}

// The custom knob was made 1 x 1 at the origin. Once built, it must have the node's origin (60,
// 10) and size 40, giving CRect(60, 10, 100, 50), plus tag 1 from "Res", the editor as listener
// and a binding for parameter 1.
TEST(Editor, CustomViewTakesTheNodesAttributesAndBinding)
{
    EditorFixture f;
    ASSERT_NE(f.controller->customKnob, nullptr);
    EXPECT_EQ(f.controller->customKnob->getViewSize(), CRect(60, 10, 100, 50));
    EXPECT_EQ(f.controller->customKnob->getTag(), 1);
    EXPECT_EQ(f.controller->customKnob->getListener(), static_cast<CControlListener*>(f.editor));
    EXPECT_NE(f.editor->getParameterChangeListener(1), nullptr);
    // The unanswered name gets the node's own class, without its missing image.
    auto* plain = f.viewAt<CAnimKnob>(130, 30);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(plain->getBackground(), nullptr);
    EXPECT_FALSE(plain->getBackground()->isLoaded());
}

// In linear mode, a press and release at the Cutoff knob's centre with no movement sends no
// perform.
TEST(Editor, LinearKnobClickWithoutMovementSendsOnlyBeginAndEnd)
{
    EditorFixture f;
    f.window->click(30, 30);
    EXPECT_EQ(f.controller->handler.summary(), "begin 0, end 0");
}

TEST(Editor, KnobDragEditsTheParameterAndKeepsTheOtherControlInStep)
{
    EditorFixture f;
    // A 20-pixel upward drag in 4 steps. The several performs fold into one entry in the summary.
    f.window->drag(30, 30, 30, 10, 4);
    EXPECT_EQ(f.controller->handler.summary(), "begin 0, perform 0, end 0");
    const double value = f.controller->getParamNormalized(0);
    // 20 / 200 = 0.1: the expectation means each pixel of upward movement counts as 1/200 of the
    // range.
    EXPECT_NEAR(value, 20. / 200., 1e-6);
    EXPECT_NEAR(f.controller->handler.values.back(), value, 1e-9);
    // The second Cutoff knob, at x 110 to 150, must show the same value without being touched.
    auto* twin = f.viewAt<CAnimKnob>(130, 30);
    ASSERT_NE(twin, nullptr);
    EXPECT_NEAR(twin->getValue(), value, 1e-6);
}

TEST(Editor, HostParameterChangeMovesControlsAndRedrawsOnTheNextTick)
{
    EditorFixture f;
    // The first tick flushes whatever opening left dirty; draws is the baseline after it.
    f.tick();
    const int draws = f.window->flushCount();
    f.tick();
    EXPECT_EQ(f.window->flushCount(), draws) << "a tick with nothing dirty draws nothing";
    f.controller->setParamNormalized(0, 0.75);
    auto* knob = f.viewAt<CAnimKnob>(30, 30);
    ASSERT_NE(knob, nullptr);
    // The host's value reaches the knob at once, while drawing waits for the next tick, which must
    // flush exactly once.
    EXPECT_FLOAT_EQ(knob->getValue(), 0.75f);
    f.tick();
    EXPECT_EQ(f.window->flushCount(), draws + 1);
    EXPECT_TRUE(f.controller->handler.calls.empty()) << "the host's own change is not echoed back";
}

TEST(Editor, OptionMenuListsTheItemsAndAChoiceIsOneEdit)
{
    EditorFixture f;
    auto* menu = f.viewAt<COptionMenu>(20, 70);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->getNbEntries(), 3);
    // The menu at (20, 70) lies within 10..90 x 60..80, and its entries are the Type strings.
    EXPECT_STREQ(menu->getEntry(2), "Noise");
    f.window->click(20, 70);
    ASSERT_EQ(f.window->openPopups().size(), 1u);
    zarn::toolkit::ImageWindow* popup = f.window->openPopups()[0];
    // 80 is the menu's bottom edge (origin 60 plus height 20), so the popup opens directly below
    // it.
    EXPECT_EQ(popup->popupY(), 80);
    EXPECT_GT(popup->countNonBlankPixels(), 0);
    const int popupDraws = popup->flushCount();
    // 1.5 entry heights is the middle of the second row; the click at 2.5 lands on the third row,
    // "Noise".
    popup->mouseMove(10, 1.5 * COptionMenu::kPopupEntryHeight);
    f.tick();
    EXPECT_EQ(popup->flushCount(), popupDraws + 1) << "the row under the pointer is highlighted";
    popup->click(10, 2.5 * COptionMenu::kPopupEntryHeight);
    EXPECT_EQ(f.controller->handler.summary(), "begin 2, perform 2, end 2");
    // Index 2 of three items normalizes to 2 / (3 - 1) = 1.0.
    EXPECT_DOUBLE_EQ(f.controller->getParamNormalized(2), 1.0);
    f.tick();
    EXPECT_TRUE(f.window->openPopups().empty()) << "the popup closes at the next tick";
}

TEST(Editor, SwitchContainerFollowsItsSiblingControl)
{
    EditorFixture f;
    // (160, 100) lies inside page A's slider (x 155 to 245, y 90 to 110). Its parent is the page,
    // and the page's parent is the switch container.
    auto* container = dynamic_cast<UIViewSwitchContainer*>(
        f.frame()->getViewAt(CPoint(160, 100), true)->getParentView()->getParentView());
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->getCurrentViewIndex(), 0);
    // (160, 65) falls in the page's label row, which runs from y 60 to 76.
    auto* label = f.viewAt<CTextLabel>(160, 65);
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->getText(), "A");
    // A change from the host: the button follows the parameter, the page changes at the tick.
    f.controller->setParamNormalized(5, 1.0);
    EXPECT_EQ(container->getCurrentViewIndex(), 0);
    f.tick();
    EXPECT_EQ(container->getCurrentViewIndex(), 1);
    label = f.viewAt<CTextLabel>(160, 65);
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->getText(), "B");
    // The user's click on the switch button switches back.
    f.window->click(130, 70);
    f.tick();
    EXPECT_EQ(container->getCurrentViewIndex(), 0);
}

namespace {

// Shared fake time: the tests set it, and SlowToDraw and SlowPages move it forward.
UIViewSwitchContainer::TimePoint fakeNow{};
UIViewSwitchContainer::TimePoint readFakeClock()
{
    return fakeNow;
}

// The blue of page A's background is 0x30, of page B's 0x60.
int pageBlue(const EditorFixture& f)
{
    // (200, 82) is inside the switch container, below page A's label and above its slider, so it
    // shows only the page background. The low byte is read as blue.
    return static_cast<int>(f.window->pixel(200, 82) & 0xFF);
}

} // namespace

// The description asks for 200 ms: the old page fades out over the new one on the idle ticks,
// while the new page's controls are there from the first tick.
TEST(Editor, PageSwitchFadesOverTheAnimationTime)
{
    // The clock is installed before the fixture, so the container reads fake time from the moment
    // it is built.
    UIViewSwitchContainer::setClock(&readFakeClock);
    EditorFixture f;
    auto* container = dynamic_cast<UIViewSwitchContainer*>(
        f.frame()->getViewAt(CPoint(160, 100), true)->getParentView()->getParentView());
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(container->getAnimationTime(), 200);
    f.tick();
    EXPECT_EQ(pageBlue(f), 0x30);

    f.controller->setParamNormalized(5, 1.0);
    f.tick();
    EXPECT_EQ(container->getCurrentViewIndex(), 1);
    auto* label = f.viewAt<CTextLabel>(160, 65);
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->getText(), "B") << "the new page's views are in place at once";
    EXPECT_TRUE(container->isFading());
    EXPECT_EQ(pageBlue(f), 0x30) << "the fade starts from the old page";

    // From 0x30 to 0x60 is 48 steps of blue. A linear fade gives 0x3c at 50 ms, 0x48 at 100, 0x54
    // at 150 and 0x60 at 200; each window allows a few steps of slack around these.
    const struct
    {
        int ms;
        int minBlue;
        int maxBlue;
    } steps[] = {{50, 0x33, 0x3d}, {100, 0x44, 0x4c}, {150, 0x53, 0x5b}, {200, 0x60, 0x60}};
    // Each step is an offset from the time of the switching tick, not from the previous step.
    const auto start = fakeNow;
    for (const auto& step : steps)
    {
        fakeNow = start + std::chrono::milliseconds(step.ms);
        f.tick();
        EXPECT_GE(pageBlue(f), step.minBlue) << step.ms;
        EXPECT_LE(pageBlue(f), step.maxBlue) << step.ms;
    }
    EXPECT_FALSE(container->isFading());

    // Without an animation time the page is replaced at once.
    container->setAnimationTime(0);
    f.controller->setParamNormalized(5, 0.0);
    f.tick();
    EXPECT_FALSE(container->isFading());
    EXPECT_EQ(pageBlue(f), 0x30);
    // Puts back the real clock, which is shared by containers in every later test.
    UIViewSwitchContainer::setClock(nullptr);
}

namespace {

// A view whose first draw takes the fake clock forward.
class SlowToDraw : public CView
{
public:
    SlowToDraw(const CRect& size, int milliseconds) : CView(size), milliseconds(milliseconds) {}
    void draw(CDrawContext*) override
    {
        // std::exchange leaves 0 behind, so only the first draw moves the clock.
        fakeNow += std::chrono::milliseconds(std::exchange(milliseconds, 0));
        setDirty(false);
    }

private:
    int milliseconds;
};

// Pages of one colour each (blue 0x30, then 0x60) that take the fake clock forward while they
// are built or first drawn, as a loaded machine does on a page type's first appearance.
class SlowPages : public IViewSwitchController
{
public:
    SlowPages(int buildMs, int drawMs) : buildMs(buildMs), drawMs(drawMs) {}
    void switchContainerAttached() override {}
    void switchContainerRemoved() override {}
    // Page 0 costs no time. Any later page adds buildMs while it is built and holds a SlowToDraw
    // that adds drawMs on its first draw.
    CView* createViewForIndex(int32_t index) override
    {
        auto* page = new CViewContainer(CRect(0, 0, 100, 60));
        page->setBackgroundColor(CColor(0, 0, index == 0 ? 0x30 : 0x60));
        if (index > 0)
        {
            fakeNow += std::chrono::milliseconds(buildMs);
            page->addView(new SlowToDraw(CRect(0, 0, 10, 10), drawMs));
        }
        return page;
    }

private:
    int buildMs;
    int drawMs;
};

} // namespace

// The new page's first frame comes 300 ms after the switch, later than the fade would end if it
// were timed from the switch: the fade is timed from that first frame, which shows the old page
// whole, and runs its 200 ms from there.
TEST(Editor, PageFadeRunsItsTimeFromTheFirstFrameDrawn)
{
    UIViewSwitchContainer::setClock(&readFakeClock);
    const struct
    {
        const char* slow;
        int buildMs;
        int drawMs;
    } cases[] = {{"building the page", 300, 0}, {"drawing the page", 0, 300}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.slow);
        zarn::test::FrameFixture f(100, 60);
        auto* container = new UIViewSwitchContainer(CRect(0, 0, 100, 60));
        container->setController(new SlowPages(c.buildMs, c.drawMs));
        container->setAnimationTime(200);
        f.frame->addView(container);
        container->setCurrentViewIndex(0);
        f.tick();
        auto blue = [&] {
            // (50, 40) is inside the page but outside SlowToDraw's 10 x 10 corner, so it reads the
            // page background.
            return static_cast<int>(f.window.pixel(50, 40) & 0xFF);
        };
        EXPECT_EQ(blue(), 0x30);

        container->requestViewIndex(1);
        f.tick();
        EXPECT_TRUE(container->isFading());
        EXPECT_EQ(blue(), 0x30) << "the first frame shows the old page whole";
        // Times after this are measured from the first frame. At +100 ms the blue should be near
        // the midpoint 0x48, and at +200 ms the fade is over.
        const auto firstFrame = fakeNow;
        fakeNow = firstFrame + std::chrono::milliseconds(100);
        f.tick();
        EXPECT_GE(blue(), 0x44);
        EXPECT_LE(blue(), 0x4c);
        fakeNow = firstFrame + std::chrono::milliseconds(200);
        f.tick();
        EXPECT_FALSE(container->isFading());
        EXPECT_EQ(blue(), 0x60);
    }
    UIViewSwitchContainer::setClock(nullptr);
}

TEST(Editor, PageSliderEditsItsParameterAndLeavesItsBindingWhenThePageGoes)
{
    EditorFixture f;
    // From (160, 100) to (200, 100) stays on page A's slider, which is bound to Res.
    f.window->drag(160, 100, 200, 100);
    EXPECT_EQ(f.controller->handler.summary(), "begin 1, perform 1, end 1");
    ParameterChangeListener* binding = f.editor->getParameterChangeListener(1);
    ASSERT_NE(binding, nullptr);
    // The three controls are the ResKnob, the text edit and page A's slider. Page B has no slider,
    // so two remain.
    EXPECT_EQ(binding->getControls().size(), 3u);
    f.controller->setParamNormalized(5, 1.0);
    f.tick();
    EXPECT_EQ(binding->getControls().size(), 2u);
}

TEST(Editor, PadDragIsOneGroupEditOfXAndY)
{
    EditorFixture f;
    // From near the pad's top-left corner to its bottom-right corner (10..110 x 100..190). X ends
    // at 1 and Y at 0, so parameter Y runs opposite to screen y.
    f.window->drag(20, 110, 110, 190, 3);
    const std::string summary = f.controller->handler.summary();
    // rfind with start position 0 tests that the summary begins with this text.
    EXPECT_EQ(summary.rfind("group, begin 3, begin 4, ", 0), 0u) << summary;
    EXPECT_NE(summary.find("end 3, end 4, finish"), std::string::npos) << summary;
    EXPECT_NEAR(f.controller->getParamNormalized(3), 1.0, 0.002);
    EXPECT_NEAR(f.controller->getParamNormalized(4), 0.0, 0.002);
    // And the host's change moves the pad.
    f.controller->setParamNormalized(3, 0.25);
    f.controller->setParamNormalized(4, 0.75);
    auto* pad = f.viewAt<CXYPad>(50, 150);
    ASSERT_NE(pad, nullptr);
    float x = 0, y = 0;
    // calculateXY unpacks the pad's single value into its two axes. Y has a looser tolerance than
    // X.
    CXYPad::calculateXY(pad->getValue(), x, y);
    EXPECT_FLOAT_EQ(x, 0.25f);
    EXPECT_NEAR(y, 0.75f, 0.0003f);
}

TEST(Editor, CloseTellsTheDelegateFirstAndReopenBuildsAgain)
{
    EditorFixture f;
    f.editor->closeWindow();
    // The delegate is told before the frame and the parameter bindings are dropped.
    EXPECT_EQ(f.controller->events, (std::vector<std::string>{"didOpen", "willClose"}));
    EXPECT_EQ(f.editor->getFrame(), nullptr);
    EXPECT_EQ(f.editor->getParameterChangeListener(0), nullptr);
    for (int round = 0; round < 10; ++round)
    {
        auto window = std::make_unique<zarn::toolkit::ImageWindow>(300, 200);
        window->setListener(&f.editor->windowListener());
        ASSERT_TRUE(f.editor->openInWindow(std::move(window)));
        f.editor->closeWindow();
    }
    // One didOpen and one willClose from the fixture, plus two for each of the 10 rounds: 2 + 20 =
    // 22.
    EXPECT_EQ(f.controller->events.size(), 22u);
}

TEST(Editor, RebuildRequestRunsAtTheNextTick)
{
    EditorFixture f;
    // A mark on the old tree that a fresh build from the template does not carry.
    f.frame()->getView(0)->setMouseEnabled(false);
    f.editor->requestRecreateView();
    EXPECT_TRUE(f.editor->isRecreateViewPending());
    // Only the timer message runs the pending rebuild; any other message leaves it waiting.
    EXPECT_EQ(f.editor->notify(nullptr, "another message"), kMessageUnknown);
    EXPECT_TRUE(f.editor->isRecreateViewPending());
    EXPECT_EQ(f.editor->notify(nullptr, CVSTGUITimer::kMsgTimer), kMessageNotified);
    EXPECT_FALSE(f.editor->isRecreateViewPending());
    EXPECT_TRUE(f.frame()->getView(0)->getMouseEnabled());
    EXPECT_EQ(f.frame()->getNbViews(), 1);
}

TEST(Editor, KnobModeFollowsTheHostAndFallsBackToCircular)
{
    EditorFixture f;
    const struct
    {
        Steinberg::Vst::KnobMode host;
        int32_t expected;
    } cases[] = {{Steinberg::Vst::kCircularMode, kCircularMode},
                 {Steinberg::Vst::kRelativCircularMode, kRelativCircularMode},
                 {Steinberg::Vst::kLinearMode, kLinearMode},
                 {7, kCircularMode}};
    for (const auto& c : cases)
    {
        f.controller->setKnobMode(c.host);
        EXPECT_EQ(f.editor->getKnobMode(), c.expected) << c.host;
    }
}

// Covers two failures: a missing file and a template name that the description lacks. With no
// fixture, everything is released by hand, the editors before their controller.
TEST(Editor, MissingDescriptionOpensNothing)
{
    zarn::test::ResourceFolder resources;
    auto* controller = new zarn::test::TestController;
    auto* editor = new VST3Editor(controller, "Editor", "absent.uidesc");
    zarn::toolkit::ImageWindow window(10, 10);
    EXPECT_FALSE(editor->open(window));
    auto* wrongTemplate = new VST3Editor(controller, "NoSuchTemplate", "fixture.uidesc");
    EXPECT_FALSE(wrongTemplate->open(window));
    wrongTemplate->release();
    editor->release();
    controller->release();
}

TEST(Editor, TextEditShowsTheParameterAndSendsWhatTheControllerCanRead)
{
    EditorFixture f;
    auto* edit = f.viewAt<CTextEdit>(240, 20);
    ASSERT_NE(edit, nullptr);
    f.controller->setParamNormalized(1, 0.25);
    // The text edit shows the value with four decimals.
    EXPECT_STREQ(edit->getText(), "0.2500");
    auto type = [&](const char* text) {
        f.window->click(240, 20);
        for (int i = 0; i < 10; ++i)
            f.window->key(0, 0xff08);
        for (const char* c = text; *c != '\0'; ++c)
            f.window->key(static_cast<uint32_t>(*c), static_cast<uint32_t>(*c));
        f.window->key(0, 0xff0d);
    };
    type("0.75");
    EXPECT_EQ(f.controller->handler.summary(), "begin 1, perform 1, end 1");
    EXPECT_DOUBLE_EQ(f.controller->getParamNormalized(1), 0.75);
    // Cleared so the next summary covers only the second entry.
    f.controller->handler.clear();
    type("loud");
    // Text that cannot be read as a number brackets a gesture with no perform. The value stays
    // 0.75, and the field shows it again.
    EXPECT_EQ(f.controller->handler.summary(), "begin 1, end 1") << "unreadable text sends no value";
    EXPECT_DOUBLE_EQ(f.controller->getParamNormalized(1), 0.75);
    EXPECT_STREQ(edit->getText(), "0.7500") << "the parameter's value shows again";
}

TEST(Editor, AControlThatGoesDuringADragEndsItsGesture)
{
    EditorFixture f;
    // The press starts a gesture on the Res slider of page A.
    f.window->mouseDown(160, 100); // the slider on page A
    f.window->mouseMove(180, 100);
    f.controller->setParamNormalized(5, 1.0); // the host switches the page under the pointer
    f.tick();
    const std::string summary = f.controller->handler.summary();
    EXPECT_EQ(summary.rfind("begin 1", 0), 0u) << summary;
    // The last five characters are "end 1": the gesture is closed when the page, and the slider
    // with it, is removed at the tick.
    EXPECT_EQ(summary.substr(summary.size() - 5), "end 1") << summary;
    f.window->mouseMove(200, 100);
    f.window->mouseUp(200, 100);
    // The later move and release must add nothing, since the control is gone.
    EXPECT_EQ(f.controller->handler.summary(), summary) << "nothing after the page went";
}

TEST(Editor, ARetaggedControlMovesToTheNewTagsBinding)
{
    EditorFixture f;
    auto* knob = f.viewAt<CAnimKnob>(30, 30); // on tag 0
    ASSERT_NE(knob, nullptr);
    // Changing the tag moves the knob from binding 0 to binding 3 straight away, with no tick.
    knob->setTag(3);
    EXPECT_FALSE(f.editor->getParameterChangeListener(0)->containsControl(knob));
    ASSERT_NE(f.editor->getParameterChangeListener(3), nullptr);
    EXPECT_TRUE(f.editor->getParameterChangeListener(3)->containsControl(knob));
    f.window->drag(30, 30, 30, 10);
    EXPECT_EQ(f.controller->handler.summary(), "begin 3, perform 3, end 3");
    // No parameter has id 999, so no binding is created, and the knob leaves binding 3.
    knob->setTag(999); // no parameter: unbound
    EXPECT_EQ(f.editor->getParameterChangeListener(999), nullptr);
    EXPECT_FALSE(f.editor->getParameterChangeListener(3)->containsControl(knob));
}
