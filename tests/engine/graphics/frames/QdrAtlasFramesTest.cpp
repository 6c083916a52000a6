/*
 * Checks that five kinds of atlas description, two XML, one JSON and two plain text, become the
 * right frames on a graphic. Most tests hand a short inline description and a blank bitmap to a
 * reader, then compare region, source size, offset and angle through expectFrame. The first two
 * tests read shipped images instead, and one of them takes its expected values from a separate
 * text search of the XML. A graphic keeps the atlas it was first given, so a case that needs a
 * real read must bring a graphic that has none yet. The failure cases rely on a null result, a
 * reason in the error string and an untouched graphic.
 */
#include "engine/graphics/frames/QdrAtlasFrames.h"

#include "engine/graphics/QdrGraphic.h"
#include "engine/graphics/frames/QdrTileFrames.h"
#include "engine/math/QdrPoint.h"
#include "engine/math/QdrRect.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "tests/support/GraphicsFixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using Atlas = GraphicsFixture;

// Holds the numbers as written in the XML, before any cutting at the image edge. The width and
// height therefore also serve as the expected source size.
struct Region {
    std::string name;
    double x, y, w, h;
};

// The SubTexture elements of a shipped description, read by plain text search (independent of the
// reader under test).
std::vector<Region> regionsOf(const std::string& xml) {
    std::vector<Region> out;
    // The search resumes one character after the last match, otherwise it would find the same
    // element forever.
    for (std::size_t at = xml.find("<SubTexture"); at != std::string::npos;
         at = xml.find("<SubTexture", at + 1)) {
        // The element is taken to end at the first "/>", so this works for self-closing elements.
        std::string element = xml.substr(at, xml.find("/>", at) - at);
        auto attr = [&element](const std::string& name) {
            // The blank before the name keeps a search for x from matching the tail of a longer
            // attribute name. A tab is tried second, for descriptions that separate attributes
            // that way.
            std::size_t p = element.find(" " + name + "=\"");
            if (p == std::string::npos) {
                p = element.find("\t" + name + "=\"");
            }
            // The 3 covers the leading blank, the equals sign and the opening quote: for x the
            // value starts 4 characters after p.
            std::size_t start = p + name.size() + 3;
            return element.substr(start, element.find('"', start) - start);
        };
        out.push_back({attr("name"), std::stod(attr("x")), std::stod(attr("y")), std::stod(attr("width")),
                       std::stod(attr("height"))});
    }
    return out;
}

std::string textOf(const std::string& id) {
    return platform::Assets::getText(id).value_or("");
}

// Registers a new transparent bitmap, whose graphic has no atlas yet. At 64 x 64 it holds the
// regions of the well-formed cases that use it, so cutting at the edge does not alter their
// expected values.
qdr::Ref<QdrGraphic> blank(int w = 64, int h = 64) {
    return QdrG::bitmap->add(qdr::make<platform::BitmapData>(w, h, true, 0));
}

// Region is x, y, width and height; the other two lists are x and y. The ASSERT leaves this helper
// and not the calling test, so after a missing frame the test records the failure and goes on.
void expectFrame(const qdr::Ref<QdrFrame>& f, std::vector<double> region, std::vector<double> sourceSize,
                 std::vector<double> offset, int angle) {
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->frame->equals(*QdrRect::weak(region[0], region[1], region[2], region[3])))
        << f->frame->toString();
    EXPECT_TRUE(f->sourceSize->equals(*QdrPoint::weak(sourceSize[0], sourceSize[1])))
        << f->sourceSize->toString();
    EXPECT_TRUE(f->offset->equals(*QdrPoint::weak(offset[0], offset[1]))) << f->offset->toString();
    EXPECT_EQ(f->angle, angle);
}

// Wraps the attributes, unchanged, in an atlas with a single region called "a". A case can thus
// leave out or spoil any attribute except the name.
std::string sparrow(const std::string& attributes) {
    return "<TextureAtlas><SubTexture name=\"a\" " + attributes + "/></TextureAtlas>";
}

} // namespace

