/*
 * Compares the resources built into the program with the source tree they were taken from. One
 * test goes from the embedded records to the files and checks bytes and the set of paths; two
 * others go from hand-written tables of paths and resource names to the embedded entries. The last
 * test ties the tables, the records and the total count together, so adding, removing or renaming
 * an asset means updating the tables here. The tests read the tree under QDR_SOURCE_ROOT, so it
 * has to be present when they run.
 */
#include "game/EmbeddedCatalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::EmbeddedResources;

// Returns the whole file as bytes. A file that cannot be opened is recorded as a failure and gives
// an empty vector, so the caller's comparison still runs.
std::vector<std::uint8_t> readSourceFile(const fs::path& p) {
    // Binary mode keeps line endings and other control bytes as they are, which a byte-for-byte
    // comparison needs.
    std::ifstream in(p, std::ios::binary);
    EXPECT_TRUE(in) << p;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The files the build embeds: everything under assets/ and quadrillo/ except hidden files, and the window's
// icon.
std::set<std::string> filesOnDisk() {
    std::set<std::string> out;
    for (const char* dir : {"assets", "quadrillo", "packaging/icons/64x64/apps"}) {
        fs::path root = fs::path(QDR_SOURCE_ROOT) / dir;
        // A recursive iterator throws on a directory that does not exist, so a missing one is
        // skipped and simply contributes no files.
        if (!fs::exists(root)) {
            continue;
        }
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            // Paths are made relative to the source root and written with forward slashes, the
            // form the embedded records use, so the two sets compare on any platform.
            std::string rel = fs::relative(e.path(), QDR_SOURCE_ROOT).generic_string();
            // Looking for "/." catches a hidden file as well as any file below a hidden directory:
            // both assets/images/.x and assets/.cache/x.png are dropped. The leading directory has
            // no slash before it, but none of the three names above starts with a dot.
            if (e.is_regular_file() && rel.find("/.") == std::string::npos) {
                out.insert(rel);
            }
        }
    }
    return out;
}

struct Named {
    const char* path; // the file (the class's package path without extension for the engine's own)
    // The resource name to look up. In the catalogue's rows it is a prefix for the kind, then the
    // path in lower case with slashes, dashes and dots turned into underscores: made-in-zrb.png
    // ends in made_in_zrb_png. The engine's rows keep their capitals and have no extension; a
    // package part that starts with an underscore gives two in a row, as in debug__Window.
    const char* name;
};

