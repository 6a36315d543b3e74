/*
 * Checks ParameterContainer lookups and ownership. Parameters are found by ID or by insertion
 * index, and unknown IDs or out-of-range indices give nullptr. Null inputs are refused without
 * changing the count. Duplicate IDs are both kept, with the later one answering ID lookups. A
 * container takes over one reference per added parameter and drops it on removeAll.
 */
#include <gtest/gtest.h>

#include "vst3/ParameterContainer.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

TEST(ParameterContainer, LooksUpByIdAndIndex)
{
    ParameterContainer container;
    container.init(4);
    Parameter* a = container.addParameter(new RangeParameter(u"A", 2056));
    Parameter* b = container.addParameter(u"B", 0x70727374);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(container.getParameterCount(), 2);
    EXPECT_EQ(container.getParameter(2056), a);
    EXPECT_EQ(container.getParameter(0x70727374), b);
    EXPECT_EQ(container.getParameter(1), nullptr);
    EXPECT_EQ(container.getParameterByIndex(1), b);
    EXPECT_EQ(container.getParameterByIndex(2), nullptr);
    EXPECT_EQ(container.getParameterByIndex(-1), nullptr);
    // A null parameter and a null title are both refused, and the count stays 2.
    EXPECT_EQ(container.addParameter(static_cast<Parameter*>(nullptr)), nullptr);
    EXPECT_EQ(container.addParameter(nullptr, 5), nullptr);
    EXPECT_EQ(container.getParameterCount(), 2);
}

TEST(ParameterContainer, ALaterParameterWithTheSameIdWinsTheLookup)
{
    ParameterContainer container;
    container.addParameter(u"First", 9);
    Parameter* second = container.addParameter(u"Second", 9);
    EXPECT_EQ(container.getParameterCount(), 2);
    EXPECT_EQ(container.getParameter(9), second);
}

TEST(ParameterContainer, HoldsOneReferenceAndReleasesItOnRemoveAll)
{
    ParameterContainer controller, lcd;
    auto* shared = new RangeParameter(u"Shared", 3);
    controller.addParameter(shared);
    lcd.addParameter(shared);
    // addParameter adopts the reference it is given rather than adding one, so sharing the object
    // needs this extra addRef; removeAll then takes the count from 2 to 1.
    shared->addRef(); // each container owns one reference
    EXPECT_EQ(shared->getRefCount(), 2u);
    lcd.removeAll();
    EXPECT_EQ(lcd.getParameterCount(), 0);
    EXPECT_EQ(lcd.getParameter(3), nullptr);
    EXPECT_EQ(shared->getRefCount(), 1u);
    EXPECT_EQ(controller.getParameter(3), shared);
}
