// The run-time atlas packer: the tree it builds, how it grows, the pixels it copies, the frames it hands
// out and the LibGDX text it writes (read back through the LibGDX reader).
#include "engine/graphics/atlas/QdrAtlas.h"

#include "engine/QdrG.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/graphics/atlas/QdrNode.h"
#include "engine/graphics/frames/QdrAtlasFrames.h"
#include "engine/graphics/frames/QdrFrame.h"
#include "engine/graphics/frames/QdrImageFrame.h"
#include "engine/graphics/frames/QdrTileFrames.h"
#include "engine/math/QdrPoint.h"
#include "engine/math/QdrRect.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/system/frontEnds/SignalFrontEnd.h"
#include "tests/support/GraphicsFixture.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

struct Box {
    int x, y, w, h;
    bool operator==(const Box&) const = default;
};

void PrintTo(const Box& b, std::ostream* os) {
    *os << "(" << b.x << ", " << b.y << ", " << b.w << ", " << b.h << ")";
}

class QdrAtlasTest : public GraphicsFixture {
protected:
    static qdr::Ref<platform::BitmapData> solid(int w, int h, std::uint32_t argb = 0xFF336699u) {
        return qdr::make<platform::BitmapData>(w, h, true, static_cast<std::int32_t>(argb));
    }
    // Every pixel different, so any misplaced or turned copy shows.
    static qdr::Ref<platform::BitmapData> noise(int w, int h, std::mt19937& rng) {
        auto b = qdr::make<platform::BitmapData>(w, h, true, 0);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                b->setPixel32(x, y, static_cast<std::int32_t>(0xFF000000u | (rng() & 0xFFFFFFu)));
            }
        }
        return b;
    }
    static Box box(const QdrNode& n) { return {n.get_x(), n.get_y(), n.get_width(), n.get_height()}; }
    static Box box(const QdrRect& r) {
        return {static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width),
                static_cast<int>(r.height)};
    }
    // The region (x, y, w, h) of `b`, row by row.
    static std::vector<std::uint32_t> region(const platform::BitmapData& b, const Box& r) {
        std::vector<std::uint32_t> out;
        for (int y = r.y; y < r.y + r.h; ++y) {
            for (int x = r.x; x < r.x + r.w; ++x) {
                out.push_back(static_cast<std::uint32_t>(b.getPixel32(x, y)));
            }
        }
        return out;
    }
    static bool overlap(const Box& a, const Box& b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    }
};

TEST_F(QdrAtlasTest, FirstImageSplitsTheMinimumRootIntoARowAndTheRest) {
    qdr::Ref<QdrAtlas> atlas = qdr::make<QdrAtlas>("first");
    EXPECT_EQ(atlas->get_width(), 128);
    EXPECT_EQ(atlas->get_height(), 128);
    EXPECT_FALSE(atlas->bitmapData);
    EXPECT_FALSE(atlas->get_graphic()); // nothing to make a graphic of yet
    EXPECT_FALSE(atlas->getAtlasFrames());

    qdr::Ref<QdrNode> leaf = atlas->addNode(solid(100, 50), std::string("a"));
    ASSERT_TRUE(leaf);
    const QdrNode& root = *atlas->root;
    ASSERT_TRUE(root.left && root.right && root.left->left && root.left->right);
    const struct {
        const char* what;
        Box got;
        Box want;
    } cases[] = {
        {"root", box(root), {0, 0, 128, 128}},
        {"row", box(*root.left), {0, 0, 128, 51}},
        {"image leaf", box(*root.left->left), {0, 0, 101, 51}},
        {"free leaf beside", box(*root.left->right), {101, 0, 27, 51}},
        {"free row below", box(*root.right), {0, 51, 128, 77}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.got, c.want);
    }
    EXPECT_EQ(root.left->left, leaf);
    EXPECT_TRUE(leaf->filled);
    EXPECT_EQ(leaf->key, "a");
    EXPECT_TRUE(root.right->get_isEmpty());
    EXPECT_EQ(atlas->getNode("a"), leaf);
    EXPECT_TRUE(atlas->hasNodeWithName("a"));
    ASSERT_TRUE(atlas->bitmapData);
    EXPECT_EQ(atlas->bitmapData->get_width(), 128);
    EXPECT_EQ(atlas->bitmapData->get_height(), 128);
    EXPECT_EQ(static_cast<std::uint32_t>(atlas->bitmapData->getPixel32(99, 49)), 0xFF336699u);
    EXPECT_EQ(atlas->bitmapData->getPixel32(100, 49), 0); // the border stays empty
    EXPECT_EQ(atlas->bitmapData->getPixel32(99, 50), 0);

    qdr::Ref<QdrAtlasFrames> frames = atlas->getAtlasFrames();
    ASSERT_TRUE(frames);
    ASSERT_TRUE(frames->getByName("a"));
    EXPECT_EQ(box(*frames->getByName("a")->frame), (Box{0, 0, 100, 50}));
    EXPECT_EQ(atlas->get_graphic()->key, std::optional<std::string>("first"));
    EXPECT_EQ(QdrG::bitmap->get("first"), atlas->get_graphic());
}

