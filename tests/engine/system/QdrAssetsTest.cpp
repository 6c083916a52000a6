/*
 * Checks how the engine turns ids, classes and bitmaps into pictures, sounds and cache keys, and
 * what it draws as its logo. The fixture registers a small asset library before each test and
 * shuts the asset system down afterwards, so lookups by id end in that library's answers. The last
 * test also starts the engine's global state, because one lookup goes through the bitmap cache and
 * because the record of reported ids must survive repeated lookups but not a reset.
 */
#include "engine/system/QdrAssets.h"

#include "core/QdrClass.h"
#include "engine/QdrG.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/system/QdrSound.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "platform/assets/AssetLibrary.h"
#include "platform/assets/Assets.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"
#include "tests/support/TraceCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Answers one image id with a fresh bitmap each time, and knows one sound id.
class ImageLibrary : public platform::AssetLibrary {
public:
    // The type is optional, so a lookup may ask for an id of one kind or of no stated kind. Each
    // id must match together with its own kind: img does not exist as a sound.
    bool exists(const std::string& id, std::optional<platform::AssetType> type) override {
        return (id == "img" && kindAnswers(platform::AssetType::IMAGE, type)) ||
               (id == "snd.ogg" && kindAnswers(platform::AssetType::SOUND, type));
    }
    qdr::Ref<platform::BitmapData> getBitmapData(const std::string& id) override {
        // A new object per call lets a test see whether a result was fetched again or reused;
        // other ids give null.
        return id == "img" ? qdr::make<platform::BitmapData>(3, 2) : nullptr;
    }
};

class QdrAssetsTest : public testing::Test {
protected:
    // The ids used here name no library, so the fake one is registered under the default name.
    void SetUp() override { platform::Assets::registerLibrary("default", qdr::make<ImageLibrary>()); }
    void TearDown() override { platform::Assets::shutdown(); }
};

TEST_F(QdrAssetsTest, LogoIsFivePolygonsFillingTheSquare) {
    qdr::Ref<platform::Graphics> g = qdr::make<platform::Graphics>();
    QdrAssets::drawLogo(*g);
    const auto& cmds = g->get_commands();
    const std::vector<std::uint32_t> colors = {0x00B922, 0xFFC132, 0xF5274E, 0x3641FF, 0x04CDFB};
    // The counts include the closing vertex: 9 stands for one MoveTo and eight LineTo. Entries
    // match the colours by position.
    const std::vector<std::size_t> vertices = {9, 6, 6, 6, 6};
    // Index of the current polygon's BeginFill. A polygon takes its vertex count plus two
    // commands, so the first spans 0 to 10 and the second begins at 11.
    std::size_t at = 0;
    for (std::size_t part = 0; part < colors.size(); ++part) {
        ASSERT_LT(at, cmds.size());
        EXPECT_EQ(cmds[at].op, platform::GraphicsOp::BeginFill);
        EXPECT_EQ(cmds[at].color, colors[part]);
        EXPECT_EQ(cmds[at].alpha, 1);
        EXPECT_EQ(cmds[at + 1].op, platform::GraphicsOp::MoveTo);
        for (std::size_t v = 1; v < vertices[part]; ++v) {
            EXPECT_EQ(cmds[at + 1 + v].op, platform::GraphicsOp::LineTo);
        }
        // Every polygon closes on its first vertex.
        EXPECT_EQ(cmds[at + vertices[part]].args[0], cmds[at + 1].args[0]);
        EXPECT_EQ(cmds[at + vertices[part]].args[1], cmds[at + 1].args[1]);
        at += vertices[part] + 1;
        EXPECT_EQ(cmds[at].op, platform::GraphicsOp::EndFill);
        ++at;
    }
    // Nothing may follow the last EndFill: 33 vertices and ten fill commands make 43 in all.
    EXPECT_EQ(at, cmds.size());
    platform::Rectangle bounds;
    // The call fills in bounds and says whether there are any, so it must succeed before they are
    // read.
    ASSERT_TRUE(g->bounds(bounds));
    EXPECT_EQ(bounds.x, 0);
    EXPECT_EQ(bounds.width, 100);
    EXPECT_EQ(bounds.height, 100);
}

