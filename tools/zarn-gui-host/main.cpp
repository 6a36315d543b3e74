// zarn-gui-host: opens a plug-in's editor the way a Linux DAW does - a top-level X11 window of
// its own as the parent, an IPlugFrame answering IRunLoop from a poll() loop - then runs a
// script against it: screenshots, clicks and drags through XTest, close-and-reopen rounds.
// It reports what the plug-in told the host (beginEdit/performEdit/endEdit), the timer, and
// the key presses its own window received.
#include <CLI/CLI.hpp>

#include <cairo.h>
#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tools/hostlib/PluginInstance.h"
#include "tools/hostlib/PluginModule.h"
#include "tools/hostlib/Vst2Plugin.h"
#include "vst3/IPlugFrame.h"
#include "vst3/IPlugView.h"
#include "vst3/IRunLoop.h"

// Xlib last: its macros (None, Bool, Status) would clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

using namespace zarn::host;
using namespace Steinberg;
using Clock = std::chrono::steady_clock;

namespace {

// ---- the host's side of the editor: edits recorded, a run loop on poll() ----

// The host's audio thread: blocks of silence in, the edits of the editor and the script's
// automation forwarded to the processor at the start of the next block, as a DAW does.
class AudioThread
{
public:
    explicit AudioThread(PluginInstance& instance) : instance(instance) {}
    ~AudioThread() { stop(); }
    void start()
    {
        thread = std::thread([this] { play(); });
    }
    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }
    // Any thread: a change for the processor's next block.
    void queue(Vst::ParamID id, Vst::ParamValue value)
    {
        std::lock_guard<std::mutex> hold(lock);
        queued.push_back({id, value});
    }
    long blocks() const { return played.load(); }

private:
    void play()
    {
        constexpr int32 kFrames = 256;
        std::vector<float> left(kFrames), right(kFrames);
        for (long n = 0; running.load(); ++n)
        {
            {
                std::lock_guard<std::mutex> hold(lock);
                for (const auto& [id, value] : queued)
                    instance.queueChange(id, value);
                queued.clear();
                instance.processBlock(left.data(), right.data(), kFrames, {}, 120.0);
            }
            ++played;
            // The first seconds of audio at once (the plug-in opens its dialogs only once audio
            // has run), then in real time.
            if (n >= 400)
                std::this_thread::sleep_for(std::chrono::microseconds(5800));
        }
    }

    PluginInstance& instance;
    std::mutex lock; // guards `queued` and the instance's pending changes
    std::vector<std::pair<Vst::ParamID, Vst::ParamValue>> queued;
    std::atomic<bool> running{true};
    std::atomic<long> played{0};
    std::thread thread;
};

class EditRecorder final : public Vst::IComponentHandler
{
public:
    AudioThread* audio = nullptr; // forwards each performEdit when audio runs
    tresult queryInterface(const TUID _iid, void** obj) override
    {
        return answerSingleInterface<Vst::IComponentHandler>(this, _iid, obj);
    }
    // Fixed counts stand in for reference counting: the recorder lives on main's stack for as long
    // as the controller holds it, so nothing is ever deleted through release.
    uint32 addRef() override { return 2; }
    uint32 release() override { return 1; }
    tresult beginEdit(Vst::ParamID id) override
    {
        // Each callback prints one line, so the edits the plug-in reports appear on stdout in the
        // order it made them, among the script's own lines.
        std::printf("beginEdit %u\n", id);
        ++begins;
        return kResultOk;
    }
    tresult performEdit(Vst::ParamID id, Vst::ParamValue value) override
    {
        std::printf("performEdit %u %.6f\n", id, value);
        ++performs;
        // Null unless --audio was given; then the edit is only printed and counted.
        if (audio != nullptr)
            audio->queue(id, value);
        return kResultOk;
    }
    tresult endEdit(Vst::ParamID id) override
    {
        std::printf("endEdit %u\n", id);
        ++ends;
        return kResultOk;
    }
    // Restart requests are accepted and otherwise ignored.
    tresult restartComponent(int32) override { return kResultOk; }

    // Running totals; playActions takes a snapshot before and after each click or drag and prints
    // the differences.
    int begins = 0;
    int performs = 0;
    int ends = 0;
};

