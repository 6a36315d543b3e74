/*
 * Builds a unit's UnitInfo from a name and IDs, and answers type queries by name, deferring to
 * FObject when base classes are asked about.
 */
#include "vst3/Unit.h"

#include "vst3/UString.h"

namespace Steinberg::Vst {

Unit::Unit(const TChar* name, UnitID unitId, UnitID parentUnitId, ProgramListID programListId)
{
    info.id = unitId;
    info.parentUnitId = parentUnitId;
    info.programListId = programListId;
    setName(name);
}

bool Unit::isTypeOf(FClassID name, bool askBaseClass) const
{
    return classIDsEqual(name, getFClassID()) || (askBaseClass && FObject::isTypeOf(name, true));
}

void Unit::setName(const TChar* name)
{
    // Names longer than 127 units are cut without splitting a surrogate pair.
    copyString16(info.name, 128, name);
}

} // namespace Steinberg::Vst