TEST_F(Atlas, ArrowsGiveSixFramesInDocumentOrder) {
    // Both arguments are asset ids here. Other tests pass the description's text in the same
    // place, so the reader has to accept either.
    qdr::Ref<QdrAtlasFrames> frames = QdrAtlasFrames::fromSparrow(std::string("assets/images/arrows.png"),
                                                                  std::string("assets/images/arrows.xml"));
    ASSERT_TRUE(frames);
    ASSERT_EQ(frames->get_numFrames(), 6);
    const char* names[] = {"ArrowDown.png",  "ArrowGlow.png", "ArrowLeft.png",
                           "ArrowRight.png", "ArrowUp.png",   "XX.png"};
    for (int i = 0; i < 6; ++i) {
        qdr::Ref<QdrFrame> f = frames->getByIndex(i);
        EXPECT_EQ(f->name, names[i]);
        // Looking up by name must give the very same frame object as looking up by index, not an
        // equal copy.
        EXPECT_EQ(frames->getByName(names[i]), f);
        EXPECT_EQ(f->frame->width, 96);
        EXPECT_EQ(f->frame->height, 96);
        EXPECT_TRUE(f->offset->equals(*QdrPoint::weak(0, 0)));
        EXPECT_TRUE(f->sourceSize->equals(*QdrPoint::weak(96, 96)));
        EXPECT_EQ(f->angle, 0);
    }
    expectFrame(frames->getByName("ArrowLeft.png"), {97, 97, 96, 96}, {96, 96}, {0, 0}, 0);
    qdr::Ref<QdrGraphic> g = QdrG::bitmap->get("assets/images/arrows.png");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->get_atlasFrames(), frames);
    // The text could not be parsed, so getting the first collection back shows that an existing
    // atlas is returned before the description is looked at. The next line shows the same for a
    // reader of another format with no description.
    EXPECT_EQ(QdrAtlasFrames::fromSparrow(g, std::string("<bad")), frames) << "a graphic is read once";
    EXPECT_EQ(QdrAtlasFrames::fromLibGdx(g, std::nullopt), frames);
}

TEST_F(Atlas, EveryShippedAtlasParses) {
    std::filesystem::path dir =
        std::filesystem::path(DirectoryAssetLibrary::repositoryRoot()) / "assets/images";
    int atlases = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".xml") {
            continue;
        }
        ++atlases;
        std::string id = "assets/images/" + entry.path().filename().string();
        // Cuts the four characters of ".xml" and puts ".png" in their place, so each description
        // needs an image of the same base name beside it.
        std::string image = id.substr(0, id.size() - 4) + ".png";
        SCOPED_TRACE(id);
        std::string error;
        qdr::Ref<QdrAtlasFrames> frames = QdrAtlasFrames::fromSparrow(image, id, &error);
        ASSERT_TRUE(frames) << error;
        std::vector<Region> regions = regionsOf(textOf(id));
        ASSERT_FALSE(regions.empty());
        // The count is asserted before the loop, because the loop indexes the frames by the
        // position of the regions found in the text.
        ASSERT_EQ(frames->get_numFrames(), static_cast<int>(regions.size()));
        const QdrGraphic& g = *frames->parent;
        for (std::size_t i = 0; i < regions.size(); ++i) {
            const Region& r = regions[i];
            qdr::Ref<QdrFrame> f = frames->getByIndex(static_cast<int>(i));
            EXPECT_EQ(f->name, r.name);
            // Regions past the image are cut at its edge.
            double right = std::min(r.x + r.w, static_cast<double>(g.width));
            // With an image 100 wide, a region at x 90 with width 20 is expected as x 90, width
            // 10, and keeps its source width of 20. One starting at 120 is moved to x 100 with
            // width 0, which is why x and y are limited too.
            double bottom = std::min(r.y + r.h, static_cast<double>(g.height));
            double x = std::min(r.x, static_cast<double>(g.width));
            double y = std::min(r.y, static_cast<double>(g.height));
            expectFrame(f, {x, y, right - x, bottom - y}, {r.w, r.h}, {0, 0}, 0);
        }
    }
    // Adding or removing an XML file in that directory means changing this number. It also stops
    // the test from passing when the loop finds nothing.
    EXPECT_EQ(atlases, 8);
}