TEST_F(QdrAtlasTest, NextPowerOfTwo) {
    const struct {
        double in;
        std::int32_t out;
    } cases[] = {{0, 1}, {1, 1}, {-5, 1}, {2, 2}, {3, 4}, {129, 256}, {1024, 1024}, {1025, 2048}, {7.9, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(QdrAtlas::getNextPowerOfTwo(c.in), c.out);
    }
}

TEST_F(QdrAtlasTest, SizesLimitsAndRefusals) {
    // Power-of-two sizes round the first root up.
    qdr::Ref<QdrAtlas> pot = qdr::make<QdrAtlas>("pot", true);
    ASSERT_TRUE(pot->addNode(solid(200, 100), std::string("a")));
    EXPECT_EQ(pot->get_width(), 256);
    EXPECT_EQ(pot->get_height(), 128);

    qdr::Ref<QdrAtlas> atlas = qdr::make<QdrAtlas>("limits");
    // 1025 with its border does not fit the default maximum of 1024.
    EXPECT_FALSE(atlas->addNode(solid(1024, 10), std::string("wide")));
    EXPECT_FALSE(atlas->root->left);
    // No key can come from a bitmap alone.
    EXPECT_FALSE(atlas->addNode(solid(10, 10)));
    // No such asset: no bitmap.
    EXPECT_FALSE(atlas->addNode(std::string("no/such/image.png")));
    EXPECT_TRUE(atlas->nodes.empty());

    // A key already held gives its node back and copies nothing.
    qdr::Ref<QdrNode> first = atlas->addNode(solid(10, 10, 0xFFFF0000u), std::string("k"));
    ASSERT_TRUE(first);
    const auto version = atlas->bitmapData->get_version();
    EXPECT_EQ(atlas->addNode(solid(20, 20, 0xFF00FF00u), std::string("k")), first);
    EXPECT_EQ(atlas->bitmapData->get_version(), version);
    EXPECT_EQ(atlas->nodes.size(), 1u);

    // An asset id is its own key.
    qdr::Ref<QdrNode> logo = atlas->addNode(std::string("quadrillo/images/logo/default.png"));
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->key, "quadrillo/images/logo/default.png");

    // A minimum beyond the maximum then in force is refused; a larger maximum is taken.
    qdr::Ref<QdrPoint> big = QdrPoint::get(2000, 2000);
    qdr::Ref<QdrPoint> bigger = QdrPoint::get(4096, 4096);
    qdr::Ref<QdrAtlas> sized = qdr::make<QdrAtlas>("sized", false, 1, false, big.get(), bigger.get());
    EXPECT_EQ(sized->minWidth, 128);
    EXPECT_EQ(sized->minHeight, 128);
    EXPECT_EQ(sized->maxWidth, 4096);
    EXPECT_EQ(sized->maxHeight, 4096);
    EXPECT_EQ(sized->get_width(), 128);

    // Setters: a maximum below the minimum or the current size is refused, a minimum grows the root.
    EXPECT_EQ(sized->set_maxWidth(64), 4096);
    EXPECT_EQ(sized->set_minWidth(300), 300);
    EXPECT_EQ(sized->get_width(), 300);
    EXPECT_EQ(sized->set_maxWidth(200), 4096);
    EXPECT_TRUE(sized->set_powerOfTwo(true));
    EXPECT_EQ(sized->get_width(), 512);
    EXPECT_EQ(sized->get_height(), 128);
}

