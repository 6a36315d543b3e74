/*
 * Tests the LCD controller, which shows one parameter of a list picked by a selector parameter,
 * and two behaviours of a knob subclass. LcdFixture builds the list, the selector and an edit
 * controller holding them; the controller takes its knob, text edit, name and index labels as they
 * pass through verifyView, turns the knob's gestures into grouped edits of the shown parameter and
 * rewrites its views on refresh. A wheel knob with a strip wraps its value into 0 to 1 when drawn
 * and refreshes every LCD controller attached to it, and a released controller detaches itself
 * from its wheels.
 */
#include "editor/CKnobVyk.h"
#include "editor/LCDController.h"
#include "tests/editor/EditorDoubles.h"
#include "tests/vstgui/Harness.h"
#include "vstgui/CBitmap.h"
#include "vstgui/CParamDisplay.h"

#include <gtest/gtest.h>

using namespace VSTGUI;
using namespace zarn::test;

namespace {

// Counts the changes the LCD controller passes up to its parent instead of handling them.
class ParentController : public IController
{
public:
    void valueChanged(CControl*) override { ++calls; }
    int calls = 0;
};

// An LCD list of n parameters (ids 100.., step counts 0, 1, 2, ...), its selector and an edit
// controller that owns them all.
struct LcdFixture
{
    // Parameter i gets id 100 + i and step count i, so the one shown can be told by its tag and by
    // the maximum its text edit takes.
    explicit LcdFixture(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            auto* p = new Parameter(u"Param", static_cast<ParamID>(100 + i), nullptr, 0.0, i);
            controller.list().addParameter(p);
            // The edit controller's list and lcdList both hold the parameter, so it gets one extra
            // reference for the second container.
            p->addRef();
            lcdList.addParameter(p);
        }
        // The selector runs over plain values 0 to n - 1; with 12 parameters a normalized 0.5 is
        // plain 5.5 and shows parameter 105 as "6/12".
        selector = new RangeParameter(u"Alpha Wheel", 32771, u"", 0.0, n - 1.0, 0.0, 0);
        controller.list().addParameter(selector);
    }
    // The caller owns the returned controller and gives it back with release.
    LCDController* make() { return new LCDController(&parent, &lcdList, selector, &controller); }
    Parameter* at(int i) { return lcdList.getParameterByIndex(i); }

    TestController controller;
    ParameterContainer lcdList;
    RangeParameter* selector = nullptr;
    ParentController parent;
};

CKnobVyk* wheelKnob(bool withBitmap = true)
{
    // The knob shares the selector's tag 32771; the strip's creation reference is given back once
    // the knob is built, leaving it with the knob.
    CBitmap* strip = withBitmap ? new CBitmap(20.0, 100.0) : nullptr;
    auto* knob = new CKnobVyk(CRect(0, 0, 20, 20), nullptr, 32771, 5, 20.0, strip, CPoint(), false, true);
    if (strip)
        strip->forget();
    return knob;
}

} // namespace

TEST(LCDControllerViews, TakesItsFourViewsAndShowsTheSelectedParameter)
{
    LcdFixture lcd(12);
    lcd.at(5)->setNormalized(0.25);
    lcd.selector->setNormalized(0.5);
    LCDController* controller = lcd.make();
    auto* knob = new CAnimKnob(CRect(0, 0, 20, 20), nullptr, 0, 5, 20.0, nullptr);
    auto* edit = new CTextEdit(CRect(0, 0, 40, 20), nullptr, 0, "LCD Control Name");
    auto* name = new CTextLabel(CRect(0, 0, 40, 20), "LCD Control Name");
    auto* index = new CTextLabel(CRect(0, 0, 40, 20), "1/N");
    auto* other = new CTextLabel(CRect(0, 0, 40, 20), "1/N ");
    // Each view comes back unchanged; the controller only keeps the ones it wants.
    for (CView* view : {static_cast<CView*>(knob), static_cast<CView*>(edit), static_cast<CView*>(name),
                        static_cast<CView*>(index), static_cast<CView*>(other)})
        EXPECT_EQ(controller->verifyView(view, noAttributes(), nullptr), view);

    EXPECT_EQ(controller->getKnob(), knob);
    EXPECT_EQ(knob->getListener(), controller);
    // The knob shows the selected parameter's normalized value set above.
    EXPECT_EQ(knob->getValue(), 0.25f);
    EXPECT_EQ(controller->getTextEdit(), edit);
    EXPECT_EQ(edit->getTag(), 105);
    EXPECT_EQ(edit->getMax(), 5.0f);             // step count 5: the plain value is shown
    EXPECT_EQ(controller->getNameLabel(), name); // the text edit never becomes a label
    EXPECT_STREQ(name->getText(), "Param");
    EXPECT_EQ(controller->getIndexLabel(), index);
    // The index is one-based: position 5 of 12 reads "6/12".
    EXPECT_STREQ(index->getText(), "6/12");
    // A title differing only by a trailing space is not taken as the index label.
    EXPECT_STREQ(other->getText(), "1/N ");

    controller->release();
    for (CView* view : {static_cast<CView*>(knob), static_cast<CView*>(edit), static_cast<CView*>(name),
                        static_cast<CView*>(index), static_cast<CView*>(other)})
        view->forget();
}

