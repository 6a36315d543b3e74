// The synthesizer's editor timer tick (every 50 ms on the UI thread) on a headless frame:
// idle, and while the value read-out follows a knob that the engine keeps reporting.
#include "synth/VelmorSynthi.h"
#include "vstgui/ImageWindow.h"
#include "vstgui/vstgui.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// One requested custom view: its name, its control tag (-1 where the view is bound to no control)
// and its rectangle given as left, top, width and height.
struct Node
{
    const char* name;
    int32_t tag;
    int left, top, width, height;
};

// The views the editor asks the synth for, added in this order; each rate or delay-time view and
// its synced partner share one rectangle.
const Node kNodes[] = {
    {"Osc1TabController", 48, 455, 191, 6, 5},     {"Osc2TabController", 93, 341, 193, 40, 7},
    {"Osc3TabController", 94, 384, 194, 40, 9},    {"Filter1TabController", 52, 401, 215, 9, 20},
    {"Filter2TabController", 53, 428, 189, 8, 20}, {"getFrameVC", -1, 279, 192, 40, 20},
    {"InitPatchTest", 129, 400, 276, 12, 20},      {"PatchTextLabel", -1, 189, 454, 106, 18},
    {"globalValueTagVC", -1, 386, 199, 40, 17},    {"LFO1RateVC", 77, 527, 387, 45, 45},
    {"LFO1RateSyncedVC", 114, 527, 387, 45, 45},   {"LFO2RateVC", 78, 675, 388, 45, 45},
    {"LFO2RateSyncedVC", 115, 675, 388, 45, 45},   {"delayTimeVC", 22, 522, 497, 40, 40},
    {"delayTimeSyncedVC", 127, 522, 497, 40, 40},
};

struct Editor
{
    // The order matters: the synth is prepared, the frame is opened on the offscreen window, the
    // views the synth makes are added, and one tick runs so the first full draw falls outside the
    // timed loop.
    Editor()
    {
        synth->prepareForAudio();
        frame = new VSTGUI::CFrame(VSTGUI::CRect(0, 0, 810, 560), nullptr);
        window.setListener(frame);
        frame->open(&window);
        for (const Node& node : kNodes)
        {
            GuiMessageRecord record;
            record.message = kGuiCustomView;
            record.customViewName = node.name;
            record.controlTag = node.tag;
            record.rectLeft = node.left;
            record.rectTop = node.top;
            // The right and bottom edges come from width and height; for Osc1TabController that
            // gives 455 + 6 = 461 and 191 + 5 = 196.
            record.rectRight = node.left + node.width;
            record.rectBottom = node.top + node.height;
            record.bitmapName = "";
            frame->addView(static_cast<VSTGUI::CView*>(synth->handleGuiMessage(&record)));
        }
        tick();
    }
    ~Editor()
    {
        // The synth is told the editor is closing while the frame and its views still exist, and
        // only then is the frame closed.
        GuiMessageRecord closing;
        closing.message = kGuiWillClose;
        synth->handleGuiMessage(&closing);
        frame->close();
    }
    // One timer step: the ping lets the synth push its state into the views, and the frame's idle
    // then draws what became dirty.
    void tick()
    {
        GuiMessageRecord ping;
        ping.message = kGuiTimerPing;
        synth->handleGuiMessage(&ping);
        frame->idle();
    }

    std::unique_ptr<CVelmorSynthi> synth = std::make_unique<CVelmorSynthi>();
    zarn::toolkit::ImageWindow window{810, 560};
    VSTGUI::CFrame* frame = nullptr;
};

void BM_SynthEditorTickIdle(benchmark::State& state)
{
    Editor editor;
    for (auto _ : state)
        editor.tick();
}
BENCHMARK(BM_SynthEditorTickIdle);

// Each tick: one engine update reports the held knob, the label shows it, the frame redraws.
void BM_SynthEditorTickFollowingAKnob(benchmark::State& state)
{
    Editor editor;
    editor.window.setMouseLocation(759, 500);
    // The press is made and one tick is run before timing, so every timed tick sees the button
    // already held.
    editor.window.setButtons(zarn::platform::kWindowLeftButton);
    editor.tick();
    double level = -9.0;
    for (auto _ : state)
    {
        editor.synth->masterVoldB = level;
        // Steps up by 0.5 dB from -9; after 0.5 it wraps to -60, so each iteration hands the
        // engine a new value and the read-out changes.
        level = level > 0.0 ? -60.0 : level + 0.5;
        editor.synth->applyAllControls();
        editor.tick();
    }
}
BENCHMARK(BM_SynthEditorTickFollowingAKnob);

} // namespace
