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
    if (std::strcmp(text, "VSTGUITimerPing") == 0)
    {
        // Taken before the resync: a request the audio thread raises meanwhile waits for the next tick.
        if (plugIn->guiRefreshRequested.exchange(0) == 1)
            syncParametersFromPlugIn();
        guiMessage.message = kGuiTimerPing;
        plugIn->handleGuiMessage(&guiMessage);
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
    return kResultOk;
}

void Processor::syncParametersFromPlugIn()
{
    if (plugIn == nullptr)
        return;
    const int32 count = plugIn->controls.count();
    if (count <= 0)
        return;
    // The audio thread writes the variables: read them under its lock, hand them to the
    // controller (which logs and notifies the editor's controls) after it.
    std::vector<float> values(static_cast<size_t>(count));
    plugIn->audioLock.lock();
    for (int32 i = 0; i < count; ++i)
    {
        const CControlDescriptor* control = plugIn->controls.getAt(i);
        const float n = plugIn->getNormalizedControlValue(i);
        float v = n;
        if (control != nullptr && control->logTaper)
        {
            // Inverse of the log parameter's min + (max - min) * log10(9v + 1).
            v = static_cast<float>((static_cast<double>(powf(10.0f, n)) - 1.0) / 9.0);
        }
        else if (control != nullptr && control->voltOctaveTaper)
        {
            const float range = control->maxValue - control->minValue;
            const float plain = n * range + control->minValue;
            v = voltOctaveToNormalized(plain, *control);
        }
        values[static_cast<size_t>(i)] = v;
    }
    plugIn->audioLock.unlock();
    for (int32 i = 0; i < count; ++i)
        static_cast<IEditController*>(this)->setParamNormalized(static_cast<ParamID>(i),
                                                                values[static_cast<size_t>(i)]);
}

} // namespace Steinberg::Vst::Mesk2VST3
