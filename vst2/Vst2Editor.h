#pragma once
// The plug-in's editor for a VST 2 host: the VST 3 view, attached to the X11 window the host
// hands over in effEditOpen, with a run loop of our own that the host's effEditIdle calls turn
// (VST 2 hosts on Linux offer no run loop; they call idle on their UI thread instead).
// Threads: UI thread only.
#include <chrono>
#include <cstdint>
#include <vector>

#include "vst3/IEditController.h"
#include "vst3/IPlugFrame.h"
#include "vst3/IRunLoop.h"

namespace zarn::vst2 {

using namespace Steinberg;
using Steinberg::Vst::IEditController;

// The editor rectangle as VST 2 hosts read it (effEditGetRect).
struct ERect
{
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

class Vst2Editor final : public IPlugFrame, public Linux::IRunLoop
{
public:
    explicit Vst2Editor(IEditController* controller) : controller(controller) {}
    ~Vst2Editor();

    // Whether the plug-in offers an editor at all (asks for one view and releases it).
    static bool available(IEditController* controller);

    // effEditGetRect: the view's size; false without an editor.
    bool getRect(ERect*& rect);
    // effEditOpen: `parent` is the host's X11 window id.
    bool open(void* parent);
    // effEditClose; safe when nothing is open.
    void close();
    // effEditIdle: the window's events and the timers that are due.
    void idle();
    bool isOpen() const { return attached; }

    tresult queryInterface(const TUID _iid, void** obj) override;
    uint32 addRef() override { return 1; } // lives as long as its adapter, not by count
    uint32 release() override { return 1; }
    tresult resizeView(IPlugView* view, ViewRect* newSize) override;
    tresult registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override;
    tresult unregisterEventHandler(Linux::IEventHandler* handler) override;
    tresult registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override;
    tresult unregisterTimer(Linux::ITimerHandler* handler) override;

private:
    bool makeView();
    bool isRegistered(const FUnknown* handler) const;

    struct Handler
    {
        Linux::IEventHandler* handler;
        int fd;
    };
    struct Timer
    {
        Linux::ITimerHandler* handler;
        std::chrono::milliseconds interval;
        std::chrono::steady_clock::time_point due;
    };

    IEditController* controller;
    IPtr<IPlugView> view;
    bool attached = false;
    ERect rect{};
    std::vector<Handler> handlers;
    std::vector<Timer> timers;
};

} // namespace zarn::vst2