TEST_F(Atlas, SparrowAttributes) {
    // One attribute string and the frame it must give. The flips are kept apart because
    // expectFrame does not compare them.
    struct Case {
        std::string attributes;
        std::vector<double> region, sourceSize, offset;
        int angle;
        bool flipX, flipY;
    };
    // The first case shows the sign change: frameX -5 becomes offset 5. In the second, rotation
    // without a frame size swaps 30 x 40 into a source size of 40 x 30. The third shows that only
    // a lower-case "true" counts, so "True" and "yes" are read as false. In the last, "0x2" is
    // read as hexadecimal, and a stated frame size of 8 x 9 is not swapped although the region is
    // rotated.
    std::vector<Case> cases{
        {R"(x="10" y="20" width="30" height="40" frameX="-5" frameY="-6" frameWidth="50" frameHeight="60")",
         {10, 20, 30, 40},
         {50, 60},
         {5, 6},
         0,
         false,
         false},
        {R"(x="0" y="0" width="30" height="40" rotated="true")",
         {0, 0, 30, 40},
         {40, 30},
         {0, 0},
         -90,
         false,
         false},
        {R"(x="0" y="0" width="30" height="40" rotated="True" flipX="true" flipY="yes")",
         {0, 0, 30, 40},
         {30, 40},
         {0, 0},
         0,
         true,
         false},
        {R"(x="1.5" y="2" width="3" height="4" frameX="0x2" frameY="1" frameWidth="8" frameHeight="9" rotated="true")",
         {1.5, 2, 3, 4},
         {8, 9},
         {-2, -1},
         -90,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        // Each case needs its own graphic; on a shared one the second case would get the first
        // case's frames back.
        qdr::Ref<QdrAtlasFrames> frames = QdrAtlasFrames::fromSparrow(blank(), sparrow(c.attributes));
        ASSERT_TRUE(frames);
        expectFrame(frames->getByName("a"), c.region, c.sourceSize, c.offset, c.angle);
        EXPECT_EQ(frames->getByName("a")->flipX, c.flipX);
        EXPECT_EQ(frames->getByName("a")->flipY, c.flipY);
    }
}

TEST_F(Atlas, TexturePackerJsonInBothForms) {
    // This fragment goes into both layouts below. It leaves h out of spriteSourceSize, from which
    // the expected frame takes only the offset 1, 2.
    const std::string frame = R"("rotated": true, "frame": {"x": 0, "y": 0, "w": 30, "h": 40},
        "sourceSize": {"w": 40, "h": 30}, "spriteSourceSize": {"x": 1, "y": 2, "w": 9})";
    qdr::Ref<QdrAtlasFrames> a =
        QdrAtlasFrames::fromTexturePackerJson(blank(), R"({"frames": [{"filename": "r", )" + frame + "}]}");
    ASSERT_TRUE(a);
    // The rotated 30 x 40 frame is stored with its sides swapped, as a 40 x 30 region. The source
    // size is used as written.
    expectFrame(a->getByName("r"), {0, 0, 40, 30}, {40, 30}, {1, 2}, -90);

    std::string error;
    // In the object form the member's key is the frame's name. The second entry leaves out y,
    // rotated and the offset, and these are expected to be 0, no rotation and 0, 0.
    qdr::Ref<QdrAtlasFrames> o = QdrAtlasFrames::fromTexturePackerJson(
        blank(), R"({"frames": {"zeta": {)" + frame + R"(}, "alpha": {"frame": {"x": 4, "w": 2, "h": 2},
        "sourceSize": {"w": 2, "h": 2}, "spriteSourceSize": {}}}})",
        &error);
    ASSERT_TRUE(o) << error;
    ASSERT_EQ(o->get_numFrames(), 2);
    // Reading zeta first rules out a parser that sorts its keys, since alpha would then come
    // first.
    EXPECT_EQ(o->getByIndex(0)->name, "zeta") << "members keep the document's order";
    expectFrame(o->getByName("alpha"), {4, 0, 2, 2}, {2, 2}, {0, 0}, 0);
}

TEST_F(Atlas, TexturePackerXml) {
    qdr::Ref<QdrAtlasFrames> f = QdrAtlasFrames::fromTexturePackerXml(
        blank(),
        R"(<a><sprite n="t" x="1" y="2" w="3" h="4" oX="5"/><sprite x="0" y="0" w="2" h="6" r="y"/></a>)");
    ASSERT_TRUE(f);
    // A sprite with oX but no oW or oH gets a source size of 0 x 0, and the absent oY counts as 0.
    // The second sprite has none of the four and takes its region's size.
    expectFrame(f->getByName("t"), {1, 2, 3, 4}, {0, 0}, {5, 0}, 0);
    qdr::Ref<QdrFrame> unnamed = f->getByIndex(1);
    ASSERT_TRUE(unnamed);
    // A sprite without n has no name at all, so the test fetches it by index.
    EXPECT_FALSE(unnamed->name.has_value());
    // Unlike in the Sparrow reader, rotation swaps nothing here: the source size stays 2 x 6.
    expectFrame(unnamed, {0, 0, 2, 6}, {2, 6}, {0, 0}, -90);
}

