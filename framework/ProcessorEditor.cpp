// The Processor's editor side: which view a host gets, the editor's life reported to the
// plug-in, the parameter resync on the editor's timer.
// Threads: UI thread only; the plug-in's refresh request is the one value the audio thread writes.
#include "framework/Processor.h"

#include "framework/FastApprox.h"

#include <cmath>
#include <cstring>

namespace Steinberg::Vst::Mesk2VST3 {

namespace {

const char* const kEmptyText = "";

} // namespace

// ---- UI thread: editor side ----

IPlugView* Processor::createView(FIDString)
{
    return nullptr;
}

void Processor::editorDestroyed(CPluginView* view)
{
    if (view == nullptr)
        return;
    // The knob belongs to the editor's views: it goes with any editor.
    alphaWheelKnob = nullptr;
}

void Processor::logLine(const char* text)
{
    debugLog << text;
    debugLog.endLine();
}

tresult Processor::receiveText(const char8* text)
{
    if (plugIn == nullptr || text == nullptr)
        return kResultOk;
    try
    {
        handleText(text);
    }
    catch (...)
    { // no exception crosses into the host (the resync and the dialogs allocate)
    }
    return kResultOk;
}

void Processor::handleText(const char8* text)
{
    if (std::strcmp(text, "VSTGUITimerPing") == 0)
    {
        guiMessage.message = kGuiTimerPing;
        plugIn->handleGuiMessage(&guiMessage);
        // After the ping, which may just have loaded a patch: a request the audio thread
        // raises meanwhile waits for the next tick. The host hears of what changed.
        if (plugIn->guiRefreshRequested.exchange(0) == 1)
        {
            refreshPublishedValues();
            if (syncParametersFromPlugIn())
                notifyParamValuesChanged();
        }
    }
    else if (std::strcmp(text, "RecreateView") == 0)
    {
        guiMessage.message = kGuiDidOpen;
        guiMessage.customViewName = kEmptyText;
        guiMessage.reservedText = kEmptyText;
        guiMessage.editor = editor;
        guiMessage.controlListener = nullptr;
        guiMessage.replyFlag = 0;
        plugIn->handleGuiMessage(&guiMessage);
    }
}

} // namespace Steinberg::Vst::Mesk2VST3
