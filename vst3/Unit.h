// A unit of the controller's unit tree (a named group of parameters, optionally with a program list).
// Threads: UI thread.
#pragma once

#include "vst3/FObject.h"

namespace Steinberg::Vst {

class Unit : public FObject
{
public:
    Unit(const TChar* name, UnitID unitId, UnitID parentUnitId = kRootUnitId,
         ProgramListID programListId = kNoProgramListId);
    explicit Unit(const UnitInfo& info) : info(info) {}

    static FClassID getFClassID() { return "Unit"; }
    FClassID isA() const override { return getFClassID(); }
    bool isTypeOf(FClassID name, bool askBaseClass = true) const override;

    const UnitInfo& getInfo() const { return info; }
    UnitID getID() const { return info.id; }
    void setID(UnitID id) { info.id = id; }
    const TChar* getName() const { return info.name; }
    void setName(const TChar* name);
    ProgramListID getProgramListID() const { return info.programListId; }
    void setProgramListID(ProgramListID id) { info.programListId = id; }

private:
    UnitInfo info{};
};

} // namespace Steinberg::Vst
