/*
 * Keeps a list of strings whose index is the control's value (value = vmin + index), and shows the
 * choices in a separate popup window. A left press measures the widest entry, asks layoutPopup for
 * the geometry in frame pixels, and lays it out a second time with room for a scroll bar if the
 * list scrolls. It then creates the popup window around a PopupListener, which draws the rows and
 * turns pointer, wheel and key input into a highlight, a scroll position or a choice. A choice
 * goes through selectEntry, which sets the value inside a beginEdit/endEdit pair. Closing only
 * marks the popup: onIdle destroys the window and listener later, and otherwise flushes pending
 * drawing.
 */
#include "vstgui/COptionMenu.h"

#include "vstgui/CBitmap.h"
#include "vstgui/CFrame.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace VSTGUI {

namespace {

constexpr uint32_t kKeyEscape = 0xff1b;
constexpr uint32_t kKeyReturn = 0xff0d;
constexpr uint32_t kKeyPadEnter = 0xff8d;
constexpr uint32_t kKeyUp = 0xff52;
constexpr uint32_t kKeyDown = 0xff54;
constexpr uint32_t kKeyPadUp = 0xff97;
constexpr uint32_t kKeyPadDown = 0xff99;

constexpr double kTextPadding = 4.;     // between a cell's edges and its text
constexpr double kMinimumTextSize = 9.; // a text shrinks no further: it is shortened instead
constexpr int kScrollBarWidth = 4;
constexpr int kWheelRows = 3;
constexpr double kDragSlop = 3.; // pointer travel that turns the opening press into a drag
constexpr int kMinimumColumnWidth = 80;

constexpr CColor kPopupBackColor(0, 0, 0, 255);
// Light enough to set the popup off from the editor's dark panels.
constexpr CColor kPopupBorderColor(176, 186, 200, 255);
constexpr CColor kCurrentEntryColor(60, 60, 60, 255);
// Under the pointer or the keys' choice: lighter than the current entry, dark enough that its
// white text reads at 4.5:1 (5.9:1).
constexpr CColor kHighlightColor(100, 100, 100, 255);
constexpr CColor kScrollTrackColor(40, 40, 40, 255);

// Measures texts in a font through a scratch cairo surface (no window needed).
class TextMeter
{
public:
    // Creates a 1x1 scratch surface only to host a draw context for measuring. The members are
    // initialised in declaration order (surface, cr, context), and each one needs the one before
    // it.
    TextMeter()
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1))
        , cr(cairo_create(surface))
        , context(cr, CRect(0, 0, 1, 1))
    {}
    ~TextMeter()
    {
        // The cairo context is released before the surface it draws on.
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    TextMeter(const TextMeter&) = delete;
    TextMeter& operator=(const TextMeter&) = delete;

    double width(CFontRef font, double size, const std::string& text)
    {
        context.setFont(font, size);
        return context.getStringWidth(text.c_str());
    }

private:
    cairo_surface_t* surface;
    cairo_t* cr;
    CDrawContext context;
};

// Drops the last UTF-8 character of `text`.
void dropLastCharacter(std::string& text)
{
    // Pops bytes until it has popped one that is not a UTF-8 continuation byte (10xxxxxx). For "é"
    // (0xC3 0xA9) it pops 0xA9, goes on, then pops the lead byte 0xC3 and stops.
    while (!text.empty())
    {
        const auto byte = static_cast<unsigned char>(text.back());
        text.pop_back();
        if ((byte & 0xC0) != 0x80)
            break;
    }
}

} // namespace

// Draws the entries in the popup window and takes the user's choice.
class COptionMenu::PopupListener : public zarn::platform::IWindowListener
{
public:
    // What a row draws: the possibly shortened text and the font size it was fitted at.
    struct FittedText
    {
        std::string text;
        double size;
    };

    explicit PopupListener(COptionMenu& menu) : menu(menu) {}

