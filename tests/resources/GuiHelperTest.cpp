// The bitmap factories on the bundle's own images.
#include "framework/GuiHelper.h"
#include "vstgui/CBitmap.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh helper and record; SetUp points the resource folder at the bundle's
// images before any bitmap is asked for, and TearDown sets it back to an empty path so the folder
// does not carry over into tests outside this fixture.
class GuiHelperTest : public ::testing::Test
{
protected:
    void SetUp() override { zarn::toolkit::setResourceFolder(ZARN_RESOURCES_DIR); }
    void TearDown() override { zarn::toolkit::setResourceFolder(""); }

    CGuiHelper helper;
    GuiMessageRecord record;
};

// The reference count of 1 is the caller's own, so the single forget at the end releases the
// bitmap.
TEST_F(GuiHelperTest, LabelBackgroundIsFoundWhateverTheCaseOfItsName)
{
    VSTGUI::CBitmap* bitmap = helper.createBitmap(VSTGUI::CResourceDescription("labelBackground.png"));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->getWidth(), 60);
    EXPECT_EQ(bitmap->getHeight(), 20);
    EXPECT_EQ(bitmap->getNbReference(), 1);
    bitmap->forget();
}

// An unknown name yields a non-null bitmap that is not loaded, so a caller has to check isLoaded
// rather than test for null.
TEST_F(GuiHelperTest, AnUnknownNameStillGivesABitmap)
{
    VSTGUI::CBitmap* bitmap = helper.createBitmap(VSTGUI::CResourceDescription("nothing-here.png"));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_FALSE(bitmap->isLoaded());
    bitmap->forget();
}

// Three cases run in order on one record: an empty name gives null even with tiling on; tiling off
// gives a plain bitmap and ignores the offsets (the 99 in slot 0); tiling on gives a nine-part
// bitmap whose offsets 0 to 3 become left, top, right and bottom.
TEST_F(GuiHelperTest, BackgroundFromTheRecord)
{
    record.bitmapName = "";
    record.ninePartTiled = true;
    EXPECT_EQ(helper.createBackgroundBitmap(&record), nullptr);

    record.bitmapName = "dimknob45.png";
    record.ninePartTiled = false;
    record.ninePartOffsets[0] = 99.0;
    VSTGUI::CBitmap* plain = helper.createBackgroundBitmap(&record);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->isTypeOf("CNinePartTiledBitmap"));
    EXPECT_EQ(plain->getWidth(), 45);
    EXPECT_EQ(plain->getHeight(), 45 * 120);
    EXPECT_EQ(plain->getNbReference(), 1);
    plain->forget();

    record.ninePartTiled = true;
    const double offsets[4] = {150.0, 160.0, 150.0, 160.0};
    std::copy(offsets, offsets + 4, record.ninePartOffsets);
    VSTGUI::CBitmap* tiled = helper.createBackgroundBitmap(&record);
    ASSERT_NE(tiled, nullptr);
    ASSERT_TRUE(tiled->isTypeOf("CNinePartTiledBitmap"));
    const auto& parts = static_cast<VSTGUI::CNinePartTiledBitmap*>(tiled)->getPartOffsets();
    EXPECT_EQ(parts.left, 150.0);
    EXPECT_EQ(parts.top, 160.0);
    EXPECT_EQ(parts.right, 150.0);
    EXPECT_EQ(parts.bottom, 160.0);
    tiled->forget();
}

} // namespace
