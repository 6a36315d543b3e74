// The images that artgen draws into the bundle: every size and frame count the editor
// expects, and knob strips whose frames move one step each.

#include "tests/resources/PngInfo.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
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
                            "dimknobred35",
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

} // namespace
