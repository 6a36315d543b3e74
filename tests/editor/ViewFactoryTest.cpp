/*
 * Drives createFrameworkView through FakeNode, which plays the description node with a map of
 * attribute texts, one known tag name, one listener and one known colour. The helper make casts
 * each result to the class a test expects and releases any view of another class. The tests cover
 * how point attributes are read, how a view name selects the class and its mode, how each
 * attribute lands in the built view, which attributes a meter cannot do without, and that absurd
 * or empty attribute sets still build views that draw and handle the mouse.
 */
#include "editor/CKickButtonVyk.h"
#include "editor/CKnobVyk.h"
#include "editor/CSliderVyk.h"
#include "editor/CVuMeterVyk.h"
#include "editor/CXYPadVyk.h"
#include "editor/FrameworkViews.h"
#include "framework/ControlList.h"
#include "tests/editor/EditorDoubles.h"
#include "tests/vstgui/Harness.h"

#include <gtest/gtest.h>

#include <map>

using namespace VSTGUI;
using namespace zarn;
using namespace zarn::test;

namespace {

// Stands in for a description node, so each factory rule can be driven from plain strings.
class FakeNode : public FrameworkViewNode
{
public:
    FakeNode(std::map<std::string, std::string> values = {}) : values(std::move(values)) {}
    const std::string* attribute(const char* name) const override
    {
        const auto it = values.find(name);
        // A key the map lacks reads as null, the factory's sign that the attribute is absent.
        return it == values.end() ? nullptr : &it->second;
    }
    int32_t tagForName(const char* tagName) const override
    {
        // Only Attack has a tag, 12; any other name, including an empty one, gives -1.
        return std::string(tagName) == "Attack" ? 12 : -1;
    }
    CControlListener* listenerForName(const char*) const override { return listener; }
    bool colorForName(const char* name, CColor& color) const override
    {
        // Only Comb resolves; any other name returns false and leaves the colour as it was.
        if (std::string(name) != "Comb")
            return false;
        color = CColor(23, 197, 139, 255);
        return true;
    }
    std::map<std::string, std::string> values;
    CControlListener* listener = nullptr;
};

template <class T>
T* make(const std::string& name, const FakeNode& node, const CControlList* controls = nullptr,
        CKnobVyk** wheel = nullptr)
{
    // A view of the wrong type is released so it does not leak, and the caller sees null, which
    // the tests' ASSERT_NE then reports.
    CView* view = createFrameworkView(name, node, controls, wheel);
    auto* typed = dynamic_cast<T*>(view);
    if (!typed && view)
        view->forget();
    return typed;
}

} // namespace

TEST(FrameworkViewPoints, AttributeTexts)
{
    struct Case
    {
        const char* text;
        bool parsed;
        double x, y;
    };
    // A point needs a comma; without one, parsing fails and the point keeps (7, 7). Each side
    // reads as a clamped 32-bit integer, so 10.9 gives 10 and −2.7 gives −2. Junk, an empty side,
    // 0x1f and a sign followed by a space all read 0. Leading whitespace is skipped and a third
    // part is ignored.
    const Case cases[] = {
        {"35, 35", true, 35, 35},   {"100 ,16", true, 100, 16},
        {"-12 ,15", true, -12, 15}, {"", false, 7, 7},
        {"12", false, 7, 7},        {"1 2", false, 7, 7},
        {",", true, 0, 0},          {",5", true, 0, 5},
        {"5,", true, 5, 0},         {"a,b", true, 0, 0},
        {"1,2,3", true, 1, 2},      {"10.9,-2.7", true, 10, -2},
        {"007,0x1f", true, 7, 0},   {"\t3,\n4", true, 3, 4},
        {"- 3,4", true, 0, 4},      {"99999999999,-99999999999", true, 2147483647, -2147483648.0},
    };
    for (const Case& c : cases)
    {
        // Preset to (7, 7) so that a failed parse can be seen to leave it untouched.
        CPoint p(7, 7);
        EXPECT_EQ(parsePointAttribute(c.text, p), c.parsed) << c.text;
        EXPECT_EQ(p, CPoint(c.x, c.y)) << c.text;
    }
}