    // The text of each entry at the menu's font size when it fits its cell, else at a smaller
    // size down to kMinimumTextSize, else shortened there with an ellipsis.
    void fitTexts()
    {
        TextMeter meter;
        CFontRef font = menu.getFont();
        const double size = fontSize();
        const double room = textRoom();
        // If the menu's size is already below kMinimumTextSize, smallest equals size and no
        // shrinking happens, only shortening.
        const double smallest = std::min(size, kMinimumTextSize);
        // Cleared so that fitted[i] always belongs to entry i.
        fitted.clear();
        for (int32_t i = 0; i < menu.getNbEntries(); ++i)
        {
            FittedText entry{menu.getEntry(i), size};
            const double width = meter.width(font, size, entry.text);
            // Example: size 12, room 80, width 100 gives a first guess of floor(12 * 0.8 * 2) / 2
            // = 9.5, which is then checked against the real width.
            if (width > room)
            {
                // Sizes scale widths almost in proportion; the check below catches the rest.
                entry.size = std::max(smallest, std::floor(size * room / width * 2.) / 2.);
                // Steps down half a point at a time until the text fits or the smallest size is
                // reached.
                while (entry.size > smallest && meter.width(font, entry.size, entry.text) > room)
                    entry.size = std::max(smallest, entry.size - 0.5);
                if (meter.width(font, entry.size, entry.text) > room)
                {
                    std::string shortened = entry.text;
                    // If no prefix fits with the ellipsis, shortened ends up empty and the row
                    // shows the ellipsis alone.
                    while (!shortened.empty() && meter.width(font, entry.size, shortened + "\u2026") > room)
                        dropLastCharacter(shortened);
                    entry.text = shortened + "\u2026";
                }
            }
            fitted.push_back(entry);
        }
    }

    double fontSize() const
    {
        const CFontRef font = menu.getFont();
        // Falls back to 12 when there is no font or its size is not positive.
        return font != nullptr && font->getSize() > 0 ? font->getSize() : 12.;
    }
    double textRoom() const
    {
        // Example: a 120-pixel column that scrolls leaves 120 - 8 - 4 = 108 pixels for text.
        return layout.columnWidth - 2. * kTextPadding - (layout.scrolls() ? kScrollBarWidth : 0);
    }
    zarn::platform::WindowRect area() const
    {
        return {0, 0, static_cast<double>(layout.width), static_cast<double>(layout.height)};
    }

    void onWindowDraw(cairo_t* context, const zarn::platform::WindowRect& dirty) override
    {
        const CRect whole(0, 0, layout.width, layout.height);
        // The context covers the whole popup, and drawing is clipped to the dirty area only.
        CDrawContext draw(context, whole);
        draw.setClipRect(CRect(dirty.left, dirty.top, dirty.right, dirty.bottom));
        draw.fillRect(whole, kPopupBackColor);
        const int32_t current = menu.getCurrentIndex();
        // The entries as they were when the popup opened.
        for (int32_t i = 0; i < static_cast<int32_t>(fitted.size()); ++i)
        {
            zarn::platform::WindowRect cell;
            // A false result means the entry is outside the visible rows.
            if (!layout.entryCell(i, firstRow, cell))
                continue;
            CRect row(cell.left, cell.top, cell.right, cell.bottom);
            // Narrowed so that row fills stop short of the scroll bar.
            if (layout.scrolls())
                row.right -= kScrollBarWidth;
            // When the highlight and the current entry are the same row, the highlight colour
            // wins.
            if (i == highlight || i == current)
                draw.fillRect(row, i == highlight ? kHighlightColor : kCurrentEntryColor);
            // Clipped to the cell, not to the text's room: a text that did not fit would show.
            CRect textRect = row;
            textRect.left += kTextPadding;
            const FittedText& text = fitted[static_cast<size_t>(i)];
            draw.setFont(menu.getFont(), text.size);
            draw.setFontColor(kWhiteCColor);
            draw.drawString(text.text.c_str(), textRect, kLeftText);
        }
        if (layout.scrolls())
        {
            constexpr int b = zarn::toolkit::PopupLayout::kBorder;
            const double trackTop = b;
            const double trackHeight = layout.height - 2. * b;
            const double right = layout.width - b;
            draw.fillRect(CRect(right - kScrollBarWidth, trackTop, right, trackTop + trackHeight),
                          kScrollTrackColor);
            // Thumb position and size are proportional. Example: 20 entries, 5 rows, a 100-pixel
            // track and firstRow 5 give a thumb 25 pixels tall, 25 pixels below the track top.
            const double thumbTop = trackTop + trackHeight * firstRow / layout.entries;
            const double thumbHeight = trackHeight * layout.rows / layout.entries;
            draw.fillRect(CRect(right - kScrollBarWidth, thumbTop, right, thumbTop + thumbHeight),
                          kGreyCColor);
        }
        // The border is stroked last, so it lies over the row fills and the scroll bar.
        draw.setFrameColor(kPopupBorderColor);
        draw.setLineWidth(zarn::toolkit::PopupLayout::kBorder);
        draw.setDrawMode(kAliasing);
        draw.drawRect(CRect(0, 0, layout.width, layout.height), kDrawStroked);
    }