// The catalogue's ids, with the resource names their classes give them.
const Named kCatalogue[] = {
    {"assets/images/arrows.png", "__ASSET__:bitmap___ASSET__assets_images_arrows_png"},
    {"assets/images/arrow_boxes.png", "__ASSET__:bitmap___ASSET__assets_images_arrow_boxes_png"},
    {"assets/images/audience.png", "__ASSET__:bitmap___ASSET__assets_images_audience_png"},
    {"assets/images/bg.jpg", "__ASSET__:bitmap___ASSET__assets_images_bg_jpg"},
    {"assets/images/BG_Bottom_Gradient.png",
     "__ASSET__:bitmap___ASSET__assets_images_bg_bottom_gradient_png"},
    {"assets/images/confetti.png", "__ASSET__:bitmap___ASSET__assets_images_confetti_png"},
    {"assets/images/faces.png", "__ASSET__:bitmap___ASSET__assets_images_faces_png"},
    {"assets/images/gameover.png", "__ASSET__:bitmap___ASSET__assets_images_gameover_png"},
    {"assets/images/pvx.png", "__ASSET__:bitmap___ASSET__assets_images_pvx_png"},
    {"assets/images/hand.png", "__ASSET__:bitmap___ASSET__assets_images_hand_png"},
    {"assets/images/head.png", "__ASSET__:bitmap___ASSET__assets_images_head_png"},
    {"assets/images/hud_back.png", "__ASSET__:bitmap___ASSET__assets_images_hud_back_png"},
    {"assets/images/LOGO.png", "__ASSET__:bitmap___ASSET__assets_images_logo_png"},
    {"assets/images/made-in-zrb.png", "__ASSET__:bitmap___ASSET__assets_images_made_in_zrb_png"},
    {"assets/images/rating.png", "__ASSET__:bitmap___ASSET__assets_images_rating_png"},
    {"assets/images/rating_pointer.png", "__ASSET__:bitmap___ASSET__assets_images_rating_pointer_png"},
    {"assets/images/Zumbri_Vel_Credits_demo.jpg",
     "__ASSET__:bitmap___ASSET__assets_images_zumbri_vel_credits_demo_jpg"},
    {"assets/images/strobe_blue.png", "__ASSET__:bitmap___ASSET__assets_images_strobe_blue_png"},
    {"assets/images/strobe_pink.png", "__ASSET__:bitmap___ASSET__assets_images_strobe_pink_png"},
    {"assets/images/strobe_yellow.png", "__ASSET__:bitmap___ASSET__assets_images_strobe_yellow_png"},
    {"assets/images/torso.png", "__ASSET__:bitmap___ASSET__assets_images_torso_png"},
    {"quadrillo/images/ui/button.png", "__ASSET__:bitmap___ASSET__quadrillo_images_ui_button_png"},
    {"quadrillo/images/logo/default.png", "__ASSET__:bitmap___ASSET__quadrillo_images_logo_default_png"},
    {"assets/images/arrows.xml", "__ASSET__:file___ASSET__assets_images_arrows_xml"},
    {"assets/images/arrow_boxes.xml", "__ASSET__:file___ASSET__assets_images_arrow_boxes_xml"},
    {"assets/images/audience.xml", "__ASSET__:file___ASSET__assets_images_audience_xml"},
    {"assets/images/confetti.xml", "__ASSET__:file___ASSET__assets_images_confetti_xml"},
    {"assets/images/faces.xml", "__ASSET__:file___ASSET__assets_images_faces_xml"},
    {"assets/images/hand.xml", "__ASSET__:file___ASSET__assets_images_hand_xml"},
    {"assets/images/head.xml", "__ASSET__:file___ASSET__assets_images_head_xml"},
    {"assets/images/torso.xml", "__ASSET__:file___ASSET__assets_images_torso_xml"},
    {"assets/data/LEFT_CHANNEL.txt", "__ASSET__:file___ASSET__assets_data_left_channel_txt"},
    {"assets/data/RIGHT_CHANNEL.txt", "__ASSET__:file___ASSET__assets_data_right_channel_txt"},
    {"assets/music/sonivark-dubstep.ogg", "__ASSET__:sound___ASSET__assets_music_sonivark_dubstep_ogg"},
    {"assets/sounds/EXCELLENT_edit.wav", "__ASSET__:sound___ASSET__assets_sounds_excellent_edit_wav"},
    {"assets/sounds/GREAT_edit.wav", "__ASSET__:sound___ASSET__assets_sounds_great_edit_wav"},
    {"assets/sounds/madeinzrb.wav", "__ASSET__:sound___ASSET__assets_sounds_madeinzrb_wav"},
    {"assets/sounds/PERFECT_edit.wav", "__ASSET__:sound___ASSET__assets_sounds_perfect_edit_wav"},
    {"assets/sounds/vroomcade-15-game-over-yeah1.wav",
     "__ASSET__:sound___ASSET__assets_sounds_vroomcade_15_game_over_yeah1_wav"},
    {"assets/sounds/shortmeow1.wav", "__ASSET__:sound___ASSET__assets_sounds_shortmeow1_wav"},
    {"assets/sounds/shortmeow2.wav", "__ASSET__:sound___ASSET__assets_sounds_shortmeow2_wav"},
    {"assets/sounds/shortmeow3.wav", "__ASSET__:sound___ASSET__assets_sounds_shortmeow3_wav"},
    {"assets/sounds/shortmeow4.wav", "__ASSET__:sound___ASSET__assets_sounds_shortmeow4_wav"},
    {"quadrillo/sounds/beep.ogg", "__ASSET__:sound___ASSET__quadrillo_sounds_beep_ogg"},
    {"quadrillo/sounds/quadrillo.ogg", "__ASSET__:sound___ASSET__quadrillo_sounds_quadrillo_ogg"},
    {"quadrillo/fonts/pixelsmall.ttf", "PLATFORM_font___ASSET__quadrillo_fonts_pixelsmall_ttf"},
    {"quadrillo/fonts/debugsans.ttf", "PLATFORM_font___ASSET__quadrillo_fonts_debugsans_ttf"},
    {"packaging/icons/64x64/apps/org.quadrillo.zumbrivel.png",
     "__ASSET__:bitmap___ASSET__packaging_icons_64x64_apps_org_quadrillo_zumbrivel_png"},
};

