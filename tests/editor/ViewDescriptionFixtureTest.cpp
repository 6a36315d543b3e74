// Descriptions of our own that name every framework custom view and sub-controller, built on the
// headless frame as the editor builds them, drawn, and driven with the mouse.
#include "editor/CKickButtonVyk.h"
#include "editor/CKnobVyk.h"
#include "editor/FrameworkMakers.h"
#include "framework/ControlList.h"
#include "tests/editor/EditorDoubles.h"
#include "tests/vstgui/Harness.h"
#include "vstgui/UIDescription.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace VSTGUI;
using namespace zarn;
using namespace zarn::test;

namespace {

// Stands in for the Processor's editor delegate: framework views and sub-controllers by name,
// and the listener of every control whose tag the description gives (the edits are recorded).
class FixtureController : public IController
{
public:
    // Builds four Lcd Param parameters, 100 to 103, each held both by the edits container and by
    // lcdList. addRef gives lcdList its own reference, so each container can release the one it
    // holds.
    FixtureController()
    {
        for (int i = 0; i < 4; ++i)
        {
            auto* p = new Parameter(u"Lcd Param", static_cast<ParamID>(100 + i), nullptr, 0.0, i);
            edits.list().addParameter(p);
            p->addRef();
            lcdList.addParameter(p);
        }
        // The wheel's parameter uses tag 32771, which matches ALPHA_WHEEL in the description. Its
        // plain range 0 to 3 selects one of the four LCD parameters, so 1.0 normalised picks the
        // fourth.
        selector = new RangeParameter(u"Alpha Wheel", 32771, u"", 0.0, 3.0, 0.0, 0);
        edits.list().addParameter(selector);
        // Tag 32772 is looked up again in createSubController as the LCD's value parameter.
        edits.list().addParameter(new RangeParameter(u"LCD Value", 32772, u"", 0.0, 1.0, 0.0));
        // Tags 81 and 82 are the ones the TrackPad_X81_Y82 sub-controller name points at; both
        // start at the centre, 0.5.
        padX = new RangeParameter(u"X", 81, u"", 0.0, 1.0, 0.5);
        padY = new RangeParameter(u"Y", 82, u"", 0.0, 1.0, 0.5);
        edits.list().addParameter(padX);
        edits.list().addParameter(padY);
        // A control record named Level, with no meter variable, for the MeterView whose
        // control-tag is Level.
        CControlDescriptor level;
        level.name = "Level";
        controls.append(level);
    }

    // Every control edit goes to the RecordingListener, whose events Fixture::edits turns into
    // text.
    void valueChanged(CControl* control) override { listener.valueChanged(control); }
    void controlBeginEdit(CControl* control) override { listener.controlBeginEdit(control); }
    void controlEndEdit(CControl* control) override { listener.controlEndEdit(control); }

    CView* createView(const UIAttributes& attributes, const IUIDescription* description) override
    {
        // Only views with a custom-view-name go to the framework maker; returning null for the
        // rest lets the description build its own class. Passing &alphaWheelKnob lets the maker
        // record the wheel it builds.
        const std::string* name = attributes.getAttributeValue("custom-view-name");
        return name ? makeFrameworkView(*name, attributes, description, &controls, &alphaWheelKnob) : nullptr;
    }
    IController* createSubController(UTF8StringPtr name, const IUIDescription*) override
    {
        // The LCD controller takes the wheel recorded during createView, so the AlphaWheelKnobView
        // has to come before the LCD container in the description, as it does in kFixture.
        if (std::strcmp(name, "LCDController") == 0)
            return makeLcdController(this, &lcdList, selector, edits.getParameterObject(32772), &edits,
                                     alphaWheelKnob);
        if (std::strcmp(name, "TrackPad_X81_Y82") == 0)
            return makePadController(this, &edits, padX, padY);
        return nullptr;
    }

