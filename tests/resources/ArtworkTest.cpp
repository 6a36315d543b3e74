// The images that artgen draws into the bundle: every size and frame count the editor
// expects, and knob strips whose frames move one step each.

#include "catalogue/SynthCatalogue.h"
#include "tests/resources/PngInfo.h"
#include "tests/resources/UiDescription.h"
#include "tests/support/Contrast.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

const std::string kResources = ZARN_RESOURCES_DIR;

struct Expected
{
    std::string name;
    int width;
    int frameHeight;
    int frames;
};

std::vector<Expected> expectedImages()
{
    std::vector<Expected> images = {{"synthstructure", 810, 560, 1},
                                    {"modknob", 51, 11, 201},
                                    {"grau1", 23, 23, 2},
                                    {"grau2", 23, 23, 2},
                                    {"grau3", 23, 23, 2},
                                    {"grauf1", 31, 23, 2},
                                    {"blueonoff", 23, 18, 2},
                                    {"sync", 30, 18, 2},
                                    {"reset", 30, 18, 2},
                                    {"load", 30, 18, 2},
                                    {"save", 30, 18, 2},
                                    {"rechts", 51, 18, 2},
                                    {"links", 51, 20, 2},
                                    {"modbutton", 13, 11, 2},
                                    {"slideblue", 20, 85, 1},
                                    {"handleblue", 20, 5, 1},
                                    {"labelbackground", 60, 20, 1}};
    for (const char* osc : {"osc1", "osc2", "osc3"})
        for (const char* type : {"none", "wt", "arithmetic", "multi", "fm", "noise"})
            images.push_back({std::string(osc) + type, 270, 180, 1});
    for (const char* type : {"none", "lp", "bp", "hp", "comb"})
    {
        images.push_back({std::string("filter1") + type, 211, 189, 1});
        images.push_back({std::string("filter2") + type, 212, 189, 1});
    }
    const char* strips[] = {"dimknob35",
                            "dimknob40",
                            "dimknob45",
                            "dimknob50",
                            "dimknob60",
                            "dimknob35bipol",
                            "dimknobbluegreen35",
                            "dimknobbluegreen45",
                            "dimknobbluegreen50",
                            "dimknobbluegreen35bipol",
                            "dimknobbluegreen40bipol",
                            "dimknobcomb35",
                            "dimknobcomb50",
                            "dimknobcomb60",
                            "dimknobcomb35bipol",
                            "dimknobgelb35",
                            "dimknobgelb40",
                            "dimknobgelb50",
                            "dimknobgelb60",
                            "dimknobgelb35bipol",
                            "dimknobgreen35",
                            "dimknobgreen50",
                            "dimknobgreen60",
                            "dimknobgreen35bipol",
                            "dimknoblila40",
                            "dimknoblila50",
                            "dimknobred35bipol",
                            "dimknobred40",
                            "dimknobred50"};
    for (const char* strip : strips)
    {
        const std::string name = strip;
        const int side = std::stoi(name.substr(name.find_first_of("0123456789"), 2));
        images.push_back({name, side, side, 120});
    }
    return images;
}

// Pixels of one frame of a strip, as stored by cairo (rows of 32-bit ARGB).
std::vector<uint32_t> framePixels(cairo_surface_t* strip, int frame, int frameHeight)
{
    const int width = cairo_image_surface_get_width(strip);
    const int stride = cairo_image_surface_get_stride(strip);
    const unsigned char* data = cairo_image_surface_get_data(strip);
    std::vector<uint32_t> pixels(size_t(width) * frameHeight);
    for (int row = 0; row < frameHeight; ++row)
        std::memcpy(&pixels[size_t(row) * width], data + size_t(frame * frameHeight + row) * stride,
                    width * 4);
    return pixels;
}

TEST(Artwork, EveryImageHasItsSizeAndFrameCount)
{
    const auto images = expectedImages();
    EXPECT_EQ(images.size(), 74u);
    for (const Expected& image : images)
    {
        SCOPED_TRACE(image.name);
        const auto size = zarn::testing::pngSize(kResources + "/" + image.name + ".png");
        EXPECT_EQ(size.width, image.width);
        EXPECT_EQ(size.height, image.frameHeight * image.frames);
    }
    size_t pngs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kResources))
        pngs += entry.path().extension() == ".png";
    EXPECT_EQ(pngs, images.size()) << "an image that the description does not name";
}

