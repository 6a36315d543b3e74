// What the LCD controller derives from its selector and list, apart from any view: the selected
// position, the "3/12" index text and the text edit's maximum for a parameter's step count.
// Threads: UI thread (reads controller-side parameters).
#pragma once

#include "vst3/Parameter.h"
#include "vst3/ParameterContainer.h"

#include <cstdint>
#include <string>

namespace zarn::lcd {

// The selector's plain value for its normalized value, truncated toward zero; a value that is
// not a number or beyond the 32-bit range selects -1, which names no parameter.
int32_t selectedPosition(const Steinberg::Vst::Parameter& selector);

// position + 1, "/", then the count text.
std::string indexText(int32_t position, const std::string& countText);

// The step count as a float when above 0, else 1.0.
float textEditMaximum(int32_t stepCount);

} // namespace zarn::lcd

namespace zarn::lcd {

// The LCD controller's choice of parameter: the selector's position in the LCD list, the
// parameter there, and the index text. The chosen parameter has `dependent` registered with it
// and no other parameter does. Both parameters are retained while chosen, so a list emptied by
// the processor while an editor is open leaves nothing dangling. A position without a parameter
// (the list emptied, or the selector outside it) chooses none; the controller then shows nothing.
class ParameterSelection
{
public:
    ParameterSelection(Steinberg::Vst::ParameterContainer* list, Steinberg::Vst::Parameter* selector,
                       Steinberg::IDependent* dependent);
    ~ParameterSelection();
    ParameterSelection(const ParameterSelection&) = delete;
    ParameterSelection& operator=(const ParameterSelection&) = delete;

    // Moves to the parameter the selector picks now; false, with nothing touched, when unchanged.
    bool refresh();

    Steinberg::Vst::Parameter* current() const { return currentParameter; }
    int32_t position() const { return selectedAt; }
    const std::string& indexText() const { return indexString; }
    const std::string& countText() const { return countString; }

private:
    int32_t positionNow() const;
    void choose(Steinberg::Vst::Parameter* parameter);

    Steinberg::Vst::ParameterContainer* parameterList;
    Steinberg::Vst::Parameter* selectorParameter;
    Steinberg::IDependent* dependent;
    Steinberg::Vst::Parameter* currentParameter = nullptr;
    int32_t selectedAt = 0;
    std::string countString;
    std::string indexString;
};

} // namespace zarn::lcd
