// Every text the editor draws fits its box, at 9 pixels or more, with the family that
// fontconfig gives for "Liberation Sans" on this machine. CTest runs these tests twice: with the
// system's fonts, and with a fontconfig that knows only DejaVu, as a machine without Liberation
// falls back (ZARN_TEXT_FAMILY names the family each run expects; the DejaVu run points
// fontconfig at its own configuration before anything asks for a font).

#include "catalogue/SynthCatalogue.h"
#include "tests/resources/UiDescription.h"
#include "tests/support/Contrast.h"
#include "vstgui/CDrawContext.h"
#include "vstgui/CParamDisplay.h"
#include "vstgui/UIDescription.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace VSTGUI;
using zarn::testing::PlacedView;
using zarn::testing::UiDescription;

namespace {

std::string expectedFamily()
{
    const char* family = std::getenv("ZARN_TEXT_FAMILY");
    return family != nullptr ? family : "Liberation Sans";
}

const bool fontsChosen = [] {
    if (expectedFamily() == "DejaVu Sans")
        setenv("FONTCONFIG_FILE", ZARN_DEJAVU_ONLY_FONTS, 1);
    return true;
}();

// The family fontconfig picks when asked for the editor's.
std::string resolvedFamily()
{
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(CFontDesc().getFamily()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string family;
    FcChar8* name = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
        family = reinterpret_cast<const char*>(name);
    if (match != nullptr)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return family;
}

// A draw context on a small image surface, for measuring and for looking at pixels.
struct Canvas
{
    explicit Canvas(int width = 200, int height = 40)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height))
        , cr(cairo_create(surface))
        , context(std::make_unique<CDrawContext>(cr, CRect(0, 0, width, height)))
    {}
    ~Canvas()
    {
        context.reset();
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }

    // Width of `text` at `size` in `font`'s family and style, measured by cairo directly.
    double measure(const CFontDesc& font, const std::string& text, double size)
    {
        cairo_select_font_face(cr, font.getFamily(), CAIRO_FONT_SLANT_NORMAL,
                               (font.getStyle() & kBoldFace) ? CAIRO_FONT_WEIGHT_BOLD
                                                             : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, size);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, text.c_str(), &extents);
        return extents.x_advance;
    }

    // Width of the ink of `text` at `size` in `font`, measured by cairo directly.
    double inkWidth(const CFontDesc& font, const std::string& text, double size)
    {
        measure(font, text, size);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, text.c_str(), &extents);
        return extents.width;
    }

    // Columns from the first to the last that hold ink.
    int inkSpan()
    {
        cairo_surface_flush(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        int first = -1, last = -1;
        for (int x = 0; x < cairo_image_surface_get_width(surface); ++x)
            for (int y = 0; y < cairo_image_surface_get_height(surface); ++y)
                if (data[size_t(y) * stride + size_t(x) * 4 + 3] != 0)
                {
                    first = first < 0 ? x : first;
                    last = x;
                    break;
                }
        return first < 0 ? 0 : last - first + 1;
    }

    cairo_surface_t* surface;
    cairo_t* cr;
    std::unique_ptr<CDrawContext> context;
};

CFontRef standardFont(const std::string& name)
{
    static const std::map<std::string, CFontRef> fonts = {{"~ SystemFont", kSystemFont},
                                                          {"~ NormalFontVeryBig", kNormalFontVeryBig},
                                                          {"~ NormalFontBig", kNormalFontBig},
                                                          {"~ NormalFont", kNormalFont},
                                                          {"~ NormalFontSmall", kNormalFontSmall},
                                                          {"~ NormalFontSmaller", kNormalFontSmaller},
                                                          {"~ NormalFontVerySmall", kNormalFontVerySmall}};
    auto found = fonts.find(name);
    return found != fonts.end() ? found->second : kNormalFont;
}

// The entries of the menu bound to a control, as the catalogue names them.
std::vector<std::string> menuEntries(const std::string& controlName)
{
    for (const auto& row : zarn::synthControlRows())
        if (controlName == row.displayName && row.items != nullptr)
        {
            std::vector<std::string> entries;
            std::stringstream items(row.items);
            for (std::string item; std::getline(items, item, ',');)
                entries.push_back(item);
            return entries;
        }
    return {};
}

struct BoxText
{
    std::string where;
    std::string text;
    CFontRef font;
    double width;
    const PlacedView* view;
};

