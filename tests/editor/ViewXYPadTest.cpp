/*
 * Tests an XY pad subclass and the controller that binds it to two parameters. The pad stores both
 * coordinates in one float through packXY and unpackXY with y read from the top, while its
 * listener receives y read from the bottom. PadFixture gives a 110 x 110 pad with a recording
 * listener and forwards presses, moves and releases to its mouse handlers; the tests follow the
 * order of change, begin and end, button filtering, leaving the pad, joystick mode's diamond,
 * setValue outside a drag, drawing at extreme radii and the binding's group edits and lifetimes.
 */
#include "editor/CPadControllerVyk.h"
#include "editor/CXYPadVyk.h"
#include "editor/XYPadGeometry.h"
#include "tests/editor/EditorDoubles.h"
#include "tests/vstgui/Harness.h"

#include <gtest/gtest.h>

#include <limits>

using namespace VSTGUI;
using namespace zarn::test;

namespace {

// A 110 x 110 pad with radius 10 at (0, 0): the travel area runs from 5 to 105 on both axes.
struct PadFixture
{
    explicit PadFixture(bool joystick = false) : pad(new CXYPadVyk(CRect(0, 0, 110, 110)))
    {
        pad->joystickMode = joystick;
        pad->setRoundRectRadius(10);
        pad->setListener(&listener);
    }
    ~PadFixture() { pad->forget(); }
    // The point is a local because the mouse handlers take it by non-const reference.
    CMouseEventResult press(double x, double y, int32_t buttons = kLButton)
    {
        CPoint where(x, y);
        return pad->onMouseDown(where, CButtonState(buttons));
    }
    CMouseEventResult move(double x, double y, int32_t buttons = kLButton)
    {
        CPoint where(x, y);
        return pad->onMouseMoved(where, CButtonState(buttons));
    }
    CMouseEventResult release(double x, double y, int32_t buttons = kLButton)
    {
        CPoint where(x, y);
        return pad->onMouseUp(where, CButtonState(buttons));
    }
    RecordingListener listener;
    CXYPadVyk* pad;
};

} // namespace

TEST(XYPadVyk, ANewPadIsAnIdleTrackpadAtTheOrigin)
{
    CXYPadVyk pad(CRect(3, 4, 50, 60));
    EXPECT_FALSE(pad.joystickMode);
    EXPECT_FALSE(pad.tracking);
    EXPECT_EQ(pad.getValue(), 0.0f);
    EXPECT_EQ(pad.lastInsideX, 0.0f);
    EXPECT_EQ(pad.lastInsideY, 0.0f);
    EXPECT_EQ(pad.getTag(), -1);
    EXPECT_EQ(pad.getMax(), 2.0f);
}

TEST(XYPadVyk, PressReportsThePointBeforeTheGestureOpens)
{
    PadFixture f;
    // With travel from 5 to 105, x is (30 - 5) / 100 = 0.25 and y from the top is (80 - 5) / 100 =
    // 0.75.
    EXPECT_EQ(f.press(30, 80), kMouseEventHandled);
    EXPECT_EQ(f.listener.kinds(), "change begin");
    // The listener read y from the bottom: (0.25, 0.25); the pad stores it from the top.
    EXPECT_EQ(f.listener.events[0].value, zarn::xypad::packXY(0.25f, 0.25f));
    EXPECT_EQ(f.pad->getValue(), zarn::xypad::packXY(0.25f, 0.75f));
    EXPECT_TRUE(f.pad->tracking);
    EXPECT_EQ(f.pad->getEditCount(), 1);

    EXPECT_EQ(f.move(200, -50), kMouseEventHandled); // clamped to the travel area
    // (200, -50) clamps to the right and top edges: x 1, stored y 0, reported y 1.
    EXPECT_EQ(f.listener.events.back().value, zarn::xypad::packXY(1.0f, 1.0f));
    EXPECT_EQ(f.release(200, -50), kMouseEventHandled);
    // The move sent one change; the release sends only the end.
    EXPECT_EQ(f.listener.kinds(), "change begin change end");
    EXPECT_FALSE(f.pad->tracking);
    EXPECT_EQ(f.pad->getEditCount(), 0);
}

