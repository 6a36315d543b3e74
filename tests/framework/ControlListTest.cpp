/*
 * Tests CControlDescriptor and CControlList. A descriptor's default values are fixed, and a copy
 * holds its five texts in its own buffers while its variable pointers still point at the same
 * variables as the source. The list keeps copies in append order, returns null for positions
 * outside it, and removes only the first record whose controlId matches.
 */
#include "framework/ControlList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The name pointer is the caller's; only a copy made from this record gets a text of its own.
CControlDescriptor recordWithId(int32_t id, const char* name = "")
{
    CControlDescriptor record;
    record.controlId = id;
    record.name = name;
    return record;
}

} // namespace

TEST(ControlDescriptor, DefaultsAreNeutral)
{
    const CControlDescriptor record;
    EXPECT_EQ(record.dataType, zarn::kControlNone);
    EXPECT_EQ(record.meterDetectorMode, 2);
    EXPECT_FLOAT_EQ(record.meterAttackMs, 10.0f);
    EXPECT_FLOAT_EQ(record.meterReleaseMs, 500.0f);
    EXPECT_EQ(record.midiStatus, 0xB0);
    EXPECT_EQ(record.midiControllerNumber, 3);
    EXPECT_EQ(record.midiChannel, 0);
    EXPECT_EQ(record.reservedMidiValues[0], -1);
    EXPECT_EQ(record.reservedMidiValues[1], -1);
    EXPECT_FALSE(record.midiLearn);
    EXPECT_FALSE(record.logTaper);
    EXPECT_FALSE(record.voltOctaveTaper);
    EXPECT_STREQ(record.name, "");
    EXPECT_STREQ(record.units, "");
    EXPECT_STREQ(record.enumList, "");
    // Even a default record points its texts at its own buffers rather than at outside storage.
    EXPECT_EQ(record.name, record.nameBuffer);
    EXPECT_EQ(record.extraText, record.extraTextBuffer);
    EXPECT_EQ(record.intVariable, nullptr);
    EXPECT_EQ(record.floatVariable, nullptr);
    EXPECT_EQ(record.doubleVariable, nullptr);
    EXPECT_EQ(record.uintVariable, nullptr);
    EXPECT_EQ(record.meterVariable, nullptr);
}

TEST(ControlDescriptor, CopiesOwnTheirTextsAndShareVariables)
{
    float value = 1.0f;
    std::string name = "Cutoff";
    CControlDescriptor source;
    // The source borrows the string's storage, so changing the string afterwards shows whether the
    // copy kept its own text.
    source.name = name.c_str();
    source.units = "Hz";
    source.floatVariable = &value;
    source.presetValues[3] = 7.5;

    CControlDescriptor copy(source);
    name = "Changed";
    EXPECT_STREQ(copy.name, "Cutoff");
    EXPECT_EQ(copy.name, copy.nameBuffer);
    EXPECT_STREQ(copy.units, "Hz");
    EXPECT_DOUBLE_EQ(copy.presetValues[3], 7.5);

    *copy.floatVariable = 4.0f;
    EXPECT_EQ(value, 4.0f);

    CControlDescriptor assigned;
    assigned = copy;
    EXPECT_STREQ(assigned.name, "Cutoff");
    EXPECT_EQ(assigned.name, assigned.nameBuffer);

    assigned = assigned; // self-assignment must not wipe the texts
    EXPECT_STREQ(assigned.name, "Cutoff");
}

// The five texts share one block in a copy: any of them empty, each keeps its own text.
TEST(ControlDescriptor, CopiesKeepEachTextWhicheverAreEmpty)
{
    const char* const texts[5] = {"Cutoff", "Hz", "fil1Cutoff", "LP24,HP24", "extra"};
    // Bit i of the mask decides whether field i gets its text or stays empty; mask 5, for example,
    // sets name and variableName and leaves the other three empty.
    for (int mask = 0; mask < 32; ++mask)
    {
        CControlDescriptor source;
        const char** fields[5] = {&source.name, &source.units, &source.variableName, &source.enumList,
                                  &source.extraText};
        for (int i = 0; i < 5; ++i)
            *fields[i] = (mask & (1 << i)) != 0 ? texts[i] : "";
        auto expectOwnCopy = [&](const CControlDescriptor& copy) {
            const char* const copied[5] = {copy.name, copy.units, copy.variableName, copy.enumList,
                                           copy.extraText};
            const char* const own[5] = {copy.nameBuffer, copy.unitsBuffer, copy.variableNameBuffer,
                                        copy.enumListBuffer, copy.extraTextBuffer};
            for (int i = 0; i < 5; ++i)
            {
                EXPECT_STREQ(copied[i], *fields[i]) << mask << " " << i;
                EXPECT_EQ(copied[i], own[i]) << mask << " " << i;
            }
        };
        const CControlDescriptor copy(source);
        expectOwnCopy(copy);
        CControlDescriptor assigned = copy; // texts of its own first, replaced by the assignment
        assigned.name = "before";
        // Assigning from a temporary copy of itself, and then from a source whose texts live
        // outside, must each leave every text in the record's own buffer.
        assigned = CControlDescriptor(assigned);
        assigned = source;
        expectOwnCopy(assigned);
    }
}

TEST(ControlDescriptor, LongTextsAreCutAt1023Characters)
{
    const std::string longName(1500, 'x');
    CControlDescriptor source;
    source.name = longName.c_str();
    const CControlDescriptor copy(source);
    // 1500 characters come out as 1023 plus a terminator at index 1023.
    EXPECT_EQ(std::strlen(copy.name), 1023u);
    EXPECT_EQ(copy.nameBuffer[1023], '\0');
}

TEST(ControlList, EmptyListHasNothing)
{
    CControlList list;
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.getAt(0), nullptr);
    // Removal matches by controlId; an empty list is left as it is.
    list.remove(recordWithId(1)); // nothing to remove, nothing happens
    EXPECT_EQ(list.count(), 0);
}

TEST(ControlList, PositionsFollowAppendOrder)
{
    CControlList list;
    for (int id : {10, 20, 30})
        list.append(recordWithId(id));
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.getAt(0)->controlId, 10);
    EXPECT_EQ(list.getAt(2)->controlId, 30);
    EXPECT_EQ(list.getAt(-1), nullptr);
    EXPECT_EQ(list.getAt(3), nullptr);
}

TEST(ControlList, NodesKeepTheirOwnCopy)
{
    CControlList list;
    {
        std::string name = "Volume";
        CControlDescriptor record = recordWithId(1, name.c_str());
        list.append(record);
        name = "Other";
        record.controlId = 99;
    }
    EXPECT_STREQ(list.getAt(0)->name, "Volume");
    EXPECT_EQ(list.getAt(0)->controlId, 1);
}

TEST(ControlList, RemoveTakesFirstMatchOnly)
{
    CControlList list;
    list.append(recordWithId(5, "first"));
    list.append(recordWithId(7, "middle"));
    list.append(recordWithId(5, "second"));

    list.remove(recordWithId(42));
    EXPECT_EQ(list.count(), 3);

    // The query's name is empty, so the head is removed by its controlId alone; the later record
    // with the same id stays.
    list.remove(recordWithId(5));
    ASSERT_EQ(list.count(), 2);
    EXPECT_STREQ(list.getAt(0)->name, "middle");
    EXPECT_STREQ(list.getAt(1)->name, "second");

    list.remove(recordWithId(5)); // a match behind the head
    ASSERT_EQ(list.count(), 1);
    EXPECT_STREQ(list.getAt(0)->name, "middle");

    list.clear();
    EXPECT_EQ(list.count(), 0);
}
