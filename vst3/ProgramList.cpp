/*
 * Stores the programs of one list in a vector whose order gives the program indexes, each with a
 * name and a map of text attributes keyed by attribute id. Names and attribute values go through a
 * 128-unit buffer on the way in and out. getParameter turns the current names into a selector
 * parameter whose item i is program i.
 */
#include "vst3/ProgramList.h"

#include "vst3/UString.h"

namespace Steinberg::Vst {

ProgramList::ProgramList(const TChar* name, ProgramListID listId, UnitID unitId) : unitId(unitId)
{
    info.id = listId;
    copyString16(info.name, 128, name);
}

bool ProgramList::isTypeOf(FClassID name, bool askBaseClass) const
{
    return classIDsEqual(name, getFClassID()) || (askBaseClass && FObject::isTypeOf(name, true));
}

int32 ProgramList::addProgram(const TChar* name)
{
    String128 cut;
    copyString16(cut, 128, name);
    programs.push_back({cut, {}});
    // The info's count is updated on each append so that getInfo stays in step; the first program
    // gets index 0.
    info.programCount = getCount();
    return getCount() - 1;
}

tresult ProgramList::getProgramName(int32 programIndex, String128 name)
{
    // An index outside 0 to count - 1, or a null buffer, gives kResultFalse.
    if (!isValidIndex(programIndex) || !name)
        return kResultFalse;
    copyString16(name, 128, programs[static_cast<size_t>(programIndex)].name.c_str());
    return kResultTrue;
}

tresult ProgramList::setProgramName(int32 programIndex, const TChar* name)
{
    if (!isValidIndex(programIndex) || !name)
        return kResultFalse;
    String128 cut;
    copyString16(cut, 128, name);
    programs[static_cast<size_t>(programIndex)].name = cut;
    // Only name changes notify dependents; the attribute setter below does not.
    changed();
    return kResultTrue;
}

bool ProgramList::setProgramInfo(int32 programIndex, const char* attributeId, const TChar* value)
{
    if (!isValidIndex(programIndex) || !attributeId || !value)
        return false;
    String128 cut;
    copyString16(cut, 128, value);
    // Setting the same attribute again overwrites the earlier value.
    programs[static_cast<size_t>(programIndex)].attributes[attributeId] = cut;
    return true;
}

tresult ProgramList::getProgramInfo(int32 programIndex, const char* attributeId, String128 value)
{
    if (!isValidIndex(programIndex) || !attributeId || !value)
        return kResultFalse;
    const auto& attributes = programs[static_cast<size_t>(programIndex)].attributes;
    const auto found = attributes.find(attributeId);
    // A program lacking the attribute reports kResultFalse and leaves the buffer untouched.
    if (found == attributes.end())
        return kResultFalse;
    copyString16(value, 128, found->second.c_str());
    return kResultTrue;
}

tresult ProgramList::hasPitchNames(int32)
{
    return kResultFalse;
}

tresult ProgramList::getPitchName(int32, int16, String128)
{
    return kResultFalse;
}

Parameter* ProgramList::getParameter()
{
    // The parameter's tag is the list id and it carries no units. Appending the names in order
    // makes its step count the program count minus one.
    auto* list = new StringListParameter(info.name, static_cast<ParamID>(info.id), nullptr,
                                         ParameterInfo::kIsProgramChange | ParameterInfo::kIsList, unitId);
    for (const Program& program : programs)
        list->appendString(program.name.c_str());
    return list;
}

} // namespace Steinberg::Vst
