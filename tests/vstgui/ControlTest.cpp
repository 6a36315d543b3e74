/*
 * Exercises controls, the frame and several views. Most tests use a FrameFixture, which pairs a
 * frame with a scripted window that feeds it mouse, key and button state and counts flushes. Tests
 * drive input through that window, let drawing happen with tick, and then check control values,
 * the events a RecordingListener logs (read as kinds such as begin, change and end), and pixels
 * read back. Lone controls made without a frame cover value clamping, dirty state, edit nesting,
 * tag notices and knob frame offsets. Rendering tests use button.png from a ResourceFolder: a 20
 * by 40 image, red above green.
 */
#include "EditorFixture.h"
#include "Harness.h"

#include "vstgui/UIViewSwitchContainer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace VSTGUI;
using zarn::test::FrameFixture;
using zarn::test::RecordingListener;

namespace {

// Counts the value-changed messages a control sends its dependents.
struct DependentCounter : public CBaseObject
{
    // Counts only kMessageValueChanged and answers every message as notified.
    CMessageResult notify(CBaseObject*, IdStringPtr message) override
    {
        // The message is compared by pointer, so only the constant itself counts, not an equal
        // string.
        if (message == CControl::kMessageValueChanged)
            ++changes;
        return kMessageNotified;
    }
    int changes = 0;
};

// Copies the float's bytes into an integer, so packed values compare bit for bit rather than by
// float equality.
uint32_t bitsOf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

TEST(Control, SetValueClampsAndTellsDependentsOnlyOfAChange)
{
    RecordingListener listener;
    CControl control(CRect(0, 0, 10, 10), &listener, 1);
    DependentCounter counter;
    control.addDependency(&counter);
    // Each row gives the value to set, the value stored after clamping to 0..1, and the running
    // count of change messages. Setting 0.5 again, or 1.5 (which stores 1 again), adds no message.
    const struct
    {
        float in;
        float stored;
        int changes;
    } steps[] = {{0.5f, 0.5f, 1}, {0.5f, 0.5f, 1}, {2.f, 1.f, 2}, {1.5f, 1.f, 2}, {-1.f, 0.f, 3}};
    for (const auto& step : steps)
    {
        control.setValue(step.in);
        EXPECT_EQ(control.getValue(), step.stored) << step.in;
        EXPECT_EQ(counter.changes, step.changes) << step.in;
    }
    EXPECT_TRUE(listener.events.empty()) << "setValue never calls the listener";
    // The counter lives on the stack, so the dependency is removed before the counter goes out of
    // scope.
    control.removeDependency(&counter);
}

TEST(Control, StartsDirtyWithOldValueOneAndInvalidClearsIt)
{
    CControl control(CRect(0, 0, 10, 10));
    // A new control's old value (1) differs from its value (0), so it starts dirty; invalid then
    // copies the value into the old value.
    EXPECT_EQ(control.getOldValue(), 1.f);
    EXPECT_EQ(control.getValue(), 0.f);
    EXPECT_TRUE(control.isDirty());
    control.invalid();
    EXPECT_FALSE(control.isDirty());
    EXPECT_EQ(control.getOldValue(), control.getValue());
    control.setDirty(true);
    EXPECT_TRUE(control.isDirty());
}

TEST(Control, EditCountTellsTheListenerOnlyAtTheOuterEdges)
{
    RecordingListener listener;
    CControl control(CRect(0, 0, 10, 10), &listener, 4);
    // Nested beginEdit calls are counted, and only the outermost begin and its matching end reach
    // the listener.
    control.beginEdit();
    control.beginEdit();
    control.endEdit();
    EXPECT_TRUE(control.isEditing());
    control.endEdit();
    control.endEdit(); // one too many: nothing
    EXPECT_EQ(listener.kinds(), "begin end");
    EXPECT_FALSE(control.isEditing());
}

TEST(Control, SetTagTellsTheListenerBeforeAndAfter)
{
    RecordingListener listener;
    CControl control(CRect(0, 0, 10, 10), &listener, 4);
    control.setTag(9);
    ASSERT_EQ(listener.kinds(), "tagWill tagDid");
    // The notice before the change carries the old tag 4, and the notice after it carries the new
    // tag 9.
    EXPECT_EQ(listener.events[0].tag, 4);
    EXPECT_EQ(listener.events[1].tag, 9);
}

TEST(Control, HitTestIncludesAllFourEdges)
{
    // The view spans 10..30 across and 20..40 down. Both its low and high edges count as inside,
    // and points just past either edge do not.
    CView view(CRect(10, 20, 30, 40));
    const struct
    {
        CPoint p;
        bool inside;
    } cases[] = {{{10, 20}, true},    {{30, 40}, true},     {{30, 20}, true},   {{10, 40}, true},
                 {{9.99, 30}, false}, {{30.01, 30}, false}, {{20, 40.5}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(view.hitTest(c.p), c.inside) << c.p.x << "," << c.p.y;
}

TEST(Frame, CurrentButtonsComeFromTheSystemState)
{
    FrameFixture f;
    // Window button flags map to the frame's button bits: left 2, middle 4, right 8, buttons 4 and
    // 5 at 0x100 and 0x200, and Shift adds kShift.
    const struct
    {
        uint32_t system;
        int32_t expected;
    } cases[] = {{0, 0},
                 {zarn::platform::kWindowLeftButton, 2},
                 {zarn::platform::kWindowMiddleButton, 4},
                 {zarn::platform::kWindowRightButton, 8},
                 {zarn::platform::kWindowButton4, 0x100},
                 {zarn::platform::kWindowButton5, 0x200},
                 {zarn::platform::kWindowLeftButton | zarn::platform::kWindowShift, 2 | kShift}};
    for (const auto& c : cases)
    {
        f.window.setButtons(c.system);
        EXPECT_EQ(static_cast<int32_t>(f.frame->getCurrentMouseButtons()), c.expected) << c.system;
    }
    f.window.setButtons(zarn::platform::kWindowLeftButton | zarn::platform::kWindowControl);
    EXPECT_TRUE(f.frame->getCurrentMouseButtons().isLeftButton()) << "modifiers do not count";
    f.window.setButtons(zarn::platform::kWindowLeftButton | zarn::platform::kWindowRightButton);
    // isLeftButton is false as soon as another button is held as well.
    EXPECT_FALSE(f.frame->getCurrentMouseButtons().isLeftButton());

    CPoint where;
    // With no known pointer location, getCurrentMouseLocation reports false.
    f.window.clearMouseLocation();
    EXPECT_FALSE(f.frame->getCurrentMouseLocation(where));
    f.window.setMouseLocation(12, 34);
    ASSERT_TRUE(f.frame->getCurrentMouseLocation(where));
    EXPECT_EQ(where, CPoint(12, 34));
}

TEST(Frame, DirtyViewsAreDrawnOncePerTick)
{
    FrameFixture f;
    auto* a = new CTextLabel(CRect(10, 10, 50, 30), "a");
    auto* b = new CTextLabel(CRect(60, 10, 100, 30), "b");
    f.frame->addView(a);
    f.frame->addView(b);
    // The first tick draws the new labels; the second has nothing dirty, so it must not flush.
    f.tick();
    const int flushes = f.window.flushCount();
    f.tick();
    EXPECT_EQ(f.window.flushCount(), flushes);
    a->setText("A");
    b->setText("B");
    EXPECT_EQ(f.window.flushCount(), flushes) << "nothing is drawn between ticks";
    // Both label changes are drawn in one flush.
    f.tick();
    EXPECT_EQ(f.window.flushCount(), flushes + 1);
}

TEST(Frame, PressHandledByAViewKeepsTheMouseUntilRelease)
{
    FrameFixture f;
    RecordingListener listener;
    auto* inner = new CViewContainer(CRect(20, 20, 120, 120));
    auto* knob = new CAnimKnob(CRect(10, 10, 50, 50), &listener, 3, 10, 40, nullptr);
    inner->addView(knob);
    f.frame->addView(inner);
    f.window.mouseDown(40, 40); // inside the knob: (30, 30) in the container
    // The container records the knob as the view that took the press.
    EXPECT_EQ(inner->getMouseDownView(), knob);
    f.window.mouseMove(300, 10); // far outside: still the knob's
    f.window.mouseUp(300, 10);
    // Releasing the button clears the recorded press view.
    EXPECT_EQ(inner->getMouseDownView(), nullptr);
    EXPECT_EQ(listener.events.front().what, "begin");
    EXPECT_EQ(listener.events.back().what, "end");
    // The drag goes far up and to the right, pushing the value to its top of 1.
    EXPECT_FLOAT_EQ(knob->getValue(), 1.f);

    // frameToLocal into the container's coordinates, and back.
    CPoint p(40, 40);
    // The container's origin (20, 20) is subtracted, so (40, 40) becomes (20, 20).
    inner->frameToLocal(p);
    EXPECT_EQ(p, CPoint(20, 20));
    inner->localToFrame(p);
    EXPECT_EQ(p, CPoint(40, 40));
}

TEST(Knob, ModesFollowTheEditor)
{
    // Each case presses, moves and releases in a fresh frame, on a knob spanning 10..50 and
    // centred at (30, 30). Linear: 20 pixels up gives 20 / 200 = 0.1, and 40 pixels right gives
    // 0.2. Circular: (50, 30) lies 90 degrees clockwise from straight up, which adds 90 / 270 of
    // the range.
    const struct
    {
        int32_t mode;
        CPoint press;
        CPoint drag;
        float expected;
    } cases[] = {
        // Linear: up or right raises; a range of 200 pixels.
        {kLinearMode, {30, 30}, {30, 10}, 0.1f},
        {kLinearMode, {30, 30}, {70, 30}, 0.2f},
        // Circular: the pointer's angle; straight up is the middle of 135..405 degrees.
        {kCircularMode, {30, 10}, {30, 10}, 0.5f},
        {kCircularMode, {30, 10}, {50, 30}, 0.5f + 90.f / 270.f},
        // Relative circular: the value moves by the angle turned from the press.
        {kRelativCircularMode, {30, 10}, {50, 30}, 90.f / 270.f},
    };
    for (const auto& c : cases)
    {
        // A fresh fixture per case, so no knob or value carries over from one case to the next.
        FrameFixture f;
        f.editor.mode = c.mode;
        auto* knob = new CAnimKnob(CRect(10, 10, 50, 50), nullptr, 0, 10, 40, nullptr);
        f.frame->addView(knob);
        f.window.mouseDown(c.press.x, c.press.y);
        f.window.mouseMove(c.drag.x, c.drag.y);
        f.window.mouseUp(c.drag.x, c.drag.y);
        EXPECT_NEAR(knob->getValue(), c.expected, 1e-5) << c.mode << " to " << c.drag.x << "," << c.drag.y;
    }
}

TEST(AnimKnob, FrameOffsets)
{
    CAnimKnob knob(CRect(0, 0, 20, 20), nullptr, 0, 5, 20, nullptr);
    // Five images 20 high give offsets from 0 to 80. Value 0.75 shows frame 3 (60), and so does
    // 0.999; only 1 reaches the last frame. -0.5 and NaN fall to the first frame, and the inverse
    // bitmap turns 0 into the last frame.
    const struct
    {
        float value;
        bool inverse;
        double offset;
    } cases[] = {{0.f, false, 0},   {0.75f, false, 60}, {0.999f, false, 60}, {1.f, false, 80},
                 {-0.5f, false, 0}, {0.f, true, 80},    {NAN, false, 0}};
    for (const auto& c : cases)
    {
        knob.setInverseBitmap(c.inverse);
        EXPECT_EQ(knob.frameOffsetFor(c.value).y, c.offset) << c.value;
    }
    CAnimKnob thin(CRect(0, 0, 20, 20), nullptr, 0, 5, 0.5, nullptr);
    EXPECT_EQ(thin.frameOffsetFor(0.5f).y, 0) << "an image below one pixel shows the first frame";
}

// A value arrives as a float: the route amount +80 is 0.9, stored as 0.89999998, whose product
// with 200 falls just short of 180. Every frame's own value shows that frame; a value between
// two frames still shows the lower one.
TEST(AnimKnob, EachFramesOwnValueShowsThatFrame)
{
    for (const int frames : {5, 11, 80, 120, 201})
    {
        CAnimKnob knob(CRect(0, 0, 51, 11), nullptr, 0, frames, 11, nullptr);
        for (int frame = 0; frame < frames; ++frame)
        {
            // The value is worked out in double and then stored as float, as a parameter arrives.
            // Its rounding may land just below frame / (frames - 1), and the frame shown must
            // still be that frame.
            const float value = static_cast<float>(static_cast<double>(frame) / (frames - 1));
            EXPECT_EQ(knob.frameOffsetFor(value).y, frame * 11.0) << frame << " of " << frames;
        }
    }
    CAnimKnob route(CRect(0, 0, 51, 11), nullptr, 0, 201, 11, nullptr);
    const struct
    {
        float value;
        int frame;
    } between[] = {{0.8999f, 179}, {0.90001f, 180}, {0.6499f, 129}, {0.0049f, 0}, {0.9999f, 199}};
    // With 201 frames the value is scaled by 200: 0.8999 gives 179.98 and frame 179, 0.90001 gives
    // 180.002 and frame 180, and 0.9999 gives 199.98, which is still frame 199.
    for (const auto& c : between)
        EXPECT_EQ(route.frameOffsetFor(c.value).y, c.frame * 11.0) << c.value;
}

TEST(KickButton, PressShowsMaximumAndReleaseNotifiesBoth)
{
    FrameFixture f;
    RecordingListener listener;
    auto* button = new CKickButton(CRect(10, 10, 30, 30), &listener, 2, nullptr);
    f.frame->addView(button);
    f.window.mouseDown(30, 30); // the corner counts as inside
    // The press shows the maximum value while the button is held.
    EXPECT_FLOAT_EQ(button->getValue(), 1.f);
    f.window.mouseMove(31, 30);
    // One pixel past the right edge, the value drops to 0 even though the button is still held.
    EXPECT_FLOAT_EQ(button->getValue(), 0.f);
    f.window.mouseMove(20, 20);
    f.window.mouseUp(20, 20);
    EXPECT_EQ(listener.kinds(), "begin change change end");
    EXPECT_FLOAT_EQ(listener.events[1].value, 1.f);
    EXPECT_FLOAT_EQ(listener.events[2].value, 0.f);
}

TEST(OnOffButton, ToggleShowsTheLowerHalfOfItsImage)
{
    zarn::test::ResourceFolder resources; // button.png: 20 x 40, red above green
    FrameFixture f;
    RecordingListener listener;
    auto* image = new CBitmap(CResourceDescription("button.png"));
    // A view 4 pixels high: the frame is half the image (20 pixels), not the view's height.
    auto* button = new COnOffButton(CRect(0, 0, 20, 4), &listener, 1, image);
    // The button took its own reference, so dropping the caller's reference leaves the image
    // alive.
    image->forget();
    EXPECT_EQ(image->getNbReference(), 1) << "the button holds its own reference";
    f.frame->addView(button);
    f.tick();
    // At value 0 the red upper frame shows.
    EXPECT_EQ(f.window.pixel(5, 2), 0xFFFF0000u);
    f.window.click(5, 2);
    EXPECT_FLOAT_EQ(button->getValue(), 1.f);
    f.tick();
    // At value 1 the green frame 20 pixels down shows, even though the view is only 4 high.
    EXPECT_EQ(f.window.pixel(5, 2), 0xFF00FF00u);
    f.window.click(5, 2, zarn::platform::kWindowRightButton);
    EXPECT_FLOAT_EQ(button->getValue(), 1.f) << "only the left button toggles";
    // Only the left click produced events: one begin, change and end.
    EXPECT_EQ(listener.kinds(), "begin change end");
}

// A switch whose every change is an action latches nothing: each click still flips its value,
// but it shows its upper frame at rest whatever the value, and its lower one only while the left
// button holds it down over the button.
TEST(OnOffButton, FollowingThePressShowsTheLowerFrameOnlyWhileHeld)
{
    zarn::test::ResourceFolder resources; // button.png: 20 x 40, red above green
    FrameFixture f;
    RecordingListener listener;
    auto* image = new CBitmap(CResourceDescription("button.png"));
    auto* button = new COnOffButton(CRect(0, 0, 20, 20), &listener, 1, image);
    image->forget();
    // In Press mode the frame shown follows the held press rather than the value.
    button->setFrameFollows(COnOffButton::FrameFollows::Press);
    f.frame->addView(button);
    constexpr uint32_t kRest = 0xFFFF0000u, kPressed = 0xFF00FF00u;
    // Ticks first, so the view is redrawn before its pixel is read.
    auto shown = [&] {
        f.tick();
        return f.window.pixel(5, 5);
    };
    EXPECT_EQ(shown(), kRest);
    // Three presses flip the value to 1, 0 and 1, while the frame shown never depends on the
    // value.
    for (const float after : {1.f, 0.f, 1.f})
    {
        f.window.mouseDown(5, 5);
        EXPECT_FLOAT_EQ(button->getValue(), after) << "the press flips the value";
        EXPECT_EQ(shown(), kPressed);
        f.window.mouseMove(21, 5);
        EXPECT_EQ(shown(), kRest) << "the pointer left the button";
        f.window.mouseMove(20, 5);
        EXPECT_EQ(shown(), kPressed) << "its edge counts as inside";
        f.window.mouseUp(20, 5);
        EXPECT_EQ(shown(), kRest) << "released with the value " << after;
    }
    EXPECT_EQ(listener.kinds(), "begin change end begin change end begin change end");
    VstKeyCode space{0x20, 0x20, 0};
    // A space key is handled (the call returns 1) and flips the value from 1 back to 0.
    EXPECT_EQ(button->onKeyDown(space), 1);
    EXPECT_FLOAT_EQ(button->getValue(), 0.f);
    EXPECT_EQ(shown(), kRest) << "a key flips the value without a press to show";
}

TEST(XYPad, PacksPointsInSinglePrecision)
{
    // The x, y pair is packed into a single float, and the cases compare raw bits so that any
    // rounding shows.
    const struct
    {
        float x, y;
        uint32_t bits;
    } cases[] = {{0.f, 0.f, 0x00000000u},
                 {1.f, 0.f, 0x3F800000u},
                 {0.f, 1.f, 0x38D1B718u},
                 {1.f, 1.f, 0x3F800347u},
                 {0.25f, 0.75f, 0x3E8009D5u}};
    for (const auto& c : cases)
        EXPECT_EQ(bitsOf(CXYPad::calculateValue(c.x, c.y)), c.bits) << c.x << "," << c.y;
    float x = 0, y = 0;
    CXYPad::calculateXY(CXYPad::calculateValue(0.25f, 0.75f), x, y);
    // x comes back exactly, but y only comes back near 0.75, because packing into one float loses
    // part of it.
    EXPECT_EQ(x, 0.25f);
    EXPECT_FLOAT_EQ(y, 0.750124454498291f);
}

TEST(ViewSwitch, PageForValue)
{
    // Values spread across n pages and clamp at the last page. Negative values and NaN give page
    // 0, and zero pages give -1.
    const struct
    {
        float v;
        int32_t n;
        int32_t page;
    } cases[] = {{0.f, 6, 0},       {0.2f, 6, 1}, {0.5f, 6, 3}, {0.99f, 6, 5}, {1.f, 6, 5},
                 {1.f / 8.f, 9, 1}, {-1.f, 6, 0}, {NAN, 6, 0},  {0.5f, 0, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(UIDescriptionViewSwitchController::pageForValue(c.v, c.n), c.page) << c.v << " of " << c.n;
}

TEST(TextEdit, TypingCommitsOnReturnAndEscapeRestores)
{
    FrameFixture f;
    RecordingListener listener;
    auto* edit = new CTextEdit(CRect(10, 10, 100, 30), &listener, 5, "ab");
    f.frame->addView(edit);
    EXPECT_FALSE(f.window.takesKeys()) << "no view takes keys: they belong to the host";
    f.window.click(20, 20);
    EXPECT_EQ(f.frame->getFocusView(), edit);
    EXPECT_TRUE(f.window.takesKeys());
    // 'c' is typed after "ab", erased by BackSpace, and then 'd' is added, so Return commits
    // "abd".
    f.window.key('c', 'c');
    f.window.key(0, 0xff08); // BackSpace
    f.window.key('d', 'd');
    f.window.key(0, 0xff0d); // Return
    EXPECT_STREQ(edit->getText(), "abd");
    // The whole edit reaches the listener as a single begin, change and end.
    EXPECT_EQ(listener.kinds(), "begin change end");
    // After the commit the edit lets go of the focus, and keys go back to the host.
    EXPECT_FALSE(f.window.takesKeys());
    f.window.click(20, 20);
    f.window.key('x', 'x');
    // Escape drops the typed 'x' and keeps the last committed text.
    f.window.key(0, 0xff1b); // Escape
    EXPECT_STREQ(edit->getText(), "abd");
    EXPECT_FALSE(f.window.takesKeys());
    f.window.click(20, 20);
    f.window.click(150, 100); // a press elsewhere takes the focus away
    EXPECT_FALSE(f.window.takesKeys());
}

// The keyboard goes back to the host when the view holding the focus leaves the frame, by
// itself or with the container that holds it: the window takes no keys nobody reads.
TEST(TextEdit, RemovingTheFocusedViewGivesTheKeysBack)
{
    enum class Removed
    {
        kTheView,
        kItsContainer,
        kEverything
    };
    // Each way of removing the view must clear the frame's focus and stop the window from taking
    // keys.
    for (const Removed removed : {Removed::kTheView, Removed::kItsContainer, Removed::kEverything})
    {
        SCOPED_TRACE(static_cast<int>(removed));
        FrameFixture f;
        RecordingListener listener;
        auto* box = new CViewContainer(CRect(0, 0, 120, 60));
        auto* edit = new CTextEdit(CRect(10, 10, 100, 30), &listener, 5, "ab");
        box->addView(edit);
        f.frame->addView(box);
        f.window.click(20, 20);
        ASSERT_EQ(f.frame->getFocusView(), edit);
        ASSERT_TRUE(f.window.takesKeys());
        if (removed == Removed::kTheView)
            box->removeView(edit, true);
        else if (removed == Removed::kItsContainer)
            f.frame->removeView(box, true);
        else
            f.frame->removeAll(true);
        EXPECT_EQ(f.frame->getFocusView(), nullptr);
        EXPECT_FALSE(f.window.takesKeys());
        // A key sent afterwards is not taken by the window.
        EXPECT_FALSE(f.window.key('x', 'x'));
    }
}

TEST(Fonts, CleanupIsSafeTwice)
{
    // Calling cleanup twice in a row must leave the standard fonts usable: kNormalFont still
    // reports size 12 and its family.
    CFontDesc::cleanup();
    CFontDesc::cleanup();
    EXPECT_EQ(kNormalFont->getSize(), 12);
    EXPECT_STREQ(kNormalFont->getFamily(), "Liberation Sans");
}

TEST(VuMeter, FallsOffByTheStepPerDrawAndAsksForRedrawsUntilItMeetsTheValue)
{
    zarn::test::ResourceFolder resources;
    FrameFixture f;
    auto* on = new CBitmap(CResourceDescription("button.png"));
    auto* off = new CBitmap(CResourceDescription("knob.png"));
    auto* meter = new CVuMeter(CRect(0, 0, 20, 40), on, off, 10);
    on->forget();
    off->forget();
    f.frame->addView(meter);
    // The first tick draws the meter at 1, so its old value reaches 1.
    meter->setValue(1.f);
    f.tick();
    EXPECT_FLOAT_EQ(meter->getOldValue(), 1.f);
    meter->setValue(0.f);
    int draws = 0;
    // The limit of 20 draws ends the loop even if the meter never settles.
    while (meter->getOldValue() > 0.f && draws < 20)
    {
        const int before = f.window.flushCount();
        f.tick();
        ASSERT_EQ(f.window.flushCount(), before + 1) << "a falling meter redraws every tick";
        ++draws;
    }
    // Falling from 1 to 0 takes exactly 10 draws, one step per tick.
    EXPECT_EQ(draws, 10);
    const int settled = f.window.flushCount();
    // Once the old value has met the value, a tick draws nothing.
    f.tick();
    EXPECT_EQ(f.window.flushCount(), settled);
}

TEST(Frame, MovesWithoutAPressReachTheViewUnderThePointerOnlyWithNoButtonHeld)
{
    struct MoveCounter : public CView
    {
        using CView::CView;
        CMouseEventResult onMouseMoved(CPoint&, const CButtonState& buttons) override
        {
            ++moves;
            lastButtons = buttons;
            return kMouseEventHandled;
        }
        int moves = 0;
        int32_t lastButtons = -1;
    };
    FrameFixture f;
    auto* view = new MoveCounter(CRect(10, 10, 50, 50));
    f.frame->addView(view);
    // With only Shift held, the move reaches the view under the pointer, and the view sees kShift
    // as its buttons.
    f.window.setButtons(zarn::platform::kWindowShift);
    f.window.mouseMove(20, 20);
    EXPECT_EQ(view->moves, 1);
    EXPECT_EQ(view->lastButtons, kShift);
    // A move outside the view does not reach it.
    f.window.mouseMove(80, 80);
    EXPECT_EQ(view->moves, 1);
    f.window.setButtons(zarn::platform::kWindowLeftButton);
    f.window.mouseMove(20, 20); // a drag that began outside every view
    EXPECT_EQ(view->moves, 1);
}

TEST(Control, ANaNValueIsRefused)
{
    CControl control(CRect(0, 0, 10, 10));
    control.setValue(0.25f);
    // A NaN passed to either setter leaves the previous 0.25 in place.
    control.setValue(NAN);
    EXPECT_EQ(control.getValue(), 0.25f);
    control.setValueNormalized(NAN);
    EXPECT_EQ(control.getValue(), 0.25f);
}

TEST(DrawContext, CoordinatesThatAreNotNumbersDrawNothingAndBreakNothing)
{
    zarn::toolkit::ImageWindow window(10, 10);
    cairo_t* cr = cairo_create(window.getSurface());
    {
        // Every call below gets a NaN or infinite coordinate. The cairo context must stay in its
        // success state, and the final fill must still paint.
        CDrawContext context(cr, CRect(0, 0, 10, 10));
        context.drawLine(CPoint(NAN, 0), CPoint(5, 5));
        context.drawEllipse(CRect(0, 0, INFINITY, 5), kDrawFilled);
        context.drawPolygon({CPoint(0, 0), CPoint(NAN, NAN), CPoint(3, 3)}, kDrawFilled);
        context.drawString("x", CRect(NAN, 0, 5, 5));
        context.translate(CPoint(NAN, 0));
        context.setClipRect(CRect(0, NAN, 5, 5));
        // The red pixel checked below shows that the NaN translate and clip left no broken
        // transform or clip behind.
        context.fillRect(CRect(0, 0, 10, 10), kRedCColor);
    }
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
    cairo_destroy(cr);
    EXPECT_EQ(window.pixel(5, 5), 0xFFFF0000u) << "what follows still draws";
}
