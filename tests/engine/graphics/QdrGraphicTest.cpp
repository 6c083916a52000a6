/*
 * Tests how a graphic is created from a rectangle, asset id, bitmap, bitmap class or frame, and
 * how it later leaves the shared cache in QdrG::bitmap. The string key ties these together:
 * creation looks it up first, a hit returns the same object, and removal goes through it again.
 * Later cases drive use counts, frame collections and dumping, then check what is left on objects
 * the test still holds. Exact keys and the cache size of 1 hold only when a test starts with an
 * empty cache.
 */
#include "engine/graphics/QdrGraphic.h"

#include "core/QdrClass.h"
#include "engine/graphics/frames/QdrImageFrame.h"
#include "engine/graphics/frames/QdrTileFrames.h"
#include "engine/math/QdrPoint.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "platform/display/Tilesheet.h"
#include "tests/support/GraphicsFixture.h"

namespace {

using Graphic = GraphicsFixture;

// Opaque red as ARGB, kept unsigned because 0xFFFF0000 does not fit a signed 32-bit int; callers
// convert it where pixels are signed.
constexpr std::uint32_t kRed = 0xFFFF0000;

// A bitmap class: its instance, made with (0, 0), is a 3 x 2 red bitmap.
class RedImage : public platform::BitmapData {
public:
    // The size arguments are ignored, so a 3 x 2 result proves the pixels came from this class.
    void construct(int /*w*/ = 0, int /*h*/ = 0) {
        platform::BitmapData::construct(3, 2, true, static_cast<std::int32_t>(kRed));
    }
    const QdrClass* get_qdrClass() const override { return QdrClass::of<RedImage>(); }
};

} // namespace

TEST_F(Graphic, RectanglesAreCachedUnderSizeAndSignedColour) {
    qdr::Ref<QdrGraphic> a = QdrGraphic::fromRectangle(16, 16, argb(0xFFFFFFFF));
    // 0xFFFFFFFF read as a signed 32-bit integer is -1, hence the end of the key.
    EXPECT_EQ(a->key, "16x16:-1");
    EXPECT_EQ(QdrGraphic::fromRectangle(16, 16, argb(0xFFFFFFFF)), a);
    qdr::Ref<QdrGraphic> u = QdrGraphic::fromRectangle(16, 16, argb(0xFFFFFFFF), true);
    EXPECT_NE(u, a);
    // Not colour -11: the base key "16x16:-1" is taken, so a unique request appends the number 1
    // to it.
    EXPECT_EQ(u->key, "16x16:-11");
    EXPECT_FALSE(u->unique) << "a rectangle's new bitmap is not a copy";
    EXPECT_EQ(u->width, 16);
}

TEST_F(Graphic, AssetsAreCachedUnderTheirIdAndCanBeFetchedAgain) {
    qdr::Ref<QdrGraphic> g = QdrGraphic::fromAssetKey("assets/images/arrows.png");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->key, "assets/images/arrows.png");
    EXPECT_EQ(g->assetsKey, "assets/images/arrows.png");
    EXPECT_EQ(g->width, 194);
    EXPECT_EQ(g->height, 291);
    EXPECT_TRUE(g->get_canBeDumped());
    EXPECT_EQ(QdrGraphic::fromAssetKey("assets/images/arrows.png"), g);
    EXPECT_EQ(QdrGraphic::fromAssetKey("assets/images/nothing.png"), nullptr);
    EXPECT_EQ(QdrGraphic::fromAssetKey("assets/images/nothing.png", false, std::nullopt, false), nullptr);
    // Only the arrows graphic is counted, so the two failed lookups left no entry behind.
    EXPECT_EQ(cacheSize(), 1U);

    // Reloading replaces the pixels from the origin; the tile sheet follows the new bitmap.
    const qdr::Ref<platform::Tilesheet>& sheet = g->get_tilesheet();
    EXPECT_EQ(g->get_tilesheet(), sheet) << "made once";
    // Holding the old bitmap keeps it alive, so the comparison after the reload is between two
    // live objects.
    qdr::Ref<platform::BitmapData> before = g->bitmap;
    g->onAssetsReload();
    EXPECT_NE(g->bitmap, before);
    EXPECT_EQ(g->get_tilesheet()->get_bitmapData(), g->bitmap);
}

