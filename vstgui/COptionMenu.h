// A menu of text entries whose value is the chosen entry's index. A left press opens a popup window
// through the frame's platform window, kept on the monitor (PopupLayout.h), each entry's text
// fitted to its cell; choosing an entry (a click, or Up/Down and Return) sets the value and tells
// the listener inside one edit gesture. Escape, a click elsewhere, or the editor window moving
// or hiding closes the popup without an edit.
// Threads: UI thread only.
#pragma once

#include "vstgui/CParamDisplay.h"
#include "vstgui/PopupLayout.h"

#include <memory>
#include <string>
#include <vector>

namespace zarn::platform {
class IWindow;
}

namespace VSTGUI {

class COptionMenu : public CParamDisplay
{
public:
    COptionMenu(const CRect& size, CControlListener* listener = nullptr, int32_t tag = -1,
                CBitmap* background = nullptr, CBitmap* bgWhenClick = nullptr, int32_t style = 0);
    COptionMenu(const COptionMenu& other);
    ~COptionMenu() override;

    // Appends (index -1) or inserts an entry; the maximum follows the entry count.
    bool addEntry(UTF8StringPtr title, int32_t index = -1);
    bool removeEntry(int32_t index);
    bool removeAllEntry();
    int32_t getNbEntries() const { return static_cast<int32_t>(entries.size()); }
    // Null outside the entries.
    UTF8StringPtr getEntry(int32_t index) const;
    int32_t getCurrentIndex() const;
    UTF8StringPtr getCurrentEntry() const { return getEntry(getCurrentIndex()); }
    bool setCurrent(int32_t index);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    bool removed(CView* parent) override;
    void onIdle() override;

    // The user's choice, as the popup makes it: gesture, value, listener, redraw.
    void selectEntry(int32_t index);
    bool isPopupOpen() const { return popup != nullptr && !popupClosing; }
    zarn::platform::IWindow* getPopupWindow() const { return popup.get(); }
    // Height of one entry in the popup, in pixels: at least kPopupEntryHeight, more for big fonts.
    static constexpr int kPopupEntryHeight = 18;
    int getPopupEntryHeight() const;
    // The open popup's layout in frame pixels; null while none is open.
    const zarn::toolkit::PopupLayout* getPopupLayout() const;
    // The open popup's top row while its list scrolls; the entry the keys would choose.
    int32_t getPopupFirstRow() const;
    int32_t getPopupHighlight() const;

    CView* newCopy() const override { return new COptionMenu(*this); }
    bool isTypeOf(IdStringPtr name) const override
    {
        return zarn::toolkit::namesEqual(name, "COptionMenu") || CParamDisplay::isTypeOf(name);
    }

private:
    class PopupListener;
    bool openPopup(const CPoint& pressInFrame);
    void closePopup();

    std::vector<std::string> entries;
    CBitmap* bgWhenClick = nullptr;
    std::unique_ptr<PopupListener> popupListener;
    std::unique_ptr<zarn::platform::IWindow> popup;
    bool popupClosing = false;
};

} // namespace VSTGUI