TEST(XYPadVyk, OtherButtonsAreDeclinedOrStopTracking)
{
    PadFixture f;
    // Right, middle, fourth, fifth, and left with right together are all declined without events.
    for (const int32_t buttons : {int32_t(kRButton), int32_t(kMButton), int32_t(kButton4), int32_t(kButton5),
                                  int32_t(kLButton | kRButton)})
        EXPECT_EQ(f.press(30, 30, buttons), kMouseEventNotHandled);
    EXPECT_TRUE(f.listener.events.empty());
    EXPECT_FALSE(f.pad->tracking);

    f.press(30, 30, kLButton | kShift | kDoubleClick);
    // A move with no button down ends tracking but not the edit, which the button-less release
    // also leaves open.
    EXPECT_EQ(f.move(40, 40, 0), kMouseEventNotHandled);
    EXPECT_FALSE(f.pad->tracking);
    EXPECT_TRUE(f.pad->isEditing()); // the gesture stays open
    f.release(40, 40, 0);
    EXPECT_TRUE(f.pad->isEditing());
    f.press(50, 50); // takes the open gesture over: no second begin
    EXPECT_EQ(f.pad->getEditCount(), 1);
    f.release(50, 50);
    // The second press adds only a change, and its release the single end.
    EXPECT_EQ(f.listener.kinds(), "change begin change end");
}

TEST(XYPadVyk, LeavingWithStopTrackingOnExitEndsTheGesture)
{
    PadFixture f;
    f.pad->setStopTrackingOnMouseExit(true);
    f.press(50, 50);
    const float stored = f.pad->getValue();
    // Leaving the pad closes the gesture without moving the value, and the pad asks for no more
    // move events; tracking stays set.
    EXPECT_EQ(f.move(300, 300), kMouseMoveEventHandledButDontNeedMoreEvents);
    EXPECT_EQ(f.pad->getValue(), stored);
    EXPECT_EQ(f.listener.kinds(), "change begin end");
    EXPECT_TRUE(f.pad->tracking);
}

TEST(XYPadVyk, JoystickFallsBackToTheOriginBeforeAnyInsidePoint)
{
    PadFixture f(true);
    f.pad->setValue(zarn::xypad::packXY(0.5f, 0.5f)); // a value from outside places it inside
    // (6, 6) is x and stored y 0.01, a corner; with no inside point from a drag yet, the press
    // falls back to stored value 0, reported as (0, 1).
    f.press(6, 6);                                    // outside the diamond
    ASSERT_FALSE(f.listener.events.empty());
    EXPECT_EQ(f.listener.events[0].value, zarn::xypad::packXY(0.0f, 1.0f));
    EXPECT_EQ(f.pad->getValue(), 0.0f);

    f.move(55, 55); // inside: accepted
    const float inside = f.pad->getValue();
    // (104, 104) is x and stored y 0.99, outside the diamond, so the value and lastInsideX stay at
    // the centre's 0.5.
    f.move(104, 104); // a corner region: the last inside point stays
    EXPECT_EQ(f.pad->getValue(), inside);
    EXPECT_EQ(f.pad->lastInsideX, 0.5f);
    f.release(104, 104);
}

