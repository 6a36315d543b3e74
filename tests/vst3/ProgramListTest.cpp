/*
 * Tests Unit and ProgramList. A unit keeps the IDs and name it was built with. A program list
 * stores program names and per-program attributes, and reports that it has no pitch names.
 * Renaming a program notifies dependents with the list as the changed object, which ListWatcher
 * records through FCast. The list can also produce a list parameter for its ID that shows the
 * program names as text.
 */
#include <gtest/gtest.h>

#include <string>

#include "vst3/ProgramList.h"
#include "vst3/Unit.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

class ListWatcher : public FObject
{
public:
    // Records the changed object as a ProgramList so the test can check which object sent the
    // update.
    void update(FUnknown* changed, int32) override { lastList = FCast<ProgramList>(changed); }
    ProgramList* lastList = nullptr;
};

TEST(Unit, KeepsItsInfo)
{
    IPtr<Unit> unit(new Unit(u"PresetsUnit", kRootUnitId, kNoParentUnitId, 0x70727374), false);
    const UnitInfo& info = unit->getInfo();
    EXPECT_EQ(info.id, 0);
    EXPECT_EQ(info.parentUnitId, -1);
    EXPECT_EQ(info.programListId, 0x70727374);
    EXPECT_EQ(std::u16string(info.name), u"PresetsUnit");

    UnitInfo raw{};
    raw.id = 1;
    raw.programListId = kNoProgramListId;
    IPtr<Unit> fromInfo(new Unit(raw), false);
    EXPECT_EQ(fromInfo->getID(), 1);
    EXPECT_EQ(fromInfo->getProgramListID(), kNoProgramListId);
}

TEST(ProgramList, NamesAttributesAndPitchNames)
{
    IPtr<ProgramList> list(new ProgramList(u"Presets", 0x70727374, 0), false);
    // addProgram returns the new program's index, counting from 0.
    EXPECT_EQ(list->addProgram(u"Init"), 0);
    EXPECT_EQ(list->addProgram(u"Bass"), 1);
    EXPECT_EQ(list->getInfo().programCount, 2);

    String128 name;
    ASSERT_EQ(list->getProgramName(1, name), kResultTrue);
    EXPECT_EQ(std::u16string(name), u"Bass");
    // Indices 2 and -1 fall outside the two programs and give kResultFalse.
    EXPECT_EQ(list->getProgramName(2, name), kResultFalse);
    EXPECT_EQ(list->getProgramName(-1, name), kResultFalse);

    EXPECT_TRUE(list->setProgramInfo(0, "MusicalStyle", u"Pad"));
    String128 value;
    EXPECT_EQ(list->getProgramInfo(0, "MusicalStyle", value), kResultTrue);
    EXPECT_EQ(std::u16string(value), u"Pad");
    // Attributes are looked up by exact name, and one never set gives kResultFalse.
    EXPECT_EQ(list->getProgramInfo(0, "Other", value), kResultFalse);
    EXPECT_EQ(list->hasPitchNames(0), kResultFalse);
    EXPECT_EQ(list->getPitchName(0, 60, name), kResultFalse);
}

TEST(ProgramList, RenamingTellsDependentsWithTheListItself)
{
    IPtr<ProgramList> list(new ProgramList(u"Presets", 5, 0), false);
    list->addProgram(u"A");
    ListWatcher watcher;
    list->addDependent(&watcher);
    EXPECT_EQ(list->setProgramName(0, u"Renamed"), kResultTrue);
    EXPECT_EQ(watcher.lastList, list.get());
    EXPECT_EQ(list->setProgramName(3, u"X"), kResultFalse);
    list->removeDependent(&watcher);
}

TEST(ProgramList, ParameterListsTheProgramsAsProgramChange)
{
    IPtr<ProgramList> list(new ProgramList(u"Presets", 5, 2), false);
    list->addProgram(u"A");
    list->addProgram(u"B");
    // getParameter hands over a new reference, which IPtr adopts here with false.
    IPtr<Parameter> p(list->getParameter(), false);
    EXPECT_EQ(p->getInfo().id, 5u);
    EXPECT_EQ(p->getInfo().unitId, 2);
    EXPECT_EQ(p->getInfo().flags, ParameterInfo::kIsProgramChange | ParameterInfo::kIsList);
    // Two programs give stepCount 1, so normalized 1.0 names the second program, B.
    EXPECT_EQ(p->getInfo().stepCount, 1);
    String128 name;
    p->toString(1.0, name);
    EXPECT_EQ(std::u16string(name), u"B");
}

} // namespace