TEST(FrameworkViewFactory, KickButtonsTakeTheirSendModeFromTheName)
{
    FakeNode node(
        {{"origin", "10, 20"}, {"size", "120, 40"}, {"control-tag", "Attack"}, {"bitmap", "nothing"}});
    RecordingListener listener;
    node.listener = &listener;
    // The name's suffix picks the send mode: none and U give 1, DU gives 0 and D gives 2.
    for (const auto& [name, mode] : std::map<std::string, int32_t>{
             {"ZimbKickButton", 1}, {"ZimbKickButtonDU", 0}, {"ZimbKickButtonU", 1}, {"ZimbKickButtonD", 2}})
    {
        auto* button = make<CKickButtonVyk>(name, node);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->sendMode, mode);
        // The rectangle is origin plus size, so (10, 20) and 120 × 40 give (10, 20, 130, 60).
        EXPECT_EQ(button->getViewSize(), CRect(10, 20, 130, 60));
        EXPECT_EQ(button->getTag(), 12);
        EXPECT_EQ(button->getListener(), &listener);
        ASSERT_NE(button->getBackground(), nullptr);
        // The factory keeps no extra reference to the background it made.
        EXPECT_EQ(button->getBackground()->getNbReference(), 1); // the button's own, only
        button->forget();
    }
    // A wrong letter case, a trailing space, or an unknown or empty name builds nothing.
    for (const char* other :
         {"zimbkickbutton", "trackPad", "joystick", "KnobSwitchView ", "LCDValueKnobView", ""})
        EXPECT_EQ(createFrameworkView(other, node, nullptr, nullptr), nullptr) << other;
}

TEST(FrameworkViewFactory, PadsFromTheirAttributes)
{
    FakeNode node({{"origin", "10 ,455"},
                   {"size", "107 ,96"},
                   {"back-color", "Comb"},
                   {"frame-color", "nope"},
                   {"frame-width", "2.5"},
                   {"round-rect-radius", "12"},
                   {"style-round-rect", "true"},
                   {"style-no-frame", "TRUE"}});
    // Joystick sets joystickMode, while TrackPad below does not.
    auto* joystick = make<CXYPadVyk>("Joystick", node);
    ASSERT_NE(joystick, nullptr);
    EXPECT_TRUE(joystick->joystickMode);
    EXPECT_EQ(joystick->getViewSize(), CRect(10, 455, 117, 551));
    // back-color resolves through colorForName; frame-color nope does not, which leaves white.
    EXPECT_EQ(joystick->getBackColor(), CColor(23, 197, 139, 255));
    EXPECT_EQ(joystick->getFrameColor(), CColor(255, 255, 255, 255));
    // frame-width 2.5 is read as a whole number, 2.
    EXPECT_EQ(joystick->getFrameWidth(), 2.0);
    EXPECT_EQ(joystick->getRoundRectRadius(), 12.0);
    // Only the exact lowercase true turns a style on: style-round-rect true sets round rects,
    // while style-no-frame TRUE leaves the frame.
    EXPECT_TRUE(joystick->getStyle() & kRoundRectStyle);
    EXPECT_FALSE(joystick->getStyle() & kNoFrame);
    // A view without a control-tag gets tag -1.
    EXPECT_EQ(joystick->getTag(), -1);
    joystick->forget();
    // An empty node still builds a track pad, with an empty rectangle.
    auto* trackpad = make<CXYPadVyk>("TrackPad", FakeNode());
    ASSERT_NE(trackpad, nullptr);
    EXPECT_FALSE(trackpad->joystickMode);
    EXPECT_EQ(trackpad->getViewSize(), CRect());
    trackpad->forget();
}

TEST(FrameworkViewFactory, KnobsAndTheRememberedWheel)
{
    FakeNode node({{"origin", "10.7, 20.2"},
                   {"size", "30, 30"},
                   {"sub-pixmaps", "31.9"},
                   {"height-of-one-image", "40.5"},
                   {"bitmap", "knob"},
                   {"control-tag", "Attack"}});
    CKnobVyk* remembered = nullptr;
    auto* toggle = make<CKnobVyk>("KnobSwitchView", node, nullptr, &remembered);
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->switchMode);
    EXPECT_FALSE(toggle->alphaWheelMode);
    // A switch knob is not remembered as the wheel.
    EXPECT_EQ(remembered, nullptr);
    // sub-pixmaps 31.9 truncates to 31 and the origin to (10, 20), while height-of-one-image keeps
    // its fraction, 40.5.
    EXPECT_EQ(toggle->getNumSubPixmaps(), 31);
    EXPECT_EQ(toggle->getHeightOfOneImage(), 40.5);
    EXPECT_EQ(toggle->getViewSize().left, 10);
    EXPECT_EQ(toggle->getViewSize().top, 20);
    // Each AlphaWheelKnobView writes itself into the slot, so the later one, second, is
    // remembered.
    auto* first = make<CKnobVyk>("AlphaWheelKnobView", node, nullptr, &remembered);
    auto* second = make<CKnobVyk>("AlphaWheelKnobView", node, nullptr, &remembered);
    EXPECT_EQ(remembered, second);
    EXPECT_TRUE(second->alphaWheelMode);
    first->forget(); // no longer the remembered one: the slot stays
    EXPECT_EQ(remembered, second);
    second->forget(); // a wheel destroyed while remembered (a rebuilt template) clears the slot
    EXPECT_EQ(remembered, nullptr);
    toggle->forget();
}