    // Any press made inside the popup itself arms it, so its release can choose.
    void onWindowMouseDown(double, double, uint32_t) override { armed = true; }
    void onWindowMouseUp(double x, double y, uint32_t) override
    {
        // The release of the press that opened the popup chooses nothing, unless the pointer
        // was dragged onto an entry first.
        if (!armed)
            return;
        // A negative index means the release was off any entry: nothing is chosen and the popup
        // stays open.
        const int32_t index = layout.entryAt(x, y, firstRow);
        if (index >= 0)
            menu.selectEntry(index);
    }
    void onWindowMouseMoved(double x, double y, uint32_t) override
    {
        // pressX/pressY hold the opening press relative to the popup. Example: a press at (10,10)
        // moved to (12,13) travels sqrt(4+9) ≈ 3.6 > 3 and arms the popup.
        if (std::hypot(x - pressX, y - pressY) > kDragSlop)
            armed = true;
        setHighlight(layout.entryAt(x, y, firstRow));
    }
    bool onWindowMouseWheel(double x, double y, float distance, uint32_t) override
    {
        // Returning true for every wheel event consumes it, even when there is nothing to scroll.
        if (!layout.scrolls())
            return true;
        // A positive distance moves the list up three rows. The highlight is then recomputed
        // because different rows now lie under the pointer.
        scrollTo(firstRow + (distance > 0 ? -kWheelRows : kWheelRows));
        setHighlight(layout.entryAt(x, y, firstRow));
        return true;
    }
    bool onWindowKeyDown(uint32_t, uint32_t virtualKey, uint32_t) override
    {
        // With no highlight yet, the first Up or Down only highlights the current entry without
        // moving away from it.
        const int32_t from = highlight >= 0 ? highlight : menu.getCurrentIndex();
        switch (virtualKey)
        {
        case kKeyEscape:
            menu.closePopup();
            break;
        case kKeyReturn:
        case kKeyPadEnter:
            // Return without a highlight closes the popup with no edit.
            if (highlight >= 0)
                menu.selectEntry(highlight);
            else
                menu.closePopup();
            break;
        case kKeyUp:
        case kKeyPadUp:
            moveHighlight(highlight >= 0 ? std::max(0, from - 1) : from);
            break;
        case kKeyDown:
        case kKeyPadDown:
            moveHighlight(highlight >= 0 ? std::min(menu.getNbEntries() - 1, from + 1) : from);
            break;
        default:
            break;
        }
        // Every key is reported as handled.
        return true;
    }
    // A closing window goes through the same deferred close as Escape.
    void onWindowClosed() override { menu.closePopup(); }

