// A frame on a headless window with a recording listener: the fixture every view test builds on.
#pragma once

#include "vstgui/ImageWindow.h"
#include "vstgui/vstgui.h"

#include <string>
#include <vector>

namespace zarn::test {

struct ListenerEvent
{
    std::string what; // "begin", "change", "end", "tagWill", "tagDid"
    int32_t tag;
    float value;
};

class RecordingListener : public VSTGUI::CControlListener
{
public:
    void valueChanged(VSTGUI::CControl* c) override
    {
        events.push_back({"change", c->getTag(), c->getValue()});
    }
    void controlBeginEdit(VSTGUI::CControl* c) override
    {
        events.push_back({"begin", c->getTag(), c->getValue()});
    }
    void controlEndEdit(VSTGUI::CControl* c) override
    {
        events.push_back({"end", c->getTag(), c->getValue()});
    }
    void controlTagWillChange(VSTGUI::CControl* c) override
    {
        events.push_back({"tagWill", c->getTag(), c->getValue()});
    }
    void controlTagDidChange(VSTGUI::CControl* c) override
    {
        events.push_back({"tagDid", c->getTag(), c->getValue()});
    }
    std::string kinds() const
    {
        std::string s;
        for (const auto& e : events)
            s += (s.empty() ? "" : " ") + e.what;
        return s;
    }
    std::vector<ListenerEvent> events;
};

class KnobModeEditor : public VSTGUI::VSTGUIEditorInterface
{
public:
    int32_t getKnobMode() const override { return mode; }
    int32_t mode = VSTGUI::kLinearMode;
};

// A frame of the given size opened on an image window of the same size.
struct FrameFixture
{
    explicit FrameFixture(int width = 200, int height = 150) : window(width, height)
    {
        frame = new VSTGUI::CFrame(VSTGUI::CRect(0, 0, width, height), &editor);
        window.setListener(frame);
        frame->open(&window);
    }
    ~FrameFixture()
    {
        if (frame != nullptr)
            frame->close();
    }
    // One idle tick: idle views, dirty views, one draw.
    void tick() { frame->idle(); }

    KnobModeEditor editor;
    toolkit::ImageWindow window;
    VSTGUI::CFrame* frame = nullptr;
};

} // namespace zarn::test
