/*
 * Checks lcd::ParameterSelection, which uses a selector parameter's position to pick one parameter
 * from a container. It makes the owner a dependent of that parameter only, and gives the one-based
 * index and the count as text. refresh moves the selection, and the owner's dependency with it,
 * only when the selector's position has changed. Destruction removes the dependency and restores
 * both reference counts. The selection keeps its parameter alive after the list is emptied, and a
 * missing list or selector, or an empty list, selects nothing.
 */
#include "editor/LcdSelection.h"

#include <gtest/gtest.h>

#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;
using zarn::lcd::ParameterSelection;

namespace {

class CountingDependent : public FObject
{
public:
    // Receives each change of a parameter this object depends on, keeping the last changed
    // parameter and a running count.
    void update(FUnknown* changed, int32 message) override
    {
        (void)message;
        last = FCast<Parameter>(changed);
        ++updates;
    }
    Parameter* last = nullptr;
    int updates = 0;
};

// A list of n parameters with step counts 0, 1, 2, ... and a selector over it.
struct LcdList
{
    explicit LcdList(int n)
    {
        for (int i = 0; i < n; ++i)
            list.addParameter(new Parameter(u"P", static_cast<ParamID>(100 + i), nullptr, 0.0, i));
        // The selector spans 0 .. n − 1 with no steps, so a normalized value maps to a fractional
        // position. It is not in the container, so the destructor releases it.
        selector = new RangeParameter(u"Alpha Wheel", 32771, u"", 0.0, n - 1.0, 0.0, 0);
    }
    ~LcdList() { selector->release(); }
    ParameterContainer list;
    RangeParameter* selector;
};

} // namespace

TEST(LcdParameterSelection, ConstructionChoosesAndRegistersWithTheSelectedParameter)
{
    LcdList lcd(12);
    // 3/11 of the 0 .. 11 span is position 3, shown one-based as 4/12.
    lcd.selector->setNormalized(3.0 / 11.0);
    CountingDependent owner;
    ParameterSelection selection(&lcd.list, lcd.selector, &owner);
    ASSERT_EQ(selection.current(), lcd.list.getParameterByIndex(3));
    EXPECT_EQ(selection.indexText(), "4/12");
    EXPECT_EQ(selection.countText(), "12");
    // A change of that parameter reaches the owner before any refresh.
    lcd.list.getParameterByIndex(3)->setNormalized(0.5);
    EXPECT_EQ(owner.updates, 1);
    EXPECT_EQ(owner.last, lcd.list.getParameterByIndex(3));
    lcd.list.getParameterByIndex(4)->setNormalized(0.5);
    lcd.selector->setNormalized(0.9);
    EXPECT_EQ(owner.updates, 1); // not a dependent of the selector or of other parameters
}

TEST(LcdParameterSelection, RefreshMovesOnlyOnAChange)
{
    LcdList lcd(12);
    CountingDependent owner;
    ParameterSelection selection(&lcd.list, lcd.selector, &owner);
    // The text buffer's address is kept to show that a refresh without a move leaves the string
    // untouched.
    const char* textBefore = selection.indexText().c_str();
    lcd.selector->setNormalized(0.05); // still position 0
    EXPECT_FALSE(selection.refresh());
    EXPECT_EQ(selection.indexText().c_str(), textBefore);

    // 0.5 × 11 = 5.5 truncates to position 5, shown as 6/12.
    lcd.selector->setNormalized(0.5);
    EXPECT_TRUE(selection.refresh());
    EXPECT_EQ(selection.current(), lcd.list.getParameterByIndex(5));
    EXPECT_EQ(selection.indexText(), "6/12");
    lcd.list.getParameterByIndex(0)->setNormalized(0.3);
    EXPECT_EQ(owner.updates, 0); // the old parameter lost its dependent
    lcd.list.getParameterByIndex(5)->setNormalized(0.3);
    EXPECT_EQ(owner.updates, 1);
}

TEST(LcdParameterSelection, DestructionLeavesNoDependentBehind)
{
    LcdList lcd(3);
    Parameter* chosen = lcd.list.getParameterByIndex(0);
    // Counts are taken before the selection exists, so the test can check that it gives back every
    // reference it took.
    const uint32 listReferences = chosen->getRefCount();
    const uint32 selectorReferences = lcd.selector->getRefCount();
    CountingDependent owner;
    {
        ParameterSelection selection(&lcd.list, lcd.selector, &owner);
        ASSERT_EQ(selection.current(), chosen);
        chosen->setNormalized(0.3);
        ASSERT_EQ(owner.updates, 1);
    }
    chosen->setNormalized(0.7); // an owner gone with its selection would be called here
    EXPECT_EQ(owner.updates, 1);
    EXPECT_EQ(chosen->getRefCount(), listReferences);
    EXPECT_EQ(lcd.selector->getRefCount(), selectorReferences);
}

TEST(LcdParameterSelection, AnEmptiedListLeavesNothingDangling)
{
    LcdList lcd(4);
    lcd.selector->setNormalized(1.0);
    CountingDependent owner;
    ParameterSelection selection(&lcd.list, lcd.selector, &owner);
    Parameter* chosen = selection.current();
    ASSERT_NE(chosen, nullptr);
    lcd.list.removeAll();                   // the processor terminates while the editor is open
    EXPECT_EQ(selection.current(), chosen); // still alive: the selection holds a reference
    // Once the list is empty, refresh reports a change and selects nothing.
    EXPECT_TRUE(selection.refresh());
    EXPECT_EQ(selection.current(), nullptr);
}

TEST(LcdParameterSelection, NoListOrNoSelectorChoosesNothing)
{
    CountingDependent owner;
    ParameterSelection none(nullptr, nullptr, &owner);
    EXPECT_EQ(none.current(), nullptr);
    // With no list the count text is 0, and refresh finds nothing to move to.
    EXPECT_EQ(none.countText(), "0");
    EXPECT_FALSE(none.refresh());
    LcdList empty(0);
    // An empty list gives a selector over 0 .. −1, and no position names a parameter.
    ParameterSelection emptySelection(&empty.list, empty.selector, &owner);
    EXPECT_EQ(emptySelection.current(), nullptr);
}