TEST_F(Atlas, LibGdxText) {
    const std::string header = "sheet.png\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
    // A frame takes seven lines, from its name to its index.
    const std::string rotated =
        "hero\nrotate: true\nxy: 2, 4\nsize: 10, 20\norig: 12, 24\noffset: 1, 2\nindex: -1\n";
    // A blank line comes before the header, and the last frame stops after two of its seven lines.
    qdr::Ref<QdrAtlasFrames> f =
        QdrAtlasFrames::fromLibGdx(blank(), "\n" + header + rotated + "tail\nrotate: false\n");
    ASSERT_TRUE(f);
    ASSERT_EQ(f->get_numFrames(), 1) << "an incomplete group is ignored";
    // Rotation swaps the size 10, 20 into a 20 x 10 region, leaves the original size 12, 24 alone
    // and gives angle 90, where the other formats give -90.
    expectFrame(f->getByName("hero"), {2, 4, 20, 10}, {12, 24}, {1, 2}, 90);

    // This header has an extra size line. The reader must step over five lines instead of four, or
    // the frame lines would be read out of step.
    qdr::Ref<QdrAtlasFrames> sized = QdrAtlasFrames::fromLibGdx(
        blank(), "sheet.png\nsize: 64, 64\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
                 "a\r\nrotate: false\r\nxy: 0, 0\r\nsize: 4, 4\r\norig: 4, 4\r\noffset: 0, 0\r\nindex: -1");
    ASSERT_TRUE(sized);
    ASSERT_EQ(sized->get_numFrames(), 1);
    EXPECT_EQ(sized->getByIndex(0)->name, "a\r") << "the carriage return stays in the name";

    // Text too short for a header still gives a collection, just an empty one, and not null.
    qdr::Ref<QdrAtlasFrames> tiny = QdrAtlasFrames::fromLibGdx(blank(), std::string("only\ntwo"));
    ASSERT_TRUE(tiny);
    EXPECT_EQ(tiny->get_numFrames(), 0);

    // The same vector serves both calls, so the second result also shows that earlier values are
    // overwritten. A part that is no number, such as x, counts as 0.
    std::vector<std::int32_t> size;
    EXPECT_EQ(QdrAtlasFrames::getDimensions("xy: 7, 9", size), (std::vector<std::int32_t>{7, 9}));
    EXPECT_EQ(QdrAtlasFrames::getDimensions("3,x", size), (std::vector<std::int32_t>{3, 0}));
}

TEST_F(Atlas, SpriteSheetPackerText) {
    // Numbers are split at single spaces, so the double space in "wide" makes an empty second
    // field. The fields become x 0, y 0, width 0 and height 32, and the fifth is ignored. Missing
    // numbers count as 0, as in "bare" and "x".
    qdr::Ref<QdrAtlasFrames> f = QdrAtlasFrames::fromSpriteSheetPacker(
        blank(), "hero = 0 0 32 32\r\nwide = 0  0 32 32\nbare\n\nx = 1 2");
    ASSERT_TRUE(f);
    expectFrame(f->getByName("hero"), {0, 0, 32, 32}, {32, 32}, {0, 0}, 0);
    expectFrame(f->getByName("wide"), {0, 0, 0, 32}, {0, 32}, {0, 0}, 0);
    expectFrame(f->getByName("bare"), {0, 0, 0, 0}, {0, 0}, {0, 0}, 0);
    EXPECT_TRUE(f->getByName(""));
    expectFrame(f->getByName("x"), {1, 2, 0, 0}, {0, 0}, {0, 0}, 0);
}