    // Holds all the parameters; its host log records the begin, perform and end calls that the
    // knob and pad tests read.
    TestController edits;
    ParameterContainer lcdList;
    RangeParameter* selector = nullptr;
    RangeParameter* padX = nullptr;
    RangeParameter* padY = nullptr;
    CControlList controls;
    // Set by makeFrameworkView when the wheel is built, and null until then.
    CKnobVyk* alphaWheelKnob = nullptr;
    RecordingListener listener;
};

// Eleven top-level views: three kick buttons, the track pad, two knobs, the LCD container, the
// slider, two meters and the joystick container. The control-tags give the numbers that the edit
// log shows.
const char* const kFixture = R"(<?xml version="1.0" encoding="UTF-8"?>
<vstgui-ui-description version="1">
  <colors><color name="Comb" rgba="#17C58Bff"/></colors>
  <control-tags>
    <control-tag name="KickBoth" tag="5"/>
    <control-tag name="KickUp" tag="6"/>
    <control-tag name="KickDown" tag="7"/>
    <control-tag name="Switch" tag="8"/>
    <control-tag name="Slider" tag="9"/>
    <control-tag name="ALPHA_WHEEL" tag="32771"/>
  </control-tags>
  <template name="Editor" class="CViewContainer" origin="0, 0" size="400, 300">
    <view custom-view-name="ZimbKickButtonDU" origin="10, 10" size="40, 20" control-tag="KickBoth" bitmap="kick"/>
    <view custom-view-name="ZimbKickButtonU" origin="60, 10" size="40, 20" control-tag="KickUp" bitmap="kick"/>
    <view custom-view-name="ZimbKickButtonD" origin="110, 10" size="40, 20" control-tag="KickDown" bitmap="kick"/>
    <view custom-view-name="TrackPad" origin="10, 40" size="110, 110" round-rect-radius="10" back-color="Comb"/>
    <view custom-view-name="KnobSwitchView" origin="130, 40" size="30, 30" control-tag="Switch" bitmap="knob"
          sub-pixmaps="5" height-of-one-image="30"/>
    <view custom-view-name="AlphaWheelKnobView" origin="170, 40" size="30, 30" control-tag="ALPHA_WHEEL"
          bitmap="knob" sub-pixmaps="5" height-of-one-image="30"/>
    <view class="CViewContainer" origin="210, 40" size="180, 60" sub-controller="LCDController">
      <view class="CAnimKnob" origin="0, 0" size="30, 30" sub-pixmaps="5" height-of-one-image="30"/>
      <view class="CTextEdit" origin="40, 0" size="60, 20" title="0"/>
      <view class="CTextLabel" origin="40, 25" size="100, 15" title="LCD Control Name"/>
      <view class="CTextLabel" origin="40, 42" size="60, 15" title="1/N"/>
    </view>
    <view custom-view-name="SliderSwitchView" origin="10, 160" size="100, 20" control-tag="Slider"
          bitmap="slider" handle-bitmap="handle" orientation="horizontal"/>
    <view custom-view-name="MeterView" origin="120, 160" size="17, 85" bitmap="vuledon" off-bitmap="vuledoff"
          num-led="10" control-tag="Level"/>
    <view custom-view-name="AnalogMeterView_H65_Z52" origin="150, 160" size="50, 65" bitmap="medanalogvumeter"
          off-bitmap="medanalogvumeter" num-led="80"/>
    <view class="CViewContainer" origin="220, 160" size="110, 110" sub-controller="TrackPad_X81_Y82">
      <view custom-view-name="Joystick" origin="0, 0" size="110, 110" round-rect-radius="10"/>
    </view>
  </template>
</vstgui-ui-description>
)";