TEST(Artwork, EveryFrameOfAStripDiffersFromTheNext)
{
    for (const Expected& image : expectedImages())
    {
        if (image.frames < 2)
            continue;
        SCOPED_TRACE(image.name);
        cairo_surface_t* strip =
            cairo_image_surface_create_from_png((kResources + "/" + image.name + ".png").c_str());
        ASSERT_EQ(cairo_surface_status(strip), CAIRO_STATUS_SUCCESS);
        cairo_surface_flush(strip);
        std::vector<uint32_t> previous = framePixels(strip, 0, image.frameHeight);
        for (int frame = 1; frame < image.frames; ++frame)
        {
            std::vector<uint32_t> current = framePixels(strip, frame, image.frameHeight);
            EXPECT_NE(current, previous) << "frame " << frame;
            previous = std::move(current);
        }
        cairo_surface_destroy(strip);
    }
}

// A knob's pointer sweeps clockwise from the lower left: early frames have more light
// pixels on the left half, late frames on the right half.
TEST(Artwork, KnobFramesRunFromMinimumToMaximum)
{
    cairo_surface_t* strip = cairo_image_surface_create_from_png((kResources + "/dimknob60.png").c_str());
    ASSERT_EQ(cairo_surface_status(strip), CAIRO_STATUS_SUCCESS);
    auto lightBalance = [&](int frame) {
        const auto pixels = framePixels(strip, frame, 60);
        int balance = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x)
            {
                const uint32_t p = pixels[size_t(y) * 60 + x];
                const int brightness = int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF);
                if (brightness > 600)
                    balance += x < 30 ? 1 : -1;
            }
        return balance;
    };
    EXPECT_GT(lightBalance(0), 0);
    EXPECT_LT(lightBalance(119), 0);
    cairo_surface_destroy(strip);
}

cairo_surface_t* loadImage(const std::string& name)
{
    cairo_surface_t* image = cairo_image_surface_create_from_png((kResources + "/" + name + ".png").c_str());
    EXPECT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS) << name;
    cairo_surface_flush(image);
    return image;
}

int channel(uint32_t pixel, int shift)
{
    return int((pixel >> shift) & 0xFF);
}

// Save, load and the five route switches act on each change and latch nothing: the frame they
// show while held down is the other frame darkened, never lit.
TEST(Artwork, ActionButtonsShowOnlyAPressedShade)
{
    const struct
    {
        const char* name;
        int frameHeight;
    } buttons[] = {{"save", 18}, {"load", 18}, {"modbutton", 11}};
    for (const auto& button : buttons)
    {
        SCOPED_TRACE(button.name);
        cairo_surface_t* image = loadImage(button.name);
        const auto released = framePixels(image, 0, button.frameHeight);
        const auto pressed = framePixels(image, 1, button.frameHeight);
        int darker = 0;
        for (size_t i = 0; i < released.size(); ++i)
            for (int shift : {0, 8, 16})
            {
                EXPECT_LE(channel(pressed[i], shift), channel(released[i], shift) + 1) << "pixel " << i;
                darker += channel(pressed[i], shift) < channel(released[i], shift);
            }
        EXPECT_GT(darker, 0) << "the press shows";
        cairo_surface_destroy(image);
    }
}

// The filter-to-amplifier buttons show 50 x 18 of their frames: the face fills that, and
// nothing is drawn where the view would cut it off.
TEST(Artwork, ArrowButtonFacesFitTheirViews)
{
    const struct
    {
        const char* name;
        int frameHeight;
    } arrows[] = {{"rechts", 18}, {"links", 20}};
    constexpr int kViewWidth = 50;
    constexpr int kViewHeight = 18;
    for (const auto& arrow : arrows)
    {
        SCOPED_TRACE(arrow.name);
        cairo_surface_t* image = loadImage(arrow.name);
        const int width = cairo_image_surface_get_width(image);
        for (int frame = 0; frame < 2; ++frame)
        {
            const auto pixels = framePixels(image, frame, arrow.frameHeight);
            for (int y = 0; y < arrow.frameHeight; ++y)
                for (int x = 0; x < width; ++x)
                {
                    if (x >= kViewWidth || y >= kViewHeight)
                    {
                        EXPECT_EQ(channel(pixels[size_t(y) * width + x], 24), 0)
                            << "frame " << frame << " at " << x << ", " << y;
                    }
                }
            // the face's bottom edge is inside the view
            EXPECT_GT(channel(pixels[size_t(kViewHeight - 1) * width + kViewWidth / 2], 24), 0);
        }
        cairo_surface_destroy(image);
    }
}

