#include "editor/LcdSelection.h"

#include "editor/SafeConvert.h"

namespace zarn::lcd {

int32_t selectedPosition(const Steinberg::Vst::Parameter& selector)
{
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