// Parses a description, builds its Editor template with its own controller, adds it to a 400 × 300
// headless frame and runs one tick. Members are destroyed in reverse order, so the frame and its
// views go before the controller they report to.
struct Fixture
{
    explicit Fixture(const char* xml)
    {
        description.parseText(xml);
        editor = description.createView("Editor", &controller);
        // If the template fails to build, editor stays null, and tests that need it assert on
        // that.
        if (editor)
            frame.frame->addView(editor);
        frame.tick();
    }
    // Joins the recorded events as what tag=value, with the value cut to four characters:
    // std::to_string(1.0) gives 1.000000, shown as 1.00.
    std::string edits() const
    {
        std::string s;
        for (const auto& e : controller.listener.events)
            s += (s.empty() ? "" : " ") + e.what + " " + std::to_string(e.tag) + "=" +
                 std::to_string(e.value).substr(0, 4);
        return s;
    }
    FixtureController controller;
    UIDescription description{CResourceDescription("fixture.uidesc")};
    FrameFixture frame{400, 300};
    CView* editor = nullptr;
};

} // namespace

TEST(FrameworkViewFixture, EveryViewIsBuiltAndDrawn)
{
    Fixture f(kFixture);
    auto* root = dynamic_cast<CViewContainer*>(f.editor);
    ASSERT_NE(root, nullptr);
    // The expected classes follow the template's order; the slider switch is checked only as a
    // CControl.
    EXPECT_EQ(root->getNbViews(), 11);
    const char* const classes[] = {"CKickButton", "CKickButton", "CKickButton",    "CXYPad",
                                   "CAnimKnob",   "CAnimKnob",   "CViewContainer", "CControl",
                                   "CVuMeter",    "CVuMeter",    "CViewContainer"};
    for (int i = 0; i < 11; ++i)
        EXPECT_TRUE(root->getView(i)->isTypeOf(classes[i])) << i;
    EXPECT_NE(f.controller.alphaWheelKnob, nullptr);
    EXPECT_GT(f.frame.frame->getDrawCount(), 0);
}

TEST(FrameworkViewFixture, KickButtonsSendTheirEdgesToTheController)
{
    Fixture f(kFixture);
    // Each click lands inside one kick button. DU sends both edges (1 then 0), U only the release
    // edge (0) and D only the press edge (1); each gesture still opens at 1 and closes at 0.
    f.frame.window.click(20, 20);
    f.frame.window.click(70, 20);
    f.frame.window.click(120, 20);
    EXPECT_EQ(f.edits(), "begin 5=1.00 change 5=1.00 change 5=0.00 end 5=0.00 "
                         "begin 6=1.00 change 6=0.00 end 6=0.00 "
                         "begin 7=1.00 change 7=1.00 end 7=0.00");
}

TEST(FrameworkViewFixture, TheLcdFollowsTheWheelAndItsKnobEditsTheShownParameter)
{
    Fixture f(kFixture);
    f.controller.selector->setNormalized(1.0);
    // Marking the wheel invalid and ticking makes it draw with the new selector value.
    f.controller.alphaWheelKnob->invalid();
    f.frame.tick(); // the wheel draws and refreshes the LCD
    // Child 6 is the LCD container, and its child 3 is the 1/N label, which now reads 4/4 for the
    // last of the four parameters.
    auto* lcd = dynamic_cast<CViewContainer*>(dynamic_cast<CViewContainer*>(f.editor)->getView(6));
    ASSERT_NE(lcd, nullptr);
    auto* index = dynamic_cast<CTextLabel*>(lcd->getView(3));
    ASSERT_NE(index, nullptr);
    EXPECT_STREQ(index->getText(), "4/4");

    // The LCD knob sits at 210 to 240 by 40 to 70 in the window, so this drag runs from its lower
    // edge to its top.
    f.frame.window.drag(225, 70, 225, 40, 3); // the LCD's knob, upwards
    const std::string& log = f.controller.edits.host.log;
    // rfind at position 0 matches only at the start, so the log must begin with the gesture on
    // parameter 103, the fourth one, which is now shown.
    EXPECT_EQ(log.rfind("start begin 103 perform 103", 0), 0u) << log;
    EXPECT_NE(log.find("end 103 finish"), std::string::npos) << log;
    EXPECT_GT(f.controller.edits.getParameterObject(103)->getNormalized(), 0.0);
}

