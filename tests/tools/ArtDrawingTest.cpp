// The artwork generator's text: never below 9 pixels, and never wider than the room it is given
// (shrunk first, then cut short with an ellipsis).

#include "tools/artgen/Drawing.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using namespace zarn::art;

// Columns [first, last] that hold ink, or {-1, -1}.
std::pair<int, int> inkColumns(cairo_surface_t* surface)
{
    cairo_surface_flush(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::pair<int, int> span{-1, -1};
    for (int x = 0; x < cairo_image_surface_get_width(surface); ++x)
        for (int y = 0; y < cairo_image_surface_get_height(surface); ++y)
            if (data[size_t(y) * stride + size_t(x) * 4 + 3] != 0)
            {
                span.first = span.first < 0 ? x : span.first;
                span.second = x;
                break;
            }
    return span;
}

TEST(ArtText, NeverBelowNinePixelsNorWiderThanItsRoom)
{
    const struct
    {
        const char* text;
        double size;
        double maxWidth;
    } cases[] = {
        {"FROM", 8.0, 100.0},            // asked below the smallest size
        {"FILTER ENVELOPE", 10.0, 60.0}, // shrinks, then elides
        {"Modulator ratio", 10.0, 90.0}, // fits as asked
        {"Reset", 9.0, 26.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 20);
        cairo_t* cr = cairo_create(surface);
        setColour(cr, palette::white);
        const double used = drawText(cr, c.text, 20.0, 14.0, c.size, Align::Left, c.maxWidth);
        EXPECT_GE(used, kMinTextSize);
        const auto [first, last] = inkColumns(surface);
        EXPECT_GE(first, 20);
        EXPECT_LE(last, 20 + c.maxWidth);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
}

} // namespace