TEST_F(QdrAtlasTest, FreeLeafSearchAndGrowth) {
    // Of two equal free leaves the one reached first (left) wins.
    qdr::Ref<QdrAtlas> atlas = qdr::make<QdrAtlas>("search");
    atlas->root->left = qdr::make<QdrNode>(QdrRect::get(0, 0, 64, 128), atlas.get());
    atlas->root->right = qdr::make<QdrNode>(QdrRect::get(64, 0, 64, 128), atlas.get());
    EXPECT_EQ(atlas->findNodeToInsert(10, 10), atlas->root->left);
    // A smaller one wins wherever it is.
    atlas->root->right->left = qdr::make<QdrNode>(QdrRect::get(64, 0, 32, 128), atlas.get());
    EXPECT_EQ(atlas->findNodeToInsert(10, 10), atlas->root->right->left);
    EXPECT_FALSE(atlas->findNodeToInsert(65, 10));

    // A tie between growing right and growing down grows right.
    qdr::Ref<QdrAtlas> tie = qdr::make<QdrAtlas>("tie");
    ASSERT_TRUE(tie->addNode(solid(127, 127), std::string("full")));
    EXPECT_FALSE(tie->root->right);
    qdr::Ref<QdrNode> next = tie->addNode(solid(9, 9), std::string("next"));
    ASSERT_TRUE(next);
    EXPECT_EQ(tie->get_width(), 138);
    EXPECT_EQ(tie->get_height(), 128);
    EXPECT_EQ(box(*next), (Box{128, 0, 10, 10}));
    EXPECT_EQ(tie->bitmapData->get_width(), 138);
    // The first image moved with the bitmap's growth.
    EXPECT_EQ(static_cast<std::uint32_t>(tie->bitmapData->getPixel32(126, 126)), 0xFF336699u);

    // Without a maximum no free leaf can win: a small image that would fit grows the atlas instead.
    qdr::Ref<QdrAtlas> unbounded = qdr::make<QdrAtlas>("unbounded");
    unbounded->maxWidth = 0;
    unbounded->maxHeight = 0;
    ASSERT_TRUE(unbounded->addNode(solid(10, 10), std::string("a")));
    EXPECT_EQ(unbounded->get_width(), 128);
    ASSERT_TRUE(unbounded->addNode(solid(10, 10), std::string("b")));
    ASSERT_TRUE(unbounded->addNode(solid(10, 10), std::string("c")));
    EXPECT_GT(static_cast<std::int64_t>(unbounded->get_width()) * unbounded->get_height(), 128 * 128);
}

TEST_F(QdrAtlasTest, TwentyRandomImagesPackWithoutOverlapAndReadBackThroughLibGdx) {
    std::mt19937 rng(20261215);
    std::uniform_int_distribution<int> side(4, 150);
    qdr::Ref<QdrAtlas> atlas = qdr::make<QdrAtlas>("random");
    std::vector<qdr::Ref<platform::BitmapData>> images;
    for (int i = 0; i < 20; ++i) {
        images.push_back(noise(side(rng), side(rng), rng));
        ASSERT_TRUE(atlas->addNode(images.back(), "img" + std::to_string(i))) << i;
    }
    ASSERT_EQ(atlas->nodeList.size(), 20u);
    EXPECT_LE(atlas->get_width(), 1024);
    EXPECT_LE(atlas->get_height(), 1024);
    EXPECT_EQ(atlas->bitmapData->get_width(), atlas->get_width());
    EXPECT_EQ(atlas->bitmapData->get_height(), atlas->get_height());

    qdr::Ref<QdrAtlasFrames> frames = atlas->getAtlasFrames();
    ASSERT_TRUE(frames);
    EXPECT_EQ(frames->get_numFrames(), 20);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        const QdrNode& node = *atlas->getNode("img" + std::to_string(i));
        const Box leaf = box(node);
        const platform::BitmapData& image = *images[static_cast<std::size_t>(i)];
        // The leaf is the image plus the border, inside the atlas.
        EXPECT_EQ(leaf.w, image.get_width() + 1);
        EXPECT_EQ(leaf.h, image.get_height() + 1);
        EXPECT_GE(leaf.x, 0);
        EXPECT_GE(leaf.y, 0);
        EXPECT_LE(leaf.x + leaf.w, atlas->get_width());
        EXPECT_LE(leaf.y + leaf.h, atlas->get_height());
        for (int j = 0; j < i; ++j) {
            EXPECT_FALSE(overlap(leaf, box(*atlas->getNode("img" + std::to_string(j))))) << "with " << j;
        }
        // The pixels, and the atlas frame, are those of the source.
        const Box picture{leaf.x, leaf.y, image.get_width(), image.get_height()};
        EXPECT_EQ(region(*atlas->bitmapData, picture),
                  region(image, {0, 0, image.get_width(), image.get_height()}));
        qdr::Ref<QdrFrame> frame = frames->getByName(node.key);
        ASSERT_TRUE(frame);
        EXPECT_EQ(box(*frame->frame), picture);
        EXPECT_EQ(region(*frame->paint(), {0, 0, picture.w, picture.h}), region(*atlas->bitmapData, picture));
    }

    // Read back onto a copy of the bitmap: one region per node, its rectangle border included.
    qdr::Ref<QdrGraphic> copy =
        QdrG::bitmap->add(atlas->bitmapData->clone(), false, std::string("random-copy"));
    std::string error;
    qdr::Ref<QdrAtlasFrames> read = QdrAtlasFrames::fromLibGdx(copy, atlas->getLibGdxData(), &error);
    ASSERT_TRUE(read) << error;
    ASSERT_EQ(read->get_numFrames(), 20);
    for (std::size_t i = 0; i < atlas->nodeList.size(); ++i) {
        SCOPED_TRACE(i);
        const QdrNode& node = *atlas->nodeList[i];
        qdr::Ref<QdrFrame> f = read->getByIndex(static_cast<std::int32_t>(i));
        ASSERT_TRUE(f && f->name);
        EXPECT_EQ(*f->name, node.key);
        EXPECT_EQ(box(*f->frame), box(node));
        EXPECT_DOUBLE_EQ(f->sourceSize->get_x(), node.get_width());
        EXPECT_DOUBLE_EQ(f->sourceSize->get_y(), node.get_height());
        EXPECT_DOUBLE_EQ(f->offset->get_x(), 0);
        EXPECT_DOUBLE_EQ(f->offset->get_y(), 0);
        EXPECT_EQ(f->angle, 0);
    }
}