TEST_F(QdrAssetsTest, ResolvingKeysAndBitmaps) {
    const QdrClass& cls = QdrClass::define<platform::BitmapData>("quadrillo.test.SomeBitmap");
    qdr::Ref<platform::BitmapData> bitmap = qdr::make<platform::BitmapData>(1, 1);
    // A bitmap object carries no name to use as a key, so without an explicit one there is none.
    // Ids and classes supply their own, and an explicit key takes precedence over a class name.
    EXPECT_EQ(QdrAssets::resolveKey(bitmap), std::nullopt);
    EXPECT_EQ(QdrAssets::resolveKey(bitmap, "k"), "k");
    EXPECT_EQ(QdrAssets::resolveKey(std::string("img")), "img");
    EXPECT_EQ(QdrAssets::resolveKey(&cls), "quadrillo.test.SomeBitmap");
    EXPECT_EQ(QdrAssets::resolveKey(&cls, "mine"), "mine");
    EXPECT_EQ(QdrAssets::resolveKey(QdrBitmapSource{}), std::nullopt);

    // A bitmap passed in comes back as the very same object, not as a copy, so changes to it are
    // seen by both sides.
    EXPECT_EQ(QdrAssets::resolveBitmapData(bitmap), bitmap);
    EXPECT_EQ(QdrAssets::resolveBitmapData(QdrBitmapSource{}), nullptr);
    EXPECT_EQ(QdrAssets::resolveBitmapData(std::string("missing")), nullptr);
    qdr::Ref<platform::BitmapData> a = QdrAssets::getBitmapData("img");
    qdr::Ref<platform::BitmapData> b = QdrAssets::resolveBitmapData(std::string("img"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b) << "a fresh bitmap each call";
    EXPECT_NE(QdrAssets::resolveBitmapData(&cls), nullptr);
    const QdrClass& notBitmap = QdrClass::define<platform::Graphics>("quadrillo.test.NotABitmap");
    // A class that does not make bitmaps gives null, so callers have to check the result even for
    // a valid class.
    EXPECT_EQ(QdrAssets::getBitmapFromClass(&notBitmap), nullptr);
    EXPECT_EQ(QdrAssets::getSound("quadrillo/sounds/none"), nullptr);
}

// A mistyped id gives null and one warning that names it, however often it is asked for, on each path by
// which the engine gets a picture or a sound by id; an id the library knows says nothing. The engine's reset
// forgets which ids were told.
TEST_F(QdrAssetsTest, AnUnknownIdGivesNullAndOneWarningNamingIt) {
    // The first case uses QdrG::bitmap, so the engine's globals must be set up before the table is
    // run.
    QdrG::staticInit();
    struct Case {
        const char* path;
        const char* what;
        // The id the library knows for this path.
        const char* known;
        // Whether the path gives nothing for the id.
        std::function<bool(const std::string&)> givesNothing;
        // The asset id the path asks the library for.
        std::string suffix;
    };
    const Case cases[] = {
        {"the bitmap cache", "picture", "img",
         [](const std::string& id) { return !QdrG::bitmap->add(QdrGraphicAsset(id)); }, ""},
        {"QdrAssets::getBitmapData", "picture", "img",
         [](const std::string& id) { return !QdrAssets::getBitmapData(id); }, ""},
        {"a sound's load", "sound", "snd.ogg",
         [](const std::string& id) {
             // Loading reports no failure directly here; a length of 0 afterwards shows that
             // nothing was loaded.
             qdr::Ref<QdrSound> sound = qdr::make<QdrSound>();
             sound->loadEmbedded(QdrSoundAsset(id));
             return sound->get_length() == 0;
         },
         ""},
        {"QdrAssets::getSound", "sound", "snd",
         [](const std::string& id) { return !QdrAssets::getSound(id); }, ".ogg"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Each case needs an id of its own: one already reported stays silent, so a shared id
        // would leave the later cases without a warning.
        const std::string typo = "assets/typo-" + std::to_string(++n);
        TraceCapture trace;
        EXPECT_TRUE(c.givesNothing(typo));
        // The same lookup again must fail in the same way but add no second message.
        EXPECT_TRUE(c.givesNothing(typo));
        // Stops here if the count is wrong, because the next checks read the first entry.
        ASSERT_EQ(trace.messages.size(), 1u);
        // The warning names the id that was looked up, not the one passed in: getSound turns
        // assets/typo-4 into assets/typo-4.ogg.
        EXPECT_EQ(trace.messages[0],
                  std::string("There is no ") + c.what + " with the asset id \"" + typo + c.suffix + "\"");
        EXPECT_EQ(trace.sites[0].className, "quadrillo.system.QdrAssets");
        c.givesNothing(c.known);
        // A known id must leave the count at the one earlier warning.
        EXPECT_EQ(trace.messages.size(), 1u) << trace.messages.back();
    }
    TraceCapture trace;
    // The order matters: shutdown and staticInit together form the reset, and the bitmap cache
    // must exist again before cases[0] uses it.
    QdrG::shutdown();
    QdrG::staticInit();
    // This id was reported in the first round of the loop, so a new message shows that the record
    // was cleared.
    EXPECT_TRUE(cases[0].givesNothing("assets/typo-1"));
    EXPECT_EQ(trace.messages.size(), 1u) << "told again after the reset";
    QdrG::shutdown();
}

} // namespace
