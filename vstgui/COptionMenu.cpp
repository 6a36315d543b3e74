#include "vstgui/COptionMenu.h"

#include "vstgui/CBitmap.h"
#include "vstgui/CFrame.h"

#include <cairo.h>

#include <cmath>

namespace VSTGUI {

// Draws the entries in the popup window and takes the user's choice.
class COptionMenu::PopupListener : public zarn::platform::IWindowListener
{
public:
    explicit PopupListener(COptionMenu& menu) : menu(menu) {}

    void onWindowDraw(cairo_t* context, const zarn::platform::WindowRect& dirty) override
    {
        const CRect area(0, 0, width, menu.getPopupEntryHeight() * static_cast<double>(menu.getNbEntries()));
        CDrawContext draw(context, area);
        draw.setClipRect(CRect(dirty.left, dirty.top, dirty.right, dirty.bottom));
        draw.fillRect(area, kBlackCColor);
        draw.setFont(menu.getFont());
        const int32_t current = menu.getCurrentIndex();
        for (int32_t i = 0; i < menu.getNbEntries(); ++i)
        {
            const int h = menu.getPopupEntryHeight();
            const CRect row(0, i * h, width, (i + 1) * h);
            if (i == hovered || i == current)
                draw.fillRect(row, i == hovered ? kGreyCColor : CColor(60, 60, 60, 255));
            CRect textRect = row;
            textRect.inset(4, 0);
            draw.setFontColor(kWhiteCColor);
            draw.drawString(menu.getEntry(i), textRect, kLeftText);
        }
    }
    void onWindowMouseDown(double, double, uint32_t) override {}
    void onWindowMouseUp(double x, double y, uint32_t buttons) override
    {
        (void)buttons;
        const int32_t index = entryAt(x, y);
        if (index >= 0)
            menu.selectEntry(index);
    }
    void onWindowMouseMoved(double x, double y, uint32_t) override
    {
        const int32_t index = entryAt(x, y);
        if (index == hovered)
            return;
        hovered = index;
        // Redrawn at the menu's next idle tick.
        if (menu.popup != nullptr)
            menu.popup->invalidate(
                {0, 0, width, static_cast<double>(menu.getPopupEntryHeight() * menu.getNbEntries())});
    }
    bool onWindowMouseWheel(double, double, float, uint32_t) override { return false; }
    bool onWindowKeyDown(uint32_t, uint32_t virtualKey, uint32_t) override
    {
        if (virtualKey == 0xff1b) // Escape
            menu.closePopup();
        return true;
    }
    void onWindowClosed() override { menu.closePopup(); }

    int32_t entryAt(double x, double y) const
    {
        if (x < 0 || x > width || y < 0)
            return -1;
        const int32_t index = static_cast<int32_t>(y / menu.getPopupEntryHeight());
        return index < menu.getNbEntries() ? index : -1;
    }

