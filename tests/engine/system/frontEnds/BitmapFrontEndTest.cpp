/*
 * Checks the bitmap cache behind QdrG::bitmap: how keys are formed, what add() accepts and which
 * graphics outlive which clean-up. A graphic sits under a string key, and its use count, persist
 * and destroyOnNoUse decide when it may go. Clean-up widens in steps: clearUnused() respects all
 * three, clearCache() ignores destroyOnNoUse, and reset() takes everything. The tests hold
 * references to graphics beyond their removal, so they can inspect what destruction did to them.
 */
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/graphics/frames/QdrImageFrame.h"
#include "engine/math/QdrPoint.h"
#include "engine/math/QdrRect.h"
#include "tests/support/GraphicsFixture.h"

#include <optional>
#include <string>

namespace {

using Cache = GraphicsFixture;

// Counts how often it is destroyed.
class CountingGraphic : public QdrGraphic {
public:
    // Counts first and then runs the real clean-up, so the cache deals with a graphic that behaves
    // as usual.
    void destroy() override {
        ++destroys;
        QdrGraphic::destroy();
    }
    int destroys = 0;
};

// The returned reference keeps the object alive after the cache lets go of it; without it the
// count could not be read.
qdr::Ref<CountingGraphic> counted(const std::string& key) {
    auto g = qdr::make<CountingGraphic>(key, qdr::make<platform::BitmapData>(2, 2, true, 0));
    QdrG::bitmap->addGraphic(g);
    return g;
}

// Stores a small bitmap under exactly this key, with unique set to false. Callers may ignore the
// result, since the cache itself holds the graphic.
qdr::Ref<QdrGraphic> cachedUnder(const std::string& key) {
    return QdrG::bitmap->add(qdr::make<platform::BitmapData>(1, 1, true, 0), false, key);
}

} // namespace

TEST_F(Cache, UniqueKeysShareOneCounterThatIsNeverSetBack) {
    qdr::BitmapFrontEnd& fe = *QdrG::bitmap;
    EXPECT_EQ(fe.getUniqueKey(), "pixels");
    EXPECT_EQ(fe.getUniqueKey(), "pixels") << "nothing is cached under it yet";
    // The counter moves only when the wanted key is taken. The free "pixels" comes back unchanged,
    // then each newly occupied key forces the next number.
    for (const char* expected : {"pixels", "pixels1", "pixels2"}) {
        std::string k = fe.getUniqueKey();
        EXPECT_EQ(k, expected);
        cachedUnder(k);
    }
    cachedUnder("text");
    // The counter is shared between base names: it stood at 2 after "pixels2", so the next clash
    // gives "text3" although "text1" is free.
    EXPECT_EQ(fe.getUniqueKey("text"), "text3");
    fe.reset();
    cachedUnder("text");
    EXPECT_EQ(fe.getUniqueKey("text"), "text4") << "reset keeps the counter";
}

TEST_F(Cache, GenerateKey) {
    qdr::BitmapFrontEnd& fe = *QdrG::bitmap;
    cachedUnder("a");
    EXPECT_EQ(fe.generateKey("a", std::nullopt), "a") << "a cached key is returned as it stands";
    // The second key, when given, wins over the first.
    EXPECT_EQ(fe.generateKey("a", "b"), "b");
    EXPECT_EQ(fe.generateKey("free", std::nullopt, true), "free");
    // Asking for a unique key changes the result just when the key is taken, as the free one above
    // shows.
    EXPECT_EQ(fe.generateKey("a", std::nullopt, true), "a1");
    EXPECT_EQ(fe.generateKey(std::nullopt, std::nullopt), "pixels");
}