    // The highlighted entry, scrolled into view.
    void moveHighlight(int32_t index)
    {
        // Scrolls as little as needed. Example: 5 rows, firstRow 0, index 7 gives scrollTo(3), so
        // rows 3 to 7 show.
        if (index < firstRow)
            scrollTo(index);
        else if (index >= firstRow + layout.rows)
            scrollTo(index - layout.rows + 1);
        setHighlight(index);
    }
    void scrollTo(int row)
    {
        // Clamped to lastFirstRow. A list that does not scroll is pinned to row 0.
        row = layout.scrolls() ? std::clamp(row, 0, layout.lastFirstRow()) : 0;
        // The early returns here and in setHighlight skip redundant invalidation.
        if (row == firstRow)
            return;
        firstRow = row;
        redraw();
    }
    void setHighlight(int32_t index)
    {
        if (index == highlight)
            return;
        highlight = index;
        redraw();
    }
    // Drawn at the menu's next idle tick.
    void redraw()
    {
        // popup is still null while openPopup sets the starting highlight, so that redraw is
        // skipped; openPopup invalidates the whole popup after creating it.
        if (menu.popup != nullptr)
            menu.popup->invalidate(area());
    }

    COptionMenu& menu;
    zarn::toolkit::PopupLayout layout;
    std::vector<FittedText> fitted;
    // Index of the entry shown in the top row.
    int firstRow = 0;
    // -1 means no entry is highlighted.
    int32_t highlight = -1;
    // Stays false until a new press or enough pointer travel, so the release of the opening press
    // is ignored.
    bool armed = false;
    double pressX = 0; // the opening press, in popup pixels
    double pressY = 0;
};

// With no entries the range is 0..0. The bitmap shown while the popup is open is retained here and
// released in the destructor.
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

// Copies the entries but no popup state, and retains the shared bitmap again for the copy.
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
    // The popup window was given the listener, so the window is closed explicitly before anything
    // else is torn down.
    popup.reset();
    if (bgWhenClick != nullptr)
        bgWhenClick->forget();
}

bool COptionMenu::addEntry(UTF8StringPtr title, int32_t index)
{
    // A null title is stored as an empty entry. An index outside the list appends.
    const std::string text = title != nullptr ? title : "";
    if (index < 0 || index >= getNbEntries())
        entries.push_back(text);
    else
        entries.insert(entries.begin() + index, text);
    // vmax follows the count. Example: 3 entries give vmax 2.
    vmax = static_cast<float>(getNbEntries() - 1);
    setDirty(true);
    return true;
}

bool COptionMenu::removeEntry(int32_t index)
{
    if (index < 0 || index >= getNbEntries())
        return false;
    entries.erase(entries.begin() + index);
    // vmax is updated before bounceValue runs; an emptied list gets 0.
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
    // Example: size 16 gives ceil(22.4) = 23 rows of pixels. Size 12 gives 17, which is raised to
    // 18. Anything above 200 is capped at 200.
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
    // The negated comparison is also true for NaN, so NaN and negatives read as index 0.
    if (!(index >= 0.f))
        return 0;
    // Rounds to the nearest index (value 2.4 with vmin 0 gives 2). The result is not checked
    // against the count, so getEntry may return null.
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
    // The bgWhenClick bitmap is shown only while the popup is open. A null current entry draws no
    // text.
    drawBack(context, isPopupOpen() ? bgWhenClick : nullptr);
    drawText(context, getCurrentEntry());
    setDirty(false);
}