TEST(FrameworkViewFactory, SliderSwitchOrientation)
{
    FakeNode vertical(std::map<std::string, std::string>{{"orientation", "vertical"}});
    auto* v = make<CVerticalSliderVyk>("SliderSwitchView", vertical);
    ASSERT_NE(v, nullptr);
    // Only the exact text vertical gives a vertical slider with kBottom.
    EXPECT_TRUE(v->getStyle() & kBottom);
    v->forget();
    // Any other orientation, including a capital letter, a trailing space or empty text, gives a
    // horizontal slider with kRight, and so does no attribute at all.
    for (const char* text : {"Vertical", "vertical ", "horizontal", ""})
    {
        auto* h = make<CHorizontalSliderVyk>(
            "SliderSwitchView", FakeNode(std::map<std::string, std::string>{{"orientation", text}}));
        ASSERT_NE(h, nullptr) << text;
        EXPECT_TRUE(h->getStyle() & kRight);
        h->forget();
    }
    auto* bare = make<CHorizontalSliderVyk>("SliderSwitchView", FakeNode()); // nothing given at all
    ASSERT_NE(bare, nullptr);
    bare->forget();
}

TEST(FrameworkViewFactory, MetersNeedTheirAttributesAndBindToTheNamedControl)
{
    std::map<std::string, std::string> full = {{"origin", "0, 0"},    {"size", "17, 85"},
                                               {"bitmap", "vuledon"}, {"off-bitmap", "vuledoff"},
                                               {"num-led", "80.5"},   {"control-tag", "Attack"}};
    CControlList controls;
    CControlDescriptor attack;
    attack.name = "Attack";
    controls.append(attack);

    // The analog name gives an image strip with frame height 65 and zero frame 52, taken from its
    // markers.
    auto* strip = make<CVuMeterVyk>("AnalogMeterView_H65_Z52", FakeNode(full), &controls);
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->imageStripMode);
    EXPECT_FALSE(strip->inverted);
    EXPECT_EQ(strip->frameHeight, 65.0);
    EXPECT_EQ(strip->zeroFrame, 52.0);
    // num-led 80.5 keeps its fraction as the frame count but counts 80 LEDs.
    EXPECT_EQ(strip->frameCount, 80.5);
    EXPECT_EQ(strip->getNbLed(), 80);
    EXPECT_EQ(strip->detector.sampleRate, 44100.0f); // no meter variable: unbound
    strip->forget();

    // The LED meter binds to the Attack record even though that record has no meter variable, and
    // its detector takes the values checked below.
    auto* led = make<CVuMeterVyk>("InvertedMeterView", FakeNode(full), &controls);
    ASSERT_NE(led, nullptr);
    EXPECT_TRUE(led->inverted);
    EXPECT_EQ(led->detector.sampleRate, 20.0f);
    EXPECT_EQ(led->detector.attackTimeMs, 10.0f);
    EXPECT_EQ(led->detector.releaseTimeMs, 500.0f);
    EXPECT_TRUE(led->detector.analogTimeConstant);
    EXPECT_EQ(led->detector.detectMode, 2);
    led->forget();

    // Each of these five attributes is required, and removing any one builds no meter.
    for (const char* needed : {"size", "origin", "bitmap", "off-bitmap", "num-led"})
    {
        auto partial = full;
        partial.erase(needed);
        EXPECT_EQ(createFrameworkView("MeterView", FakeNode(partial), &controls, nullptr), nullptr) << needed;
    }
    auto untagged = full;
    untagged.erase("control-tag");
    // control-tag alone is optional; without it the meter is built but left unbound at the
    // detector's 44100 rate.
    auto* unbound = make<CVuMeterVyk>("MeterView", FakeNode(untagged), &controls);
    ASSERT_NE(unbound, nullptr);
    EXPECT_EQ(unbound->detector.sampleRate, 44100.0f);
    unbound->forget();
    EXPECT_EQ(createFrameworkView("meterview", FakeNode(full), &controls, nullptr), nullptr);
}