// The IPlugFrame given to the view in setFrame, also answering IRunLoop so the editor can register
// descriptors and timers with it. main drives it with run(), and after removed() checks
// registered() to see that the editor took back every registration.
class HostFrame final : public IPlugFrame, public Linux::IRunLoop
{
public:
    tresult queryInterface(const TUID _iid, void** obj) override
    {
        // FUnknown is reached through the IPlugFrame base because both bases derive from it, so a
        // plain cast to FUnknown would be ambiguous.
        if (queryInterfaceAs<IPlugFrame>(this, _iid, obj) ||
            queryInterfaceAs<Linux::IRunLoop>(this, _iid, obj) ||
            queryInterfaceAs<FUnknown>(static_cast<IPlugFrame*>(this), _iid, obj))
            return kResultOk;
        *obj = nullptr;
        return kNoInterface;
    }
    // As in EditRecorder: the frame lives on main's stack past removed() and setFrame(nullptr), so
    // counts are not kept.
    uint32 addRef() override { return 2; }
    uint32 release() override { return 1; }
    // Grants whatever size the editor asks for by passing it straight back to onSize; the
    // top-level window is not resized.
    tresult resizeView(IPlugView* view, ViewRect* size) override
    {
        if (view == nullptr || size == nullptr)
            return kInvalidArgument;
        std::printf("resizeView %dx%d\n", size->getWidth(), size->getHeight());
        return view->onSize(size);
    }
    tresult registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        if (handler == nullptr)
            return kInvalidArgument;
        // One reference is held per registration and given back on unregister, so a registered
        // handler stays alive while it is in the list.
        handler->addRef();
        // Duplicates are not checked: a handler registered twice gets two entries, and each
        // unregister call removes only the first.
        handlers.push_back({handler, fd});
        return kResultOk;
    }
    tresult unregisterEventHandler(Linux::IEventHandler* handler) override
    {
        for (auto it = handlers.begin(); it != handlers.end(); ++it)
            if (it->handler == handler)
            {
                it->handler->release();
                handlers.erase(it);
                return kResultOk;
            }
        // A handler never registered, or already removed, gets kResultFalse and no release.
        return kResultFalse;
    }
    tresult registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval ms) override
    {
        // A zero interval is refused, as it would make the timer due on every pass of run.
        if (handler == nullptr || ms == 0)
            return kInvalidArgument;
        handler->addRef();
        // The first tick comes one interval after registration, not at once.
        timers.push_back({handler, ms, Clock::now() + std::chrono::milliseconds(ms)});
        // Only the most recent interval is kept, for the --run-ms report.
        lastInterval = ms;
        return kResultOk;
    }
    tresult unregisterTimer(Linux::ITimerHandler* handler) override
    {
        for (auto it = timers.begin(); it != timers.end(); ++it)
            if (it->handler == handler)
            {
                it->handler->release();
                timers.erase(it);
                return kResultOk;
            }
        return kResultFalse;
    }

    // Runs the loop for `duration`: descriptors through poll(), timers when due.
    void run(std::chrono::milliseconds duration)
    {
        const auto end = Clock::now() + duration;
        while (Clock::now() < end)
        {
            // Each pass sleeps no later than the earliest timer or the end of the run, whichever
            // comes first.
            auto wake = end;
            for (const auto& t : timers)
                wake = std::min(wake, t.due);
            // Rebuilt every pass because handlers can come and go inside callbacks; fds[i] belongs
            // to handlers[i] by position.
            std::vector<pollfd> fds;
            for (const auto& h : handlers)
                fds.push_back({h.fd, POLLIN, 0});
            // duration_cast truncates: 7.6 ms left gives a wait of 7, and anything under 1 ms
            // gives 0, so poll returns at once and the loop passes again until the timer is due.
            const auto wait =
                std::chrono::duration_cast<std::chrono::milliseconds>(wake - Clock::now()).count();
            // With no handlers fds is empty and poll only sleeps; with no timers either, it sleeps
            // to the end of the run in one call.
            const int ready = poll(fds.data(), fds.size(), wait > 0 ? static_cast<int>(wait) : 0);
            if (ready > 0)
            {
                // Copy: a handler may unregister itself.
                const auto current = handlers;
                // The copy is taken after poll, so both bounds are checked; the index match holds
                // because nothing changes handlers between building fds and the copy.
                for (size_t i = 0; i < fds.size() && i < current.size(); ++i)
                    if (fds[i].revents & POLLIN)
                        current[i].handler->onFDIsSet(current[i].fd);
            }
            // One `now` for every timer, so a timer that fell several intervals behind still fires
            // at most once per pass.
            const auto now = Clock::now();
            for (size_t i = 0; i < timers.size(); ++i)
                if (timers[i].due <= now)
                {
                    // Re-armed from now, not from the old due time: a 16 ms timer served 5 ms late
                    // next fires 16 ms after that, so late ticks are not made up in a burst.
                    timers[i].due = now + std::chrono::milliseconds(timers[i].interval);
                    // Summed over all timers; main reports the difference across --run-ms.
                    ++ticks;
                    timers[i].handler->onTimer();
                }
        }
    }

    // Zero after removed() means the editor unregistered every handler and timer it had
    // registered.
    size_t registered() const { return handlers.size() + timers.size(); }

    struct Handler
    {
        Linux::IEventHandler* handler;
        int fd;
    };
    struct Timer
    {
        Linux::ITimerHandler* handler;
        Linux::TimerInterval interval;
        Clock::time_point due;
    };
    std::vector<Handler> handlers;
    std::vector<Timer> timers;
    // Counts every onTimer call made by run since the frame was made, across all open-close
    // rounds.
    long ticks = 0;
    Linux::TimerInterval lastInterval = 0;
};

// ---- the DAW's window and the user's hand ----

struct TopLevel
{
    // The connection is owned here and closed by the destructor; it stays null when create fails.
    Display* display = nullptr;
    Window window = 0;
    int keysReceived = 0;

