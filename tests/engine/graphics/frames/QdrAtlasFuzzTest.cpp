/*
 * Runs each atlas reader over many damaged copies of good descriptions and checks the outcome of
 * every round. A test passes its reader, its seed texts and a number for the random sequence to
 * fuzz, which builds the damaged text, reads it onto a new graphic and sorts the result into
 * accepted or refused. Accepted collections go on to checkDrawable, which tests the numbers first
 * and then paints a few frames. The graphic is removed at the end of the round, so rounds do not
 * share an atlas.
 */
#include "engine/graphics/frames/QdrAtlasFrames.h"

#include "engine/graphics/QdrGraphic.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "tests/support/GraphicsFixture.h"
#include "tools/fuzz/ByteMutator.h"

#include <cmath>
#include <filesystem>

// Seeded mutations of real descriptions: every reader either gives a collection whose frames are all
// drawable (finite, inside the image, a source size a bitmap can hold) or gives null, says why and
// registers nothing. Run under the sanitizers, so a bad read or write fails the test.
namespace {

using AtlasFuzz = GraphicsFixture;
using Reader = qdr::Ref<QdrAtlasFrames> (*)(const QdrGraphicAsset&, const std::optional<std::string>&,
                                            std::string*);

// The asserts leave this function only: a failure is recorded, but the caller's loop carries on
// with the next round.
void checkDrawable(const QdrAtlasFrames& frames, const QdrGraphic& g) {
    int painted = 0;
    for (const qdr::Ref<QdrFrame>& f : frames.frames) {
        ASSERT_TRUE(f);
        const QdrRect& r = *f->frame;
        ASSERT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) &&
                    std::isfinite(r.height));
        ASSERT_GE(r.x, 0);
        ASSERT_GE(r.y, 0);
        ASSERT_GE(r.width, 0);
        ASSERT_GE(r.height, 0);
        // A region may touch the edge, even with no width: x 194 with width 0 passes on an image
        // 194 wide.
        ASSERT_LE(r.x + r.width, g.width);
        ASSERT_LE(r.y + r.height, g.height);
        ASSERT_TRUE(std::isfinite(f->uv->width) && std::isfinite(f->uv->height));
        ASSERT_TRUE(std::isfinite(f->offset->get_x()) && std::isfinite(f->offset->get_y()));
        double area = f->sourceSize->get_x() * f->sourceSize->get_y();
        ASSERT_LE(area, static_cast<double>(platform::BitmapData::kMaxPixels));
        // Painting is limited to three frames of at most 262144 pixels per collection, which
        // bounds the time and memory spent over all the rounds.
        if (painted < 3 && area <= 512 * 512) {
            ++painted;
            qdr::Ref<platform::BitmapData> b = f->paint();
            ASSERT_TRUE(b);
            // The result is dropped on purpose; the call is there to run the rotating and flipping
            // code on odd regions.
            f->paintRotatedAndFlipped(nullptr, nullptr, 90, true, false);
        }
    }
}

// There must be at least one seed text, since the round number is taken modulo their count.
void fuzz(Reader read, const std::vector<std::string>& seeds, unsigned seed, int rounds) {
    std::vector<ByteMutator::Bytes> originals;
    for (const std::string& s : seeds) {
        originals.emplace_back(s.begin(), s.end());
    }
    ByteMutator damage(seed, originals);
    int accepted = 0;
    int refused = 0;
    for (int i = 0; i < rounds; ++i) {
        // Rounds take the seed texts in turn: with two of them, even rounds damage the first and
        // odd rounds the second.
        const ByteMutator::Bytes b =
            damage.mutated(originals[static_cast<std::size_t>(i) % originals.size()]);
        // Building the string from a range keeps zero bytes that a mutation may have put in.
        const std::string text(b.begin(), b.end());
        // A new graphic is needed because one that has an atlas would return it without reading
        // the text. The size 194 x 291 holds the regions of the inline seeds, the furthest of
        // which end at 193 and 290.
        qdr::Ref<QdrGraphic> g = QdrG::bitmap->add(qdr::make<platform::BitmapData>(194, 291, true, 0));
        std::string error;
        qdr::Ref<QdrAtlasFrames> frames = read(g, text, &error);
        const auto& registered = g->getFramesCollections(QdrFrameCollectionType::ATLAS);
        if (!frames) {
            ++refused;
            ASSERT_FALSE(error.empty()) << text;
            ASSERT_TRUE(registered.empty()) << text;
        } else {
            ++accepted;
            ASSERT_EQ(registered.size(), 1U) << text;
            ASSERT_EQ(registered.front(), frames);
            checkDrawable(*frames, *g);
        }
        // Without this the bitmap front end would gather a graphic for every round.
        QdrG::bitmap->remove(g.get());
    }
    // Both outcomes are reached, so the mutations test the checks and the frames alike.
    EXPECT_GT(accepted, 0);
    EXPECT_GT(refused, 0);
}