TEST(FrameworkViewFactory, AbsurdAttributeValuesBuildViewsThatDrawAndTakeTheMouse)
{
    // Origins beyond 32 bits, a zero and a negative size, negative or NaN counts, an overflowing
    // LED count, a negative frame width, a huge radius, and odd or empty bitmap and tag texts.
    const std::map<std::string, std::string> absurd = {{"origin", "-99999999999, 99999999999"},
                                                       {"size", "0, -5"},
                                                       {"sub-pixmaps", "-7"},
                                                       {"height-of-one-image", "nan"},
                                                       {"num-led", "1e400"},
                                                       {"frame-width", "-3"},
                                                       {"round-rect-radius", "9999"},
                                                       {"bitmap", "../../etc/passwd"},
                                                       {"off-bitmap", ""},
                                                       {"control-tag", ""}};
    // The origin clamps to 32 bits; the size adds to it.
    const CRect clamped(-2147483648.0, 2147483647.0, -2147483648.0, 2147483642.0);
    const auto inRange = [](const CControl& control) {
        const float value = control.getValue(); // a NaN fails both comparisons
        return value >= control.getMin() && value <= control.getMax();
    };
    ImageContext context;
    // Eleven names covering every framework kind, including meters with odd markers. Each is built
    // from the same absurd node and expected at the clamped rectangle: left and right are both
    // -2147483648 for width 0, and the bottom is 2147483647 − 5.
    for (const char* name : {"ZimbKickButton", "ZimbKickButtonDU", "TrackPad", "Joystick", "KnobSwitchView",
                             "AlphaWheelKnobView", "SliderSwitchView", "MeterView", "InvertedMeterView",
                             "AnalogMeterView_H0.5_Z-3", "InvertedAnalogMeterView_H1e308_Z1e308"})
    {
        CView* view = createFrameworkView(name, FakeNode(absurd), nullptr, nullptr);
        ASSERT_NE(view, nullptr) << name;
        EXPECT_EQ(view->getViewSize(), clamped) << name;
        auto* control = dynamic_cast<CControl*>(view);
        ASSERT_NE(control, nullptr) << name;
        // NaN and a huge value are set, and the range is checked again after a draw, so a draw
        // that writes the value is covered too.
        for (const float value : {std::numeric_limits<float>::quiet_NaN(), 1e30f})
        {
            control->setValue(value);
            EXPECT_TRUE(inRange(*control)) << name << " " << value;
            view->draw(context.get());
            EXPECT_TRUE(inRange(*control)) << name << " " << value << " drawn";
        }
        CPoint where(0, 0);
        // A full press, move and release at (0, 0); no gesture may stay open afterwards.
        view->onMouseDown(where, CButtonState(kLButton));
        view->onMouseMoved(where, CButtonState(kLButton));
        view->onMouseUp(where, CButtonState(kLButton));
        EXPECT_TRUE(inRange(*control)) << name << " after the mouse";
        EXPECT_EQ(control->getEditCount(), 0) << name; // every gesture the mouse opened is closed
        view->draw(context.get());
        view->forget();
    }
}

TEST(FrameworkViewFactory, ANodeWithoutAttributesReadsAsEmpty)
{
    ImageContext context;
    for (const char* name :
         {"ZimbKickButton", "ZimbKickButtonDU", "ZimbKickButtonU", "ZimbKickButtonD", "TrackPad", "Joystick",
          "KnobSwitchView", "AlphaWheelKnobView", "SliderSwitchView"})
    {
        // Without attributes, each non-meter view builds at an empty rectangle and still draws.
        CView* view = createFrameworkView(name, FakeNode(), nullptr, nullptr);
        ASSERT_NE(view, nullptr) << name;
        EXPECT_EQ(view->getViewSize(), CRect()) << name;
        view->draw(context.get());
        view->forget();
    }
    // Meters need their attributes, so an empty node builds none of them.
    for (const char* meter : {"MeterView", "InvertedMeterView", "AnalogMeterView_H65_Z52"})
        EXPECT_EQ(createFrameworkView(meter, FakeNode(), nullptr, nullptr), nullptr) << meter;
}