TEST_F(QdrAtlasTest, LibGdxTextLineByLine) {
    qdr::Ref<QdrAtlas> atlas = qdr::make<QdrAtlas>("sheet");
    ASSERT_TRUE(atlas->addNode(solid(100, 50), std::string("hero")));
    EXPECT_EQ(atlas->getLibGdxData(), "\n"
                                      "sheet\n"
                                      "format: RGBA8888\n"
                                      "filter: Linear,Linear\n"
                                      "repeat: none\n"
                                      "hero\n"
                                      "  rotate: false\n"
                                      "  xy: 0, 0\n"
                                      "size: 101, 51\n"
                                      "orig: 101, 51\n"
                                      "  offset: 0, 0\n"
                                      "  index: -1\n");
    EXPECT_EQ(qdr::make<QdrAtlas>("empty")->getLibGdxData(),
              "\nempty\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n");
}

TEST_F(QdrAtlasTest, RotatedImagesAreTurnedClockwiseAndDescribedByTheirUnturnedSize) {
    qdr::Ref<QdrAtlas> atlas = qdr::make<QdrAtlas>("turns", false, 1, true);
    ASSERT_TRUE(atlas->addNode(solid(76, 127), std::string("tall")));
    // 100 x 50 does not fit the free 51 x 128 column beside it; turned it does.
    std::mt19937 rng(7);
    qdr::Ref<platform::BitmapData> image = noise(100, 50, rng);
    qdr::Ref<QdrNode> node = atlas->addNode(image, std::string("turned"));
    ASSERT_TRUE(node);
    EXPECT_TRUE(node->rotated);
    EXPECT_EQ(node->get_width(), 51);
    EXPECT_EQ(node->get_height(), 101);
    const std::string text = atlas->getLibGdxData();
    EXPECT_NE(text.find("turned\n  rotate: true\n  xy: " + std::to_string(node->get_x()) + ", " +
                        std::to_string(node->get_y()) + "\nsize: 101, 51\norig: 101, 51\n"),
              std::string::npos)
        << text;

    // A quarter turn clockwise: source (u, v) lands at (x + 49 - v, y + u).
    for (int v = 0; v < 50; v += 7) {
        for (int u = 0; u < 100; u += 9) {
            ASSERT_EQ(atlas->bitmapData->getPixel32(node->get_x() + 49 - v, node->get_y() + u),
                      image->getPixel32(u, v))
                << u << ", " << v;
        }
    }
    // Its own frame says so: angle -90 over the turned area, the unturned source size; painted upright.
    qdr::Ref<QdrFrame> frame = atlas->getAtlasFrames()->getByName("turned");
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->angle, -90);
    EXPECT_EQ(box(*frame->frame), (Box{node->get_x(), node->get_y(), 50, 100}));
    EXPECT_DOUBLE_EQ(frame->sourceSize->get_x(), 100);
    EXPECT_DOUBLE_EQ(frame->sourceSize->get_y(), 50);
    EXPECT_EQ(region(*frame->paint(), {0, 0, 100, 50}), region(*image, {0, 0, 100, 50}));

    // Read back, the rectangle is the leaf's again.
    qdr::Ref<QdrGraphic> copy =
        QdrG::bitmap->add(atlas->bitmapData->clone(), false, std::string("turns-copy"));
    qdr::Ref<QdrAtlasFrames> read = QdrAtlasFrames::fromLibGdx(copy, text);
    ASSERT_TRUE(read && read->getByName("turned"));
    EXPECT_EQ(box(*read->getByName("turned")->frame), box(*node));
}

