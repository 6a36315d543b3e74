// The editor opened and closed twenty times while the host's audio thread plays notes and
// automation: the synthesizer's views are made, ticked with a scripted mouse and forgotten
// on the UI thread while the engine publishes read-outs and rate knobs from the audio
// thread. Under ThreadSanitizer (scripts/run-tsan.sh) this proves the hand-over.

#include "framework/Processor.h"
#include "synth/VelmorSynthi.h"
#include "tests/support/HostDoubles.h"
#include "tests/support/HostedProcessor.h"
#include "tests/synthui/EditorViewNodes.h"
#include "vstgui/ImageWindow.h"
#include "vstgui/vstgui.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace Steinberg::Vst::Mesk2VST3;

constexpr int32 kBlock = 128;

// Automation on the controls the editor shows: master level, LFO sync, oscillator type.
void playBlocks(zarn::test::HostedProcessor& host, const std::atomic<bool>& stop, std::atomic<long>& blocks)
{
    for (long n = 0; !stop.load(std::memory_order_relaxed); ++n)
    {
        zarn::test::EventList events;
        zarn::test::ParameterChanges changes;
        events.noteOn(0, static_cast<int16>(48 + n % 24), 0.7f);
        events.noteOff(kBlock / 2, static_cast<int16>(48 + (n + 12) % 24));
        changes.set(118, 0.5 + 0.4 * std::sin(0.1 * static_cast<double>(n))); // masterVoldB
        changes.set(108, (n / 20) % 2 == 0 ? 0.0 : 1.0);                      // LFO1SyncEnum
        changes.set(93, static_cast<double>(n % 6) / 5.0);                    // Osc 2 Type Enum
        host.process(kBlock, &events, &changes);
        blocks.fetch_add(1, std::memory_order_relaxed);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

TEST(EditorStress, OpenAndCloseTwentyTimesWhileAudioPlays)
{
    zarn::test::HostedProcessor host(44100.0, kBlock);
    Processor* processor = host.get();
    auto* synth = dynamic_cast<CVelmorSynthi*>(processor->getPlugIn());
    ASSERT_NE(synth, nullptr);
    auto* editor = dynamic_cast<zarn::CSynthEditor*>(synth->editorSide.get());
    ASSERT_NE(editor, nullptr);

    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::thread audio(playBlocks, std::ref(host), std::cref(stop), std::ref(blocks));

    zarn::synthtest::NullListener listener;
    int shown = 0;
    for (int round = 0; round < 20; ++round)
    {
        zarn::toolkit::ImageWindow window(810, 560);
        auto* frame = new VSTGUI::CFrame(VSTGUI::CRect(0, 0, 810, 560), nullptr);
        window.setListener(frame);
        frame->open(&window);
        for (const auto& node : zarn::synthtest::kEditorViewNodes)
        {
            GuiMessageRecord record = zarn::synthtest::customViewRequest(node, &listener);
            auto* view = static_cast<VSTGUI::CView*>(synth->handleGuiMessage(&record));
            ASSERT_NE(view, nullptr);
            frame->addView(view);
        }
        // hold the master knob for a while, then let go; tick as the editor's timer does
        window.setMouseLocation(759, 500);
        for (int tick = 0; tick < 12; ++tick)
        {
            window.setButtons(tick < 9 ? uint32_t(zarn::platform::kWindowLeftButton) : 0u);
            processor->receiveText("VSTGUITimerPing");
            frame->idle();
            shown += editor->valueLabel->isVisible() ? 1 : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_FALSE(editor->valueLabel->isVisible());
        GuiMessageRecord closing;
        closing.message = kGuiWillClose;
        synth->handleGuiMessage(&closing);
        EXPECT_EQ(editor->valueLabel, nullptr);
        frame->close();
        // ticks between editors reach no view
        processor->receiveText("VSTGUITimerPing");
    }
    stop = true;
    audio.join();
    EXPECT_GT(blocks.load(), 0);
    EXPECT_GT(shown, 0) << "the read-out never followed the automation";
}

} // namespace