    bool create(int width, int height)
    {
        // A null display name means the DISPLAY environment variable; without a server create
        // returns false and the destructor skips cleanup.
        display = XOpenDisplay(nullptr);
        if (display == nullptr)
            return false;
        const int screen = DefaultScreen(display);
        // Asked for at 0,0 with no border and a white background; where it really lands is read
        // back through toRoot, never assumed.
        window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                                     static_cast<unsigned>(height), 0, BlackPixel(display, screen),
                                     WhitePixel(display, screen));
        XStoreName(display, window, "zarn-gui-host");
        // The keys are the host's too (its shortcuts, its computer-keyboard MIDI), and its window
        // holds the input focus, as a window manager gives it to a DAW's window.
        XSelectInput(display, window, StructureNotifyMask | KeyPressMask);
        XMapWindow(display, window);
        XEvent event;
        // Waits for MapNotify, which StructureNotifyMask lets through, because input focus can
        // only be given to a viewable window.
        do
            XNextEvent(display, &event);
        while (event.type != MapNotify);
        XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
        // Makes sure the focus request has been processed before the editor is attached into the
        // window.
        XSync(display, False);
        return true;
    }
    // The key presses our window has received so far.
    int keyPresses()
    {
        XEvent event;
        // Takes only our window's KeyPress events off the queue, leaving every other event queued;
        // the running total in keysReceived grows across calls.
        while (XCheckTypedWindowEvent(display, window, KeyPress, &event))
            ++keysReceived;
        return keysReceived;
    }
    ~TopLevel()
    {
        // create failed or was never called, so there is no window to destroy.
        if (display == nullptr)
            return;
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
    // Window pixels to root-screen pixels, the coordinates XTest and the root XGetImage calls
    // take; it follows the window wherever it has been moved.
    void toRoot(int x, int y, int& rx, int& ry) const
    {
        Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rx, &ry, &child);
    }
    // The size of the plug-in's window inside ours; false when there is none.
    bool childSize(int& width, int& height) const
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        // XQueryTree lists children bottom-most first, so children[0] is the editor's window when
        // it is the only child, as the editor is the only thing embedded here.
        if (!XQueryTree(display, window, &root, &parent, &children, &count) || count == 0)
            return false;
        XWindowAttributes attributes;
        const bool ok = XGetWindowAttributes(display, children[0], &attributes) != 0;
        XFree(children);
        width = attributes.width;
        height = attributes.height;
        // A child that exists but is not viewable still fills in the size yet returns false.
        return ok && attributes.map_state == IsViewable;
    }
    // The popups shown on the screen (mapped override-redirect windows), in root pixels.
    std::vector<std::array<int, 4>> popups() const
    {
        // Direct children of the root only, so x and y are already screen positions.
        std::vector<std::array<int, 4>> found;
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
            return found;
        for (unsigned i = 0; i < count; ++i)
        {
            XWindowAttributes attributes;
            // Override-redirect windows bypass the window manager, which is how menus and popups
            // appear; ordinary top-level windows are left out.
            if (XGetWindowAttributes(display, children[i], &attributes) && attributes.override_redirect &&
                attributes.map_state == IsViewable)
                found.push_back({attributes.x, attributes.y, attributes.width, attributes.height});
        }
        // XFree only runs on a list the server actually returned.
        if (children != nullptr)
            XFree(children);
        return found;
    }
    // What the screen shows of the window, written as a PNG; the number of distinct colours.
    int screenshot(const std::string& path, int width, int height) const
    {
        int rx = 0, ry = 0;
        toRoot(0, 0, rx, ry);
        // Grabbed from the root rather than from the window, so the picture is what the screen
        // shows, popups and overlapping windows included.
        XImage* image = XGetImage(display, DefaultRootWindow(display), rx, ry, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (image == nullptr)
            return -1;
        // RGB24 keeps each pixel in 32 bits with the top byte unused, so the masked X pixel is
        // stored as is; this relies on red, green and blue sitting in bits 16-23, 8-15 and 0-7 of
        // the server's pixel values.
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        auto* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        // Capped at 100000 entries to bound memory; a result of 100000 means at least that many
        // colours.
        std::set<uint32_t> colours;
        for (int y = 0; y < height; ++y)
        {
            // Rows are addressed through the stride, which may be wider than width * 4.
            auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
            for (int x = 0; x < width; ++x)
            {
                const uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
                row[x] = pixel;
                if (colours.size() < 100000)
                    colours.insert(pixel);
            }
        }
        XDestroyImage(image);
        // Required after writing the pixel data directly, before cairo reads it to encode the PNG.
        cairo_surface_mark_dirty(surface);
        const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(surface);
        // -1 when the grab or the PNG write failed; playActions treats a negative count as a
        // failed step.
        return written ? static_cast<int>(colours.size()) : -1;
    }
};

// Pixels of the window's rectangle [x1, x2) x [y1, y2) within `tolerance` of an RGB colour.
int countColour(const TopLevel& top, const std::vector<int>& box, uint32_t rgb, int tolerance)
{
    int rx = 0, ry = 0;
    // box holds x1, y1, x2, y2 in window pixels; any fifth element, the colour in playActions, is
    // not read here.
    top.toRoot(box[0], box[1], rx, ry);
    const int width = box[2] - box[0];
    const int height = box[3] - box[1];
    // An empty or inverted rectangle gives -1, which playActions prints as the count.
    if (width <= 0 || height <= 0)
        return -1;
    XImage* image =
        XGetImage(top.display, DefaultRootWindow(top.display), rx, ry, static_cast<unsigned>(width),
                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return -1;
    int count = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto pixel = static_cast<uint32_t>(XGetPixel(image, x, y));
            // The tolerance applies to each channel, not to a distance: at 24 against 0x3080C0,
            // pixel 0x4878A8 differs by 24, -8 and -24 and counts, while 0x4980C0 differs by 25 in
            // red and does not.
            const int dr = static_cast<int>((pixel >> 16) & 0xFF) - static_cast<int>((rgb >> 16) & 0xFF);
            const int dg = static_cast<int>((pixel >> 8) & 0xFF) - static_cast<int>((rgb >> 8) & 0xFF);
            const int db = static_cast<int>(pixel & 0xFF) - static_cast<int>(rgb & 0xFF);
            if (std::abs(dr) <= tolerance && std::abs(dg) <= tolerance && std::abs(db) <= tolerance)
                ++count;
        }
    XDestroyImage(image);
    return count;
}

