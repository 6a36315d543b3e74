#pragma once
// The synthesizer's custom views where its description places them (editor coordinates),
// the message the editor sends the engine for each while it opens, and the editor side the
// module hands a new engine.

#include "framework/GuiMessage.h"
#include "synth/VelmorSynthi.h"
#include "synthui/SynthEditor.h"
#include "vstgui/vstgui.h"

#include <cstdint>
#include <memory>

namespace zarn::synthtest {

struct EditorViewNode
{
    const char* name;
    int32_t tag;
    int left, top, width, height;
    const char* bitmap;
};

inline constexpr EditorViewNode kEditorViewNodes[] = {
    {"Osc1TabController", 48, 455, 191, 6, 5, ""},
    {"Osc2TabController", 93, 341, 193, 40, 7, ""},
    {"Osc3TabController", 94, 384, 194, 40, 9, ""},
    {"Filter1TabController", 52, 401, 215, 9, 20, ""},
    {"Filter2TabController", 53, 428, 189, 8, 20, ""},
    {"getFrameVC", -1, 279, 192, 40, 20, ""},
    {"InitPatchTest", 129, 400, 276, 12, 20, ""},
    {"PatchTextLabel", -1, 189, 454, 106, 18, ""},
    {"globalValueTagVC", -1, 386, 199, 40, 17, ""},
    {"LFO1RateVC", 77, 527, 387, 45, 45, "dimknob45.png"},
    {"LFO1RateSyncedVC", 114, 527, 387, 45, 45, "dimknobbluegreen45.png"},
    {"LFO2RateVC", 78, 675, 388, 45, 45, "dimknob45.png"},
    {"LFO2RateSyncedVC", 115, 675, 388, 45, 45, "dimknobbluegreen45.png"},
    {"delayTimeVC", 22, 522, 497, 40, 40, "dimknobbluegreen40bipol.png"},
    {"delayTimeSyncedVC", 127, 522, 497, 40, 40, "dimknobbluegreen40bipol.png"},
};

class NullListener : public VSTGUI::CControlListener
{
public:
    void valueChanged(VSTGUI::CControl*) override {}
};

// The custom-view request for a node; a tagged view reports to `listener`.
inline GuiMessageRecord customViewRequest(const EditorViewNode& node, VSTGUI::CControlListener* listener)
{
    GuiMessageRecord record;
    record.message = kGuiCustomView;
    record.customViewName = node.name;
    record.controlTag = node.tag;
    record.controlListener = node.tag >= 0 ? listener : nullptr;
    record.rectLeft = node.left;
    record.rectTop = node.top;
    record.rectRight = node.left + node.width;
    record.rectBottom = node.top + node.height;
    record.bitmapName = node.bitmap;
    record.heightOfOneImage = node.height;
    record.subPixmaps = 120;
    return record;
}

// Hands the engine its editor side, as the module does, and returns it.
inline zarn::CSynthEditor& attachEditor(CVelmorSynthi& synth)
{
    auto editor = std::make_unique<zarn::CSynthEditor>(synth);
    zarn::CSynthEditor& attached = *editor;
    synth.editorSide = std::move(editor);
    return attached;
}

} // namespace zarn::synthtest