TEST_F(Atlas, MalformedDescriptionsRegisterNothing) {
    using Reader =
        qdr::Ref<QdrAtlasFrames> (*)(const QdrGraphicAsset&, const std::optional<std::string>&, std::string*);
    // The last field is a part of the expected message, so the rest of its wording can change
    // without breaking the test.
    struct Case {
        Reader read;
        std::string description;
        std::string why;
    };
    // Several rows look valid at first sight. "inf" is refused because a coordinate must be
    // finite, and the JSON "1" because it is a string and not a number. In the last row the first
    // frame is good and the second is too large, which must refuse the whole description.
    std::vector<Case> cases{
        {&QdrAtlasFrames::fromSparrow, "<TextureAtlas><SubTexture name=\"a\"", "XML"},
        {&QdrAtlasFrames::fromSparrow, "no xml at all", "No document element"},
        {&QdrAtlasFrames::fromSparrow, sparrow(R"(x="1" y="1" width="2")"),
         "SubTexture is missing attribute height"},
        {&QdrAtlasFrames::fromSparrow, "<a><SubTexture x=\"0\" y=\"0\" width=\"1\" height=\"1\"/></a>",
         "SubTexture is missing attribute name"},
        {&QdrAtlasFrames::fromSparrow,
         sparrow(R"(x="1" y="1" width="2" height="2" frameX="0" frameY="0" frameWidth="2")"),
         "SubTexture is missing attribute frameHeight"},
        {&QdrAtlasFrames::fromSparrow, sparrow(R"(x="one" y="1" width="2" height="2")"), "not a number"},
        {&QdrAtlasFrames::fromSparrow, sparrow(R"(x="inf" y="1" width="2" height="2")"), "not a number"},
        {&QdrAtlasFrames::fromSparrow,
         sparrow(
             R"(x="0" y="0" width="2" height="2" frameX="0" frameY="0" frameWidth="99999" frameHeight="2")"),
         "source size"},
        {&QdrAtlasFrames::fromTexturePackerJson, "{\"frames\": [", "not JSON"},
        {&QdrAtlasFrames::fromTexturePackerJson, "[1, 2]", "frames"},
        {&QdrAtlasFrames::fromTexturePackerJson, R"({"frames": 3})", "neither"},
        {&QdrAtlasFrames::fromTexturePackerJson, R"({"frames": {"a": {"frame": {}}}})", "sourceSize"},
        {&QdrAtlasFrames::fromTexturePackerJson,
         R"({"frames": {"a": {"frame": {"x": "1"}, "sourceSize": {}, "spriteSourceSize": {}}}})",
         "not a number"},
        {&QdrAtlasFrames::fromTexturePackerJson, R"({"frames": [{"frame": {}}]})", "filename"},
        {&QdrAtlasFrames::fromTexturePackerXml, "<a><b n='x'></a>", "XML"},
        {&QdrAtlasFrames::fromLibGdx,
         "p\nf\nf\nrepeat: none\na\nrotate: false\nxy: 0, 0\nsize: 1, 1\norig: -4, 1\n"
         "offset: 0, 0\nindex: 0",
         "source size"},
        {&QdrAtlasFrames::fromSpriteSheetPacker, "a = 0 0 4 4\nb = 0 0 99999 4", "source size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        qdr::Ref<QdrGraphic> g = blank();
        std::string error;
        EXPECT_EQ(c.read(g, c.description, &error), nullptr);
        EXPECT_NE(error.find(c.why), std::string::npos) << "error: " << error;
        // Frames read before the error was met must not stay behind on the graphic.
        EXPECT_TRUE(g->getFramesCollections(QdrFrameCollectionType::ATLAS).empty());
        // Nothing stands in the way of a good description afterwards.
        EXPECT_TRUE(QdrAtlasFrames::fromSpriteSheetPacker(g, std::string("ok = 0 0 1 1")));
    }
    std::string error;
    EXPECT_EQ(QdrAtlasFrames::fromSparrow(std::string("assets/images/none.png"), std::string("<a/>"), &error),
              nullptr);
    EXPECT_FALSE(error.empty());
    // With no atlas on the graphic yet, a missing description gives null. The error pointer may be
    // left out.
    EXPECT_EQ(QdrAtlasFrames::fromSparrow(blank(), std::nullopt), nullptr);
}

TEST_F(Atlas, BordersAndLookups) {
    qdr::Ref<QdrGraphic> g = blank(32, 16);
    qdr::Ref<QdrAtlasFrames> frames =
        QdrAtlasFrames::fromSpriteSheetPacker(g, std::string("a = 0 0 16 16\nb = 16 0 16 16"));
    ASSERT_TRUE(frames);
    auto two = QdrPoint::get(2, 2);
    // Collections are looked up by border, and none with a border of 2 has been made.
    EXPECT_EQ(QdrAtlasFrames::findFrame(*g, two.get()), nullptr);
    // Borders are compared with a small tolerance, so 0.00000005 finds the collection that has no
    // border.
    auto tiny = QdrPoint::get(0.00000005, 0);
    EXPECT_EQ(QdrAtlasFrames::findFrame(*g, tiny.get()), frames);

    auto one = QdrPoint::get(1, 1);
    auto bordered = qdr::refCast<QdrAtlasFrames>(frames->addBorder(*one));
    ASSERT_TRUE(bordered);
    EXPECT_NE(bordered, frames);
    EXPECT_EQ(frames->addBorder(*one), bordered) << "an equal border is found again";
    // A border of 1 moves the region 16, 0 to 17, 1 and takes 2 off each side, leaving 14 x 14.
    expectFrame(bordered->getByName("b"), {17, 1, 14, 14}, {14, 14}, {0, 0}, 0);
    EXPECT_EQ(g->get_atlasFrames(), frames) << "the graphic's own atlas is the one without a border";

    qdr::Ref<QdrTileFrames> byPrefix = QdrTileFrames::fromAtlasByPrefix(frames, "a");
    ASSERT_TRUE(byPrefix);
    // The tile collection shares the atlas's frame object instead of copying it.
    EXPECT_EQ(byPrefix->getByIndex(0), frames->getByName("a"));
}
