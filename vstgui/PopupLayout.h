// Where a popup menu goes and how its entries are laid out, so that every entry stays on the
// monitor that shows the editor: below its menu box, else above it, else shifted up until it
// fits; a list taller than the monitor is split into columns, and where those would not fit
// side by side it shows as many rows as fit and scrolls.
// Pure geometry in the editor window's pixels; the menu measures its texts and draws.
#pragma once

#include "platform/Window.h"

namespace zarn::toolkit {

struct PopupRequest
{
    platform::WindowRect anchor; // the menu box
    int entries = 0;
    int entryHeight = 18;
    int columnWidth = 80; // one column's width, without the border
    bool hasScreen = false;
    platform::WindowRect screen; // the monitor's area; unused without hasScreen
};

struct PopupLayout
{
    static constexpr int kBorder = 1; // drawn around the entries, inside the window

    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int columns = 1;
    int rows = 0; // rows shown per column
    int columnWidth = 0;
    int entryHeight = 0;
    int entries = 0;

    // One column showing fewer rows than there are entries.
    bool scrolls() const { return columns == 1 && rows < entries; }
    // The largest first visible row of a scrolling list.
    int lastFirstRow() const { return entries > rows ? entries - rows : 0; }
    // The entry at a point of the popup (popup pixels) when `firstRow` is the top row
    // shown; -1 for none (the border, an empty cell, outside).
    int entryAt(double px, double py, int firstRow) const;
    // The cell of entry `index` in popup pixels; false when it is scrolled out of view.
    bool entryCell(int index, int firstRow, platform::WindowRect& cell) const;
};

PopupLayout layoutPopup(const PopupRequest& request);

} // namespace zarn::toolkit