class Hand
{
public:
    // A connection of its own, apart from TopLevel's; XTest events sent through it reach the
    // server as real input and go to whatever window the pointer or focus is on, popups included.
    Hand()
    {
        display = XOpenDisplay(nullptr);
        int a = 0, b = 0, c = 0, d = 0;
        // ok is false without a display or without XTest; playActions checks it before any pointer
        // or key step.
        ok = display != nullptr && XTestQueryExtension(display, &a, &b, &c, &d);
    }
    ~Hand()
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }
    bool ok = false;
    void move(int rx, int ry)
    {
        // Screen -1 means the screen the pointer is on; the coordinates are root pixels from
        // toRoot.
        XTestFakeMotionEvent(display, -1, rx, ry, CurrentTime);
        // Synced so the event has reached the server before the caller turns the loop to let the
        // editor react.
        XSync(display, False);
    }
    void button(bool down)
    {
        // Button 1, the left button, for every press and release.
        XTestFakeButtonEvent(display, 1, down ? True : False, CurrentTime);
        XSync(display, False);
    }
    // Presses and releases the key of an X keysym; false when no key of the keyboard has it.
    bool key(KeySym keysym)
    {
        // 0 when no key of the current keyboard mapping produces the keysym.
        const KeyCode code = XKeysymToKeycode(display, keysym);
        if (code == 0)
            return false;
        // Press and release go back to back, with no loop turned between them.
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        XSync(display, False);
        return true;
    }

private:
    Display* display = nullptr;
};

