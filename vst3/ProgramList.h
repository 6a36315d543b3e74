// A program list (named programs with attributes) and the list parameter that selects from it.
// Program name edits signal kChanged to the dependents (the controller forwards it to the host).
// Threads: UI thread.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "vst3/StringListParameter.h"

namespace Steinberg::Vst {

class ProgramList : public FObject
{
public:
    ProgramList(const TChar* name, ProgramListID listId, UnitID unitId);

    static FClassID getFClassID() { return "ProgramList"; }
    FClassID isA() const override { return getFClassID(); }
    bool isTypeOf(FClassID name, bool askBaseClass = true) const override;

    const ProgramListInfo& getInfo() const { return info; }
    ProgramListID getID() const { return info.id; }
    UnitID getUnitID() const { return unitId; }
    int32 getCount() const { return static_cast<int32>(programs.size()); }

    // Appends a program; its index.
    virtual int32 addProgram(const TChar* name);
    virtual tresult getProgramName(int32 programIndex, String128 name);
    virtual tresult setProgramName(int32 programIndex, const TChar* name);
    virtual bool setProgramInfo(int32 programIndex, const char* attributeId, const TChar* value);
    virtual tresult getProgramInfo(int32 programIndex, const char* attributeId, String128 value);
    // This list carries no pitch names.
    virtual tresult hasPitchNames(int32 programIndex);
    virtual tresult getPitchName(int32 programIndex, int16 midiPitch, String128 name);

    // A new program-change list parameter holding the current names; the caller owns it.
    virtual Parameter* getParameter();

private:
    struct Program
    {
        std::u16string name;
        std::map<std::string, std::u16string> attributes;
    };
    bool isValidIndex(int32 index) const { return index >= 0 && index < getCount(); }

    ProgramListInfo info{};
    UnitID unitId;
    std::vector<Program> programs;
};

} // namespace Steinberg::Vst