TEST(LCDControllerViews, KnobGesturesAreAGroupEditOfTheShownParameter)
{
    LcdFixture lcd(4);
    // With 4 parameters a normalized 1.0 selects position 3, the parameter with id 103.
    lcd.selector->setNormalized(1.0);
    // A parent of its own keeps the count of passed-up changes local to this test.
    ParentController parent;
    auto* controller = new LCDController(&parent, &lcd.lcdList, lcd.selector, &lcd.controller);
    auto* knob = new CAnimKnob(CRect(0, 0, 20, 20), nullptr, 0, 5, 20.0, nullptr);
    auto* stranger = new CAnimKnob(CRect(0, 0, 20, 20), controller, 1, 5, 20.0, nullptr);

    controller->valueChanged(stranger); // before a knob is held, everything goes to the parent
    EXPECT_EQ(parent.calls, 1);
    controller->verifyView(knob, noAttributes(), nullptr);

    knob->beginEdit();
    knob->setValue(0.5f);
    knob->valueChanged();
    knob->endEdit();
    // The knob's begin, change and end become one begin, perform and end on 103, wrapped in the
    // host's start and finish.
    EXPECT_EQ(lcd.controller.host.log, "start begin 103 perform 103 0.5000 end 103 finish");
    EXPECT_EQ(lcd.at(3)->getNormalized(), 0.5); // set at once, not waiting for the host
    // Once the knob is held only its own changes are taken; others still reach the parent.
    controller->valueChanged(stranger);
    EXPECT_EQ(parent.calls, 2);

    controller->release();
    knob->forget();
    stranger->forget();
}

TEST(LCDControllerViews, TypeQueries)
{
    LcdFixture lcd(2);
    LCDController* controller = lcd.make();
    EXPECT_STREQ(controller->isA(), "LCDController");
    // With the second argument false only the class's own name matches; with true its base FObject
    // matches too, and a null name never matches.
    EXPECT_TRUE(controller->isTypeOf("LCDController", false));
    EXPECT_TRUE(controller->isTypeOf("LCDController", true));
    EXPECT_TRUE(controller->isTypeOf("FObject", true));
    EXPECT_FALSE(controller->isTypeOf("FObject", false));
    EXPECT_FALSE(controller->isTypeOf(nullptr, true));
    // isA with a name matches the exact class only.
    EXPECT_TRUE(controller->isA("LCDController"));
    EXPECT_FALSE(controller->isA("FObject"));
    controller->release();
}

TEST(LCDControllerViews, WithoutAParameterItShowsNothingAndEditsNothing)
{
    // With no parameters nothing is selected, so the text edit keeps tag 9 and neither the knob
    // gesture nor the refresh reaches the host.
    LcdFixture lcd(0);
    LCDController* controller = lcd.make();
    EXPECT_EQ(controller->getCurrentParameter(), nullptr);
    auto* knob = new CAnimKnob(CRect(0, 0, 20, 20), nullptr, 0, 5, 20.0, nullptr);
    auto* edit = new CTextEdit(CRect(0, 0, 40, 20), nullptr, 9, "x");
    controller->verifyView(knob, noAttributes(), nullptr);
    controller->verifyView(edit, noAttributes(), nullptr);
    EXPECT_EQ(edit->getTag(), 9);
    knob->beginEdit();
    knob->valueChanged();
    knob->endEdit();
    controller->refresh();
    EXPECT_EQ(lcd.controller.host.log, "");
    controller->release();
    knob->forget();
    edit->forget();
}

TEST(KnobVykWheel, DrawingWrapsTheValueSilentlyAndRefreshesTheAttachedControllers)
{
    LcdFixture lcd(12);
    LCDController* controller = lcd.make();
    auto* index = new CTextLabel(CRect(0, 0, 40, 20), "1/N");
    controller->verifyView(index, noAttributes(), nullptr);
    RecordingListener listener;
    CKnobVyk* wheel = wheelKnob();
    wheel->setListener(&listener);
    wheel->addLcdController(controller);
    ImageContext context;

    // At the maximum 1 the value is kept, not wrapped to 0; the draw also refreshes the attached
    // controller, so the index follows the selector to 0.5 without a refresh call.
    wheel->setValue(1.0f);
    lcd.selector->setNormalized(0.5);
    wheel->draw(context.get());
    EXPECT_STREQ(index->getText(), "6/12");
    EXPECT_EQ(wheel->getValue(), 1.0f);

    wheel->setMax(2.0f);
    wheel->setValue(1.25f);
    wheel->draw(context.get());
    // The draw moves 1.25 to 0.25 and, after the minimum becomes -1, -0.25 to 0.75, one whole unit
    // each time, and no listener hears of it.
    EXPECT_EQ(wheel->getValue(), 0.25f);
    wheel->setMin(-1.0f);
    wheel->setValue(-0.25f);
    wheel->draw(context.get());
    EXPECT_EQ(wheel->getValue(), 0.75f);
    EXPECT_TRUE(listener.events.empty());

    wheel->forget(); // the controller outlives its wheel and drops it
    lcd.selector->setNormalized(0.0);
    controller->refresh();
    // The controller still refreshes on its own after its wheel is gone.
    EXPECT_STREQ(index->getText(), "1/12");
    controller->release();
    index->forget();
}