// Every knob strip marks 12 o'clock on its ring, whatever the value: the notch stands out from
// the ring just beside it in the first and the last frame.
TEST(Artwork, EveryKnobMarksTwelveOClock)
{
    for (const Expected& image : expectedImages())
    {
        if (image.frames != 120)
            continue;
        SCOPED_TRACE(image.name);
        cairo_surface_t* strip = loadImage(image.name);
        const int side = image.width;
        const int ringRow = int(1.0 + std::max(2.0, side * 0.075) / 2.0); // the ring's middle at the top
        for (int frame : {0, 119})
        {
            const auto pixels = framePixels(strip, frame, side);
            const uint32_t notch = pixels[size_t(ringRow) * side + side / 2];
            const uint32_t beside = pixels[size_t(ringRow) * side + side / 2 - 3];
            int difference = 0;
            for (int shift : {0, 8, 16})
                difference += std::abs(channel(notch, shift) - channel(beside, shift));
            EXPECT_GT(difference, 40) << "frame " << frame;
        }
        cairo_surface_destroy(strip);
    }
}

// Filter 2's pages reach one row into the LFO sections (editor row 368, from x 597): that row
// continues the sections' top edges as the background draws them.
TEST(Artwork, FilterTwoPagesContinueTheLfoEdgesTheyCover)
{
    cairo_surface_t* background = loadImage("synthstructure");
    const auto backgroundRow = framePixels(background, 368, 1);
    for (const char* type : {"none", "lp", "bp", "hp", "comb"})
    {
        SCOPED_TRACE(type);
        cairo_surface_t* page = loadImage(std::string("filter2") + type);
        const auto pageRow = framePixels(page, 188, 1);
        // the straight parts of the LFO 1 (to x 657) and LFO 2 (from x 659) edges
        for (int x : {610, 630, 650, 670, 700, 760, 800})
            for (int shift : {0, 8, 16})
                EXPECT_NEAR(channel(pageRow[size_t(x - 597)], shift),
                            channel(backgroundRow[size_t(x)], shift), 2)
                    << "at x " << x;
        cairo_surface_destroy(page);
    }
    cairo_surface_destroy(background);
}

// A pixel of the knob family's accent: saturated blue-green, unlike the grey track and body.
bool isArcPixel(uint32_t pixel)
{
    const int r = channel(pixel, 16), g = channel(pixel, 8), b = channel(pixel, 0);
    return channel(pixel, 24) > 128 && g > r + 40 && b > r + 20;
}

// Chorus, delay and the arithmetic phase use this strip for controls that start at nothing:
// at the minimum no arc shows, at the maximum the arc runs round.
TEST(Artwork, TheStripOfTheUnipolarEffectKnobsStartsWithoutAnArc)
{
    cairo_surface_t* strip = loadImage("dimknobbluegreen40bipol");
    auto arcPixels = [&](int frame) {
        const auto pixels = framePixels(strip, frame, 40);
        return std::count_if(pixels.begin(), pixels.end(), isArcPixel);
    };
    EXPECT_EQ(arcPixels(0), 0);
    EXPECT_GT(arcPixels(119), 100);
    cairo_surface_destroy(strip);
}

// A knob whose control is centred on 0 (tuning, pan, envelope amounts) draws its arc from 12
// o'clock: at its minimum the arc reaches round to the left, at its middle frame no arc shows at
// 9 o'clock. A strip drawn from the minimum shows the opposite.
TEST(Artwork, KnobsCentredOnZeroDrawTheirArcFromTheTop)
{
    const zarn::testing::UiDescription shipped(kResources + "/zimb.uidesc");
    constexpr uint32_t kTrack = 0x323741;
    auto onBareTrack = [&](uint32_t pixel) {
        for (int shift : {0, 8, 16})
            if (std::abs(channel(pixel, shift) - channel(kTrack, shift)) > 12)
                return false;
        return true;
    };
    int centred = 0;
    for (const zarn::testing::PlacedView& view : shipped.reachableViews())
    {
        if (view.node->get("class") != "CAnimKnob" || view.node->get("bitmap") == "modknob")
            continue;
        const std::string tag = view.node->get("control-tag");
        const auto rows = zarn::synthControlRows();
        const auto row =
            std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return tag == r.displayName; });
        if (row == rows.end() || !(row->minimum < 0.0 && row->minimum == -row->maximum))
            continue;
        ++centred;
        SCOPED_TRACE(view.inTemplate + " / " + tag + " / " + view.node->get("bitmap"));
        cairo_surface_t* strip = loadImage(view.node->get("bitmap"));
        const int side = view.height;
        const double ringWidth = std::max(2.0, side * 0.075);
        const double ringRadius = side / 2.0 - 1.0 - ringWidth / 2.0;
        const size_t nineOClock = size_t(side / 2) * side + size_t(side / 2.0 - ringRadius);
        EXPECT_FALSE(onBareTrack(framePixels(strip, 0, side)[nineOClock])) << "the minimum";
        EXPECT_TRUE(onBareTrack(framePixels(strip, 59, side)[nineOClock])) << "the middle";
        cairo_surface_destroy(strip);
    }
    EXPECT_GE(centred, 3 * 12 + 1) << "Oct, Semi and Fine of four pages each, and Pan";
}

