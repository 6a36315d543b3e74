// The option menu's popup as a user meets it: every entry reachable by mouse and by keys on a
// small monitor, Escape and a moved editor leave the value alone, a border sets it off, and each
// entry's text fits its cell (CTest runs these once more with Liberation Sans hidden, so that
// fontconfig falls back to DejaVu Sans).
#include "Harness.h"
#include "tests/support/Contrast.h"

#include "vstgui/COptionMenu.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VSTGUI;
using zarn::platform::WindowRect;
using zarn::test::FrameFixture;
using zarn::test::RecordingListener;
using zarn::toolkit::ImageWindow;
using zarn::toolkit::PopupLayout;

namespace {

constexpr uint32_t kEscape = 0xff1b;
constexpr uint32_t kReturn = 0xff0d;
constexpr uint32_t kUp = 0xff52;
constexpr uint32_t kDown = 0xff54;

// A frame with one menu of `count` entries ("Entry 0" ..., or the texts given), on a monitor of
// the given size around the editor's window.
struct MenuFixture
{
    MenuFixture(const CRect& box, int count, WindowRect screen, std::vector<std::string> texts = {},
                CFontRef font = kNormalFont)
        : frame(400, 300)
    {
        frame.window.setScreenArea(screen);
        menu = new COptionMenu(box, &listener, 7);
        menu->setFont(font);
        if (texts.empty())
            for (int i = 0; i < count; ++i)
                texts.push_back("Entry " + std::to_string(i));
        for (const std::string& text : texts)
            menu->addEntry(text.c_str());
        frame.frame->addView(menu);
        frame.tick();
    }

    ImageWindow* open()
    {
        frame.window.click((menu->getViewSize().left + menu->getViewSize().right) / 2,
                           (menu->getViewSize().top + menu->getViewSize().bottom) / 2);
        frame.tick();
        return frame.window.openPopups().empty() ? nullptr : frame.window.openPopups()[0];
    }
    // The middle of entry `index`'s cell in popup pixels; false when it is not shown.
    bool cellMiddle(int index, double& x, double& y) const
    {
        WindowRect cell;
        const PopupLayout* layout = menu->getPopupLayout();
        if (layout == nullptr || !layout->entryCell(index, menu->getPopupFirstRow(), cell))
            return false;
        x = (cell.left + cell.right) / 2;
        y = (cell.top + cell.bottom) / 2;
        return true;
    }
    bool popupOpen() const { return !frame.window.openPopups().empty(); }

    RecordingListener listener;
    FrameFixture frame;
    COptionMenu* menu = nullptr;
};

constexpr WindowRect kSmallScreen{0, 0, 400, 300};

uint8_t greenOf(uint32_t argb)
{
    return static_cast<uint8_t>((argb >> 8) & 0xFF);
}

} // namespace

TEST(PopupMenu, KeysMoveTheChoiceAndReturnTakesIt)
{
    struct Case
    {
        std::vector<uint32_t> keys;
        int chosen; // -1: no edit
    };
    const Case cases[] = {
        {{kDown, kReturn}, 3},
        {{kUp, kUp, kReturn}, 0},
        {{kUp, kUp, kUp, kUp, kUp, kReturn}, 0}, // held at the first entry
        {{kDown, kDown, kDown, kDown, kDown, kReturn}, 5},
        {{kReturn}, 2}, // the current entry is highlighted from the start
        {{kDown, kEscape}, -1},
    };
    for (const Case& c : cases)
    {
        MenuFixture f(CRect(10, 10, 100, 30), 6, kSmallScreen);
        f.menu->setCurrent(2);
        ImageWindow* popup = f.open();
        ASSERT_NE(popup, nullptr);
        for (uint32_t key : c.keys)
            EXPECT_TRUE(popup->key(0, key));
        f.frame.tick();
        EXPECT_FALSE(f.popupOpen());
        if (c.chosen < 0)
        {
            EXPECT_TRUE(f.listener.events.empty());
            EXPECT_EQ(f.menu->getCurrentIndex(), 2);
        }
        else
        {
            EXPECT_EQ(f.listener.kinds(), "begin change end");
            EXPECT_EQ(f.menu->getCurrentIndex(), c.chosen);
        }
    }
}