TEST_F(Graphic, BitmapsAndCopiesKeepTheirOrigin) {
    qdr::Ref<QdrGraphic> asset = QdrGraphic::fromAssetKey("assets/images/hand.png");
    ASSERT_TRUE(asset);
    EXPECT_EQ(QdrGraphic::fromBitmapData(asset->bitmap), asset)
        << "an already cached bitmap gives its graphic";

    qdr::Ref<QdrGraphic> copy = QdrGraphic::fromBitmapData(asset->bitmap, true);
    EXPECT_EQ(copy->key, "assets/images/hand.png1");
    EXPECT_NE(copy->bitmap, asset->bitmap);
    EXPECT_EQ(read(*copy->bitmap), read(*asset->bitmap));
    EXPECT_EQ(copy->assetsKey, asset->assetsKey);
    EXPECT_TRUE(copy->unique);
    // The copy kept its asset id, so it can fetch pixels again, and they arrive in a bitmap other
    // than the cached one.
    qdr::Ref<platform::BitmapData> fresh = copy->getBitmapFromSystem();
    EXPECT_NE(fresh, asset->bitmap);

    EXPECT_EQ(QdrGraphic::fromGraphic(asset), asset);
    qdr::Ref<QdrGraphic> second = QdrGraphic::fromGraphic(asset, true);
    // The suffix 1 already belongs to the copy above, so the search for a free key moves on to 2.
    EXPECT_EQ(second->key, "assets/images/hand.png2");
    EXPECT_TRUE(second->unique);
    EXPECT_EQ(second->assetsKey, asset->assetsKey);
    EXPECT_EQ(QdrG::bitmap->get(*second->key), second);

    auto bitmap = qdr::make<platform::BitmapData>(2, 2, true, 0);
    // The last argument turns caching off: the given key is dropped and unique stays false, yet
    // the pixels are still copied.
    qdr::Ref<QdrGraphic> loose = QdrGraphic::fromBitmapData(bitmap, true, std::string("ignored"), false);
    EXPECT_FALSE(loose->key.has_value());
    EXPECT_FALSE(loose->unique);
    EXPECT_NE(loose->bitmap, bitmap) << "still a copy";
    EXPECT_FALSE(QdrG::bitmap->checkCache("ignored"));

    // The loose graphic holds a copy, so this bitmap is not cached yet; with no key given, one is
    // generated from "pixels".
    qdr::Ref<QdrGraphic> fresh2 = QdrGraphic::fromBitmapData(bitmap);
    EXPECT_EQ(fresh2->key, "pixels");
    EXPECT_EQ(fresh2->bitmap, bitmap);
}

TEST_F(Graphic, BitmapClassesAreKeyedByTheirName) {
    const QdrClass& cls = QdrClass::define<RedImage>("tests.RedImage");
    qdr::Ref<QdrGraphic> g = QdrGraphic::fromClass(&cls);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->key, "tests.RedImage");
    EXPECT_EQ(g->assetsClass, &cls);
    // (2, 1) is the last pixel of a 3 x 2 bitmap, so the fill reached the far corner.
    EXPECT_EQ(g->bitmap->getPixel32(2, 1), argb(kRed));
    EXPECT_EQ(QdrGraphic::fromClass(&cls), g);
    // Spoils one pixel so that a true reload can be told from keeping the old bitmap.
    g->bitmap->setPixel32(0, 0, 0);
    g->undump();
    EXPECT_EQ(g->bitmap->getPixel32(0, 0), argb(kRed)) << "pixels come back from the class";
}

