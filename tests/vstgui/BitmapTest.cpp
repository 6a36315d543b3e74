/*
 * Checks CBitmap loading and drawing against a temporary resource folder. Images are found by name
 * regardless of case, and two bitmaps naming the same file share one decoded surface. Names that
 * find no readable image give bitmaps of width 0 that draw nothing. Drawing tests render into an
 * ImageWindow through a cairo context wrapped in CDrawContext, then read the pixels back.
 */
#include "EditorFixture.h"

#include "vstgui/Log.h"

#include <gtest/gtest.h>

using namespace VSTGUI;

TEST(Bitmap, EachImageIsDecodedOncePerProcessAndFoundIgnoringCase)
{
    zarn::test::ResourceFolder resources;
    // The file is written as "Shared.png", and the two lookups below use other cases of that name.
    resources.writeImage("Shared.png", 8, 6, [](cairo_t* cr) { cairo_paint(cr); });
    const int before = zarn::toolkit::decodedImageCount();
    auto* first = new CBitmap(CResourceDescription("shared.PNG"));
    auto* second = new CBitmap(CResourceDescription("SHARED.png"));
    // Two bitmaps cost one decode, because the second bitmap reuses the first one's surface.
    EXPECT_EQ(zarn::toolkit::decodedImageCount(), before + 1);
    EXPECT_EQ(first->getSurface(), second->getSurface());
    EXPECT_EQ(first->getWidth(), 8);
    EXPECT_EQ(second->getHeight(), 6);
    // Both bitmaps were made with new, so each is released with forget.
    first->forget();
    second->forget();
}

TEST(Bitmap, KeepsItsOwnCopyOfTheName)
{
    std::string name = "copied.png";
    CBitmap bitmap{CResourceDescription(name.c_str())};
    // Overwriting the source string after construction must not change the stored name.
    name.assign("overwritten");
    EXPECT_STREQ(bitmap.getResourceDescription().getName(), "copied.png");
}

TEST(Bitmap, MissingOrUnreadableImagesGiveImagelessBitmaps)
{
    zarn::test::ResourceFolder resources;
    resources.writeText("broken.png", "not a png at all");
    // Covers a missing file, a file that is not an image, a path leading out of the folder, an
    // empty name and a name in a subfolder; none of them loads.
    const char* names[] = {"absent.png", "broken.png", "../etc/passwd", "", "sub/dir.png"};
    zarn::toolkit::ImageWindow window(20, 20);
    cairo_t* cr = cairo_create(window.getSurface());
    CDrawContext context(cr, CRect(0, 0, 20, 20));
    for (const char* name : names)
    {
        CBitmap bitmap{CResourceDescription(name)};
        EXPECT_FALSE(bitmap.isLoaded()) << name;
        EXPECT_EQ(bitmap.getWidth(), 0) << name;
        // Drawing an imageless bitmap must paint nothing, which the blank-pixel count at the end
        // checks.
        bitmap.draw(&context, CRect(0, 0, 20, 20), CPoint(5, 5), 0.5f);
    }
    // A description given by number rather than by name gives no image either.
    CBitmap byNumber{CResourceDescription(42)};
    EXPECT_FALSE(byNumber.isLoaded());
    cairo_destroy(cr);
    EXPECT_EQ(window.countNonBlankPixels(), 0);
}

TEST(Bitmap, DrawsFromAnOffsetWithAlpha)
{
    zarn::test::ResourceFolder resources; // button.png: red above green
    zarn::toolkit::ImageWindow window(20, 20);
    CBitmap bitmap{CResourceDescription("button.png")};
    cairo_t* cr = cairo_create(window.getSurface());
    {
        CDrawContext context(cr, CRect(0, 0, 20, 20));
        // The offset (0, 20) starts the source 20 pixels down, in the green lower half, so the
        // window's top half shows opaque green.
        bitmap.draw(&context, CRect(0, 0, 20, 10), CPoint(0, 20));
        // Drawing at alpha 0.5 onto a blank window leaves 0x80 in the pixel's top (alpha) byte.
        bitmap.draw(&context, CRect(0, 10, 20, 20), CPoint(0, 0), 0.5f);
    }
    cairo_destroy(cr);
    EXPECT_EQ(window.pixel(3, 3), 0xFF00FF00u);
    EXPECT_EQ(window.pixel(3, 15) >> 24, 0x80u);
}

TEST(Bitmap, NinePartTiledFillsItsRectangle)
{
    zarn::test::ResourceFolder resources;
    zarn::toolkit::ImageWindow window(60, 60);
    CNinePartTiledBitmap bitmap(CResourceDescription("button.png"), {4, 4, 4, 4});
    cairo_t* cr = cairo_create(window.getSurface());
    {
        CDrawContext context(cr, CRect(0, 0, 60, 60));
        bitmap.draw(&context, CRect(0, 0, 60, 60));
        // Margins larger than the image, or negative, must not stop the drawing; the check below
        // still expects every pixel to be covered.
        CNinePartTiledBitmap absurd(CResourceDescription("button.png"), {1e6, -5, 30, 1e6});
        absurd.draw(&context, CRect(0, 0, 10, 10));
    }
    cairo_destroy(cr);
    // All 60 x 60 pixels painted means the nine-part fill left no gaps.
    EXPECT_EQ(window.countNonBlankPixels(), 60 * 60);
}
