// Views and containers. A view's rectangle is in its parent's coordinates; a container draws and
// routes the mouse to its children in its own coordinates (its top left is their origin).
// A container owns its children: addView takes over the reference the caller holds.
// Threads: UI thread only.
#pragma once

#include "vstgui/CBaseObject.h"

#include <vector>

namespace VSTGUI {

class CBitmap;
class CDrawContext;
class CFrame;
class CViewContainer;
class IController;

class CView : public CBaseObject
{
public:
    explicit CView(const CRect& size);
    CView(const CView& other);
    ~CView() override;

    // ---- drawing ----
    // Draws the background bitmap (if any) into the view rectangle.
    virtual void draw(CDrawContext* context);
    // Draws the part `updateRect` (parent coordinates); the default draws the whole view.
    virtual void drawRect(CDrawContext* context, const CRect& updateRect);
    // Marks the view for redraw at the next idle tick of its frame.
    virtual void setDirty(bool state = true);
    virtual bool isDirty() const { return dirty; }
    // Clears the dirty mark and asks the frame to redraw the view's rectangle.
    virtual void invalid();
    // Asks the frame to redraw `rect` (parent coordinates).
    virtual void invalidRect(const CRect& rect);

    // ---- mouse and keys; `where` is in the parent's coordinates ----
    virtual CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseCancel();
    virtual bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons);
    // 1 when the key was used, -1 when not.
    virtual int32_t onKeyDown(VstKeyCode& key);
    virtual int32_t onKeyUp(VstKeyCode& key);
    // True when `where` lies in the mouseable area, all four edges included.
    virtual bool hitTest(const CPoint& where, const CButtonState& buttons = CButtonState(-1));
    // The keyboard focus arrives or leaves (CFrame::setFocusView).
    virtual void takeFocus() {}
    virtual void looseFocus() {}
    // Called once per idle tick of the frame while the view wants idle (setWantsIdle).
    virtual void onIdle() {}

    // ---- geometry ----
    virtual void setViewSize(const CRect& rect, bool invalidate = true);
    const CRect& getViewSize() const { return size; }
    CRect& getViewSize(CRect& rect) const { return rect = size; }
    CCoord getWidth() const { return size.getWidth(); }
    CCoord getHeight() const { return size.getHeight(); }
    virtual void setMouseableArea(const CRect& rect) { mouseableArea = rect; }
    const CRect& getMouseableArea() const { return mouseableArea; }
    // Converts a point from frame coordinates into this view's parent coordinates and back.
    virtual CPoint& frameToLocal(CPoint& point) const;
    virtual CPoint& localToFrame(CPoint& point) const;

    // ---- state ----
    virtual void setVisible(bool state);
    bool isVisible() const { return visible; }
    virtual void setMouseEnabled(bool state) { mouseEnabled = state; }
    bool getMouseEnabled() const { return mouseEnabled; }
    virtual void setTransparency(bool state);
    bool getTransparency() const { return transparent; }
    void setWantsFocus(bool state) { wantsFocus = state; }
    bool getWantsFocus() const { return wantsFocus; }
    // Idle calls come while the view is attached to a frame.
    void setWantsIdle(bool state);
    bool getWantsIdle() const { return wantsIdle; }

    // ---- bitmaps: the view holds its own reference to each ----
    virtual void setBackground(CBitmap* bitmap);
    CBitmap* getBackground() const { return background; }
    virtual void setDisabledBackground(CBitmap* bitmap);
    CBitmap* getDisabledBackground() const { return disabledBackground; }
    // The disabled background when the view has one and its mouse is disabled, else the background.
    CBitmap* getDrawBackground() const;

    // ---- hierarchy ----
    virtual bool attached(CView* parent);
    virtual bool removed(CView* parent);
    bool isAttached() const { return attachedFlag; }
    CView* getParentView() const { return parentView; }
    CFrame* getFrame() const { return parentFrame; }

    // A sub-controller the description built for this view; the view owns it and frees it last.
    void setOwnedController(IController* controller);
    IController* getOwnedController() const { return ownedController; }

    // A new view of the same class with the same settings, or null when the class cannot be copied.
    virtual CView* newCopy() const { return nullptr; }

    bool isTypeOf(IdStringPtr name) const override
    {
        return zarn::toolkit::namesEqual(name, "CView") || CBaseObject::isTypeOf(name);
    }

protected:
    friend class CViewContainer;
    friend class CFrame;

    CRect size;
    CRect mouseableArea;
    CView* parentView = nullptr;
    CFrame* parentFrame = nullptr;
    CBitmap* background = nullptr;
    CBitmap* disabledBackground = nullptr;
    IController* ownedController = nullptr;
    bool dirty = false;
    bool visible = true;
    bool mouseEnabled = true;
    bool transparent = false;
    bool wantsFocus = false;
    bool wantsIdle = false;
    bool attachedFlag = false;
};

class CViewContainer : public CView
{
public:
    explicit CViewContainer(const CRect& size);
    ~CViewContainer() override;

    // Takes over the caller's reference; attaches the view when this container is attached.
    virtual bool addView(CView* view);
    // Removes the view; with `withForget` the container gives up its reference.
    virtual bool removeView(CView* view, bool withForget = true);
    virtual bool removeAll(bool withForget = true);
    int32_t getNbViews() const { return static_cast<int32_t>(children.size()); }
    CView* getView(int32_t index) const;
    bool isChild(const CView* view, bool deep = false) const;
    const std::vector<CView*>& getChildren() const { return children; }

    void setBackgroundColor(const CColor& color);
    const CColor& getBackgroundColor() const { return backgroundColor; }
    void setBackgroundColorDrawStyle(CDrawStyle style);
    CDrawStyle getBackgroundColorDrawStyle() const { return backgroundColorDrawStyle; }

    void draw(CDrawContext* context) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    // Draws background colour and bitmap (own coordinates already set up).
    virtual void drawBackgroundRect(CDrawContext* context, const CRect& updateRect);

    // A press answered kMouseEventHandled makes that child the mouse-down view: the following
    // moves and the release go to it until a move answers neither Handled nor NotImplemented.
    // Without a mouse-down view, a move with no button held goes to the topmost view under the
    // pointer.
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;
    bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;
    CView* getMouseDownView() const { return mouseDownView; }

    bool attached(CView* parent) override;
    bool removed(CView* parent) override;

    CPoint& frameToLocal(CPoint& point) const override;
    CPoint& localToFrame(CPoint& point) const override;
    // The topmost visible child under `where` (own coordinates), searching containers deeply.
    CView* getViewAt(const CPoint& where, bool deep = false) const;

    // A child asks to redraw `rect`, given in this container's own coordinates.
    virtual void invalidChildRect(const CRect& rect);
    // Redraws every visible view that reports itself dirty (the frame calls this once per tick).
    void invalidateDirtyViews();

    bool isTypeOf(IdStringPtr name) const override
    {
        return zarn::toolkit::namesEqual(name, "CViewContainer") || CView::isTypeOf(name);
    }

protected:
    void forgetMouseDownView(const CView* view);
    void cancelMouseDownView(CView* view);

    std::vector<CView*> children;
    CView* mouseDownView = nullptr;
    CColor backgroundColor = kBlackCColor;
    CDrawStyle backgroundColorDrawStyle = kDrawFilledAndStroked;
};

} // namespace VSTGUI
