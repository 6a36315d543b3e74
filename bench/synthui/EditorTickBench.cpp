// The synthesizer's editor timer tick (every 50 ms on the UI thread) on a headless frame:
// idle, and while the value read-out follows a knob that the engine keeps reporting.
#include "synth/VelmorSynthi.h"
#include "tests/synthui/EditorViewNodes.h"
#include "vstgui/ImageWindow.h"
#include "vstgui/vstgui.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Editor
{
    Editor()
    {
        synth->prepareForAudio();
        zarn::synthtest::attachEditor(*synth);
        frame = new VSTGUI::CFrame(VSTGUI::CRect(0, 0, 810, 560), nullptr);
        window.setListener(frame);
        frame->open(&window);
        for (const auto& node : zarn::synthtest::kEditorViewNodes)
        {
            // without their images: the tick is what is measured
            GuiMessageRecord record = zarn::synthtest::customViewRequest(node, nullptr);
            record.bitmapName = "";
            frame->addView(static_cast<VSTGUI::CView*>(synth->handleGuiMessage(&record)));
        }
        tick();
    }
    ~Editor()
    {
        GuiMessageRecord closing;
        closing.message = kGuiWillClose;
        synth->handleGuiMessage(&closing);
        frame->close();
    }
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
    editor.window.setButtons(zarn::platform::kWindowLeftButton);
    editor.tick();
    double level = -9.0;
    for (auto _ : state)
    {
        editor.synth->masterVoldB = level;
        level = level > 0.0 ? -60.0 : level + 0.5;
        editor.synth->applyAllControls();
        editor.tick();
    }
}
BENCHMARK(BM_SynthEditorTickFollowingAKnob);

} // namespace
