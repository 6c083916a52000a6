/*
 * Loads a few of the engine's built-in assets through the program's real catalogue and checks the
 * decoded results. The fixture brings up resources, asset library and engine for each test and
 * takes them down again, so no state is carried over.
 */
#include "catalogue/DefaultAssetLibrary.h"
#include "engine/QdrG.h"
#include "engine/graphics/frames/QdrAtlasFrames.h"
#include "engine/graphics/frames/QdrFrame.h"
#include "engine/math/QdrRect.h"
#include "engine/system/QdrAssets.h"
#include "game/EmbeddedCatalogue.h"
#include "platform/assets/Assets.h"
#include "platform/media/Sound.h"

#include <gtest/gtest.h>

namespace {

// The engine's built-in assets through the program's own catalogue.
class EngineAssetsTest : public testing::Test {
protected:
    void SetUp() override {
        // The resources are registered before the library that serves them is installed, and the
        // engine starts last.
        qdr::EmbeddedCatalogue::registerResources();
        qdr::DefaultAssetLibrary::install();
        QdrG::staticInit();
    }
    void TearDown() override {
        // Taken down from the top: the engine first, then the asset cache, then the loader beneath
        // them.
        QdrG::shutdown();
        platform::Assets::shutdown();
        qdr::DefaultAssetLibrary::stopLoader();
    }
};

TEST_F(EngineAssetsTest, VirtualInputFramesAndEngineSounds) {
    qdr::Ref<QdrAtlasFrames> frames = QdrAssets::getVirtualInputFrames();
    ASSERT_NE(frames, nullptr);
    EXPECT_EQ(frames->get_numFrames(), 11);
    struct Want {
        const char* name;
        double x, y, w, h;
    };
    // Four of the 11 frames are sampled; each rectangle is x, y, width and height in the atlas
    // image.
    for (Want w : {Want{"base", 266, 46, 84, 84}, Want{"thumb", 266, 131, 52, 52}, Want{"a", 0, 0, 132, 45},
                   Want{"y", 133, 138, 132, 45}}) {
        SCOPED_TRACE(w.name);
        qdr::Ref<QdrFrame> f = frames->getByName(w.name);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->frame->x, w.x);
        EXPECT_EQ(f->frame->y, w.y);
        EXPECT_EQ(f->frame->width, w.w);
        EXPECT_EQ(f->frame->height, w.h);
    }
    // The name has no extension, although the catalogue's entry ends in .ogg.
    qdr::Ref<platform::Sound> jingle = QdrAssets::getSound("quadrillo/sounds/quadrillo");
    ASSERT_NE(jingle, nullptr);
    // The length is in milliseconds, so this is about 2.5 s.
    EXPECT_NEAR(jingle->get_length(), 2481.6, 0.1);
    EXPECT_NE(QdrAssets::getSound("quadrillo/sounds/beep"), nullptr);
}

} // namespace