TEST(XYPadVyk, SetValueOutsideADragFollowsTheModes)
{
    PadFixture trackpad;
    trackpad.pad->setValue(zarn::xypad::packXY(1.0f, 1.0f));
    // In trackpad mode the packed point is stored as given and NaN becomes 0.
    EXPECT_EQ(trackpad.pad->getValue(), 1.0f);
    trackpad.pad->setValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(trackpad.pad->getValue(), 0.0f);
    PadFixture joystick(true);
    joystick.pad->setValue(zarn::xypad::packXY(0.5f, 0.25f));
    const float kept = joystick.pad->getValue();
    // In joystick mode a point outside the diamond is refused and the previous one kept.
    joystick.pad->setValue(zarn::xypad::packXY(1.0f, 1.0f));
    EXPECT_EQ(joystick.pad->getValue(), kept);
    EXPECT_TRUE(trackpad.listener.events.empty());
    // While tracking, setValue stores the float as given, without the mode checks.
    trackpad.pad->tracking = true;
    trackpad.pad->setValue(1.5f);
    EXPECT_EQ(trackpad.pad->getValue(), 1.5f);
}

TEST(XYPadVyk, DrawsInBothModesEvenWithoutRoom)
{
    // The puck sits where the value says even when it is wider than the pad; a pad without
    // travel reads a press as the origin.
    struct Case
    {
        CCoord radius;
        float pressed; // both coordinates of a press at (50, 50)
        CPoint puckPixel;
    };
    const CColor puckColour(0, 0, 255, 255);
    for (const bool joystick : {false, true})
    {
        // Travel runs from radius / 2 to 110 - radius / 2: radius 0 gives 50 / 110 ≈ 0.454, radius
        // 10 gives (50 - 5) / 100 = 0.45, radius 110 leaves no travel and 500 less than none, so
        // both read the press as 0.
        for (const Case c : {Case{0.0, 0.454f, {}}, Case{10.0, 0.45f, {55, 55}}, Case{110.0, 0.0f, {55, 55}},
                             Case{500.0, 0.0f, {100, 100}}})
        {
            PadFixture f(joystick);
            f.pad->setRoundRectRadius(c.radius);
            f.pad->setFontColor(puckColour);
            f.pad->setValue(zarn::xypad::packXY(0.5f, 0.5f));
            ImageContext context;
            f.pad->draw(context.get());
            // With radius 0 there is no puck to find, so only the press is checked.
            if (c.radius > 0.0)
            {
                EXPECT_EQ(context.pixel(c.puckPixel.x, c.puckPixel.y), puckColour)
                    << joystick << " " << c.radius;
            }
            EXPECT_EQ(f.press(50, 50), kMouseEventHandled);
            f.release(50, 50);
            const zarn::xypad::Point point = zarn::xypad::unpackXY(f.pad->getValue());
            EXPECT_NEAR(point.x, c.pressed, 1e-6f) << joystick << " " << c.radius;
            EXPECT_NEAR(point.y, c.pressed, 2e-4f) << joystick << " " << c.radius; // packed y is coarse
        }
    }
}

TEST(PadControllerVyk, BindsThePadToTwoParametersAsAGroupEdit)
{
    TestController controller;
    auto* x = new RangeParameter(u"X", 81, u"", 0.0, 1.0, 0.0);
    auto* y = new RangeParameter(u"Y", 82, u"", 0.0, 1.0, 0.0);
    controller.list().addParameter(x);
    controller.list().addParameter(y);
    class Parent : public IController
    {
    public:
        void valueChanged(CControl*) override {}
    } parent;
    auto* binding = new CPadControllerVyk(&parent, &controller, x, y);
    EXPECT_STREQ(binding->isA(), "PadController");

    auto* pad = new CXYPadVyk(CRect(0, 0, 110, 110));
    pad->setRoundRectRadius(10);
    // verifyView takes the pad, makes the binding its listener and returns it.
    EXPECT_EQ(binding->verifyView(pad, noAttributes(), nullptr), pad);
    EXPECT_EQ(pad->getListener(), binding);

    y->setNormalized(1.0); // the host moves y: the puck goes to the top edge
    // Stored y runs from the top, so the parameter's 1 puts the puck at y 0.
    EXPECT_EQ(zarn::xypad::unpackXY(pad->getValue()).y, 0.0f);

    CPoint where(105, 55);
    pad->onMouseDown(where, CButtonState(kLButton));
    pad->onMouseUp(where, CButtonState(kLButton));
    // (105, 55) is x 1 and reported y 0.5; both performs reach the host before the grouped begins
    // and ends.
    EXPECT_EQ(controller.host.log,
              "perform 81 1.0000 perform 82 0.4995 start begin 81 begin 82 end 81 end 82 finish");
    EXPECT_EQ(x->getNormalized(), 1.0);
    EXPECT_NEAR(y->getNormalized(), 0.5, 0.0006); // at x = 1 the packed y is coarse

    binding->release();
    x->setNormalized(0.2); // the binding is gone: nothing reaches it
    pad->forget();
}

