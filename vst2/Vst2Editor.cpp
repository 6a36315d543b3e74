/*
 * Turns a VST 3 plug-in view into the editor a VST 2 host drives. The view is created lazily by
 * makeView on the first getRect or open, attached to the host's X11 window, and detached and
 * dropped by close. The same object is the view's frame and its Linux run loop: the view registers
 * file-descriptor handlers and timers, each held with a reference. idle, called from the host's
 * effEditIdle, polls those descriptors without blocking and fires the timers that are due.
 * Callbacks run over copies of the lists and are checked with isRegistered first, because any
 * callback may register or unregister handlers.
 */
#include "vst2/Vst2Editor.h"

#include <poll.h>

#include <algorithm>

namespace zarn::vst2 {

namespace {

// Platform type string passed both to isPlatformTypeSupported and to attached.
constexpr const char* kX11 = "X11EmbedWindowID";

// ERect fields are int16, so a size is clamped rather than wrapped: 40000 becomes 32767.
int16_t toInt16(int32 value)
{
    return static_cast<int16_t>(std::clamp<int32>(value, INT16_MIN, INT16_MAX));
}

} // namespace

// close runs first so the view is removed and its frame cleared before the references taken in
// registerEventHandler and registerTimer are dropped.
Vst2Editor::~Vst2Editor()
{
    close();
    // A view that registered and never unregistered must not be called again.
    for (auto& h : handlers)
        h.handler->release();
    for (auto& t : timers)
        t.handler->release();
}

// The probe view is adopted without an extra reference (IPtr with false), so it is released when
// the function returns.
bool Vst2Editor::available(IEditController* controller)
{
    if (controller == nullptr)
        return false;
    IPtr<IPlugView> probe(controller->createView("editor"), false);
    if (!probe || probe->isPlatformTypeSupported(kX11) != kResultTrue)
        return false;
    // A view without a size (its description missing beside the library) cannot open; a host
    // told of an editor would size its window 0x0, which X refuses.
    ViewRect size;
    return probe->getSize(&size) == kResultOk && size.getWidth() > 0 && size.getHeight() > 0;
}

// A view that lacks X11 support is dropped and view is left null, so the next call tries
// createView again; setFrame lets the view reach resizeView and, through queryInterface, this run
// loop.
bool Vst2Editor::makeView()
{
    if (view)
        return true;
    view = IPtr<IPlugView>(controller->createView("editor"), false);
    if (!view || view->isPlatformTypeSupported(kX11) != kResultTrue)
    {
        view = nullptr;
        return false;
    }
    view->setFrame(this);
    return true;
}

// The returned pointer refers to the member rect, which stays valid until the next getRect call.
bool Vst2Editor::getRect(ERect*& out)
{
    if (!makeView())
        return false;
    ViewRect size;
    view->getSize(&size);
    rect = {toInt16(size.top), toInt16(size.left), toInt16(size.bottom), toInt16(size.right)};
    out = &rect;
    return true;
}

// Opening while attached first closes, which drops the view, so makeView then creates a fresh one;
// if attaching fails, the view stays created but unattached.
bool Vst2Editor::open(void* parent)
{
    if (parent == nullptr)
        return false;
    if (attached)
        close();
    if (!makeView())
        return false;
    attached = view->attached(parent, kX11) == kResultOk;
    return attached;
}

// Only an attached view gets removed; registered handlers and timers are left in place here.
void Vst2Editor::close()
{
    if (!view)
        return;
    if (attached)
        view->removed();
    attached = false;
    view->setFrame(nullptr);
    view = nullptr;
}

void Vst2Editor::idle()
{
    if (!attached)
        return;
    // Entry i of fds matches handlers[i] as they stood when the list was built; a poll timeout of
    // 0 keeps the host's UI thread from blocking.
    std::vector<pollfd> fds;
    for (const auto& h : handlers)
        fds.push_back({h.fd, POLLIN, 0});
    if (!fds.empty() && poll(fds.data(), fds.size(), 0) > 0)
    {
        const auto current = handlers; // a handler may unregister itself
        for (size_t i = 0; i < fds.size() && i < current.size(); ++i)
            if ((fds[i].revents & POLLIN) && isRegistered(current[i].handler))
                current[i].handler->onFDIsSet(current[i].fd);
    }
    const auto now = std::chrono::steady_clock::now();
    // Copied because onTimer may change timers. Each due time is advanced from now before the
    // callback, so a late timer fires once rather than catching up: a 16 ms timer checked after 50
    // ms fires once and is next due 16 ms later.
    const auto current = timers;
    for (const auto& t : current)
    {
        if (t.due > now || !isRegistered(t.handler))
            continue;
        for (auto& live : timers)
            if (live.handler == t.handler)
                live.due = now + live.interval;
        t.handler->onTimer();
    }
}

// A handler counts as registered if it appears in either list.
bool Vst2Editor::isRegistered(const FUnknown* handler) const
{
    for (const auto& h : handlers)
        if (static_cast<const FUnknown*>(h.handler) == handler)
            return true;
    for (const auto& t : timers)
        if (static_cast<const FUnknown*>(t.handler) == handler)
            return true;
    return false;
}

tresult Vst2Editor::queryInterface(const TUID _iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    // FUnknown is answered through the IPlugFrame base, which picks one of the two FUnknown bases
    // unambiguously.
    if (queryInterfaceAs<IPlugFrame>(this, _iid, obj) || queryInterfaceAs<Linux::IRunLoop>(this, _iid, obj) ||
        queryInterfaceAs<FUnknown>(static_cast<IPlugFrame*>(this), _iid, obj))
        return kResultOk;
    *obj = nullptr;
    return kNoInterface;
}

tresult Vst2Editor::resizeView(IPlugView* resized, ViewRect* newSize)
{
    // The editor has a fixed size; the host was told it by effEditGetRect.
    if (resized == nullptr || newSize == nullptr)
        return kInvalidArgument;
    return resized->onSize(newSize);
}

// Registering the same handler twice adds two entries, and each unregister call removes only the
// first one it finds.
tresult Vst2Editor::registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    if (handler == nullptr || fd < 0)
        return kInvalidArgument;
    handler->addRef();
    handlers.push_back({handler, fd});
    return kResultOk;
}

tresult Vst2Editor::unregisterEventHandler(Linux::IEventHandler* handler)
{
    auto it = std::find_if(handlers.begin(), handlers.end(),
                           [&](const Handler& h) { return h.handler == handler; });
    if (it == handlers.end())
        return kResultFalse;
    it->handler->release();
    handlers.erase(it);
    return kResultOk;
}

tresult Vst2Editor::registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
    // The first firing comes one interval after registration.
    if (handler == nullptr || milliseconds == 0)
        return kInvalidArgument;
    handler->addRef();
    const std::chrono::milliseconds interval(milliseconds);
    timers.push_back({handler, interval, std::chrono::steady_clock::now() + interval});
    return kResultOk;
}

tresult Vst2Editor::unregisterTimer(Linux::ITimerHandler* handler)
{
    auto it =
        std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.handler == handler; });
    if (it == timers.end())
        return kResultFalse;
    it->handler->release();
    timers.erase(it);
    return kResultOk;
}

} // namespace zarn::vst2
