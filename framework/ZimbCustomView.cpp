#include "framework/ZimbCustomView.h"

#include "framework/GuiMessage.h"
#include "framework/PlugIn.h"
#include "vst3/ModuleEntry.h"

#include <algorithm>

namespace Steinberg::Vst::Mesk2VST3 {

namespace {

constexpr uint32_t kOwnEditorIdleRate = 100;

} // namespace

CZimbCustomView::CZimbCustomView(EditController* controller, ViewRect* size) : VSTGUIEditor(controller, size)
{
    setIdleRate(kOwnEditorIdleRate);
}

CZimbCustomView::~CZimbCustomView()
{
    // The plug-in is not told: a host that never removed the view has no editor to close.
    plugIn = nullptr;
    closeWindow();
    releaseFrame();
}

tresult CZimbCustomView::attached(void* parent, FIDString type)
{
    if (attachedRefused)
        return kResultFalse; // attached already
    openRefused = false;
    const tresult result = VSTGUIEditor::attached(parent, type);
    if (result == kResultOk || !openRefused)
        return result;
    // The base has let its window and run loop go; the frame and the plug-in's view of the
    // editor stay until removed().
    systemWindow = parent;
    attachedRefused = true;
    return kResultOk;
}

tresult CZimbCustomView::removed()
{
    if (!attachedRefused)
        return VSTGUIEditor::removed();
    attachedRefused = false;
    close();
    systemWindow = nullptr;
    return kResultOk;
}

bool CZimbCustomView::open(zarn::platform::IWindow&)
{
    // A frame left from an open without a close in between is given up, not leaked.
    releaseFrame();
    frame = new VSTGUI::CFrame(VSTGUI::CRect(0, 0, 0, 0), this);
    frame->setTransparency(true);
    frame->enableTooltips(true);
    openRefused = true;
    if (plugIn == nullptr)
        return false;

    GuiMessageRecord record;
    record.message = kGuiOwnEditorOpen;
    record.parentWindow = systemWindow;
    record.reservedHandle = nullptr;
    record.moduleHandle = getModuleHandle();
    record.replyWidth = 0;
    record.replyHeight = 0;
    if (plugIn->handleGuiMessage(&record) == nullptr)
        return false;
    openRefused = false;
    // A negative size from the plug-in would make an inverted rectangle: none is smaller than 0.
    const int32 width = std::max<int32>(0, record.replyWidth);
    const int32 height = std::max<int32>(0, record.replyHeight);
    rect = ViewRect{0, 0, width, height};
    frame->setSize(width, height);
    if (plugFrame)
        plugFrame->resizeView(this, &rect);
    return true;
}

void CZimbCustomView::close()
{
    if (plugIn != nullptr)
    {
        GuiMessageRecord record;
        record.message = kGuiOwnEditorClose;
        record.parentWindow = systemWindow;
        record.reservedHandle = nullptr;
        record.moduleHandle = getModuleHandle();
        plugIn->handleGuiMessage(&record);
        systemWindow = nullptr;
    }
    releaseFrame();
}

void CZimbCustomView::releaseFrame()
{
    if (frame == nullptr)
        return;
    if (frame->getNbReference() == 1)
        frame->close();
    else
        frame->forget();
    frame = nullptr;
}

void CZimbCustomView::onIdleTimer()
{
    if (frame != nullptr)
        frame->idle();
}

} // namespace Steinberg::Vst::Mesk2VST3
