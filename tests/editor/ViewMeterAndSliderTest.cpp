/*
 * Tests a VU meter subclass and two slider subclasses. Bitmaps makes blank on and off images;
 * MeterImages writes row-coloured PNGs with cairo into a temporary folder set as the resource
 * folder, so CBitmap loads them by name and a drawn image shows exactly which rows were cut. The
 * meter tests cover rectangles taken from the bitmaps and then from the view, bitmap references,
 * the LED fall-off per draw, detector set-up, and drawing with extreme LED counts and frame
 * heights compared as raw pixels; the slider tests cover type names and copies.
 */
#include "editor/CSliderVyk.h"
#include "editor/CVuMeterVyk.h"
#include "tests/editor/EditorDoubles.h"
#include "vstgui/CBitmap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace VSTGUI;
using zarn::test::ImageContext;

namespace {

// Two blank bitmaps of the given sizes; the destructor gives back their creation references, so a
// meter built on them must hold its own.
struct Bitmaps
{
    Bitmaps(CCoord onW, CCoord onH, CCoord offW, CCoord offH)
        : on(new CBitmap(onW, onH))
        , off(new CBitmap(offW, offH))
    {}
    ~Bitmaps()
    {
        on->forget();
        off->forget();
    }
    CBitmap* on;
    CBitmap* off;
};

// A 20 x 80 on image with a different colour in every row and a 20 x 60 off image, from a
// resource folder of their own.
struct MeterImages
{
    MeterImages()
    {
        // mkdtemp fills the X characters of this array in place, so it must be a writable array
        // rather than a string literal.
        char pattern[] = "/tmp/zarn-meter-XXXXXX";
        folder = mkdtemp(pattern);
        write("meter-rows-on.png", 20, 80, [](cairo_t* cr) {
            for (int row = 0; row < 80; ++row)
            {
                // Red rises and green falls with the row, so each of the 80 rows has its own
                // colour.
                cairo_set_source_rgb(cr, row / 80.0, 1.0 - row / 80.0, 0.5);
                cairo_rectangle(cr, 0, row, 20, 1);
                cairo_fill(cr);
            }
        });
        write("meter-rows-off.png", 20, 60, [](cairo_t* cr) {
            cairo_set_source_rgb(cr, 0.1, 0.1, 0.9);
            cairo_paint(cr);
        });
        // The folder is set before the bitmaps are built, since they are loaded from it by
        // resource name.
        zarn::toolkit::setResourceFolder(folder);
        on = new CBitmap(CResourceDescription("meter-rows-on.png"));
        off = new CBitmap(CResourceDescription("meter-rows-off.png"));
    }
    ~MeterImages()
    {
        on->forget();
        off->forget();
        // The resource folder is reset and the folder removed; passing an error code keeps a
        // failed removal from throwing.
        zarn::toolkit::setResourceFolder({});
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    // Paints with the given function on an ARGB32 surface of the given size and saves it as a PNG
    // in the folder.
    template <class Paint>
    void write(const char* name, int width, int height, Paint paint)
    {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* cr = cairo_create(surface);
        paint(cr);
        cairo_destroy(cr);
        cairo_surface_write_to_png(surface, (folder + "/" + name).c_str());
        cairo_surface_destroy(surface);
    }
    std::string folder;
    CBitmap* on = nullptr;
    CBitmap* off = nullptr;
};

} // namespace

TEST(VuMeterVyk, AreasFollowTheBitmapsThenTheView)
{
    Bitmaps bitmaps(20, 80, 20, 60);
    auto* meter =
        new CVuMeterVyk(CRect(10, 20, 30, 120), bitmaps.on, bitmaps.off, 8, false, false, kVertical);
    // Each rectangle is one pixel taller than its bitmap: the 80 and 60 high images give bottoms
    // of 20 + 81 and 20 + 61.
    EXPECT_EQ(meter->getRectOn(), CRect(10, 20, 30, 101));
    EXPECT_EQ(meter->getRectOff(), CRect(10, 20, 30, 81));
    meter->setViewSize(CRect(0, 0, 40, 200));
    // Set twice to show the rectangles follow the new size instead of growing; both become one
    // pixel taller than the 200 high view.
    meter->setViewSize(CRect(0, 0, 40, 200));
    EXPECT_EQ(meter->getRectOn(), CRect(0, 0, 40, 201));
    EXPECT_EQ(meter->getRectOff(), CRect(0, 0, 40, 201));
    // frameHeight 65 is the value the pixel test below treats as unchanged.
    EXPECT_EQ(meter->zeroFrame, 52.0);
    EXPECT_EQ(meter->frameHeight, 65.0);
    EXPECT_EQ(meter->frameCount, 80.0);
    // The detector starts at 44100 Hz with an attack coefficient of 0.
    EXPECT_EQ(meter->detector.sampleRate, 44100.0f);
    EXPECT_EQ(meter->detector.attackCoefficient, 0.0f);
    meter->forget();
}

TEST(VuMeterVyk, MissingBitmapsAreReadAsEmpty)
{
    auto* meter = new CVuMeterVyk(CRect(0, 0, 100, 10), nullptr, nullptr, 4, false, false, kHorizontal);
    // For a horizontal meter the missing bitmap counts as width 0, and the rectangle is one pixel
    // wider than that.
    EXPECT_EQ(meter->getRectOn(), CRect(0, 0, 1, 10));
    ImageContext context;
    meter->setValue(0.5f);
    meter->setDirty(true);
    meter->draw(context.get()); // no on bitmap: nothing is drawn or changed
    // The draw leaves the old value at its starting 1 and the dirty mark set.
    EXPECT_EQ(meter->getOldValue(), 1.0f);
    EXPECT_TRUE(meter->isDirty());
    meter->forget();
}

TEST(VuMeterVyk, DestroyingGivesBackOneReferenceOnEachBitmap)
{
    Bitmaps bitmaps(20, 80, 20, 60);
    const int32_t onBefore = bitmaps.on->getNbReference();
    const int32_t offBefore = bitmaps.off->getNbReference();
    auto* meter = new CVuMeterVyk(CRect(0, 0, 20, 80), bitmaps.on, bitmaps.off, 8, false, false, kVertical);
    // The meter takes one reference on each bitmap and gives exactly that back when forgotten.
    EXPECT_EQ(bitmaps.on->getNbReference(), onBefore + 1);
    EXPECT_EQ(bitmaps.off->getNbReference(), offBefore + 1);
    meter->forget();
    EXPECT_EQ(bitmaps.on->getNbReference(), onBefore);
    EXPECT_EQ(bitmaps.off->getNbReference(), offBefore);
}

TEST(VuMeterVyk, LedDrawFallsOffPerDrawAndKeepsItsOldValue)
{
    Bitmaps bitmaps(20, 100, 20, 100);
    auto* meter = new CVuMeterVyk(CRect(0, 0, 20, 100), bitmaps.on, bitmaps.off, 8, false, false, kVertical);
    ImageContext context;
    meter->draw(context.get()); // a new meter: old value 1, value 0
    // From old value 1 and value 0, one draw brings the drawn level and the detector's envelope to
    // 0.9.
    EXPECT_EQ(meter->getOldValue(), 0.9f);
    EXPECT_EQ(meter->detector.envelope, 0.9f);
    EXPECT_FALSE(meter->CView::isDirty()); // the view's mark only; the falling level keeps it redrawn
    meter->draw(context.get());
    EXPECT_LT(meter->getOldValue(), 0.81f); // the fall-off advances once per draw
    meter->setValue(0.4f);
    meter->draw(context.get());
    // The level falls off but never below the current value.
    EXPECT_GE(meter->getOldValue(), 0.4f);
    meter->forget();
}

TEST(VuMeterVyk, LedDrawBouncesTheValueIntoRange)
{
    Bitmaps bitmaps(20, 100, 20, 100);
    // The draw pulls a value stranded at 1.7 by the lowered maximum back to 1.
    auto* meter = new CVuMeterVyk(CRect(0, 0, 20, 100), bitmaps.on, bitmaps.off, 8, true, false, kVertical);
    meter->setMax(2.0f);
    meter->setValue(1.7f);
    meter->setMax(1.0f);
    ImageContext context;
    meter->draw(context.get());
    EXPECT_EQ(meter->getValue(), 1.0f);
    meter->forget();
}

TEST(VuMeterVyk, ConfigureDetectorRestartsAndForcesDecibelsOnStrips)
{
    Bitmaps bitmaps(20, 80, 20, 60);
    auto* led = new CVuMeterVyk(CRect(0, 0, 20, 80), bitmaps.on, bitmaps.off, 8, false, false, kVertical);
    auto* strip = new CVuMeterVyk(CRect(0, 0, 20, 80), bitmaps.on, bitmaps.off, 80, false, true, kVertical);
    led->configureDetector(20.0f, 10.0f, 500.0f, true, 2, false);
    strip->configureDetector(20.0f, 10.0f, 500.0f, true, 2, false);
    // With identical arguments the LED meter's detector keeps linear output and the strip meter's
    // switches to log output.
    EXPECT_FALSE(led->detector.logOutput);
    EXPECT_TRUE(strip->detector.logOutput);
    led->detector.process(1.0f);
    // Configuring again after a sample was processed restarts the envelope at 0.
    led->configureDetector(20.0f, 10.0f, 500.0f, true, 2, false);
    EXPECT_EQ(led->detector.envelope, 0.0f);
    led->forget();
    strip->forget();
}

TEST(VuMeterVyk, AbsurdDescriptionValuesDrawWithoutFault)
{
    // Every row of the on image differs, so a wrong cut or strip offset shows in the pixels.
    MeterImages images;
    // Builds a meter on the row-coloured images, optionally swaps in another frame height with a
    // frame count of 0, draws it into a 20 x 80 image and returns the raw pixels.
    const auto drawn = [&](int32_t leds, bool strip, double frameHeight, float value) {
        auto* meter =
            new CVuMeterVyk(CRect(0, 0, 20, 80), images.on, images.off, leds, false, strip, kVertical);
        meter->frameHeight = frameHeight;
        if (frameHeight != 65.0)
            meter->frameCount = 0.0;
        meter->setValue(value);
        meter->setOldValue(0.0f); // no fall-off from full scale: the drawn level is the value
        ImageContext context(20, 80);
        meter->draw(context.get());
        meter->forget();
        return context.pixels();
    };
    // An image nothing has drawn into, to show that each case below does draw.
    const std::string blank = ImageContext(20, 80).pixels();
    // No LEDs: the level cuts nothing, whatever it is (with LEDs it would).
    ASSERT_NE(drawn(8, false, 65.0, 0.0f), drawn(8, false, 65.0, 1.0f));
    for (const int32_t leds : {0, -5})
    {
        // Both counts still draw the on image, unlike blank, yet ignore the level.
        EXPECT_NE(drawn(leds, false, 65.0, 0.0f), blank) << leds;
        EXPECT_EQ(drawn(leds, false, 65.0, 0.0f), drawn(leds, false, 65.0, 1.0f)) << leds;
    }
    // More LEDs than pixels: one LED per pixel.
    EXPECT_EQ(drawn(2147483647, false, 65.0, 0.5f), drawn(80, false, 65.0, 0.5f));
    // A strip with frames below one pixel, of no count or beyond any offset shows its first frame.
    const std::string firstFrame = drawn(0, true, 65.0, 0.0f);
    EXPECT_NE(firstFrame, blank);
    // The lambda pairs each of these heights with a frame count of 0.
    for (const double height : {0.0, 0.5, -3.0, 1e300})
        EXPECT_EQ(drawn(0, true, height, 0.5f), firstFrame) << height;
}

TEST(SliderVyk, TypeNamesAndCopies)
{
    auto* horizontal =
        new CHorizontalSliderVyk(CRect(0, 0, 100, 20), nullptr, 3, 0, 1, nullptr, nullptr, CPoint(), kRight);
    struct Case
    {
        const char* name;
        bool answer;
    };
    // Names are matched exactly and case-sensitively; the subclass answers to VSTGUI's base
    // classes but to neither CSlider nor CHorizontalSlider, nor to the vertical subclass.
    for (const Case c : {Case{"CHorizontalSliderVyk", true}, Case{"CControl", true}, Case{"CView", true},
                         Case{"CBaseObject", true}, Case{"CSlider", false}, Case{"CHorizontalSlider", false},
                         Case{"CVerticalSliderVyk", false}, Case{"chorizontalslidervyk", false}})
        EXPECT_EQ(horizontal->isTypeOf(c.name), c.answer) << c.name;

    auto* vertical = new CVerticalSliderVyk(CRect(0, 0, 20, 100), nullptr, 4, 0, 1, nullptr, nullptr,
                                            CPoint(2, 3), kBottom);
    vertical->setValue(0.3f);
    CView* copy = vertical->newCopy();
    // A copy of a copy keeps the subclass, value, tag, style and offset.
    CView* copyOfCopy = copy->newCopy();
    auto* asSlider = dynamic_cast<CVerticalSliderVyk*>(copyOfCopy);
    ASSERT_NE(asSlider, nullptr);
    EXPECT_TRUE(copyOfCopy->isTypeOf("CVerticalSliderVyk"));
    EXPECT_FALSE(copyOfCopy->isTypeOf("CSlider"));
    EXPECT_EQ(asSlider->getValue(), 0.3f);
    EXPECT_EQ(asSlider->getTag(), 4);
    EXPECT_EQ(asSlider->getStyle(), vertical->getStyle());
    EXPECT_EQ(asSlider->getOffset(), CPoint(2, 3));
    // Each of the four is a separate object with its own reference to give back.
    for (CView* v : {static_cast<CView*>(horizontal), static_cast<CView*>(vertical), copy, copyOfCopy})
        v->forget();
}