std::vector<std::string> shippedSparrow() {
    std::vector<std::string> out;
    std::filesystem::path dir =
        std::filesystem::path(DirectoryAssetLibrary::repositoryRoot()) / "assets/images";
    // The order of a directory listing is not fixed, so the file that belongs to a given round can
    // differ between machines.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() == ".xml") {
            out.push_back(
                platform::Assets::getText("assets/images/" + entry.path().filename().string()).value());
        }
    }
    // Makes sure that rotation, flipping, a fractional position and a trimmed frame are among the
    // seeds, whatever the shipped files contain.
    out.push_back(
        R"(<a><SubTexture name="r" x="1.5" y="2" width="30" height="40" rotated="true" flipX="true"/>
        <SubTexture name="t" x="10" y="20" width="30" height="40" frameX="-5" frameY="-6" frameWidth="50"
        frameHeight="60"/></a>)");
    return out;
}

// Must be large enough for every reader to both accept and refuse at least once, or the checks at
// the end of fuzz fail.
constexpr int kRounds = 1500;

} // namespace

TEST_F(AtlasFuzz, Sparrow) {
    fuzz(&QdrAtlasFrames::fromSparrow, shippedSparrow(), 1, kRounds);
}

// One seed for each layout, frames as an object and as an array, so both branches get damaged
// input.
TEST_F(AtlasFuzz, TexturePackerJson) {
    fuzz(&QdrAtlasFrames::fromTexturePackerJson,
         {R"({"frames": {"ArrowDown.png": {"frame": {"x": 0, "y": 0, "w": 96, "h": 96}, "rotated": false,
             "trimmed": false, "spriteSourceSize": {"x": 0, "y": 0, "w": 96, "h": 96},
             "sourceSize": {"w": 96, "h": 96}}, "ArrowUp.png": {"frame": {"x": 97, "y": 194, "w": 90, "h": 96},
             "rotated": true, "spriteSourceSize": {"x": 3, "y": 0}, "sourceSize": {"w": 96, "h": 96}}},
             "meta": {"image": "arrows.png"}})",
          R"({"frames": [{"filename": "a", "frame": {"x": 1, "y": 2, "w": 30, "h": 40}, "rotated": true,
             "spriteSourceSize": {"x": 0, "y": 0}, "sourceSize": {"w": 40, "h": 30}}]})"},
         2, kRounds);
}

TEST_F(AtlasFuzz, TexturePackerXml) {
    fuzz(&QdrAtlasFrames::fromTexturePackerXml,
         {R"(<TextureAtlas imagePath="arrows.png"><sprite n="down" x="0" y="0" w="96" h="96"/>
             <sprite n="up" x="97" y="194" w="90" h="96" oX="3" oY="0" oW="96" oH="96" r="y"/></TextureAtlas>)"},
         3, kRounds);
}

// The rotated entry's size 96, 90 is swapped when read, so its region ends at 187, 290 and still
// fits the image.
TEST_F(AtlasFuzz, LibGdx) {
    fuzz(&QdrAtlasFrames::fromLibGdx,
         {"arrows.png\nsize: 194, 291\nformat: RGBA8888\nfilter: Nearest,Nearest\nrepeat: none\n"
          "down\nrotate: false\nxy: 0, 0\nsize: 96, 96\norig: 96, 96\noffset: 0, 0\nindex: -1\n"
          "up\nrotate: true\nxy: 97, 194\nsize: 96, 90\norig: 96, 96\noffset: 0, 3\nindex: -1\n"},
         4, kRounds);
}

TEST_F(AtlasFuzz, SpriteSheetPacker) {
    fuzz(&QdrAtlasFrames::fromSpriteSheetPacker,
         {"ArrowDown = 0 0 96 96\nArrowGlow = 0 194 96 96\nArrowLeft = 97 97 96 96\nArrowRight = 97 0 96 "
          "96\n"},
         5, kRounds);
}