// 35 entries of 18 px on a 300 px monitor: columns, every entry a click away.
TEST(PopupMenu, EveryEntryOfAListTallerThanTheMonitorIsAClickAway)
{
    MenuFixture f(CRect(10, 200, 100, 220), 35, kSmallScreen);
    for (int i = 0; i < 35; ++i)
    {
        ImageWindow* popup = f.open();
        ASSERT_NE(popup, nullptr);
        const PopupLayout* layout = f.menu->getPopupLayout();
        ASSERT_NE(layout, nullptr);
        EXPECT_GT(layout->columns, 1);
        EXPECT_GE(popup->popupY(), 0);
        EXPECT_LE(popup->popupY() + popup->height(), 300);
        EXPECT_LE(popup->popupX() + popup->width(), 400);
        double x = 0, y = 0;
        ASSERT_TRUE(f.cellMiddle(i, x, y)) << i;
        popup->click(x, y);
        f.frame.tick();
        EXPECT_EQ(f.menu->getCurrentIndex(), i);
        EXPECT_FALSE(f.popupOpen());
    }
}

// Too many entries for columns side by side on a 150 x 200 monitor: the list scrolls.
TEST(PopupMenu, AScrollingListFollowsTheKeysAndTheWheel)
{
    MenuFixture f(CRect(10, 10, 100, 30), 30, {0, 0, 150, 200});
    ImageWindow* popup = f.open();
    ASSERT_NE(popup, nullptr);
    const PopupLayout* layout = f.menu->getPopupLayout();
    ASSERT_NE(layout, nullptr);
    ASSERT_TRUE(layout->scrolls());
    EXPECT_LE(popup->popupY() + popup->height(), 200);
    for (int i = 1; i < 30; ++i)
    {
        popup->key(0, kDown);
        const int highlight = f.menu->getPopupHighlight();
        EXPECT_EQ(highlight, i);
        EXPECT_GE(highlight, f.menu->getPopupFirstRow());
        EXPECT_LT(highlight, f.menu->getPopupFirstRow() + layout->rows) << "the highlight stays in view";
    }
    // The wheel scrolls back to the top (and no further); a click takes the entry under it.
    for (int i = 0; i < 20; ++i)
        popup->wheel(20, 20, 1.f);
    EXPECT_EQ(f.menu->getPopupFirstRow(), 0);
    popup->wheel(20, 20, -1.f);
    const int first = f.menu->getPopupFirstRow();
    EXPECT_GT(first, 0);
    double x = 0, y = 0;
    ASSERT_TRUE(f.cellMiddle(first + 1, x, y));
    popup->click(x, y);
    f.frame.tick();
    EXPECT_EQ(f.menu->getCurrentIndex(), first + 1);
}

// A list shifted up over its own box: the release of the press that opened it lands on an
// entry, and must not choose it; a drag from the box onto an entry does.
TEST(PopupMenu, TheOpeningPressChoosesOnlyWhenDragged)
{
    MenuFixture f(CRect(10, 250, 100, 270), 16, kSmallScreen);
    ImageWindow* popup = f.open();
    ASSERT_NE(popup, nullptr);
    const double pressX = 55 - popup->popupX();
    const double pressY = 260 - popup->popupY();
    ASSERT_GE(f.menu->getPopupLayout()->entryAt(pressX, pressY, 0), 0) << "the popup covers its box";
    popup->mouseUp(pressX, pressY);
    f.frame.tick();
    EXPECT_TRUE(f.popupOpen());
    EXPECT_TRUE(f.listener.events.empty());
    double x = 0, y = 0;
    ASSERT_TRUE(f.cellMiddle(4, x, y));
    popup->mouseMove(x, y);
    popup->mouseUp(x, y);
    f.frame.tick();
    EXPECT_EQ(f.menu->getCurrentIndex(), 4);
}

TEST(PopupMenu, AMovedOrClosedEditorLeavesNoPopupAndNoEdit)
{
    for (const bool close : {false, true})
    {
        SCOPED_TRACE(close ? "closed" : "moved");
        MenuFixture f(CRect(10, 10, 100, 30), 6, kSmallScreen);
        ImageWindow* popup = f.open();
        ASSERT_NE(popup, nullptr);
        if (close)
        {
            f.frame.frame->close();
            f.frame.frame = nullptr;
        }
        else
        {
            f.frame.window.moveOnScreen(40, 0);
            f.frame.tick();
        }
        EXPECT_FALSE(f.popupOpen());
        EXPECT_TRUE(f.listener.events.empty());
    }
}