// The engine's own resources: a file under quadrillo/ laid out by the class's package, named after the
// class.
const Named kEngine[] = {
    {"quadrillo/tile/GraphicAuto", "__ASSET__:bitmap_quadrillo_tile_GraphicAuto"},
    {"quadrillo/tile/GraphicAutoAlt", "__ASSET__:bitmap_quadrillo_tile_GraphicAutoAlt"},
    {"quadrillo/system/GraphicLogo", "__ASSET__:bitmap_quadrillo_system_GraphicLogo"},
    {"quadrillo/system/GraphicVirtualInput", "__ASSET__:bitmap_quadrillo_system_GraphicVirtualInput"},
    {"quadrillo/system/VirtualInputData", "__ASSET__:file_quadrillo_system_VirtualInputData"},
    {"quadrillo/system/debug/GraphicArrowLeft", "__ASSET__:bitmap_quadrillo_system_debug_GraphicArrowLeft"},
    {"quadrillo/system/debug/GraphicArrowRight", "__ASSET__:bitmap_quadrillo_system_debug_GraphicArrowRight"},
    {"quadrillo/system/debug/GraphicBitmapLog", "__ASSET__:bitmap_quadrillo_system_debug_GraphicBitmapLog"},
    {"quadrillo/system/debug/GraphicCloseButton",
     "__ASSET__:bitmap_quadrillo_system_debug_GraphicCloseButton"},
    {"quadrillo/system/debug/GraphicConsole", "__ASSET__:bitmap_quadrillo_system_debug_GraphicConsole"},
    {"quadrillo/system/debug/GraphicInteractive",
     "__ASSET__:bitmap_quadrillo_system_debug_GraphicInteractive"},
    {"quadrillo/system/debug/GraphicLog", "__ASSET__:bitmap_quadrillo_system_debug_GraphicLog"},
    {"quadrillo/system/debug/GraphicStats", "__ASSET__:bitmap_quadrillo_system_debug_GraphicStats"},
    {"quadrillo/system/debug/GraphicWatch", "__ASSET__:bitmap_quadrillo_system_debug_GraphicWatch"},
    {"quadrillo/system/debug/_QdrDebugger/GraphicDrawDebug",
     "__ASSET__:bitmap_quadrillo_system_debug__QdrDebugger_GraphicDrawDebug"},
    {"quadrillo/system/debug/_QdrDebugger/GraphicQuadrillo",
     "__ASSET__:bitmap_quadrillo_system_debug__QdrDebugger_GraphicQuadrillo"},
    {"quadrillo/system/debug/_Window/GraphicWindowHandle",
     "__ASSET__:bitmap_quadrillo_system_debug__Window_GraphicWindowHandle"},
    {"quadrillo/system/debug/interaction/tools/GraphicCursorCross",
     "__ASSET__:bitmap_quadrillo_system_debug_interaction_tools_GraphicCursorCross"},
    {"quadrillo/system/debug/interaction/tools/GraphicEraserTool",
     "__ASSET__:bitmap_quadrillo_system_debug_interaction_tools_GraphicEraserTool"},
    {"quadrillo/system/debug/interaction/tools/GraphicMoverTool",
     "__ASSET__:bitmap_quadrillo_system_debug_interaction_tools_GraphicMoverTool"},
    {"quadrillo/system/debug/stats/_Stats/GraphicMaximizeButton",
     "__ASSET__:bitmap_quadrillo_system_debug_stats__Stats_GraphicMaximizeButton"},
    {"quadrillo/system/debug/stats/_Stats/GraphicMinimizeButton",
     "__ASSET__:bitmap_quadrillo_system_debug_stats__Stats_GraphicMinimizeButton"},
};