// Labels with their titles and menus with every entry they can show. Views the plug-in
// answers itself (the hidden menus, the patch name and the read-out, whose texts change) are
// left out: they fit by the same rule, which the tests below pin down.
std::vector<BoxText> editorTexts()
{
    static const UiDescription shipped(std::string(ZARN_RESOURCES_DIR) + "/zimb.uidesc");
    std::vector<BoxText> texts;
    for (const PlacedView& view : shipped.reachableViews())
    {
        const std::string viewClass = view.node->get("class");
        if (!view.node->get("custom-view-name").empty())
            continue;
        const std::string where =
            view.inTemplate + " (" + std::to_string(view.left) + ", " + std::to_string(view.top) + ")";
        const CFontRef font = standardFont(view.node->get("font"));
        const double width = view.width - 2.0 * CParamDisplay::kTextMargin;
        if (viewClass == "CTextLabel")
            texts.push_back({where, view.node->get("title"), font, width, &view});
        else if (viewClass == "COptionMenu")
            for (const std::string& entry : menuEntries(view.node->get("control-tag")))
                texts.push_back({where, entry, font, width, &view});
    }
    return texts;
}

TEST(EditorText, TheFamilyInUseIsTheOneThisRunExpects)
{
    EXPECT_EQ(resolvedFamily(), expectedFamily());
}

TEST(EditorText, EveryLabelAndMenuTextFitsItsBoxWhole)
{
    const auto texts = editorTexts();
    ASSERT_GT(texts.size(), 300u) << "the labels and the menus' entries";
    Canvas canvas;
    for (const BoxText& box : texts)
    {
        SCOPED_TRACE(box.where + " \"" + box.text + "\" in " + box.font->getName());
        canvas.context->setFont(box.font);
        const FittedString fitted = canvas.context->fitString(box.text.c_str(), box.width);
        EXPECT_EQ(fitted.text, box.text) << "no fixed text of the editor loses its end";
        EXPECT_GE(fitted.size, kMinimumFontSize);
        EXPECT_LE(canvas.measure(*box.font, fitted.text, fitted.size), box.width);
    }
}

// A text wider than its box shrinks, then loses its end; a font below the smallest size is
// drawn at that size.
TEST(EditorText, ATextTooWideShrinksThenElides)
{
    const struct
    {
        const char* text;
        double fontSize;
        double width;
        bool whole;
    } cases[] = {
        {"Arithmetic", 18, 70, true},     // shrinks
        {"DelayFeedback", 11, 40, false}, // ends in an ellipsis at the smallest size
        {"DelayFeedback", 11, 2, false},  // nothing at all fits
        {"Pink", 8, 100, true},           // drawn at 9 px, not 8
        {"Grüße", 11, 20, false},         // cut between whole characters
    };
    Canvas canvas;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.width));
        CFontDesc font("test", c.fontSize);
        canvas.context->setFont(&font);
        const FittedString fitted = canvas.context->fitString(c.text, c.width);
        EXPECT_GE(fitted.size, kMinimumFontSize);
        EXPECT_LE(fitted.size, std::max(c.fontSize, kMinimumFontSize));
        EXPECT_LE(canvas.measure(font, fitted.text, fitted.size), c.width);
        EXPECT_EQ(fitted.text == c.text, c.whole) << fitted.text;
        if (!c.whole && !fitted.text.empty())
        {
            EXPECT_EQ(fitted.size, kMinimumFontSize);
            EXPECT_EQ(fitted.text.substr(fitted.text.size() - 3), "\u2026");
            const std::string kept = fitted.text.substr(0, fitted.text.size() - 3);
            EXPECT_EQ(std::string(c.text).compare(0, kept.size(), kept), 0) << "a prefix of whole characters";
            EXPECT_NE(std::string(c.text).substr(kept.size(), 1)[0] & 0xC0, 0x80);
        }
    }
}

namespace {

// An image of the bundle, kept for the test program's life.
cairo_surface_t* bundleImage(const std::string& name)
{
    static std::map<std::string, cairo_surface_t*> loaded;
    cairo_surface_t*& image = loaded[name];
    if (image == nullptr)
    {
        image = cairo_image_surface_create_from_png(
            (std::string(ZARN_RESOURCES_DIR) + "/" + name + ".png").c_str());
        cairo_surface_flush(image);
    }
    return image;
}

uint32_t imagePixel(cairo_surface_t* image, int x, int y)
{
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    return *reinterpret_cast<const uint32_t*>(data + size_t(y) * stride + size_t(x) * 4) & 0xFFFFFF;
}

uint32_t rgbOf(const CColor& colour)
{
    return (uint32_t(colour.red) << 16) | (uint32_t(colour.green) << 8) | colour.blue;
}

} // namespace

