#pragma once
// The record by which the host adapter and its editors talk to a plug-in's GUI hook
// (CPlugIn::handleGuiMessage). One member record per Processor is reused for the codes
// 0..3; the own-editor codes 5..7 use a record of the sender's own. Every record starts
// zero-filled; a text field that a sender sets is never null (the empty text means none).
// The member record only ever points at texts and colours its Processor keeps alive, so a
// field left over from an earlier message never leads to freed memory.

#include "vstgui/CBaseObject.h"

#include <cstdint>
#include <string>

namespace VSTGUI {
class CControlListener;
} // namespace VSTGUI

namespace Steinberg::Vst::Mesk2VST3 {
class VST3EditorVyk;
}

enum GuiMessageCode : uint32_t
{
    kGuiDidOpen = 0,
    kGuiWillClose = 1,
    kGuiTimerPing = 2,
    kGuiCustomView = 3,
    kGuiHasOwnEditor = 5,
    kGuiOwnEditorOpen = 6,
    kGuiOwnEditorClose = 7,
};

struct GuiMessageRecord
{
    uint32_t message = 0;
    const char* customViewName = nullptr;
    int32_t controlTag = 0;
    int32_t rectLeft = 0;
    int32_t rectTop = 0;
    int32_t rectRight = 0;
    int32_t rectBottom = 0;
    int32_t backgroundOffsetX = 0;
    int32_t backgroundOffsetY = 0;
    const char* bitmapName = nullptr;
    const char* handleBitmapName = nullptr;
    const char* offBitmapName = nullptr;
    const char* orientation = nullptr;
    const VSTGUI::CColor* backColor = nullptr;
    const VSTGUI::CColor* frameColor = nullptr;
    const VSTGUI::CColor* fontColor = nullptr;
    int32_t frameWidth = 0;
    int32_t roundRectRadius = 0;
    bool styleNoFrame = false;
    bool styleRoundRect = false;
    int32_t heightOfOneImage = 0;
    int32_t subPixmaps = 0;
    bool ninePartTiled = false;
    double ninePartOffsets[4] = {0.0, 0.0, 0.0, 0.0}; // left, top, right, bottom
    const char* reservedText = nullptr;
    Steinberg::Vst::Mesk2VST3::VST3EditorVyk* editor = nullptr;
    void* parentWindow = nullptr;
    VSTGUI::CControlListener* controlListener = nullptr;
    void* reservedHandle = nullptr;
    void* moduleHandle = nullptr;
    uint8_t replyFlag = 0; // any non-zero byte reads as yes
    int32_t replyWidth = 0;
    int32_t replyHeight = 0;
};

namespace zarn {

// The texts a custom-view request hands over, copied so that the member record never points
// into a description node that is gone, nor at a file name freed since.
struct GuiRequestTexts
{
    std::string customViewName;
    std::string orientation;
    std::string bitmapName;
    std::string handleBitmapName;
    std::string offBitmapName;
    VSTGUI::CColor backColor;
    VSTGUI::CColor frameColor;
    VSTGUI::CColor fontColor;
};

} // namespace zarn

namespace Steinberg::Vst::Mesk2VST3 {
using zarn::GuiRequestTexts;
} // namespace Steinberg::Vst::Mesk2VST3