// The file of an engine class (any extension), or "".
std::string engineFile(const char* stemPath) {
    // The last part of this path is a bare class name, so the extension has to be found by
    // searching the directory.
    fs::path stem = fs::path(QDR_SOURCE_ROOT) / stemPath;
    // Iterating over a missing directory would throw; with this check it ends in the empty result
    // instead.
    if (fs::exists(stem.parent_path())) {
        for (const auto& e : fs::directory_iterator(stem.parent_path())) {
            // The whole stem has to match, so a search for GraphicAuto does not pick up a file
            // named GraphicAutoAlt. The first match is returned and directory order is
            // unspecified, so each class needs exactly one file with its stem.
            if (e.path().stem() == stem.filename()) {
                return fs::relative(e.path(), QDR_SOURCE_ROOT).generic_string();
            }
        }
    }
    // The empty string stands for a missing file; callers have to check for it or let a set
    // comparison expose it.
    return "";
}

class EmbeddedCatalogueTest : public ::testing::Test {
protected:
    // Lookups by name depend on this registration. It runs before each test, so registering again
    // in the same process has to leave the table usable.
    void SetUp() override { qdr::EmbeddedCatalogue::registerResources(); }
};

TEST_F(EmbeddedCatalogueTest, EveryFilePresentAtBuildTimeIsEmbeddedByteIdentical) {
    // Collects the paths while the bytes are checked, so one pass over the records serves both
    // comparisons.
    std::set<std::string> embedded;
    for (const auto& r : qdr::EmbeddedCatalogue::records()) {
        embedded.insert(r.path);
        auto bytes = EmbeddedResources::getBytes(r.name);
        // Stops before the pointer is dereferenced if a listed record has no bytes under its name.
        ASSERT_TRUE(bytes) << r.name;
        EXPECT_EQ(*bytes, readSourceFile(fs::path(QDR_SOURCE_ROOT) / r.path)) << r.path;
    }
    // Equality works in both directions: it fails for a file added to the tree since the last
    // build and for an embedded one since removed from it.
    EXPECT_EQ(embedded, filesOnDisk());
}

TEST_F(EmbeddedCatalogueTest, CatalogueFilesGetTheirResourceNames) {
    for (const Named& c : kCatalogue) {
        // Checked first so that a deleted or renamed source file is reported as such and not as a
        // wrong resource name.
        ASSERT_TRUE(fs::exists(fs::path(QDR_SOURCE_ROOT) / c.path)) << c.path << " is missing";
        auto info = EmbeddedResources::find(c.name);
        ASSERT_TRUE(info) << c.path << " is not embedded as " << c.name;
        // Finding the name is not enough, since it could belong to another file; the record has to
        // lead back to the same path, capitals included.
        EXPECT_EQ(info->path, c.path);
    }
}

TEST_F(EmbeddedCatalogueTest, EngineClassFilesGetTheirResourceNames) {
    for (const Named& c : kEngine) {
        // The table leaves out the extension, so the real path is looked up on disk before it can
        // be compared with the record's.
        std::string file = engineFile(c.path);
        ASSERT_FALSE(file.empty()) << c.path << " is missing";
        auto info = EmbeddedResources::find(c.name);
        ASSERT_TRUE(info) << file << " is not embedded as " << c.name;
        EXPECT_EQ(info->path, file);
    }
}

// The table holds the 70 named resources and nothing else.
TEST_F(EmbeddedCatalogueTest, TheFullSetIsSeventyResources) {
    // The tables hold 48 catalogue rows and 22 engine rows. This count fails first when a row is
    // added or dropped without updating the total.
    EXPECT_EQ(std::size(kCatalogue) + std::size(kEngine), 70u);
    std::set<std::string> named;
    for (const Named& c : kCatalogue) {
        named.insert(c.path);
    }
    for (const Named& c : kEngine) {
        // A class without a file puts an empty string into the set, which then shows up as a
        // difference from the embedded paths.
        named.insert(engineFile(c.path));
    }
    std::set<std::string> embedded;
    for (const auto& r : qdr::EmbeddedCatalogue::records()) {
        embedded.insert(r.path);
    }
    EXPECT_EQ(embedded, named);
    // Counts the records themselves, because the set above folds duplicates: a path embedded twice
    // would leave the sets equal but raise this number to 71.
    EXPECT_EQ(qdr::EmbeddedCatalogue::records().size(), 70u);
}

} // namespace