CMouseEventResult COptionMenu::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton() || getNbEntries() == 0)
        return kMouseEventNotHandled;
    // The press is converted to frame coordinates so that openPopup can compare it with popup
    // coordinates.
    CPoint press = where;
    localToFrame(press);
    openPopup(press);
    // After the press this view receives no moved or up events; the popup window handles input
    // from here on.
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool COptionMenu::openPopup(const CPoint& pressInFrame)
{
    CFrame* frame = getFrame();
    if (frame == nullptr || frame->getPlatformWindow() == nullptr)
        return false;
    zarn::platform::IWindow* window = frame->getPlatformWindow();
    // The old window goes before its listener is replaced, because the window was given that
    // listener.
    popup.reset();
    popupClosing = false;
    popupListener = std::make_unique<PopupListener>(*this);

    // The anchor is the control's rectangle in frame coordinates.
    CPoint topLeft(size.left, size.top);
    CPoint bottomRight(size.right, size.bottom);
    localToFrame(topLeft);
    localToFrame(bottomRight);
    zarn::toolkit::PopupRequest request;
    request.anchor = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    request.entries = getNbEntries();
    request.entryHeight = getPopupEntryHeight();
    // Wide enough for the widest entry where the monitor allows.
    double widest = 0;
    {
        // Scoped so the scratch surface is released straight after measuring.
        TextMeter meter;
        for (const std::string& entry : entries)
            widest = std::max(widest, meter.width(font, popupListener->fontSize(), entry));
    }
    // Example: the widest entry at 100.3 pixels gives ceil(108.3) = 109, and the column is the
    // largest of the control's width, 80 and 109.
    const double textWidth = std::ceil(widest + 2. * kTextPadding);
    request.columnWidth =
        static_cast<int>(std::max({size.getWidth(), double(kMinimumColumnWidth), textWidth}));
    // hasScreen records whether the window reported a screen area.
    request.hasScreen = window->screenArea(request.screen);
    zarn::toolkit::PopupLayout layout = zarn::toolkit::layoutPopup(request);
    // Scrolling takes kScrollBarWidth from the text. The column is widened by that much and laid
    // out again so the text keeps its room.
    if (layout.scrolls())
    {
        request.columnWidth += kScrollBarWidth;
        layout = zarn::toolkit::layoutPopup(request);
    }
    popupListener->layout = layout;
    popupListener->fitTexts();
    // Stored relative to the popup's origin so the drag-slop test can compare it with popup event
    // coordinates.
    popupListener->pressX = pressInFrame.x - layout.x;
    popupListener->pressY = pressInFrame.y - layout.y;
    // Starts on the current entry, scrolled into view; no redraw is possible yet because the popup
    // does not exist.
    popupListener->moveHighlight(getCurrentIndex());

    popup = window->createPopup(layout.x, layout.y, layout.width, layout.height, *popupListener);
    // If creation fails, the listener is dropped and the menu stays closed.
    if (popup == nullptr)
    {
        popupListener.reset();
        return false;
    }
    // Forces the first full paint now rather than waiting for an idle tick.
    popup->invalidate(popupListener->area());
    popup->flush();
    // Idle stays on while a popup exists, to flush drawing and to finish a deferred close.
    setWantsIdle(true);
    setDirty(true);
    return true;
}

const zarn::toolkit::PopupLayout* COptionMenu::getPopupLayout() const
{
    // These accessors report nothing once a close is pending, even though the window still exists.
    return isPopupOpen() && popupListener != nullptr ? &popupListener->layout : nullptr;
}

int32_t COptionMenu::getPopupFirstRow() const
{
    return isPopupOpen() && popupListener != nullptr ? popupListener->firstRow : 0;
}

int32_t COptionMenu::getPopupHighlight() const
{
    return isPopupOpen() && popupListener != nullptr ? popupListener->highlight : -1;
}

// Only marks the popup. A call with no popup open just redraws the control.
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
        // The window is destroyed before its listener, then idle is switched off.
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
    // Closes even when the index is out of range, in which case nothing else happens.
    closePopup();
    if (index < 0 || index >= getNbEntries())
        return;
    // setCurrent, valueChanged and the redraw run inside one edit gesture.
    beginEdit();
    setCurrent(index);
    valueChanged();
    if (isDirty())
        invalid();
    endEdit();
}

bool COptionMenu::removed(CView* parent)
{
    // Tears the popup down at once instead of waiting for an idle tick.
    popup.reset();
    popupListener.reset();
    popupClosing = false;
    return CParamDisplay::removed(parent);
}

} // namespace VSTGUI