TEST(FrameworkViewFixture, TheJoystickEditsItsTwoParametersAsAGroup)
{
    Fixture f(kFixture);
    // The joystick sits at 220 to 330 by 160 to 270, and the drag moves 5 pixels right and 10 up
    // from near its centre.
    f.frame.window.drag(275, 215, 280, 205, 2); // inside the diamond, near the centre
    const std::string& log = f.controller.edits.host.log;
    EXPECT_EQ(log.rfind("perform 81", 0), 0u) << log; // the press point is reported before the gesture
    // Both parameters begin inside one start and finish pair, and they end together.
    EXPECT_NE(log.find("start begin 81 begin 82"), std::string::npos) << log;
    EXPECT_NE(log.find("end 81 end 82 finish"), std::string::npos) << log;
    // Against the 0.5 start, X rises to 0.55 and Y to 0.60, since Y counts from the bottom and the
    // drag went up.
    EXPECT_NEAR(f.controller.padX->getNormalized(), 0.55, 0.002);
    EXPECT_NEAR(f.controller.padY->getNormalized(), 0.60, 0.002); // from the bottom
}

TEST(FrameworkViewFixture, TheSliderAndSwitchReportToTheController)
{
    Fixture f(kFixture);
    // A horizontal drag across the slider and an upward drag on the switch knob; each must close
    // its gesture with an end event for its tag.
    f.frame.window.drag(20, 170, 90, 170, 3);
    EXPECT_NE(f.edits().find("end 9"), std::string::npos) << f.edits();
    f.frame.window.drag(145, 65, 145, 45, 3);
    EXPECT_NE(f.edits().find("end 8"), std::string::npos) << f.edits();
}

TEST(FrameworkViewFixture, OddButAllowedDescriptionValuesBuildDrawAndTakeTheMouse)
{
    // Within what the description reader accepts: empty and huge views, no frames, no LEDs,
    // images below one pixel, a puck wider than its pad, numbers that are not numbers at all.
    const char* odd = R"(<?xml version="1.0" encoding="UTF-8"?>
<vstgui-ui-description version="1">
  <template name="Editor" class="CViewContainer" origin="0, 0" size="400, 300">
    <view custom-view-name="ZimbKickButtonD" origin="0, 0" size="0, 0"/>
    <view custom-view-name="TrackPad" origin="10, 10" size="8, 8" round-rect-radius="100000"/>
    <view custom-view-name="Joystick" origin="30, 10" size="5, 0" round-rect-radius="5"/>
    <view custom-view-name="KnobSwitchView" origin="50, 10" size="16384, 16384" sub-pixmaps="0"
          height-of-one-image="0.3" bitmap="knob"/>
    <view custom-view-name="AlphaWheelKnobView" origin="-16384, 10" size="30, 30" sub-pixmaps="100000"
          height-of-one-image="100000" bitmap=""/>
    <view custom-view-name="SliderSwitchView" origin="0, 50" size="1, 1"/>
    <view custom-view-name="MeterView" origin="0, 60" size="17, 85" bitmap="" off-bitmap="" num-led="0"/>
    <view custom-view-name="InvertedAnalogMeterView_H0.5_Z-3" origin="0, 60" size="17, 85" bitmap="x"
          off-bitmap="y" num-led="0"/>
    <view custom-view-name="InvertedMeterView" origin="0, 60" size="17, 85" bitmap="x" off-bitmap="y"
          num-led="100000"/>
    <view custom-view-name="MeterView" origin="0, 60" size="17, 85"/>
    <view class="CViewContainer" origin="0, 0" size="50, 50" sub-controller="LCDController"/>
    <view class="CViewContainer" origin="0, 0" size="50, 50" sub-controller="TrackPad_X81_Y82">
      <view class="CTextLabel" origin="0, 0" size="50, 50" title="1/N"/>
    </view>
  </template>
</vstgui-ui-description>
)";
    // Twelve views, several stacked at the same place, including meters with and without LEDs or
    // bitmaps and two sub-controller containers.
    Fixture f(odd);
    ASSERT_NE(f.editor, nullptr);
    auto* root = dynamic_cast<CViewContainer*>(f.editor);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getNbViews(), 12); // none of the values keeps a view from being built
    // Short drags every 13 pixels across and every 7 down, each moving 9 right and 5 up in two
    // steps, so every visible view takes presses at many points.
    for (int y = 0; y < 300; y += 7)
        for (int x = 0; x < 400; x += 13)
            f.frame.window.drag(x, y, x + 9, y - 5, 2);
    // Redraws the whole editor after the drags; any non-blank pixel shows that drawing still
    // worked.
    f.editor->invalid();
    f.frame.tick();
    EXPECT_GT(f.frame.window.countNonBlankPixels(), 0);
    // Every gesture the drags opened is closed, and no value left its range.
    std::vector<const CViewContainer*> containers{root};
    int controls = 0;
    // Walks the view tree with a stack, so controls inside nested containers are checked too.
    while (!containers.empty())
    {
        const CViewContainer* container = containers.back();
        containers.pop_back();
        for (int32_t i = 0; i < container->getNbViews(); ++i)
        {
            const CView* view = container->getView(i);
            if (const auto* inner = dynamic_cast<const CViewContainer*>(view))
                containers.push_back(inner);
            const auto* control = dynamic_cast<const CControl*>(view);
            if (!control)
                continue;
            ++controls;
            const float value = control->getValue();
            EXPECT_TRUE(value >= control->getMin() && value <= control->getMax()) << control->getTag();
            // An edit count of 0 means each beginEdit was matched by an endEdit.
            EXPECT_EQ(control->getEditCount(), 0) << control->getTag();
        }
    }
    // At least the ten framework views must have been reached as controls.
    EXPECT_GE(controls, 10);
}