TEST_F(QdrAtlasTest, TilesWithSpacesAndBordersEnlargeTheCallersTileSizeOnce) {
    qdr::Ref<QdrAtlas> atlas = qdr::make<QdrAtlas>("tiles");
    qdr::Ref<platform::BitmapData> strip = solid(32, 16);
    qdr::Ref<QdrPoint> tile = QdrPoint::get(16, 16);
    qdr::Ref<QdrPoint> border = QdrPoint::get(1, 1);
    qdr::Ref<QdrTileFrames> tiles =
        atlas->addNodeWithSpacesAndBorders(strip, std::string("strip"), tile, QdrPoint::get(0, 0), border);
    ASSERT_TRUE(tiles);
    EXPECT_DOUBLE_EQ(tile->get_x(), 18);
    EXPECT_DOUBLE_EQ(tile->get_y(), 18);
    ASSERT_EQ(tiles->get_numFrames(), 2);
    EXPECT_EQ(atlas->nodes.size(), 1u);

    // Asked again with the same cut, the image is already there and the size stays as given.
    qdr::Ref<QdrPoint> again = QdrPoint::get(16, 16);
    EXPECT_TRUE(atlas->addNodeWithSpacesAndBorders(strip, std::string("strip"), again, QdrPoint::get(0, 0),
                                                   QdrPoint::get(1, 1)));
    EXPECT_DOUBLE_EQ(again->get_x(), 16);
    EXPECT_EQ(atlas->nodes.size(), 1u);

    // The image frame of a node is its one region.
    qdr::Ref<QdrImageFrame> image = atlas->nodeList[0]->getImageFrame();
    ASSERT_TRUE(image && image->get_frame());
    EXPECT_EQ(box(*image->get_frame()->frame), box(*atlas->getAtlasFrames()->getByIndex(0)->frame));
    // No key: nothing.
    EXPECT_FALSE(atlas->addNodeWithSpacesAndBorders(strip, std::nullopt, QdrPoint::get(16, 16), nullptr));
}

TEST_F(QdrAtlasTest, QueuesPlaceWiderImagesFirst) {
    qdr::Ref<QdrAtlas> atlas = qdr::make<QdrAtlas>("queue");
    EXPECT_EQ(atlas->addNodes({solid(5, 5)}, {}), nullptr);
    atlas->createQueue()->addToQueue(solid(10, 40), "narrow")->addToQueue(solid(30, 10), "wide");
    atlas->addToQueue(solid(30, 20), "wide-tall");
    ASSERT_TRUE(atlas->get_queue());
    EXPECT_EQ(atlas->get_queue()->size(), 3u);
    EXPECT_EQ(atlas->generateFromQueue(), atlas.get());
    EXPECT_FALSE(atlas->get_queue());
    ASSERT_EQ(atlas->nodeList.size(), 3u);
    EXPECT_EQ(atlas->nodeList[0]->key, "wide-tall");
    EXPECT_EQ(atlas->nodeList[1]->key, "wide");
    EXPECT_EQ(atlas->nodeList[2]->key, "narrow");

    // With rotation allowed, larger areas go first.
    qdr::Ref<QdrAtlas> turning = qdr::make<QdrAtlas>("queue-turning", false, 1, true);
    EXPECT_EQ(turning->addNodes({solid(30, 10), solid(10, 40), solid(5, 5)}, {"a", "b", "c"}), turning.get());
    ASSERT_EQ(turning->nodeList.size(), 3u);
    EXPECT_EQ(turning->nodeList[0]->key, "b");
    EXPECT_EQ(turning->nodeList[1]->key, "a");
    EXPECT_EQ(turning->nodeList[2]->key, "c");
}

