/*
 * Works out a popup's size from its entry count, entry height and column width, then its position
 * from the menu box and, when one is given, the monitor. The menu passes its own scroll position
 * as firstRow to entryAt and entryCell, which map between points and entries in the same layout.
 */
#include "vstgui/PopupLayout.h"

#include <algorithm>
#include <cmath>

namespace zarn::toolkit {

namespace {

// Below the box when it fits there, else above it, else as low as the monitor allows (it
// then covers the box, which is better than losing entries off the edge).
int placeVertically(const PopupRequest& request, int height)
{
    // Without a monitor the popup always opens below the box, its top at the box's bottom rounded
    // to a pixel.
    const int below = static_cast<int>(std::lround(request.anchor.bottom));
    if (!request.hasScreen)
        return below;
    // The monitor is shrunk inward to whole pixels, so the popup never reaches past it.
    const int top = static_cast<int>(std::ceil(request.screen.top));
    const int bottom = static_cast<int>(std::floor(request.screen.bottom));
    if (below + height <= bottom)
        return std::max(below, top);
    const int above = static_cast<int>(std::lround(request.anchor.top)) - height;
    if (above >= top)
        return above;
    // When the popup fits neither below nor above, it sits on the monitor's bottom but never above
    // its top: a 700-pixel popup on a 0..600 monitor goes to 0.
    return std::max(top, bottom - height);
}

int placeHorizontally(const PopupRequest& request, int width)
{
    int x = static_cast<int>(std::lround(request.anchor.left));
    if (!request.hasScreen)
        return x;
    const int left = static_cast<int>(std::ceil(request.screen.left));
    const int right = static_cast<int>(std::floor(request.screen.right));
    // The left edges line up, then the popup shifts left until its right edge fits; the monitor's
    // left edge wins for a wider popup. Box left 900, width 200 and monitor 0..1000 give 800.
    x = std::min(x, right - width);
    return std::max(x, left);
}

} // namespace

PopupLayout layoutPopup(const PopupRequest& request)
{
    constexpr int b = PopupLayout::kBorder;
    PopupLayout layout;
    // Negative counts become 0 and sizes become at least 1, so the divisions below never divide by
    // zero.
    layout.entries = std::max(0, request.entries);
    layout.entryHeight = std::max(1, request.entryHeight);
    layout.columnWidth = std::max(1, request.columnWidth);
    layout.columns = 1;
    layout.rows = layout.entries;

    if (request.hasScreen)
    {
        const int screenHeight = static_cast<int>(request.screen.bottom - request.screen.top);
        const int screenWidth = static_cast<int>(request.screen.right - request.screen.left);
        layout.columnWidth = std::max(1, std::min(layout.columnWidth, screenWidth - 2 * b));
        const int fittingRows = std::max(1, (screenHeight - 2 * b) / layout.entryHeight);
        if (layout.entries > fittingRows)
        {
            // 100 entries of 18 pixels on a 600-pixel monitor fit 33 rows and so need 4 columns.
            // If four 80-pixel columns plus the border fit the width, there are 25 rows; otherwise
            // one column of 33 rows scrolls.
            const int columns = (layout.entries + fittingRows - 1) / fittingRows;
            if (columns * layout.columnWidth + 2 * b <= screenWidth)
            {
                layout.columns = columns;
                // Columns as even as the count allows; the last one may be shorter.
                layout.rows = (layout.entries + columns - 1) / columns;
            }
            else
                layout.rows = fittingRows;
        }
    }

    layout.width = layout.columns * layout.columnWidth + 2 * b;
    layout.height = layout.rows * layout.entryHeight + 2 * b;
    layout.x = placeHorizontally(request, layout.width);
    layout.y = placeVertically(request, layout.height);
    return layout;
}

int PopupLayout::entryAt(double px, double py, int firstRow) const
{
    const double innerX = px - kBorder;
    const double innerY = py - kBorder;
    if (!(innerX >= 0 && innerY >= 0) || innerX >= columns * columnWidth || innerY >= rows * entryHeight)
        return -1;
    const int column = static_cast<int>(innerX / columnWidth);
    const int row = static_cast<int>(innerY / entryHeight);
    // Entries run down each column, then on to the next: with 25 rows, column 2, row 3 is entry
    // 53. A scrolling list adds firstRow instead.
    const int index = scrolls() ? firstRow + row : column * rows + row;
    return index < entries ? index : -1;
}

bool PopupLayout::entryCell(int index, int firstRow, platform::WindowRect& cell) const
{
    // The inverse of entryAt; an entry above or below the shown rows of a scrolling list has no
    // cell.
    if (index < 0 || index >= entries || rows <= 0)
        return false;
    int column = index / rows;
    int row = index % rows;
    if (scrolls())
    {
        column = 0;
        row = index - firstRow;
        if (row < 0 || row >= rows)
            return false;
    }
    cell.left = kBorder + column * columnWidth;
    cell.top = kBorder + row * entryHeight;
    cell.right = cell.left + columnWidth;
    cell.bottom = cell.top + entryHeight;
    return true;
}

} // namespace zarn::toolkit