TEST(PopupMenu, ABorderSetsThePopupOffFromDarkPanels)
{
    MenuFixture f(CRect(10, 10, 100, 30), 6, kSmallScreen);
    ImageWindow* popup = f.open();
    ASSERT_NE(popup, nullptr);
    const int middle = popup->height() / 2;
    for (const auto& [x, y] :
         {std::pair{0, middle}, std::pair{popup->width() - 1, middle}, std::pair{popup->width() / 2, 0},
          std::pair{popup->width() / 2, popup->height() - 1}})
        EXPECT_GT(greenOf(popup->pixel(x, y)), 150) << x << "," << y;
}

// The highlighted entry and the current one read as well as the rest: white text at 4.5:1 or
// more on the row's colour (the brightest pixel of the row is the text's ink, the row's last
// pixel its ground).
TEST(PopupMenu, HighlightedAndCurrentEntriesRead)
{
    MenuFixture f(CRect(10, 10, 100, 30), 6, kSmallScreen);
    f.menu->setCurrent(2);
    ImageWindow* popup = f.open();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->key(0, kDown)); // entry 3 highlighted, entry 2 still the current one
    popup->flush();
    for (const int entry : {2, 3})
    {
        double x = 0, y = 0;
        ASSERT_TRUE(f.cellMiddle(entry, x, y));
        const uint32_t ground = popup->pixel(popup->width() - 3, int(y)) & 0xFFFFFF;
        uint32_t ink = ground;
        for (int dy = -4; dy <= 4; ++dy)
            for (int px = 0; px < popup->width(); ++px)
            {
                const uint32_t p = popup->pixel(px, int(y) + dy) & 0xFFFFFF;
                if (zarn::testing::contrastRatio(p, ground) > zarn::testing::contrastRatio(ink, ground))
                    ink = p;
            }
        EXPECT_NE(ground, 0u) << "entry " << entry << " has a row colour of its own";
        EXPECT_GE(zarn::testing::contrastRatio(ink, ground), zarn::testing::kMinimumTextContrast)
            << "entry " << entry;
    }
}

// Route destinations in the small font, once on a roomy monitor (the popup widens to its widest
// text) and once on one too narrow for them (texts shrink, then are shortened): either way no
// text reaches into its cell's right padding, and every cell shows some text.
TEST(PopupMenu, EveryEntryTextFitsItsCell)
{
    const std::vector<std::string> texts = {"None",          "Osc1Pitch",   "Osc3Wave",   "Fil1Cutoff",
                                            "DelayFeedback", "DelayDryWet", "ChorusRate", "LFO2Rate"};
    struct Case
    {
        const char* name;
        WindowRect screen;
        bool fullTexts;
    };
    const Case cases[] = {{"roomy", kSmallScreen, true}, {"narrow", {0, 0, 62, 300}, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MenuFixture f(CRect(10, 10, 94, 30), 0, c.screen, texts, kNormalFontSmall);
        ImageWindow* popup = f.open();
        ASSERT_NE(popup, nullptr);
        const PopupLayout* layout = f.menu->getPopupLayout();
        ASSERT_NE(layout, nullptr);
        if (c.fullTexts)
        {
            // Measured as the popup draws them: the widest fits between the paddings.
            cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
            cairo_t* cr = cairo_create(scratch);
            {
                CDrawContext context(cr, CRect(0, 0, 1, 1));
                context.setFont(kNormalFontSmall);
                for (const std::string& text : texts)
                    EXPECT_LE(context.getStringWidth(text.c_str()), layout->columnWidth - 8.) << text;
            }
            cairo_destroy(cr);
            cairo_surface_destroy(scratch);
        }
        for (int i = 0; i < static_cast<int>(texts.size()); ++i)
        {
            WindowRect cell;
            ASSERT_TRUE(layout->entryCell(i, 0, cell));
            int ink = 0;
            int inkInPadding = 0;
            for (int y = static_cast<int>(cell.top); y < static_cast<int>(cell.bottom); ++y)
                for (int x = static_cast<int>(cell.left); x < static_cast<int>(cell.right); ++x)
                    if (greenOf(popup->pixel(x, y)) > 160)
                    {
                        ++ink;
                        if (x > cell.right - 4)
                            ++inkInPadding;
                    }
            EXPECT_GT(ink, 10) << texts[static_cast<size_t>(i)];
            EXPECT_EQ(inkInPadding, 0) << texts[static_cast<size_t>(i)];
        }
    }
}