TEST_F(QdrAtlasTest, FramesHandedOutFollowTheBitmapAsItGrows) {
    qdr::Ref<QdrAtlas> atlas = qdr::make<QdrAtlas>("grow");
    ASSERT_TRUE(atlas->addNode(solid(100, 100), std::string("a")));
    qdr::Ref<QdrAtlasFrames> frames = atlas->getAtlasFrames();
    ASSERT_TRUE(atlas->addNode(solid(120, 120, 0xFFFF0000u), std::string("b")));
    ASSERT_GT(atlas->get_width(), 128);
    qdr::Ref<QdrGraphic> graphic = atlas->get_graphic();
    EXPECT_EQ(graphic->bitmap, atlas->bitmapData);
    EXPECT_EQ(graphic->width, atlas->get_width());
    // The new image was added to the collection already handed out.
    ASSERT_EQ(frames->get_numFrames(), 2);
    for (const qdr::Ref<QdrFrame>& f : frames->frames) {
        SCOPED_TRACE(*f->name);
        EXPECT_DOUBLE_EQ(f->uv->x * graphic->width, f->frame->x);
        EXPECT_DOUBLE_EQ(f->uv->width * graphic->width, f->frame->x + f->frame->width);
        EXPECT_DOUBLE_EQ(f->uv->height * graphic->height, f->frame->y + f->frame->height);
    }
    // A sprite letting go of the last use does not take the packed pixels along.
    graphic->set_useCount(1);
    graphic->set_useCount(0);
    EXPECT_FALSE(graphic->get_isDestroyed());
    EXPECT_EQ(static_cast<std::uint32_t>(atlas->bitmapData->getPixel32(0, 0)), 0xFF336699u);
}

TEST_F(QdrAtlasTest, ClearDestroyAndTheStateSwitch) {
    qdr::Ref<QdrAtlas> atlas = qdr::make<QdrAtlas>("life");
    ASSERT_TRUE(atlas->addNode(solid(10, 10), std::string("a")));
    ASSERT_TRUE(atlas->get_graphic());
    atlas->clear();
    EXPECT_FALSE(QdrG::bitmap->get("life"));
    EXPECT_FALSE(atlas->bitmapData);
    EXPECT_TRUE(atlas->nodes.empty());
    EXPECT_EQ(atlas->get_width(), 128);
    ASSERT_TRUE(atlas->addNode(solid(10, 10), std::string("b"))); // still usable

    // An atlas dropped without a graphic disposes its own pixels.
    qdr::Ref<platform::BitmapData> pixels = atlas->bitmapData;
    atlas->destroy();
    EXPECT_TRUE(pixels->isDisposed());
    EXPECT_TRUE(atlas->get_isDestroyed());
    EXPECT_FALSE(atlas->root);
    EXPECT_FALSE(atlas->addNode(solid(10, 10), std::string("c")));
    EXPECT_FALSE(atlas->getAtlasFrames());
    atlas->clear();
    atlas->destroy();

    // Before the next state: a plain atlas goes; a persistent one goes only once its graphic is unused.
    qdr::Ref<QdrAtlas> plain = qdr::make<QdrAtlas>("plain");
    qdr::Ref<QdrAtlas> neverAsked = qdr::make<QdrAtlas>("never-asked");
    neverAsked->set_persist(true);
    qdr::Ref<QdrAtlas> used = qdr::make<QdrAtlas>("used");
    used->set_persist(true);
    ASSERT_TRUE(used->addNode(solid(10, 10), std::string("a")));
    used->get_graphic()->set_useCount(1);
    qdr::Ref<QdrAtlas> unused = qdr::make<QdrAtlas>("unused");
    unused->set_persist(true);
    ASSERT_TRUE(unused->addNode(solid(10, 10), std::string("a")));
    EXPECT_TRUE(unused->get_graphic()->persist);
    {
        qdr::Ref<QdrAtlas> dropped = qdr::make<QdrAtlas>("dropped"); // unsubscribes as it goes
    }
    QdrG::signals->preStateCreate->dispatch(nullptr);
    EXPECT_TRUE(plain->get_isDestroyed());
    EXPECT_FALSE(neverAsked->get_isDestroyed());
    EXPECT_FALSE(used->get_isDestroyed());
    EXPECT_TRUE(unused->get_isDestroyed());
    EXPECT_FALSE(QdrG::bitmap->get("unused"));
    used->destroy();
    neverAsked->destroy();
}

} // namespace