TEST_F(Graphic, UseCountsRemoveOnlyWhatMayGo) {
    qdr::Ref<QdrGraphic> persistent = QdrGraphic::fromRectangle(1, 1, 0);
    persistent->persist = true;
    persistent->set_useCount(0);
    EXPECT_TRUE(QdrG::bitmap->checkCache("1x1:0"));

    qdr::Ref<QdrGraphic> flagged = QdrGraphic::fromRectangle(2, 1, 0);
    flagged->set_destroyOnNoUse(false);
    flagged->set_useCount(0);
    EXPECT_TRUE(QdrG::bitmap->checkCache("2x1:0"));
    // The setter checks the count again: it is already 0, so no further count change is needed to
    // trigger removal.
    flagged->set_destroyOnNoUse(true);
    EXPECT_FALSE(QdrG::bitmap->checkCache("2x1:0")) << "turning the flag on with no users removes it";
    EXPECT_TRUE(flagged->get_isDestroyed());

    qdr::Ref<QdrGraphic> plain = QdrGraphic::fromRectangle(3, 1, 0);
    plain->set_useCount(2);
    plain->set_useCount(1);
    EXPECT_TRUE(QdrG::bitmap->checkCache("3x1:0"));
    // The count goes from 1 to -1 and is stored unclamped; anything at or below zero must count as
    // unused.
    plain->set_useCount(-1);
    EXPECT_EQ(plain->get_useCount(), -1);
    EXPECT_FALSE(QdrG::bitmap->checkCache("3x1:0"));
    EXPECT_TRUE(plain->bitmap->isDisposed());
    EXPECT_EQ(plain->width, 3) << "the size stays after destroy";

    // Without a key nothing is found to remove: its owner destroys it.
    auto loose = qdr::make<QdrGraphic>(std::nullopt, qdr::make<platform::BitmapData>(1, 1, true, 0));
    loose->set_useCount(0);
    EXPECT_FALSE(loose->get_isDestroyed());
}

TEST_F(Graphic, CollectionsAreFiledByTypeAndDestroyedWithTheGraphic) {
    qdr::Ref<QdrGraphic> g = QdrGraphic::fromRectangle(64, 32, 0);
    // Asking for a type creates its empty list, and the second call must find that entry instead
    // of adding another.
    EXPECT_TRUE(g->getFramesCollections(QdrFrameCollectionType::USER("a")).empty());
    EXPECT_TRUE(g->getFramesCollections(QdrFrameCollectionType::USER("a")).empty());
    ASSERT_EQ(g->frameCollectionTypes.size(), 1U) << "made once";

    auto untyped = qdr::make<QdrFramesCollection>(g.get());
    EXPECT_EQ(g->frameCollectionTypes.size(), 1U) << "a collection without a type is not filed";

    qdr::Ref<QdrImageFrame> image = g->get_imageFrame();
    ASSERT_TRUE(image);
    EXPECT_EQ(g->get_imageFrame(), image);
    qdr::Ref<QdrFrame> whole = image->get_frame();
    EXPECT_EQ(whole->frame->width, 64);
    // 64 x 32 cut into 16 x 16 gives 4 x 2 tiles.
    qdr::Ref<QdrTileFrames> tiles = QdrTileFrames::fromGraphic(g, QdrPoint::get(16, 16));
    ASSERT_TRUE(tiles);
    qdr::Ref<QdrFrame> tile = tiles->getByIndex(0);

    auto size = QdrPoint::get(5, 6);
    qdr::Ref<QdrFrame> empty = g->getEmptyFrame(*size);
    EXPECT_EQ(empty->type, QdrFrameType::EMPTY);
    EXPECT_EQ(empty->sourceSize->get_x(), 5);

    // Removal also destroys the graphic and its collections. The references taken above keep the
    // frames alive, so their cleared links can be inspected.
    QdrG::bitmap->remove(g.get());
    EXPECT_FALSE(g->key.has_value());
    EXPECT_TRUE(g->bitmap->isDisposed());
    EXPECT_TRUE(g->frameCollections.empty());
    EXPECT_EQ(image->parent, nullptr);
    EXPECT_TRUE(image->frames.empty());
    EXPECT_EQ(whole->parent, nullptr);
    EXPECT_FALSE(whole->frame);
    EXPECT_EQ(tile->parent, nullptr);
    // The graphic is already torn down, so destroying it again must do no harm.
    g->destroy();
}

