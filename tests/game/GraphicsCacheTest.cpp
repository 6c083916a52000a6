/*
 * Checks that the game's static map of graphics gives back the same object for a key it already
 * holds, for sprite atlases and single pictures alike. Each test loads through GraphicsCache,
 * clears the engine's own bitmap cache as a state switch would, then loads again and compares
 * identities. Failed loads must return null and leave no entry behind. A last, separate test pins
 * the starting colour in Reg.
 */
#include "game/GraphicsCache.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/graphics/frames/QdrAtlasFrames.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "game/Reg.h"
#include "tests/support/GraphicsFixture.h"

#include <gtest/gtest.h>

namespace {

class GraphicsCacheTest : public GraphicsFixture {
protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        // The map is static and outlives a test, so each one starts from null, the state before a
        // first load.
        GraphicsCache::graphics = nullptr;
    }
    void TearDown() override {
        // The map's references are dropped while the engine's fixture is still up.
        GraphicsCache::graphics = nullptr;
        GraphicsFixture::TearDown();
    }
};

TEST_F(GraphicsCacheTest, EachAtlasIsParsedOnceAndSurvivesAStateSwitch) {
    EXPECT_EQ(GraphicsCache::graphics, nullptr);
    qdr::Ref<QdrGraphic> head =
        GraphicsCache::loadGraphicFromAtlas("head", "assets/images/head.png", "assets/images/head.xml");
    ASSERT_NE(head, nullptr);
    ASSERT_NE(GraphicsCache::graphics, nullptr);
    EXPECT_TRUE(head->persist);
    EXPECT_FALSE(head->get_destroyOnNoUse());
    qdr::Ref<QdrAtlasFrames> frames = head->get_atlasFrames();
    ASSERT_NE(frames, nullptr);
    EXPECT_NE(frames->getByName("head_GREEN.png"), nullptr);

    // A present key reads nothing, whatever paths come with it.
    EXPECT_EQ(GraphicsCache::loadGraphicFromAtlas("head", "missing.png", "missing.xml"), head);
    // Another key on the same files shares the cached image and its frames.
    qdr::Ref<QdrGraphic> again =
        GraphicsCache::loadGraphicFromAtlas("head2", "assets/images/head.png", "assets/images/head.xml");
    EXPECT_EQ(again, head);
    EXPECT_EQ(again->get_atlasFrames(), frames);

    // What a state switch does to the engine's cache leaves these in place.
    QdrG::bitmap->clearCache();
    EXPECT_NE(head->bitmap, nullptr);
    EXPECT_EQ(head->get_atlasFrames(), frames);
    EXPECT_EQ(GraphicsCache::loadGraphicFromAtlas("head", "", ""), head);

    // Unlike the null of a fresh start, init leaves a map that exists but has no entries.
    GraphicsCache::init();
    EXPECT_TRUE(GraphicsCache::graphics->empty());
}

TEST_F(GraphicsCacheTest, AMissingAtlasGivesNullAndStoresNothing) {
    EXPECT_EQ(
        GraphicsCache::loadGraphicFromAtlas("ghost", "assets/images/none.png", "assets/images/none.xml"),
        nullptr);
    // The image exists here, so the failure comes from the frame description alone.
    EXPECT_EQ(GraphicsCache::loadGraphicFromAtlas("bad", "assets/images/head.png", "<TextureAtlas"), nullptr);
    // Reading the count needs a map, so even a failed load must have created one.
    EXPECT_EQ(GraphicsCache::graphics->count("ghost"), 0u);
    EXPECT_EQ(GraphicsCache::graphics->count("bad"), 0u);
}

// The play state's pictures: a retry takes the very bitmap decoded for the first state.
TEST_F(GraphicsCacheTest, EachPictureIsKeptAcrossStateSwitchesAndAMissingOneStoresNothing) {
    qdr::Ref<QdrGraphic> cone = GraphicsCache::loadGraphic("assets/images/strobe_blue.png");
    ASSERT_NE(cone, nullptr);
    ASSERT_NE(cone->bitmap, nullptr);
    EXPECT_EQ(cone->bitmap->get_width(), 3178);
    EXPECT_TRUE(cone->persist);
    EXPECT_FALSE(cone->get_destroyOnNoUse());
    // Comparing graphics alone would miss a second decode into the same object; the bitmap's
    // address reveals it.
    const platform::BitmapData* decoded = cone->bitmap.get();
    QdrG::bitmap->clearCache();
    EXPECT_EQ(GraphicsCache::loadGraphic("assets/images/strobe_blue.png"), cone);
    EXPECT_EQ(QdrG::bitmap->add(QdrGraphicAsset(std::string("assets/images/strobe_blue.png"))), cone)
        << "the engine's cache keeps it too";
    EXPECT_EQ(cone->bitmap.get(), decoded);

    EXPECT_EQ(GraphicsCache::loadGraphic("assets/images/none.png"), nullptr);
    EXPECT_EQ(GraphicsCache::graphics->count("assets/images/none.png"), 0u);
}

TEST(Reg, StartsOnTheFirstOfFourColours) {
    // Play changes this static index, and MainStateFixture puts it back to 0, which selects
    // ORANGE.
    EXPECT_EQ(Reg::djColorID, 0);
    EXPECT_EQ(Reg::djColors, (std::vector<std::string>{"ORANGE", "BLUE", "GREEN", "YELLOW"}));
}

} // namespace
