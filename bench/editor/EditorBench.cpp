// Opening the synthesizer's editor as a host does (the view made by the Processor: parse the
// description, build every view with the plug-in's custom views, bind the parameters, first
// draw) on a headless window, and one editor tick with nothing dirty (the controller's ping, the
// plug-in's value read-out poll, the frame's idle work). Needs the built bundle's resources.
#include "framework/Processor.h"
#include "vstgui/CBitmap.h"
#include "vstgui/ImageWindow.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

using namespace Steinberg;
using namespace Steinberg::Vst;
using Steinberg::Vst::Mesk2VST3::Processor;

namespace {

struct Instance
{
    Instance()
    {
        zarn::toolkit::setResourceFolder(ZARN_BUNDLE_RESOURCES);
        processor = new Processor;
        processor->initialize(nullptr);
    }
    ~Instance()
    {
        processor->terminate();
        processor->release();
    }
    Processor* processor = nullptr;
};

bool haveResources(benchmark::State& state)
{
    if (std::filesystem::exists(std::filesystem::path(ZARN_BUNDLE_RESOURCES) / "zimb.uidesc"))
        return true;
    state.SkipWithError("build the module first: no zimb.uidesc in the bundle");
    return false;
}

VSTGUIEditor* openEditor(Processor* processor)
{
    auto* editor = dynamic_cast<VSTGUIEditor*>(processor->createView("editor"));
    if (editor == nullptr)
        return nullptr;
    if (!editor->openInWindow(
            std::make_unique<zarn::toolkit::ImageWindow>(810, 560, &editor->windowListener())))
    {
        editor->release();
        return nullptr;
    }
    return editor;
}

void BM_EditorOpen(benchmark::State& state)
{
    if (!haveResources(state))
        return;
    Instance instance;
    for (auto _ : state)
    {
        VSTGUIEditor* editor = openEditor(instance.processor);
        if (editor == nullptr)
        {
            state.SkipWithError("the editor did not open");
            return;
        }
        state.PauseTiming();
        editor->closeWindow();
        editor->release();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditorOpen)->Unit(benchmark::kMillisecond);

void BM_EditorIdleTickNothingDirty(benchmark::State& state)
{
    if (!haveResources(state))
        return;
    Instance instance;
    VSTGUIEditor* editor = openEditor(instance.processor);
    if (editor == nullptr)
    {
        state.SkipWithError("the editor did not open");
        return;
    }
    editor->onIdleTimer(); // settle anything the first tick still draws
    for (auto _ : state)
        editor->onIdleTimer();
    editor->closeWindow();
    editor->release();
}
BENCHMARK(BM_EditorIdleTickNothingDirty)->Unit(benchmark::kMicrosecond);

} // namespace