TEST(PadControllerVyk, TheLastPadWinsAndNoViewGoesToTheParent)
{
    TestController controller;
    auto* x = new RangeParameter(u"X", 81, u"", 0.0, 1.0, 0.0);
    auto* y = new RangeParameter(u"Y", 82, u"", 0.0, 1.0, 0.0);
    controller.list().addParameter(x);
    controller.list().addParameter(y);
    class Parent : public IController
    {
    public:
        void valueChanged(CControl*) override {}
        CView* verifyView(CView* view, const UIAttributes&, const IUIDescription*) override
        {
            ++verified;
            return view;
        }
        int verified = 0;
    } parent;
    auto* binding = new CPadControllerVyk(&parent, &controller, x, y);
    auto* first = new CXYPad(CRect(0, 0, 50, 50));
    auto* second = new CXYPadVyk(CRect(0, 0, 50, 50));
    auto* label = new CTextLabel(CRect(0, 0, 50, 10), "X");
    for (CView* view : {static_cast<CView*>(first), static_cast<CView*>(second), static_cast<CView*>(label)})
        EXPECT_EQ(binding->verifyView(view, noAttributes(), nullptr), view);
    EXPECT_EQ(binding->getPad(), second);
    // The binding keeps its views to itself; the parent's verifyView is never asked.
    EXPECT_EQ(parent.verified, 0);
    first->forget(); // a pad no longer bound may go first
    x->setNormalized(0.5);
    // The bound pad follows x set from outside.
    EXPECT_EQ(zarn::xypad::unpackXY(second->getValue()).x, 0.5f);
    second->forget(); // the bound pad going first leaves the binding safe
    y->setNormalized(0.5);
    binding->release();
    label->forget();
}

TEST(XYPadVyk, ThePuckSitsWhereTheStoredValuePutsIt)
{
    // The stored y runs from the top: a puck at (0.3, 0.2) lights pixels near the top left.
    for (const bool joystick : {false, true})
    {
        auto* pad = new CXYPadVyk(CRect(0, 0, 110, 110));
        pad->joystickMode = joystick;
        pad->setRoundRectRadius(10);
        pad->setBackColor(CColor(0, 0, 0));
        pad->setFontColor(CColor(0, 255, 0));
        // Tracking is set so setValue stores the packed point as given, without the joystick
        // check.
        pad->tracking = true;
        pad->setValue(zarn::xypad::packXY(0.3f, 0.2f));
        ImageContext context(110, 110);
        pad->draw(context.get());
        const std::string pixels = context.pixels();
        auto green = [&](int x, int y) {
            // Rows are 110 pixels of 4 bytes; byte 1 of a pixel is green in this layout.
            const size_t at = static_cast<size_t>(y * 110 * 4 + x * 4);
            return static_cast<unsigned char>(pixels[at + 1]) > 200; // ARGB32, little endian: B G R A
        };
        // x is 5 + 0.3 × 100 = 35 and y 5 + 0.2 × 100 = 25 from the top; 85 is where y would land
        // if read from the bottom.
        EXPECT_TRUE(green(35, 25)) << joystick;
        EXPECT_FALSE(green(35, 85)) << joystick;
        // Drawing clears the view's dirty mark.
        EXPECT_FALSE(pad->isDirty());
        pad->forget();
    }
}