TEST(FrameworkMakers, AnEmptyLcdListOrAMissingParameterMakesNoSubController)
{
    FixtureController fixture;
    ParameterContainer empty;
    Parameter* value = fixture.edits.getParameterObject(32772);
    // Any missing input makes no LCD controller: an empty parameter list, a null selector or a
    // null value parameter.
    EXPECT_EQ(makeLcdController(&fixture, &empty, fixture.selector, value, &fixture.edits, nullptr), nullptr);
    EXPECT_EQ(makeLcdController(&fixture, &fixture.lcdList, nullptr, value, &fixture.edits, nullptr),
              nullptr);
    EXPECT_EQ(
        makeLcdController(&fixture, &fixture.lcdList, fixture.selector, nullptr, &fixture.edits, nullptr),
        nullptr);
    // A pad needs both parameters, so a null Y gives none.
    EXPECT_EQ(makePadController(&fixture, &fixture.edits, fixture.padX, nullptr), nullptr);

    auto* strip = new CBitmap(30.0, 150.0);
    auto* wheel = new CKnobVyk(CRect(0, 0, 30, 30), nullptr, 32771, 5, 30.0, strip, CPoint(), false, true);
    // Drops the test's reference to the strip once the knob has been built with it.
    strip->forget();
    IController* lcd =
        makeLcdController(&fixture, &fixture.lcdList, fixture.selector, value, &fixture.edits, wheel);
    ASSERT_NE(lcd, nullptr);
    // Making an LCD controller with a wheel registers it in the wheel's lcdControllers.
    ASSERT_EQ(wheel->lcdControllers.size(), 1u);
    zarn::toolkit::releaseController(lcd); // the view that carried it goes: the wheel forgets it
    EXPECT_TRUE(wheel->lcdControllers.empty());
    // The wheel goes last, after the controller it listed is already gone.
    wheel->forget();
}
