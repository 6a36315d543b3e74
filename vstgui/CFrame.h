// The root container: it draws into a platform window and receives that window's events.
// Invalid regions are collected in the window and drawn once per idle tick (CFrame::idle).
// Threads: UI thread only.
#pragma once

#include "platform/Window.h"
#include "vstgui/CView.h"

#include <memory>
#include <vector>

namespace VSTGUI {

class CFrame;

// What views may ask of the editor that owns their frame.
class VSTGUIEditorInterface
{
public:
    virtual ~VSTGUIEditorInterface() = default;
    virtual int32_t getKnobMode() const { return kCircularMode; }
    virtual CFrame* getFrame() const { return nullptr; }
};

class IViewAddedRemovedObserver
{
public:
    virtual ~IViewAddedRemovedObserver() = default;
    virtual void onViewAdded(CFrame* frame, CView* view) = 0;
    virtual void onViewRemoved(CFrame* frame, CView* view) = 0;
};

class CFrame : public CViewContainer, public zarn::platform::IWindowListener
{
public:
    CFrame(const CRect& size, VSTGUIEditorInterface* editor);
    ~CFrame() override;

    // Draws into `window` and takes its events until close(); the window must outlive the frame's
    // use of it. False when already open.
    bool open(zarn::platform::IWindow* window);
    // Removes every view, leaves the window and gives up the creator's reference.
    void close();
    bool isOpen() const { return window != nullptr; }
    zarn::platform::IWindow* getPlatformWindow() const { return window; }

    VSTGUIEditorInterface* getEditor() const { return editor; }
    bool setSize(CCoord width, CCoord height);
    void enableTooltips(bool state) { tooltips = state; }
    bool tooltipsEnabled() const { return tooltips; }

    // Mouse buttons (kLButton, kMButton, kRButton, kButton4, kButton5) and modifiers held now,
    // read from the window system; 0 without a window.
    CButtonState getCurrentMouseButtons() const;
    // The pointer in frame coordinates; false when the system cannot tell.
    bool getCurrentMouseLocation(CPoint& where) const;

    // Idle work: idle views, then redraw of dirty views and invalid regions, drawn once.
    void idle();
    // Number of times the window has drawn (for tests and benchmarks).
    int32_t getDrawCount() const { return drawCount; }

    void invalidRect(const CRect& rect) override;
    void invalid() override;

    void setFocusView(CView* view);
    CView* getFocusView() const { return focusView; }

    void registerViewAddedRemovedObserver(IViewAddedRemovedObserver* observer);
    void unregisterViewAddedRemovedObserver(IViewAddedRemovedObserver* observer);

    // ---- called by views ----
    void onViewAdded(CView* view);
    void onViewRemoved(CView* view);
    void addIdleView(CView* view);
    void removeIdleView(CView* view);

    CPoint& frameToLocal(CPoint& point) const override { return point; }
    CPoint& localToFrame(CPoint& point) const override { return point; }

    // ---- IWindowListener ----
    void onWindowDraw(cairo_t* context, const zarn::platform::WindowRect& dirty) override;
    void onWindowMouseDown(double x, double y, uint32_t buttons) override;
    void onWindowMouseUp(double x, double y, uint32_t buttons) override;
    void onWindowMouseMoved(double x, double y, uint32_t buttons) override;
    bool onWindowMouseWheel(double x, double y, float distance, uint32_t buttons) override;
    bool onWindowKeyDown(uint32_t character, uint32_t virtualKey, uint32_t modifiers) override;

    bool isTypeOf(IdStringPtr name) const override
    {
        return zarn::toolkit::namesEqual(name, "CFrame") || CViewContainer::isTypeOf(name);
    }

private:
    zarn::platform::IWindow* window = nullptr;
    VSTGUIEditorInterface* editor;
    CView* focusView = nullptr;
    std::vector<CView*> idleViews;
    std::vector<IViewAddedRemovedObserver*> observers;
    int32_t drawCount = 0;
    bool tooltips = false;
    bool inIdle = false;
};

} // namespace VSTGUI