// Splits on commas into exactly `count` decimal integers: "10,20" with count 2 gives {10, 20};
// "10,,20" and "10,20," fail on their empty part; "1,2,3" with count 2 parses all three and then
// fails the size check.
bool parseInts(const std::string& text, std::vector<int>& out, size_t count)
{
    out.clear();
    size_t start = 0;
    // The `<=` lets empty text or a trailing comma produce a last empty part, which is then
    // rejected rather than ignored.
    while (start <= text.size())
    {
        const size_t comma = text.find(',', start);
        const std::string part =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        char* end = nullptr;
        const long value = std::strtol(part.c_str(), &end, 10);
        if (part.empty() || *end != '\0')
            return false;
        out.push_back(static_cast<int>(value));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return out.size() == count;
}

// A copy of the bundle whose resources are the fixture's folder, the library linked in place:
// the module finds its resources beside itself, as it would in an installed bundle.
std::string fixtureBundle(const std::string& bundle, const std::string& description, std::string& error)
{
    namespace fs = std::filesystem;
    const fs::path source = fs::absolute(bundle);
    const fs::path target =
        fs::temp_directory_path() / ("zarn-gui-host-" + std::to_string(getpid())) / source.filename();
    std::error_code ec;
    // Clears whatever an earlier process with the same id left behind.
    fs::remove_all(target.parent_path(), ec);
    fs::create_directories(target / "Contents" / "x86_64-linux", ec);
    fs::create_directories(target / "Contents" / "Resources", ec);
    // Every entry of the architecture folder is linked rather than copied, so the library loads
    // from its own files.
    for (const auto& entry : fs::directory_iterator(source / "Contents" / "x86_64-linux", ec))
        fs::create_symlink(entry.path(), target / "Contents" / "x86_64-linux" / entry.path().filename(), ec);
    const fs::path fixture = fs::absolute(description);
    // Only the PNG files beside the description are linked into Resources; other files there are
    // left out.
    for (const auto& entry : fs::directory_iterator(fixture.parent_path(), ec))
        if (entry.path().extension() == ".png")
            fs::create_symlink(entry.path(), target / "Contents" / "Resources" / entry.path().filename(), ec);
    // Stored under the fixed name zimb.uidesc whatever the description file is called.
    fs::copy_file(fixture, target / "Contents" / "Resources" / "zimb.uidesc",
                  fs::copy_options::overwrite_existing, ec);
    if (ec)
    {
        // On failure `error` is set and an empty string returned, which main takes as its signal
        // to stop.
        error = "cannot make the fixture bundle: " + ec.message();
        return {};
    }
    return target.string();
}

// One script step: `path` keeps the raw argument text, `points` the numbers main parses from it,
// two for click, press, move and move-window, four for drag, five for the colour steps (box then
// colour); other kinds use `path` alone.
struct Action
{
    enum Kind
    {
        Click,
        Drag,
        Screenshot,
        Press,
        Move,
        Release,
        Param,
        Wait,
        CountColour,
        AwaitColour,
        Key,
        MoveWindow,
        Popups,
        HostKeys
    } kind;
    std::vector<int> points;
    std::string path;
};

// Runs the script against the open editor; `pump` turns the host's loop for a while, `edits`
// counts begin/perform/end so far, `automate` sets a parameter as the host's automation does
// (null where the entry has no way to). Non-zero when a step failed.
int playActions(const std::vector<Action>& actions, TopLevel& top, int width, int height, int settleMs,
                const std::function<void(int)>& pump, const std::function<std::array<int, 3>()>& edits,
                const std::function<void(unsigned, double)>& automate = nullptr)
{
    // A failed screenshot only sets status and the script goes on, while a bad parameter, a
    // missing key or missing XTest stop the script at once with 1.
    int status = 0;
    Hand hand;
    // Starts at root 0,0, so a --move before any --press or --move travels from the screen's
    // corner, not from where the real pointer is.
    int pointerX = 0, pointerY = 0; // where the script last put the pointer, in root coordinates
    for (const auto& action : actions)
    {
        if (action.kind == Action::Screenshot)
        {
            // The grab uses the editor size reported by the view, not the child window's measured
            // size.
            const int colours = top.screenshot(action.path, width, height);
            std::printf("screenshot %s colours %d\n", action.path.c_str(), colours);
            if (colours < 0)
                status = 1;
            continue;
        }
        if (action.kind == Action::Param)
        {
            unsigned id = 0;
            double value = 0.0;
            // The text is ID=VALUE, e.g. "3=0.5" for parameter 3 at 0.5; the VST 2 path passes no
            // automate, so any --param fails there.
            if (!automate || std::sscanf(action.path.c_str(), "%u=%lf", &id, &value) != 2)
            {
                std::fprintf(stderr, "cannot automate: %s\n", action.path.c_str());
                return 1;
            }
            automate(id, value);
            pump(settleMs);
            std::printf("param %u=%g\n", id, value);
            continue;
        }
        if (action.kind == Action::Wait)
        {
            // atoi turns text that is not a number into 0, and the loop then returns at once.
            pump(std::atoi(action.path.c_str()));
            continue;
        }
        if (action.kind == Action::CountColour || action.kind == Action::AwaitColour)
        {
            // A change from the host reaches the editor on its timer, later on a loaded
            // machine: awaiting runs the loop until the colour shows or a deadline passes.
            constexpr int kAwaitMs = 5000;
            constexpr int kAwaitStepMs = 20;
            // The colour that main parsed from the hex text sits after the four box numbers.
            const auto colour = static_cast<uint32_t>(action.points[4]);
            // Tolerance 24 is the figure promised in the --count-colour help.
            int count = countColour(top, action.points, colour, 24);
            // At most 5000 / 20 = 250 rounds of pumping and counting, ending as soon as a pixel
            // matches; --count-colour skips the loop, and a count still 0 at the deadline is
            // printed without failing the script.
            for (int waited = 0; action.kind == Action::AwaitColour && count == 0 && waited < kAwaitMs;
                 waited += kAwaitStepMs)
            {
                pump(kAwaitStepMs);
                count = countColour(top, action.points, colour, 24);
            }
            std::printf("count-colour %s: %d\n", action.path.c_str(), count);
            continue;
        }
        if (action.kind == Action::Popups)
        {
            // Positions in the window's pixels, as the script's clicks take them; the screen's
            // size beside them.
            int originX = 0, originY = 0;
            // The window's origin is subtracted so positions read in the script's coordinates;
            // popups to the left of or above the window come out negative.
            top.toRoot(0, 0, originX, originY);
            const Screen* screen = DefaultScreenOfDisplay(top.display);
            const auto found = top.popups();
            std::printf("popups %zu on %dx%d\n", found.size(), WidthOfScreen(screen), HeightOfScreen(screen));
            for (const auto& p : found)
                std::printf("popup %d,%d %dx%d root %d,%d\n", p[0] - originX, p[1] - originY, p[2], p[3],
                            p[0], p[1]);
            continue;
        }
        if (action.kind == Action::HostKeys)
        {
            std::printf("host keys %d\n", top.keyPresses());
            continue;
        }
        if (action.kind == Action::MoveWindow)
        {
            // Root coordinates for the top-level window; the settle run lets the editor see the
            // move through its loop before the next step.
            XMoveWindow(top.display, top.window, action.points[0], action.points[1]);
            XSync(top.display, False);
            pump(settleMs);
            std::printf("move-window %s\n", action.path.c_str());
            continue;
        }
        // Every kind from here on needs XTest; the kinds above work without it.
        if (!hand.ok)
        {
            std::fprintf(stderr, "no XTest extension\n");
            return 1;
        }
        if (action.kind == Action::Key)
        {
            // NAME or NAME*COUNT: an X keysym name (Escape, Up, Down, Return), pressed COUNT times
            const size_t star = action.path.find('*');
            const std::string name = action.path.substr(0, star);
            // "Escape*3" gives name Escape pressed three times; a count that is not a number gives
            // 0, so nothing is pressed yet the step still prints.
            const int times = star == std::string::npos ? 1 : std::atoi(action.path.c_str() + star + 1);
            // Names are X keysym names and are case-sensitive.
            const KeySym keysym = XStringToKeysym(name.c_str());
            for (int i = 0; i < times; ++i)
            {
                if (keysym == NoSymbol || !hand.key(keysym))
                {
                    std::fprintf(stderr, "no key %s\n", name.c_str());
                    return 1;
                }
                // A short run between presses lets the editor handle each one in turn.
                pump(20);
            }
            pump(settleMs);
            std::printf("key %s\n", action.path.c_str());
            continue;
        }
        if (action.kind == Action::Release)
        {
            // Lets go wherever the pointer is and leaves pointerX and pointerY as they were.
            hand.button(false);
            pump(settleMs);
            std::printf("release\n");
            continue;
        }
        // Press, move and release split a gesture into separate steps, so a screenshot or colour
        // check can run mid-gesture; they print no edit counts.
        if (action.kind == Action::Press || action.kind == Action::Move)
        {
            int rx = 0, ry = 0;
            top.toRoot(action.points[0], action.points[1], rx, ry);
            if (action.kind == Action::Press)
            {
                hand.move(rx, ry);
                // 60 ms between arriving and pressing lets the editor see the motion before the
                // button goes down.
                pump(60);
                hand.button(true);
            }
            else
            {
                // from where the script last put the pointer, in steps as a hand moves
                constexpr int kSteps = 8;
                for (int step = 1; step <= kSteps; ++step)
                {
                    // From 100 to 180 in 8 steps the pointer goes 110, 120, ... 180; multiplying
                    // before dividing makes the last step land exactly on the target.
                    hand.move(pointerX + (rx - pointerX) * step / kSteps,
                              pointerY + (ry - pointerY) * step / kSteps);
                    pump(30);
                }
            }
            // Remembered for the next --move, which starts from here.
            pointerX = rx;
            pointerY = ry;
            pump(settleMs);
            std::printf("%s %s\n", action.kind == Action::Press ? "press" : "move", action.path.c_str());
            continue;
        }
        // Only click and drag reach this point; both press at the first point and release after
        // the loop has run.
        int rx = 0, ry = 0;
        top.toRoot(action.points[0], action.points[1], rx, ry);
        // Snapshot taken before the pointer moves, so the printed differences cover the whole
        // click or drag.
        const auto before = edits();
        hand.move(rx, ry);
        pump(60);
        hand.button(true);
        pump(60);
        if (action.kind == Action::Drag)
        {
            int tx = 0, ty = 0;
            // A drag's end point is the third and fourth number.
            top.toRoot(action.points[2], action.points[3], tx, ty);
            constexpr int kSteps = 8;
            for (int step = 1; step <= kSteps; ++step)
            {
                hand.move(rx + (tx - rx) * step / kSteps, ry + (ty - ry) * step / kSteps);
                pump(30);
            }
        }
        hand.button(false);
        pump(settleMs);
        const auto after = edits();
        // A click that begins, performs once and ends prints begin 1 perform 1 end 1; on the VST 2
        // path begin and end stay 0.
        std::printf("%s %s: begin %d perform %d end %d\n", action.kind == Action::Drag ? "drag" : "click",
                    action.path.c_str(), after[0] - before[0], after[1] - before[1], after[2] - before[2]);
    }
    return status;
}

// The same editor through the module's VST 2 entry: the host's window in effEditOpen and
// effEditIdle calls in place of a run loop, as VST 2 hosts on Linux drive it.
int runVst2(const std::string& path, const std::vector<Action>& actions, int openClose, int settleMs)
{
    std::string error;
    auto plugin = Vst2Plugin::load(path, {}, error);
    if (!plugin)
    {
        std::fprintf(stderr, "cannot load the VST 2 entry of %s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    // Without the editor flag no effEditGetRect or effEditOpen is sent.
    if ((plugin->effect()->flags & zarn::vst2::effFlagsHasEditor) == 0)
    {
        std::fprintf(stderr, "the plug-in offers no editor\n");
        return 1;
    }
    // The rectangle as effEditGetRect hands it back: four 16-bit values in top, left, bottom,
    // right order, left in the plug-in's memory.
    struct Rect
    {
        int16_t top, left, bottom, right;
    };
    Rect* rect = nullptr;
    if (plugin->dispatch(zarn::vst2::effEditGetRect, 0, 0, &rect) == 0 || rect == nullptr)
    {
        std::fprintf(stderr, "effEditGetRect gave no rectangle\n");
        return 1;
    }
    // A rectangle of top 0, left 0, bottom 300, right 500 gives a 500x300 editor.
    const int width = rect->right - rect->left;
    const int height = rect->bottom - rect->top;
    std::printf("size %dx%d\n", width, height);
    TopLevel top;
    if (width <= 0 || height <= 0 || !top.create(width, height))
    {
        std::fprintf(stderr, "no X display, or an empty editor size\n");
        return 1;
    }
    // The editor does its GUI work only inside these idle calls, about every 10 ms; a duration of
    // 0 or less sends none.
    const auto pump = [&](int ms) {
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < end)
        {
            plugin->dispatch(zarn::vst2::effEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    // The X window ID is handed over as the pointer argument.
    void* parent = reinterpret_cast<void*>(static_cast<uintptr_t>(top.window));
    int status = 0;
    // openClose + 1 opens, only the last one left open: with 2 it is open, 60 ms, close, open, 60
    // ms, close, open, settle.
    for (int round = 0; round <= openClose; ++round)
    {
        if (plugin->dispatch(zarn::vst2::effEditOpen, 0, 0, parent) == 0)
        {
            std::fprintf(stderr, "effEditOpen failed\n");
            return 1;
        }
        pump(round < openClose ? 60 : settleMs);
        if (round < openClose)
            plugin->dispatch(zarn::vst2::effEditClose);
    }
    if (openClose > 0)
        std::printf("open-close %d rounds\n", openClose);
    int childWidth = 0, childHeight = 0;
    if (top.childSize(childWidth, childHeight))
        std::printf("window %dx%d mapped\n", childWidth, childHeight);
    else
    {
        std::printf("window not mapped\n");
        status = 1;
    }
    // VST 2 hosts hear of edits as automation.
    if (playActions(actions, top, width, height, settleMs, pump, [&]() {
            return std::array<int, 3>{0, plugin->automateCalls, 0};
        }) != 0)
        status = 1;
    // Closes the editor before the plug-in goes out of scope.
    plugin->dispatch(zarn::vst2::effEditClose);
    return status;
}

} // namespace

// Parses the options, rebuilds the script in command-line order, parses its numbers, optionally
// builds a fixture bundle, then runs the VST 2 or the VST 3 path; exit 2 is a bad script argument,
// 1 any failure, 0 success.
int main(int argc, char** argv)
{
    CLI::App app{"Opens a plug-in's editor in an X11 window of its own, as a Linux DAW does."};
    std::string bundle;
    std::string description;
    std::string expectSize;
    int openClose = 0;
    int settleMs = 300;
    int runMs = 0;
    std::vector<Action> actions;
    app.add_option("bundle", bundle, "the plug-in bundle (Name.vst3) or its library")->required();
    app.add_option("--description", description,
                   "a GUI description (and the PNG images beside it) to use instead of the bundle's");
    app.add_option("--expect-size", expectSize, "fail unless the editor is WxH")
        ->check([](const std::string& s) {
            int w = 0, h = 0;
            return std::sscanf(s.c_str(), "%dx%d", &w, &h) == 2 ? std::string() : std::string("WxH expected");
        });
    app.add_option("--open-close", openClose,
                   "close and reopen the editor this many times before the script");
    app.add_option("--settle-ms", settleMs, "run loop time after opening and after each action");
    app.add_option("--run-ms", runMs, "run loop time at the end, for counting timer ticks");
    bool vst2Entry = false;
    app.add_flag("--vst2", vst2Entry,
                 "open the editor through the module's VST 2 entry (effEditOpen, effEditIdle)");
    // The script options are declared so CLI11 accepts and documents them; the values it stores
    // here are never read, as the loop below rebuilds the script from argv.
    std::vector<std::string> unusedScript;
    app.add_option("--click", unusedScript, "press and release at X,Y");
    app.add_option("--drag", unusedScript, "press at X1,Y1, move to X2,Y2 in steps, release");
    app.add_option("--screenshot", unusedScript, "write what the window shows as a PNG");
    app.add_option("--press", unusedScript, "press the left button at X,Y and keep it down");
    app.add_option("--move", unusedScript, "move the pointer to X,Y in steps (the button as it is)");
    bool unusedFlag = false;
    app.add_flag("--release", unusedFlag, "let the left button go where the pointer is");
    app.add_option("--param", unusedScript, "automation from the host: parameter ID=normalized value");
    app.add_option("--wait", unusedScript, "run the loop for MS milliseconds");
    app.add_option("--count-colour", unusedScript,
                   "count the pixels of X1,Y1,X2,Y2 within 24 of the colour RRGGBB: X1,Y1,X2,Y2,RRGGBB");
    app.add_option("--await-colour", unusedScript,
                   "as --count-colour, after running the loop until one such pixel shows (at most 5 s)");
    app.add_option("--key", unusedScript,
                   "press and release a key: an X keysym name, NAME*COUNT for COUNT times");
    app.add_option("--move-window", unusedScript, "move the host's window to X,Y on the screen");
    app.add_flag("--popups", unusedFlag, "list the popups shown, in the window's pixels");
    app.add_flag("--host-keys", unusedFlag, "the number of key presses the host's window has received");
    bool audio = false;
    app.add_flag("--audio", audio,
                 "process audio on a thread of its own and forward the editor's edits to it");
    // Exits here on a parse error or on --help, before anything is loaded.
    CLI11_PARSE(app, argc, argv);
    // Line-buffered, so each report line reaches a pipe as soon as it is printed, in step with the
    // unbuffered stderr.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The script runs in command-line order, which CLI11 does not keep across options.
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--release")
        {
            actions.push_back({Action::Release, {}, ""});
            continue;
        }
        if (arg == "--popups")
        {
            actions.push_back({Action::Popups, {}, ""});
            continue;
        }
        if (arg == "--host-keys")
        {
            actions.push_back({Action::HostKeys, {}, ""});
            continue;
        }
        // Both "--click 10,20" and "--click=10,20" are taken; a bare option as the last argument,
        // with no value after it, adds no step.
        for (const auto& [flag, kind] :
             {std::pair{"--click", Action::Click}, std::pair{"--drag", Action::Drag},
              std::pair{"--screenshot", Action::Screenshot}, std::pair{"--press", Action::Press},
              std::pair{"--move", Action::Move}, std::pair{"--param", Action::Param},
              std::pair{"--wait", Action::Wait}, std::pair{"--count-colour", Action::CountColour},
              std::pair{"--await-colour", Action::AwaitColour}, std::pair{"--key", Action::Key},
              std::pair{"--move-window", Action::MoveWindow}})
        {
            const std::string prefix = std::string(flag) + "=";
            // ++i consumes the value, so it is never looked at as an option itself.
            if (arg == flag && i + 1 < argc)
                actions.push_back({kind, {}, argv[++i]});
            else if (arg.rfind(prefix, 0) == 0)
                actions.push_back({kind, {}, arg.substr(prefix.size())});
        }
    }

    // The second pass turns each step's text into numbers and stops with 2 on the first that does
    // not parse; kinds that need only their text are skipped.
    for (auto& action : actions)
    {
        if (action.kind == Action::Screenshot || action.kind == Action::Release ||
            action.kind == Action::Param || action.kind == Action::Wait || action.kind == Action::Key ||
            action.kind == Action::Popups || action.kind == Action::HostKeys)
            continue;
        if (action.kind == Action::CountColour || action.kind == Action::AwaitColour)
        {
            // The last comma splits box from colour: "10,20,110,60,ff8000" gives box 10,20,110,60
            // and colour 0xff8000.
            const size_t comma = action.path.rfind(',');
            std::vector<int> box;
            if (comma == std::string::npos || !parseInts(action.path.substr(0, comma), box, 4))
            {
                std::fprintf(stderr, "bad rectangle: %s\n", action.path.c_str());
                return 2;
            }
            // Hex with no end check: a colour with no hex digits parses as 0.
            box.push_back(static_cast<int>(std::strtol(action.path.substr(comma + 1).c_str(), nullptr, 16)));
            action.points = box;
            continue;
        }
        // Drag needs four numbers; click, press, move and move-window need two.
        if (!parseInts(action.path, action.points, action.kind == Action::Drag ? 4 : 2))
        {
            std::fprintf(stderr, "bad coordinates: %s\n", action.path.c_str());
            return 2;
        }
    }

    std::string error;
    // The bundle as given, unless a description asks for a fixture copy.
    std::string path = bundle;
    if (!description.empty())
    {
        path = fixtureBundle(bundle, description, error);
        if (path.empty())
        {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    if (vst2Entry)
    {
        // Kept loaded, as in the VST 3 path below.
        dlopen(PluginModule::libraryPath(path).c_str(), RTLD_NOW | RTLD_NODELETE);
        // The fixture folder is removed after the run, whatever its result.
        const int result = runVst2(path, actions, openClose, settleMs);
        if (!description.empty())
        {
            std::error_code ec;
            // The fixture's parent is the per-process folder that fixtureBundle made.
            std::filesystem::remove_all(std::filesystem::path(path).parent_path(), ec);
        }
        return result;
    }
    auto module = PluginModule::load(path, error);
    if (!module)
    {
        std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    // Kept loaded to the end, as DAWs keep their plug-ins: the module's process-long allocations
    // (its runtime's exception pool) stay reachable for leak checks instead of unloaded with it.
    dlopen(PluginModule::libraryPath(path).c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    // The editor is opened on the module's audio processor class.
    const ClassInfo* cls = module->audioProcessorClass();
    if (cls == nullptr)
    {
        std::fprintf(stderr, "no audio processor class\n");
        return 1;
    }
    auto instance = PluginInstance::create(*module, *cls, error);
    if (!instance)
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    EditRecorder edits;
    // Set before activation and before the view exists, so no edit of the editor can miss the
    // recorder.
    instance->controller()->setComponentHandler(&edits);
    std::unique_ptr<AudioThread> audioThread;
    if (audio)
    {
        // 256 matches the block the audio thread processes.
        if (!instance->activate(44100.0, 256, error))
        {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        audioThread = std::make_unique<AudioThread>(*instance);
        // Set before the thread starts; performEdit reads it on this thread.
        edits.audio = audioThread.get();
        audioThread->start();
    }

    int status = 0;
    {
        // IPtr with false takes over the reference createView returns without adding one; the
        // scope's end releases the view after top and frame are used.
        IPtr<IPlugView> view(instance->controller()->createView("editor"), false);
        if (!view)
        {
            std::fprintf(stderr, "the plug-in offers no editor\n");
            return 1;
        }
        if (view->isPlatformTypeSupported("X11EmbedWindowID") != kResultTrue)
        {
            std::fprintf(stderr, "the editor does not embed in X11\n");
            return 1;
        }
        ViewRect size;
        // A default ViewRect is all zeros, so if getSize fills nothing the size check below fails.
        view->getSize(&size);
        const int width = size.getWidth();
        const int height = size.getHeight();
        std::printf("size %dx%d\n", width, height);

        TopLevel top;
        if (width <= 0 || height <= 0 || !top.create(width, height))
        {
            std::fprintf(stderr, "no X display, or an empty editor size\n");
            return 1;
        }
        HostFrame frame;
        // The frame is set before attached, so the editor finds its run loop while it attaches.
        view->setFrame(&frame);
        const auto parent = reinterpret_cast<void*>(static_cast<uintptr_t>(top.window));
        // Each round attaches, runs 60 ms, removes, and checks that removed left no registration
        // behind; a leftover marks failure without stopping.
        for (int round = 0; round < openClose; ++round)
        {
            if (view->attached(parent, "X11EmbedWindowID") != kResultOk)
            {
                std::fprintf(stderr, "attached failed in round %d\n", round);
                return 1;
            }
            frame.run(std::chrono::milliseconds(60));
            view->removed();
            if (frame.registered() != 0)
            {
                std::fprintf(stderr, "removed left %zu run-loop registrations\n", frame.registered());
                status = 1;
            }
        }
        if (openClose > 0)
            std::printf("open-close %d rounds\n", openClose);

        if (view->attached(parent, "X11EmbedWindowID") != kResultOk)
        {
            std::fprintf(stderr, "attached failed\n");
            return 1;
        }
        // The settle run lets the editor map its window before its size is checked.
        frame.run(std::chrono::milliseconds(settleMs));
        int childWidth = 0, childHeight = 0;
        if (top.childSize(childWidth, childHeight))
            std::printf("window %dx%d mapped\n", childWidth, childHeight);
        else
        {
            std::printf("window not mapped\n");
            status = 1;
        }
        if (!expectSize.empty())
        {
            int w = 0, h = 0;
            std::sscanf(expectSize.c_str(), "%dx%d", &w, &h);
            // The expected size must match both the size the view reported and the size its window
            // really has.
            if (w != width || h != height || w != childWidth || h != childHeight)
            {
                std::fprintf(stderr, "expected %dx%d\n", w, h);
                status = 1;
            }
        }

        const int played = playActions(
            actions, top, width, height, settleMs, [&](int ms) { frame.run(std::chrono::milliseconds(ms)); },
            [&]() {
                return std::array<int, 3>{edits.begins, edits.performs, edits.ends};
            },
            [&](unsigned id, double value) {
                // automation: the controller shows it, the processor plays it
                instance->controller()->setParamNormalized(id, value);
                if (audioThread)
                    audioThread->queue(id, value);
            });
        if (played != 0)
            status = 1;

        if (runMs > 0)
        {
            // ticks covers every timer, so the count over --run-ms is summed across them.
            const long ticksBefore = frame.ticks;
            const auto start = Clock::now();
            frame.run(std::chrono::milliseconds(runMs));
            const auto elapsed =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
            std::printf("timer %llu ms, %ld ticks in %lld ms\n",
                        static_cast<unsigned long long>(frame.lastInterval), frame.ticks - ticksBefore,
                        static_cast<long long>(elapsed));
        }
        // removed runs while the frame still exists, because the editor unregisters through it
        // here.
        view->removed();
        if (frame.registered() != 0)
        {
            std::fprintf(stderr, "removed left %zu run-loop registrations\n", frame.registered());
            status = 1;
        }
        // Cleared before the frame leaves scope, so the view keeps no pointer to it.
        view->setFrame(nullptr);
    }
    if (audioThread)
    {
        // Joined before deactivate, so no block runs on a deactivated processor.
        audioThread->stop();
        std::printf("audio %ld blocks\n", audioThread->blocks());
        instance->deactivate();
    }
    if (!description.empty())
    {
        std::error_code ec;
        // Removes the per-process fixture folder, the bundle copy's parent.
        std::filesystem::remove_all(std::filesystem::path(path).parent_path(), ec);
    }
    return status;
}
