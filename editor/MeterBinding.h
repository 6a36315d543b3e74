// How a meter custom view is read from its name and bound to a control of the plug-in: the
// meter kind the name asks for, the frame height and zero frame written in an analog meter's
// name ("AnalogMeterView_H65_Z52"), and the meter settings of the control whose name equals the
// view's control-tag text.
// Threads: UI thread (while the editor's views are built).
#pragma once

#include "framework/ControlList.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zarn::meter {

struct MeterKind
{
    bool imageStrip = false;
    bool inverted = false;
};

// Image strip for a name that contains "AnalogMeterView"; LED for "MeterView" or
// "InvertedMeterView" as whole names; empty for any other name.
std::optional<MeterKind> meterKindForName(const std::string& name);

struct FrameNumbers
{
    double frameHeight = 0.0;
    double zeroFrame = 0.0;
};

// The number after the first "_H" (up to the first "_Z") and the one after the first "_Z". An
// absent marker counts as position -1, so its text starts at the name's second character.
FrameNumbers frameNumbersFromName(const std::string& name);

struct DetectorSettings
{
    float attackMs = 10.0f;
    float releaseMs = 500.0f;
    int32_t mode = 2;
    bool logOutput = false;
};

// The last control in list order whose name equals the tag text (an image-strip meter also needs
// the control to carry a meter variable); empty when none qualifies or there is no tag text.
std::optional<DetectorSettings> findMeterControl(const CControlList& controls, const char* tagText,
                                                 bool imageStrip);

// Detector steps per second: the editor redraws every 50 ms.
inline constexpr float kMeterDetectorRate = 20.0f;

} // namespace zarn::meter
