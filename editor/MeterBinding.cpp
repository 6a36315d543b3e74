/*
 * Reads a meter view's kind and frame numbers from its custom-view name, and finds the detector
 * settings of the control the view is bound to. meterKindForName and frameNumbersFromName work on
 * the name alone. numberAt guards the substring bounds and hands the text to parseDouble, so a
 * malformed name yields zeros instead of an exception.
 */
#include "editor/MeterBinding.h"

#include "editor/SafeConvert.h"

#include <cstring>

namespace zarn::meter {

std::optional<MeterKind> meterKindForName(const std::string& name)
{
    // Checked first, so "InvertedAnalogMeterView" is an inverted image strip rather than an
    // unmatched name.
    if (name.find("AnalogMeterView") != std::string::npos)
        return MeterKind{true, name.find("InvertedAnalogMeterView") != std::string::npos};
    if (name == "InvertedMeterView")
        return MeterKind{false, true};
    if (name == "MeterView")
        return MeterKind{false, false};
    return std::nullopt;
}

namespace {

int64_t markerPosition(const std::string& name, const char* marker)
{
    const size_t at = name.find(marker);
    return at == std::string::npos ? -1 : static_cast<int64_t>(at);
}

// The text from `start` for `length` characters; a negative length runs to the end.
double numberAt(const std::string& name, int64_t start, int64_t length)
{
    const int64_t size = static_cast<int64_t>(name.size());
    // A start outside the name reads as 0, so substr never sees an out-of-range position.
    if (start < 0 || start >= size)
        return 0.0;
    const std::string text = length < 0
                                 ? name.substr(static_cast<size_t>(start))
                                 : name.substr(static_cast<size_t>(start), static_cast<size_t>(length));
    return parseDouble(text.c_str());
}

} // namespace

FrameNumbers frameNumbersFromName(const std::string& name)
{
    const int64_t h = markerPosition(name, "_H");
    const int64_t z = markerPosition(name, "_Z");
    const int64_t size = static_cast<int64_t>(name.size());
    FrameNumbers numbers;
    // For "AnalogMeterView_H65_Z52", h is 15 and z is 19, so the height text starts at 17 with
    // length 2 ("65") and the zero-frame text starts at 21 ("52"). Without "_Z", the length is
    // negative and the height text runs to the end.
    numbers.frameHeight = numberAt(name, h + 2, z - h - 2);
    numbers.zeroFrame = numberAt(name, z + 2, size - z - 2);
    return numbers;
}

std::optional<DetectorSettings> findMeterControl(const CControlList& controls, const char* tagText,
                                                 bool imageStrip)
{
    if (!tagText)
        return std::nullopt;
    std::optional<DetectorSettings> found;
    const int32_t count = controls.count();
    for (int32_t index = 0; index < count; ++index)
    {
        const CControlDescriptor* record = controls.getAt(index);
        // Records without a name, or whose name differs from the tag text, are skipped.
        if (!record || !record->name || std::strcmp(record->name, tagText) != 0)
            continue;
        if (imageStrip && !record->meterVariable)
            continue;
        // The loop does not stop here, so each later qualifying control replaces this result.
        found = DetectorSettings{record->meterAttackMs, record->meterReleaseMs, record->meterDetectorMode,
                                 record->logMeter};
    }
    return found;
}

} // namespace zarn::meter