TEST_F(Graphic, DumpingNeedsAnOriginAndTileRendering) {
    qdr::Ref<QdrGraphic> rect = QdrGraphic::fromRectangle(2, 2, 0);
    rect->dump();
    EXPECT_FALSE(rect->isDumped) << "no origin to fetch the pixels from";
    // Sets the flag by hand, since dump refused; undump must then clear it while keeping the only
    // pixels there are.
    rect->isDumped = true;
    qdr::Ref<platform::BitmapData> kept = rect->bitmap;
    rect->undump();
    EXPECT_EQ(rect->bitmap, kept);
    EXPECT_FALSE(rect->isDumped);

    qdr::Ref<QdrGraphic> asset = QdrGraphic::fromAssetKey("assets/images/hand.png");
    qdr::Ref<platform::BitmapData> before = asset->bitmap;
    asset->onContext();
    EXPECT_EQ(asset->bitmap, before) << "not dumped: nothing to do";
    asset->dump();
    EXPECT_TRUE(asset->isDumped);
    // For a dumped graphic, a new context replaces the bitmap from its origin and leaves it dumped
    // again.
    asset->onContext();
    EXPECT_TRUE(asset->isDumped);
    EXPECT_NE(asset->bitmap, before);
    // Switched off last, because the dump above needs tile rendering on; now even a graphic with
    // an origin refuses.
    QdrG::renderTile = false;
    qdr::Ref<QdrGraphic> other = QdrGraphic::fromAssetKey("assets/images/head.png");
    other->dump();
    EXPECT_FALSE(other->isDumped);
}

TEST_F(Graphic, FramesBecomeGraphicsOfTheirOwn) {
    auto sheet = qdr::make<platform::BitmapData>(32, 16, true, 0);
    // Only the right half is red, so tile 1, at x 16, differs from the transparent tile 0.
    sheet->fillRect(platform::Rectangle(16, 0, 16, 16), argb(kRed));
    qdr::Ref<QdrGraphic> g = QdrGraphic::fromBitmapData(sheet, false, std::string("sheet"));
    qdr::Ref<QdrTileFrames> tiles = QdrTileFrames::fromGraphic(g, QdrPoint::get(16, 16));
    ASSERT_TRUE(tiles);
    qdr::Ref<QdrFrame> second = tiles->getByIndex(1);
    qdr::Ref<QdrGraphic> picture = QdrGraphic::fromFrame(second);
    ASSERT_TRUE(picture);
    // The frame has no name, so its rectangle stands in for one after the parent's key.
    EXPECT_EQ(picture->key, "sheet:(x: 16 | y: 0 | w: 16 | h: 16)");
    EXPECT_EQ(picture->width, 16);
    EXPECT_EQ(picture->bitmap->getPixel32(0, 0), argb(kRed));
    EXPECT_EQ(QdrGraphic::fromFrame(second), picture);
    EXPECT_FALSE(picture->get_imageFrame()->get_frame()->name.has_value());

    // With a name the key would be "sheet:named", but caching is off, so the graphic gets no key.
    second->name = "named";
    qdr::Ref<QdrGraphic> named = QdrGraphic::fromFrame(second, false, std::nullopt, false);
    EXPECT_FALSE(named->key.has_value()) << "without caching";
    EXPECT_FALSE(QdrG::bitmap->checkCache("sheet:named"));
    // A whole collection needs no new picture: its parent graphic is returned.
    EXPECT_EQ(QdrGraphic::fromFrames(tiles), g);
}
