// Where a popup goes on the monitor and which entry each of its cells holds.
#include "vstgui/PopupLayout.h"

#include <gtest/gtest.h>

using zarn::platform::WindowRect;
using zarn::toolkit::layoutPopup;
using zarn::toolkit::PopupLayout;
using zarn::toolkit::PopupRequest;

namespace {

constexpr int b = PopupLayout::kBorder;

struct Case
{
    const char* name;
    WindowRect anchor;
    int entries;
    int entryHeight;
    int columnWidth;
    bool hasScreen;
    WindowRect screen;
    // expected
    int x, y, columns, rows;
};

// The editor's window at the screen's top left unless a case says otherwise; 1366 x 768.
constexpr WindowRect kScreen{0, 0, 1366, 768};

const Case kCases[] = {
    {"no monitor known: below the box at full height",
     {106, 77, 254, 97},
     35,
     26,
     148,
     false,
     {},
     106,
     97,
     1,
     35},
    {"fits below", {10, 100, 90, 120}, 10, 18, 80, true, kScreen, 10, 120, 1, 10},
    {"no room below, room above",
     {10, 700, 90, 720},
     20,
     18,
     80,
     true,
     kScreen,
     10,
     700 - (20 * 18 + 2 * b),
     1,
     20},
    // route 5's destinations from their box at y 435: shifted until the last entry is on screen
    {"room neither below nor above: shifted up",
     {136, 435, 220, 455},
     28,
     18,
     87,
     true,
     kScreen,
     136,
     768 - (28 * 18 + 2 * b),
     1,
     28},
    // the wave list is taller than the screen: two columns of 18
    {"taller than the monitor: columns", {106, 77, 254, 97}, 35, 26, 148, true, kScreen, 106, 97, 2, 18},
    {"columns would not fit side by side: scrolls",
     {10, 10, 90, 30},
     100,
     20,
     300,
     true,
     {0, 0, 500, 200},
     10,
     200 - ((200 - 2 * b) / 20 * 20 + 2 * b),
     1,
     (200 - 2 * b) / 20},
    {"near the right edge: shifted left",
     {1330, 100, 1360, 120},
     5,
     18,
     80,
     true,
     kScreen,
     1366 - (80 + 2 * b),
     120,
     1,
     5},
    // the editor's window 100, 50 into the screen: the monitor starts left of and above it
    {"window inside the screen: room above",
     {0, 700, 80, 720},
     40,
     18,
     80,
     true,
     {-100, -50, 1266, 718},
     0,
     700 - (40 * 18 + 2 * b),
     1,
     40},
    {"box left of the monitor's edge", {-30, 10, 50, 30}, 3, 18, 80, true, kScreen, 0, 30, 1, 3},
};

} // namespace

TEST(PopupLayout, PlacedOnTheMonitorWithEveryEntryInACell)
{
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        PopupRequest request;
        request.anchor = c.anchor;
        request.entries = c.entries;
        request.entryHeight = c.entryHeight;
        request.columnWidth = c.columnWidth;
        request.hasScreen = c.hasScreen;
        request.screen = c.screen;
        const PopupLayout layout = layoutPopup(request);
        EXPECT_EQ(layout.x, c.x);
        EXPECT_EQ(layout.y, c.y);
        EXPECT_EQ(layout.columns, c.columns);
        EXPECT_EQ(layout.rows, c.rows);
        EXPECT_EQ(layout.width, c.columns * c.columnWidth + 2 * b);
        EXPECT_EQ(layout.height, c.rows * c.entryHeight + 2 * b);
        if (c.hasScreen)
        {
            EXPECT_GE(layout.x, c.screen.left);
            EXPECT_GE(layout.y, c.screen.top);
            EXPECT_LE(layout.x + layout.width, c.screen.right);
            EXPECT_LE(layout.y + layout.height, c.screen.bottom);
        }
        // Every entry has a cell (scrolled into view where the list scrolls), and the cell's
        // middle holds that entry; the border holds none.
        for (int i = 0; i < c.entries; ++i)
        {
            const int firstRow = layout.scrolls() ? std::min(i, layout.lastFirstRow()) : 0;
            WindowRect cell;
            ASSERT_TRUE(layout.entryCell(i, firstRow, cell)) << i;
            EXPECT_EQ(layout.entryAt((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2, firstRow),
                      i);
            EXPECT_LE(cell.right, layout.width - b);
            EXPECT_LE(cell.bottom, layout.height - b);
        }
        EXPECT_EQ(layout.entryAt(0, layout.height / 2., 0), -1);
        EXPECT_EQ(layout.entryAt(layout.width / 2., layout.height - 0.5, 0), -1);
    }
}

TEST(PopupLayout, AScrollingListShowsOnlyItsWindowOfRows)
{
    PopupRequest request;
    request.anchor = {10, 10, 90, 30};
    request.entries = 30;
    request.entryHeight = 20;
    request.columnWidth = 300;
    request.hasScreen = true;
    request.screen = {0, 0, 500, 200};
    const PopupLayout layout = layoutPopup(request);
    ASSERT_TRUE(layout.scrolls());
    ASSERT_EQ(layout.rows, 9);
    EXPECT_EQ(layout.lastFirstRow(), 21);
    WindowRect cell;
    EXPECT_FALSE(layout.entryCell(4, 5, cell)) << "above the first row shown";
    EXPECT_FALSE(layout.entryCell(14, 5, cell)) << "below the last row shown";
    ASSERT_TRUE(layout.entryCell(13, 5, cell));
    EXPECT_EQ(cell.top, b + 8 * 20);
    EXPECT_EQ(layout.entryAt(20, b + 1, 5), 5);
}
