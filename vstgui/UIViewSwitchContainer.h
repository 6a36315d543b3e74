// A container that shows one page at a time; its controller builds the pages. The description's
// controller builds each page from a template named by the switch control's value: with n pages
// and normalized value v, page min(floor(v * n), n - 1). The switch control is the first control
// with the switch tag among the container's siblings, else the first in the whole frame.
// A change of page happens at the next idle tick, so the control that caused it is never
// destroyed inside its own event. With an animation time, that change cross-fades: the new page's
// controls take the mouse at once, while the old page's picture fades out over them on the
// frame's idle ticks (no thread of its own), timed from the first frame that shows the fade.
// Threads: UI thread only.
#pragma once

#include "vstgui/CControl.h"
#include "vstgui/CView.h"

#include <chrono>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace VSTGUI {

class IController;
class IUIDescription;
class UIViewSwitchContainer;

class IViewSwitchController
{
public:
    virtual ~IViewSwitchController() = default;
    virtual void switchContainerAttached() = 0;
    virtual void switchContainerRemoved() = 0;
    // A new view for the page, holding one reference; null for none.
    virtual CView* createViewForIndex(int32_t index) = 0;
};

class UIViewSwitchContainer : public CViewContainer
{
public:
    explicit UIViewSwitchContainer(const CRect& size);
    ~UIViewSwitchContainer() override;

    // Takes ownership of the controller.
    void setController(IViewSwitchController* controller);
    IViewSwitchController* getController() const { return controller; }

    // Replaces the page now, without a fade.
    void setCurrentViewIndex(int32_t index);
    int32_t getCurrentViewIndex() const { return currentIndex; }
    // Replaces the page at the next idle tick, fading from the old one over the animation time.
    void requestViewIndex(int32_t index);
    void setAnimationTime(int32_t milliseconds) { animationTime = milliseconds; }
    int32_t getAnimationTime() const { return animationTime; }
    // True while the old page still shows over the new one.
    bool isFading() const { return fadingPage != nullptr; }

    using TimePoint = std::chrono::steady_clock::time_point;
    // The clock fades are timed by; null restores the steady clock (tests step their own).
    static void setClock(TimePoint (*now)());

    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    void onIdle() override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;

    bool isTypeOf(IdStringPtr name) const override
    {
        return zarn::toolkit::namesEqual(name, "UIViewSwitchContainer") || CViewContainer::isTypeOf(name);
    }

private:
    void showPage(int32_t index);
    // The page as drawn now, in an image of the container's size.
    cairo_surface_t* drawnPage();
    void endFade();
    // How far the fade has gone, 0 to 1; 0 until its first frame is drawn.
    double fadeProgress() const;

    IViewSwitchController* controller = nullptr;
    int32_t currentIndex = -1;
    int32_t pendingIndex = -1;
    int32_t animationTime = 0;
    cairo_surface_t* fadingPage = nullptr; // the old page's picture while it fades
    bool fadeDrawn = false;                // its first frame is drawn: the time runs
    TimePoint fadeStart{};
};

// Pages from the description's templates, switched by a control's value.
class UIDescriptionViewSwitchController : public CBaseObject, public IViewSwitchController
{
public:
    UIDescriptionViewSwitchController(UIViewSwitchContainer* container, const IUIDescription* description,
                                      IController* uiController);
    ~UIDescriptionViewSwitchController() override;

    void setTemplateNames(const std::vector<std::string>& names) { templateNames = names; }
    const std::vector<std::string>& getTemplateNames() const { return templateNames; }
    void setSwitchControlTag(int32_t tag) { switchControlTag = tag; }
    int32_t getSwitchControlTag() const { return switchControlTag; }
    CControl* getSwitchControl() const { return switchControl; }

    // The page for a normalized value: min(floor(v * n), n - 1); 0 for a value below 0 or NaN.
    static int32_t pageForValue(float normalized, int32_t pageCount);

    // The template of the page shown now; empty for none.
    std::string currentTemplateName() const;
    // View switches inside pages of view switches, at most.
    static constexpr int kMaxNesting = 16;

    void switchContainerAttached() override;
    void switchContainerRemoved() override;
    CView* createViewForIndex(int32_t index) override;
    CMessageResult notify(CBaseObject* sender, IdStringPtr message) override;

private:
    CControl* findSwitchControl() const;
    void releaseSwitchControl();

    UIViewSwitchContainer* container;
    const IUIDescription* description;
    IController* uiController;
    std::vector<std::string> templateNames;
    int32_t switchControlTag = -1;
    CControl* switchControl = nullptr;
};

} // namespace VSTGUI
