// Opening the editor's views from the product's description (parse, build every view, first
// draw of the whole frame) and one idle tick with nothing dirty. Runs on the built bundle's
// resources; without a build of the module the benchmarks report an error and skip.
#include "vstgui/ImageWindow.h"
#include "vstgui/Log.h"
#include "vstgui/vstgui.h"

#include <benchmark/benchmark.h>

using namespace VSTGUI;

namespace {

bool useBundleResources(std::string& xml)
{
    zarn::toolkit::setResourceFolder(ZARN_BUNDLE_RESOURCES);
    return zarn::toolkit::readResource("zimb.uidesc", xml);
}

// The template "Editor" in a frame on a headless window, drawn once.
struct OpenEditor
{
    explicit OpenEditor(const std::string& xml)
        : description(CResourceDescription("zimb.uidesc"))
        , window(810, 560)
    {
        description.parseText(xml);
        frame = new CFrame(CRect(0, 0, 810, 560), nullptr);
        window.setListener(frame);
        if (CView* view = description.createView("Editor", nullptr))
            frame->addView(view);
        frame->open(&window);
        frame->idle();
    }
    ~OpenEditor() { frame->close(); }

    UIDescription description;
    zarn::toolkit::ImageWindow window;
    CFrame* frame = nullptr;
};

void BM_OpenEditorFromDescription(benchmark::State& state)
{
    std::string xml;
    if (!useBundleResources(xml))
    {
        state.SkipWithError("build the module first: no zimb.uidesc in the bundle");
        return;
    }
    for (auto _ : state)
    {
        OpenEditor editor(xml);
        benchmark::DoNotOptimize(editor.window.flushCount());
    }
}
BENCHMARK(BM_OpenEditorFromDescription)->Unit(benchmark::kMillisecond);

void BM_IdleTickNothingDirty(benchmark::State& state)
{
    std::string xml;
    if (!useBundleResources(xml))
    {
        state.SkipWithError("build the module first: no zimb.uidesc in the bundle");
        return;
    }
    OpenEditor editor(xml);
    editor.frame->idle();
    for (auto _ : state)
        editor.frame->idle();
    state.counters["draws"] = editor.window.flushCount();
}
BENCHMARK(BM_IdleTickNothingDirty)->Unit(benchmark::kMicrosecond);

// A tick with the whole frame marked dirty (the value read-out marks it while a value shows).
void BM_IdleTickWholeFrameDirty(benchmark::State& state)
{
    std::string xml;
    if (!useBundleResources(xml))
    {
        state.SkipWithError("build the module first: no zimb.uidesc in the bundle");
        return;
    }
    OpenEditor editor(xml);
    for (auto _ : state)
    {
        editor.frame->setDirty(true);
        editor.frame->idle();
    }
}
BENCHMARK(BM_IdleTickWholeFrameDirty)->Unit(benchmark::kMillisecond);

} // namespace