    COptionMenu& menu;
    double width = 0;
    int32_t hovered = -1;
};

COptionMenu::COptionMenu(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                         CBitmap* bgWhenClick, int32_t style)
    : CParamDisplay(size, background, style)
    , bgWhenClick(bgWhenClick)
{
    this->listener = listener;
    this->tag = tag;
    if (bgWhenClick != nullptr)
        bgWhenClick->remember();
    vmin = 0.f;
    vmax = 0.f;
}

COptionMenu::COptionMenu(const COptionMenu& other)
    : CParamDisplay(other)
    , entries(other.entries)
    , bgWhenClick(other.bgWhenClick)
{
    if (bgWhenClick != nullptr)
        bgWhenClick->remember();
}

COptionMenu::~COptionMenu()
{
    popup.reset();
    if (bgWhenClick != nullptr)
        bgWhenClick->forget();
}

bool COptionMenu::addEntry(UTF8StringPtr title, int32_t index)
{
    const std::string text = title != nullptr ? title : "";
    if (index < 0 || index >= getNbEntries())
        entries.push_back(text);
    else
        entries.insert(entries.begin() + index, text);
    vmax = static_cast<float>(getNbEntries() - 1);
    setDirty(true);
    return true;
}

bool COptionMenu::removeEntry(int32_t index)
{
    if (index < 0 || index >= getNbEntries())
        return false;
    entries.erase(entries.begin() + index);
    vmax = getNbEntries() > 0 ? static_cast<float>(getNbEntries() - 1) : 0.f;
    bounceValue();
    setDirty(true);
    return true;
}

bool COptionMenu::removeAllEntry()
{
    entries.clear();
    vmax = 0.f;
    value = 0.f;
    setDirty(true);
    return true;
}

int COptionMenu::getPopupEntryHeight() const
{
    // Room for the menu's own font, never less than the standard row.
    const double fontSize = font != nullptr ? font->getSize() : 12.;
    const int height = static_cast<int>(std::ceil(fontSize * 1.4));
    return height > kPopupEntryHeight ? (height < 200 ? height : 200) : kPopupEntryHeight;
}

UTF8StringPtr COptionMenu::getEntry(int32_t index) const
{
    if (index < 0 || index >= getNbEntries())
        return nullptr;
    return entries[static_cast<size_t>(index)].c_str();
}

int32_t COptionMenu::getCurrentIndex() const
{
    // The value counts entries from the minimum; anything not a number reads as the first.
    const float index = value - vmin;
    if (!(index >= 0.f))
        return 0;
    return static_cast<int32_t>(index + 0.5f);
}

bool COptionMenu::setCurrent(int32_t index)
{
    if (index < 0 || index >= getNbEntries())
        return false;
    value = vmin + static_cast<float>(index);
    setDirty(true);
    return true;
}

void COptionMenu::draw(CDrawContext* context)
{
    drawBack(context, isPopupOpen() ? bgWhenClick : nullptr);
    drawText(context, getCurrentEntry());
    setDirty(false);
}

CMouseEventResult COptionMenu::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    (void)where;
    if (!buttons.isLeftButton() || getNbEntries() == 0)
        return kMouseEventNotHandled;
    openPopup();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool COptionMenu::openPopup()
{
    CFrame* frame = getFrame();
    if (frame == nullptr || frame->getPlatformWindow() == nullptr)
        return false;
    popup.reset();
    popupClosing = false;
    popupListener = std::make_unique<PopupListener>(*this);
    popupListener->width = size.getWidth() < 80 ? 80 : size.getWidth();
    CPoint origin(size.left, size.bottom);
    localToFrame(origin);
    const int height = getPopupEntryHeight() * getNbEntries();
    popup = frame->getPlatformWindow()->createPopup(static_cast<int>(origin.x), static_cast<int>(origin.y),
                                                    static_cast<int>(popupListener->width), height,
                                                    *popupListener);
    if (popup == nullptr)
    {
        popupListener.reset();
        return false;
    }
    popup->invalidate({0, 0, popupListener->width, static_cast<double>(height)});
    popup->flush();
    setWantsIdle(true);
    setDirty(true);
    return true;
}

void COptionMenu::closePopup()
{
    // The popup window may be inside its own event handler: it goes at the next idle tick.
    if (popup != nullptr)
        popupClosing = true;
    setDirty(true);
}

void COptionMenu::onIdle()
{
    if (popup != nullptr && popupClosing)
    {
        popup.reset();
        popupListener.reset();
        popupClosing = false;
        setWantsIdle(false);
    }
    else if (popup != nullptr)
        popup->flush();
}

void COptionMenu::selectEntry(int32_t index)
{
    closePopup();
    if (index < 0 || index >= getNbEntries())
        return;
    beginEdit();
    setCurrent(index);
    valueChanged();
    if (isDirty())
        invalid();
    endEdit();
}

bool COptionMenu::removed(CView* parent)
{
    popup.reset();
    popupListener.reset();
    popupClosing = false;
    return CParamDisplay::removed(parent);
}

} // namespace VSTGUI