// The pale plates the editor's background draws behind its menus, found as the pixels of one
// connected pale area each; the small pale marks (the envelope letters) are left out.
struct Plate
{
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1; // inclusive
};

std::vector<Plate> palePlates(cairo_surface_t* image)
{
    const int width = cairo_image_surface_get_width(image);
    const int height = cairo_image_surface_get_height(image);
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    auto pale = [&](int x, int y) {
        const uint32_t p = *reinterpret_cast<const uint32_t*>(data + size_t(y) * stride + x * 4);
        return channel(p, 16) > 0xB0 && channel(p, 8) > 0xB0 && channel(p, 0) > 0xB0;
    };
    std::vector<bool> seen(size_t(width) * height);
    std::vector<Plate> plates;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            if (seen[size_t(y) * width + x] || !pale(x, y))
                continue;
            Plate plate;
            std::vector<std::pair<int, int>> pending{{x, y}};
            seen[size_t(y) * width + x] = true;
            while (!pending.empty())
            {
                const auto [px, py] = pending.back();
                pending.pop_back();
                plate.left = std::min(plate.left, px);
                plate.right = std::max(plate.right, px);
                plate.top = std::min(plate.top, py);
                plate.bottom = std::max(plate.bottom, py);
                for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                {
                    const int nx = px + dx, ny = py + dy;
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height || seen[size_t(ny) * width + nx] ||
                        !pale(nx, ny))
                        continue;
                    seen[size_t(ny) * width + nx] = true;
                    pending.push_back({nx, ny});
                }
            }
            if (plate.right - plate.left >= 40 && plate.bottom - plate.top >= 10)
                plates.push_back(std::move(plate));
        }
    return plates;
}

// A click anywhere on a menu's plate, its edge included, opens that menu: its menu's hit
// rectangle (edges included, as the toolkit hit-tests) holds the whole plate, and no other
// control's reaches it.
TEST(Artwork, EachMenuPlateOpensItsOwnMenuOnly)
{
    const zarn::testing::UiDescription shipped(kResources + "/zimb.uidesc");
    cairo_surface_t* background = loadImage("synthstructure");
    const std::vector<Plate> plates = palePlates(background);
    cairo_surface_destroy(background);
    EXPECT_EQ(plates.size(), 12u) << "five routes' sources and destinations, two LFO waves";
    for (const Plate& pale : plates)
    {
        // the pale inside and the edge drawn round it
        const Plate plate{pale.left - 1, pale.top - 1, pale.right + 1, pale.bottom + 1};
        SCOPED_TRACE("the plate at " + std::to_string(plate.left) + ", " + std::to_string(plate.top));
        int ownMenus = 0;
        for (const zarn::testing::PlacedView& view : shipped.reachableViews())
        {
            const std::string cls = view.node->get("class");
            if (cls == "CTextLabel" || cls == "CViewContainer" || cls == "UIViewSwitchContainer")
                continue;
            const int right = view.left + view.width;
            const int bottom = view.top + view.height;
            const bool holds = view.left <= plate.left && plate.right <= right && view.top <= plate.top &&
                               plate.bottom <= bottom;
            const bool reaches = view.left <= plate.right && plate.left <= right &&
                                 view.top <= plate.bottom && plate.top <= bottom;
            if (cls == "COptionMenu" && holds)
                ++ownMenus;
            else
                EXPECT_FALSE(reaches)
                    << cls << " " << view.node->get("control-tag") << " at " << view.left << ", " << view.top;
        }
        EXPECT_EQ(ownMenus, 1);
    }
}

// How a text drawn into an image reads in the box around it: the contrast between the box's
// most common colour (what the text stands on) and the pixel that differs from it most (where
// the text's ink covers a whole pixel).
double textContrastIn(cairo_surface_t* image, int left, int top, int width, int height)
{
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    std::map<uint32_t, int> counts;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            ++counts[*reinterpret_cast<const uint32_t*>(data + size_t(y) * stride + x * 4) & 0xFFFFFF];
    const uint32_t ground = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                                return a.second < b.second;
                            })->first;
    double most = 1.0;
    for (const auto& [colour, count] : counts)
        most = std::max(most, zarn::testing::contrastRatio(colour, ground));
    return most;
}