TEST_F(Cache, KeyWithSpacesAndBorders) {
    qdr::BitmapFrontEnd& fe = *QdrG::bitmap;
    auto size = QdrPoint::get(16, 16);
    auto spacing = QdrPoint::get(0, 0);
    auto border = QdrPoint::get(1, 2);
    auto region = QdrRect::get(1.5, 0, 8, 8);
    // Parts passed as null are left out, but a spacing of zero is written, so it remains part of
    // the key.
    EXPECT_EQ(fe.getKeyWithSpacesAndBorders("tiles.png", size.get(), spacing.get()),
              "tiles.png_FrameSize:16_16_Spaces:0_0");
    EXPECT_EQ(fe.getKeyWithSpacesAndBorders("k", nullptr, nullptr, nullptr, region.get()),
              "k_Region:1.5_0_8_8");
    // The order of the parts is fixed: region, frame size with spacing, then border. Changing it
    // would make stored keys miss. Whole numbers carry no decimals, while 1.5 keeps its own.
    EXPECT_EQ(fe.getKeyWithSpacesAndBorders("k", size.get(), spacing.get(), border.get(), region.get()),
              "k_Region:1.5_0_8_8_FrameSize:16_16_Spaces:0_0_Border:1_2");
    EXPECT_EQ(fe.getKeyWithSpacesAndBorders("k"), "k");
}

TEST_F(Cache, SweepsKeepWhatIsPersistentOrInUse) {
    qdr::BitmapFrontEnd& fe = *QdrG::bitmap;
    qdr::Ref<QdrGraphic> persistent = cachedUnder("persistent");
    persistent->persist = true;
    qdr::Ref<QdrGraphic> used = cachedUnder("used");
    used->set_useCount(1);
    qdr::Ref<QdrGraphic> kept = cachedUnder("keptByFlag");
    kept->set_destroyOnNoUse(false);
    qdr::Ref<QdrGraphic> negative = cachedUnder("negative");
    // Switched off before the count is set, because assigning a use count can itself destroy a
    // graphic that has this flag on.
    negative->set_destroyOnNoUse(false);
    negative->set_useCount(-1);
    cachedUnder("plain");

    fe.removeIfNoUse(negative.get());
    EXPECT_TRUE(fe.checkCache("negative")) << "only a count of exactly 0 counts for removeIfNoUse";
    // Of the five graphics just "plain" goes: it is neither persistent nor in use, and its flag
    // allows removal.
    fe.clearUnused();
    EXPECT_TRUE(fe.checkCache("keptByFlag"));
    EXPECT_TRUE(fe.checkCache("negative"));
    EXPECT_FALSE(fe.checkCache("plain"));

    fe.clearCache();
    EXPECT_TRUE(fe.checkCache("persistent"));
    EXPECT_TRUE(fe.checkCache("used"));
    EXPECT_FALSE(fe.checkCache("keptByFlag")) << "clearCache ignores destroyOnNoUse";
    EXPECT_FALSE(fe.checkCache("negative"));
    EXPECT_TRUE(kept->get_isDestroyed());
    // The destroyed graphic still points to its bitmap, but the pixels have been released.
    EXPECT_TRUE(kept->bitmap->isDisposed());

    fe.reset();
    // Neither persist nor a use count of 1 protects a graphic from reset().
    EXPECT_EQ(cacheSize(), 0U);
    EXPECT_TRUE(persistent->get_isDestroyed());
    EXPECT_FALSE(persistent->key.has_value());
}

TEST_F(Cache, RemovalDestroysExactlyOnceAndOnlyTheCachedGraphic) {
    qdr::BitmapFrontEnd& fe = *QdrG::bitmap;
    // An unknown key, no key and no graphic are each accepted without effect.
    fe.removeByKey("missing");
    fe.removeByKey(std::nullopt);
    fe.remove(nullptr);

    qdr::Ref<CountingGraphic> g = counted("g");
    // Assigning a count of 0 is enough to take the graphic out of the cache and destroy it.
    g->set_useCount(0);
    EXPECT_EQ(g->destroys, 1);
    EXPECT_FALSE(fe.checkCache("g"));
    // Later changes to the count are stored but must not start a second destruction, nor may the
    // sweeps that follow.
    g->set_useCount(-1);
    fe.clearCache();
    fe.reset();
    EXPECT_EQ(g->destroys, 1);
    EXPECT_EQ(g->get_useCount(), -1);

    // An older graphic displaced from its key must not take the live one with it.
    qdr::Ref<CountingGraphic> old = counted("shared");
    qdr::Ref<CountingGraphic> live = counted("shared");
    // Both graphics carry the key "shared", but the cache now holds live. Removal compares the
    // object as well as the key, so old's count of 0 destroys neither of them.
    old->set_useCount(0);
    EXPECT_EQ(fe.get("shared"), live);
    EXPECT_EQ(live->destroys, 0);
    EXPECT_EQ(old->destroys, 0);
}