// Every label and menu text reads on what it stands on: at each pixel its ink covers (drawn as
// the toolkit draws it, in its box), the text's colour against the pixel of the page, the
// editor's background or the menu's own back colour beneath is at 4.5:1 or more.
TEST(EditorText, EveryLabelAndMenuTextReadsOnWhatIsBehindIt)
{
    static const UiDescription shipped(std::string(ZARN_RESOURCES_DIR) + "/zimb.uidesc");
    UIDescription colours(CResourceDescription("zimb.uidesc"));
    std::stringstream xml;
    xml << std::ifstream(std::string(ZARN_RESOURCES_DIR) + "/zimb.uidesc").rdbuf();
    ASSERT_TRUE(colours.parseText(xml.str()));
    int measured = 0;
    for (const BoxText& box : editorTexts())
    {
        const PlacedView& view = *box.view;
        SCOPED_TRACE(box.where + " \"" + box.text + "\"");
        CColor fontColour;
        ASSERT_TRUE(colours.getColor(view.node->get("font-color").c_str(), fontColour));
        const bool ownBack = view.node->get("transparent") == "false";
        CColor backColour;
        if (ownBack)
        {
            ASSERT_TRUE(colours.getColor(view.node->get("back-color").c_str(), backColour));
        }
        // the page's image in the page's own coordinates, else the editor's background
        const zarn::testing::XmlNode* page = shipped.findTemplate(view.inTemplate);
        const bool onPage = page != nullptr && !page->get("bitmap").empty();
        cairo_surface_t* behind = bundleImage(onPage ? page->get("bitmap") : "synthstructure");
        const zarn::testing::Point inPage = zarn::testing::parsePoint(view.node->get("origin"));
        const int left = onPage ? inPage.x : view.left;
        const int top = onPage ? inPage.y : view.top;

        Canvas ink(view.width, view.height);
        CTextLabel label(CRect(0, 0, view.width, view.height), box.text.c_str());
        label.setTransparency(true);
        label.setFont(box.font);
        label.setFontColor(kWhiteCColor);
        label.setHoriAlign(kCenterText);
        label.draw(ink.context.get());
        cairo_surface_flush(ink.surface);
        const unsigned char* data = cairo_image_surface_get_data(ink.surface);
        const int stride = cairo_image_surface_get_stride(ink.surface);
        double least = 21.0;
        int atX = -1, atY = -1;
        for (int y = 0; y < view.height; ++y)
            for (int x = 0; x < view.width; ++x)
            {
                if (data[size_t(y) * stride + size_t(x) * 4 + 3] < 128)
                    continue;
                const uint32_t under = ownBack ? rgbOf(backColour) : imagePixel(behind, left + x, top + y);
                const double contrast = zarn::testing::contrastRatio(rgbOf(fontColour), under);
                if (contrast < least)
                {
                    least = contrast;
                    atX = view.left + x;
                    atY = view.top + y;
                }
            }
        ASSERT_GE(atX, 0) << "the text leaves ink";
        ++measured;
        EXPECT_GE(least, zarn::testing::kMinimumTextContrast) << "at " << atX << ", " << atY;
    }
    EXPECT_GT(measured, 300);
}

// A box too narrow for its text at the description's size shows the whole fitted text: none
// of its ink is clipped away (the type menu once lost the "A" of "Arithmetic").
TEST(EditorText, ADrawnTextIsDrawnWholeInsideItsBox)
{
    Canvas canvas(120, 30);
    canvas.context->setFont(kNormalFontVeryBig);
    canvas.context->setFontColor(kWhiteCColor);
    const CRect box(20, 0, 90, 30);
    const FittedString fitted = canvas.context->fitString("Arithmetic", box.getWidth());
    canvas.context->drawString("Arithmetic", box, kCenterText);
    EXPECT_GE(canvas.inkSpan(), canvas.inkWidth(*kNormalFontVeryBig, fitted.text, fitted.size) - 1.0);
    EXPECT_LE(canvas.inkSpan(), box.getWidth());
}

} // namespace