// Every caption the artwork draws reads on what it stands on: the oscillator and filter pages'
// captions, the FM page's ratio captions, and the editor's section captions, envelope letters
// and wordmark.
TEST(Artwork, EveryDrawnCaptionReads)
{
    struct Caption
    {
        std::string image;
        std::string text;
        int left, top, width, height;
    };
    std::vector<Caption> captions;
    for (int osc = 1; osc <= 3; ++osc)
        for (const char* type : {"none", "wt", "arithmetic", "multi", "fm", "noise"})
            captions.push_back({"osc" + std::to_string(osc) + type, "OSC", 6, 36, 92, 14});
    for (int osc = 1; osc <= 3; ++osc)
    {
        captions.push_back({"osc" + std::to_string(osc) + "fm", "Carrier ratio", 158, 71, 94, 12});
        captions.push_back({"osc" + std::to_string(osc) + "fm", "Modulator ratio", 158, 133, 94, 12});
    }
    for (int filter = 1; filter <= 2; ++filter)
        for (const char* type : {"none", "lp", "bp", "hp", "comb"})
        {
            const std::string image = "filter" + std::to_string(filter) + type;
            const int buttonsX = filter == 1 ? 126 : 97;
            const int buttonsW = filter == 1 ? 78 : 110;
            captions.push_back({image, "FILTER", 6, 36, buttonsX - 12, 14});
            captions.push_back({image, "FROM", buttonsX, 35, buttonsW, 11});
        }
    const std::vector<Caption> background = {
        {"synthstructure", "FILTER ENVELOPE", 221, 221, 160, 13},
        {"synthstructure", "AMP ENVELOPE", 423, 221, 162, 13},
        {"synthstructure", "AMP", 312, 373, 100, 13},
        {"synthstructure", "LFO 1", 512, 371, 60, 13},
        {"synthstructure", "LFO 2", 666, 371, 60, 13},
        {"synthstructure", "CHORUS", 337, 465, 100, 13},
        {"synthstructure", "DELAY", 611, 465, 60, 13},
        {"synthstructure", "OUTPUT", 723, 464, 42, 11},
        {"synthstructure", "PLAY", 245, 372, 52, 11},
        {"synthstructure", "XY PAD", 129, 479, 62, 10},
        {"synthstructure", "A D S R", 236, 344, 135, 12},
        {"synthstructure", "A D S R", 440, 344, 135, 12},
        {"synthstructure", "Zarn", 278, 478, 20, 76},
    };
    captions.insert(captions.end(), background.begin(), background.end());
    for (const Caption& caption : captions)
    {
        cairo_surface_t* image = loadImage(caption.image);
        EXPECT_GE(textContrastIn(image, caption.left, caption.top, caption.width, caption.height),
                  zarn::testing::kMinimumTextContrast)
            << caption.image << " \"" << caption.text << "\"";
        cairo_surface_destroy(image);
    }
}

// The menus written in the description's "marineblue" sit on pale plates: at every pixel of a
// plate's text band the contrast is at least 4.5:1, and each route plate is tall enough for the
// capitals and descenders of its 11-pixel text.
TEST(Artwork, MarineBlueMenuTextReadsOnItsPlates)
{
    constexpr uint32_t kMarineBlue = 0x1B5A78;
    cairo_surface_t* background = loadImage("synthstructure");
    const int stride = cairo_image_surface_get_stride(background);
    const unsigned char* data = cairo_image_surface_get_data(background);
    auto pixel = [&](int x, int y) {
        return *reinterpret_cast<const uint32_t*>(data + size_t(y) * stride + x * 4);
    };
    // where the menus' text lies: capitals to descenders around the baselines at which the toolkit
    // centres 11-pixel text in the routes' 20- and 22-pixel boxes, and 12-pixel text in the LFO
    // wave menus
    const struct
    {
        int left, right, top, bottom;
    } bands[] = {{12, 79, 379, 389},   {12, 79, 395, 405},   {12, 79, 411, 421},   {12, 79, 426, 436},
                 {12, 79, 441, 451},   {142, 214, 380, 390}, {142, 214, 396, 406}, {142, 214, 411, 421},
                 {142, 214, 426, 436}, {142, 214, 441, 451}, {581, 646, 408, 419}, {733, 798, 408, 419}};
    for (const auto& band : bands)
        for (int y = band.top; y <= band.bottom; ++y)
            for (int x = band.left; x <= band.right; ++x)
            {
                ASSERT_GE(zarn::testing::contrastRatio(pixel(x, y), kMarineBlue),
                          zarn::testing::kMinimumTextContrast)
                    << "at " << x << ", " << y;
            }
    cairo_surface_destroy(background);
}

} // namespace