TEST_F(Cache, AddDispatchesOnTheSourceKind) {
    qdr::BitmapFrontEnd& fe = *QdrG::bitmap;
    auto loose = qdr::make<QdrGraphic>(std::nullopt, qdr::make<platform::BitmapData>(1, 1, true, 0));
    EXPECT_EQ(fe.add(loose), loose) << "a graphic without unique is returned as it is, cached or not";
    // A file that cannot be loaded gives null and leaves no empty entry under its path.
    EXPECT_EQ(fe.add(std::string("assets/images/missing.png")), nullptr);
    EXPECT_EQ(cacheSize(), 0U);
    // Typed empty references pick the overload for each source kind, which a bare nullptr would
    // not.
    EXPECT_EQ(fe.add(qdr::Ref<QdrGraphic>()), nullptr);
    EXPECT_EQ(fe.add(qdr::Ref<platform::BitmapData>()), nullptr);

    qdr::Ref<QdrGraphic> arrows = fe.add(std::string("assets/images/arrows.png"));
    ASSERT_TRUE(arrows);
    EXPECT_EQ(arrows->key, "assets/images/arrows.png");
    EXPECT_EQ(fe.findKeyForBitmap(arrows->bitmap.get()), "assets/images/arrows.png");
    EXPECT_EQ(fe.findKeyForBitmap(arrows->bitmap->clone().get()), std::nullopt)
        << "identity, not equal pixels";

    qdr::Ref<QdrGraphic> box = fe.create(4, 2, argb(0xFF00FF00));
    // The key is the size followed by the colour as a signed 32-bit number: 0xFF00FF00 is
    // 4278255360, and minus 4294967296 that is -16711936.
    EXPECT_EQ(box->key, "4x2:-16711936");
    // (3, 1) is the last pixel of a 4 by 2 bitmap, so the fill reached the far corner.
    EXPECT_EQ(box->bitmap->getPixel32(3, 1), argb(0xFF00FF00));
}

TEST_F(Cache, WhitePixelIsPersistentAndRebuiltAfterReset) {
    qdr::BitmapFrontEnd& fe = *QdrG::bitmap;
    qdr::Ref<QdrFrame> white = fe.get_whitePixel();
    ASSERT_TRUE(white);
    EXPECT_EQ(fe.get_whitePixel(), white);
    ASSERT_NE(white->parent, nullptr);
    EXPECT_EQ(white->parent->key, "whitePixels");
    EXPECT_EQ(white->parent->bitmap->getPixel32(9, 9), argb(0xFFFFFFFF));
    EXPECT_EQ(white->frame->width, 10);
    fe.clearCache();
    EXPECT_TRUE(fe.checkCache("whitePixels"));

    fe.reset();
    // The front end must notice that its remembered frame has lost its graphic and build a new one
    // instead of handing out the old.
    EXPECT_EQ(white->parent, nullptr) << "the old frame went with its graphic";
    qdr::Ref<QdrFrame> again = fe.get_whitePixel();
    ASSERT_TRUE(again);
    // The old frame is still held by white, so a new one cannot reuse its address and be mistaken
    // for it.
    EXPECT_NE(again, white);
    ASSERT_NE(again->parent, nullptr);
    EXPECT_FALSE(again->parent->get_isDestroyed());
}

TEST_F(Cache, MaxTextureSizeIsPositive) {
    EXPECT_GT(QdrG::bitmap->get_maxTextureSize(), 0);
}
