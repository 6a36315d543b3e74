/*
 * Derives the LCD selection. The selector's plain value is truncated to a position, the index text
 * reads like "3/12", and choosing a parameter moves both the dependent registration and a
 * reference from the old parameter to the new one. The count text is fixed at construction.
 */
#include "editor/LcdSelection.h"

#include "editor/SafeConvert.h"

namespace zarn::lcd {

int32_t selectedPosition(const Steinberg::Vst::Parameter& selector)
{
    // For a selector whose toPlain maps its normalized value to 5.5, this gives 5, which shows as
    // "6/N".
    return truncToInt32(selector.toPlain(selector.getNormalized())).value_or(-1);
}

std::string indexText(int32_t position, const std::string& countText)
{
    // position + 1 in 64 bits: INT32_MAX selects nothing but must still format.
    return std::to_string(static_cast<int64_t>(position) + 1) + "/" + countText;
}

float textEditMaximum(int32_t stepCount)
{
    return stepCount > 0 ? static_cast<float>(stepCount) : 1.0f;
}

} // namespace zarn::lcd

namespace zarn::lcd {

using Steinberg::Vst::Parameter;

ParameterSelection::ParameterSelection(Steinberg::Vst::ParameterContainer* list, Parameter* selector,
                                       Steinberg::IDependent* owner)
    : parameterList(list)
    , selectorParameter(selector)
    , dependent(owner)
{
    if (selectorParameter)
        selectorParameter->addRef();
    // Counted once here, so a list that later grows or shrinks keeps the old count in the index
    // text.
    countString = std::to_string(parameterList ? parameterList->getParameterCount() : 0);
    selectedAt = positionNow();
    choose(parameterList ? parameterList->getParameterByIndex(selectedAt) : nullptr);
    indexString = lcd::indexText(selectedAt, countString);
}

ParameterSelection::~ParameterSelection()
{
    choose(nullptr);
    if (selectorParameter)
        selectorParameter->release();
}

int32_t ParameterSelection::positionNow() const
{
    return selectorParameter ? selectedPosition(*selectorParameter) : -1;
}

void ParameterSelection::choose(Parameter* parameter)
{
    // The old parameter loses the dependent and its reference before the new one gains them; a
    // null on either side skips that half.
    if (currentParameter)
    {
        currentParameter->removeDependent(dependent);
        currentParameter->release();
    }
    currentParameter = parameter;
    if (currentParameter)
    {
        currentParameter->addRef();
        currentParameter->addDependent(dependent);
    }
}

bool ParameterSelection::refresh()
{
    const int32_t position = positionNow();
    Parameter* parameter = parameterList ? parameterList->getParameterByIndex(position) : nullptr;
    // Parameters are compared, not positions: a new position that lands on the same parameter, or
    // on none again, changes nothing, selectedAt included.
    if (parameter == currentParameter)
        return false;
    selectedAt = position;
    choose(parameter);
    indexString = lcd::indexText(selectedAt, countString);
    return true;
}

} // namespace zarn::lcd