TEST(KnobVykWheel, NoBitmapNoWrapNoRefresh)
{
    LcdFixture lcd(12);
    LCDController* controller = lcd.make();
    auto* index = new CTextLabel(CRect(0, 0, 40, 20), "1/N");
    controller->verifyView(index, noAttributes(), nullptr);
    CKnobVyk* wheel = wheelKnob(false);
    wheel->setMax(2.0f);
    wheel->addLcdController(controller);
    wheel->setValue(1.5f);
    lcd.selector->setNormalized(1.0);
    ImageContext context;
    // Without a strip the draw neither wraps 1.5 nor refreshes the controller, so the label keeps
    // the "1/12" written when it was verified at position 0.
    wheel->draw(context.get());
    EXPECT_EQ(wheel->getValue(), 1.5f);
    EXPECT_STREQ(index->getText(), "1/12");
    controller->release();
    wheel->forget();
    index->forget();
}

TEST(KnobVykWheel, AControllerThatDiesLeavesTheWheel)
{
    LcdFixture lcd(3);
    CKnobVyk* wheel = wheelKnob();
    LCDController* controller = lcd.make();
    wheel->addLcdController(controller);
    wheel->addLcdController(controller); // attached twice: refreshed twice, dropped at once
    // Each attach adds an entry, duplicates included, and the controller's release removes them
    // all.
    EXPECT_EQ(wheel->lcdControllers.size(), 2u);
    controller->release();
    EXPECT_TRUE(wheel->lcdControllers.empty());
    ImageContext context;
    wheel->draw(context.get()); // must not reach the destroyed controller
    wheel->forget();
}

TEST(KnobVykSwitch, TheQuotientNeverStays)
{
    auto* strip = new CBitmap(20.0, 100.0);
    // Built with the two flags the other way round from the wheel; this knob keeps 2 through a
    // draw.
    auto* knob = new CKnobVyk(CRect(0, 0, 20, 20), nullptr, 0, 5, 20.0, strip, CPoint(), true, false);
    strip->forget();
    knob->setMax(4.0f);
    knob->setValue(2.0f);
    ImageContext context;
    knob->draw(context.get());
    EXPECT_EQ(knob->getValue(), 2.0f);
    knob->setMax(0.0f); // a switch maximum of 0 draws the first frame, no fault
    knob->draw(context.get());
    knob->forget();
}

TEST(LCDControllerViews, ARefreshRetagsTheTextEditAndRewritesTheLabels)
{
    LcdFixture lcd(12);
    LCDController* controller = lcd.make();
    RecordingListener editListener;
    auto* edit = new CTextEdit(CRect(0, 0, 40, 20), &editListener, 0, "x");
    auto* index = new CTextLabel(CRect(0, 0, 40, 20), "1/N");
    controller->verifyView(edit, noAttributes(), nullptr);
    controller->verifyView(index, noAttributes(), nullptr);
    // At position 0 the edit takes parameter 100's tag, and step count 0 gives maximum 1.
    EXPECT_EQ(edit->getTag(), 100);
    EXPECT_EQ(edit->getMax(), 1.0f); // step count 0
    // Clears what verifyView sent, so only the refreshes are checked below.
    editListener.events.clear();

    // The text's buffer address is kept to show that a refresh with the position unchanged leaves
    // the index string alone.
    const char* before = controller->getIndexText().c_str();
    // 0.02 × 11 is plain 0.22, so neither the tag nor the labels change.
    lcd.selector->setNormalized(0.02); // still position 0
    controller->refresh();
    EXPECT_TRUE(editListener.events.empty());
    EXPECT_EQ(controller->getIndexText().c_str(), before);

    // 7/11 of 11 is plain 7: tag 107, maximum 7 and the label "8/12".
    lcd.selector->setNormalized(7.0 / 11.0);
    controller->refresh();
    EXPECT_EQ(editListener.kinds(), "tagWill tagDid"); // the editor moves its binding to the new tag
    EXPECT_EQ(edit->getTag(), 107);
    EXPECT_EQ(edit->getMax(), 7.0f);
    EXPECT_STREQ(index->getText(), "8/12");
    lcd.at(7)->setNormalized(3.0 / 7.0); // a change of the shown parameter reaches the views
    // Shown through the parameter's own plain conversion, its maximum being above 1.
    EXPECT_FLOAT_EQ(edit->getValue(), static_cast<float>(lcd.at(7)->toPlain(3.0 / 7.0)));

    controller->release();
    lcd.at(7)->setNormalized(0.0); // no dependent is left behind
    edit->forget();
    index->forget();
}
