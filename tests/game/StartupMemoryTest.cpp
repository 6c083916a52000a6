#include "game/StartupMemory.h"
#include "catalogue/DefaultAssetLibrary.h"
#include "game/ApplicationMain.h"
#include "platform/assets/Assets.h"
#include "platform/display/BitmapData.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    bool transparent = false;
    std::vector<std::uint32_t> pixels;
};

// The catalogue started as the program starts it, then every image got once (the first get of each takes
// the picture decoded ahead, on the fast and middle paths).
std::map<std::string, Picture> loadCatalogue(StartupMemory::Path path, int& uploaded) {
    std::map<std::string, Picture> out;
    StartupMemory memory(path);
    ApplicationMain::startCatalogue(memory);
    auto library = refCast<DefaultAssetLibrary>(platform::Assets::getLibrary("default"));
    EXPECT_TRUE(library);
    if (!library) {
        return out;
    }
    uploaded = ApplicationMain::uploadCatalogue();
    for (const std::string& id : library->list(platform::AssetType::IMAGE)) {
        Ref<platform::BitmapData> bitmap = library->getBitmapData(id);
        EXPECT_TRUE(bitmap) << id;
        if (bitmap) {
            out[id] = Picture{bitmap->get_width(), bitmap->get_height(), bitmap->get_transparent(),
                              std::vector<std::uint32_t>(bitmap->pixels().begin(), bitmap->pixels().end())};
        }
    }
    memory.end();
    memory.end(); // once
    return out;
}

} // namespace

// The fast and middle paths decode every picture ahead and the plain one none; all give every image of the
// catalogue with the same size, transparency and pixels.
TEST(StartupMemory, EveryPathLoadsTheSameBitmaps) {
    using Path = StartupMemory::Path;
    int uploadedPlain = -1;
    const std::map<std::string, Picture> plain = loadCatalogue(Path::PLAIN, uploadedPlain);
    EXPECT_GT(plain.size(), 20u);
    EXPECT_EQ(uploadedPlain, 0);
    for (Path path : {Path::FAST, Path::MIDDLE}) {
        SCOPED_TRACE(StartupMemory::name(path));
        int uploaded = -1;
        const std::map<std::string, Picture> ahead = loadCatalogue(path, uploaded);
        EXPECT_EQ(uploaded, static_cast<int>(ahead.size()));
        ASSERT_EQ(ahead.size(), plain.size());
        for (const auto& [id, picture] : ahead) {
            SCOPED_TRACE(id);
            auto other = plain.find(id);
            ASSERT_NE(other, plain.end());
            EXPECT_GT(picture.width, 0);
            EXPECT_EQ(picture.width, other->second.width);
            EXPECT_EQ(picture.height, other->second.height);
            EXPECT_EQ(picture.transparent, other->second.transparent);
            EXPECT_TRUE(picture.pixels == other->second.pixels);
        }
    }
    // The heap serves as before once the start-up is over.
    std::vector<std::uint8_t> after(std::size_t{48} << 20, 7);
    EXPECT_EQ(after.front() + after.back(), 14);
}

// What the first two states did not take goes at the second state's first frame (it decodes at its first
// get then, as on the plain path), so no picture decoded ahead stays for the rest of play.
TEST(StartupMemory, NothingDecodedAheadIsHeldOncePlayHasBegun) {
    StartupMemory memory(StartupMemory::Path::FAST);
    ApplicationMain::startCatalogue(memory);
    auto library = refCast<DefaultAssetLibrary>(platform::Assets::getLibrary("default"));
    ASSERT_TRUE(library);
    ApplicationMain::uploadCatalogue();
    const std::size_t all = library->imagesAheadHeld();
    ASSERT_GT(all, 20u);
    EXPECT_TRUE(library->getBitmapData("assets/images/pvx.png"));
    memory.stateBegun(library.get()); // before the end: nothing
    memory.end();
    memory.stateBegun(library.get());
    EXPECT_EQ(library->imagesAheadHeld(), all - 1);
    EXPECT_TRUE(library->getBitmapData("assets/images/made-in-zrb.png"));
    memory.stateBegun(library.get());
    EXPECT_EQ(library->imagesAheadHeld(), 0u);
    Ref<platform::BitmapData> later = library->getBitmapData("assets/images/LOGO.png");
    ASSERT_TRUE(later);
    EXPECT_GT(later->get_width(), 0);
}

// Each path is asked for by one variable set to 1 and nothing else; the plain path wins.
TEST(StartupMemory, EachPathIsAskedForByOneSetting) {
    using Path = StartupMemory::Path;
    const char* names[] = {"QDR_STARTUP_PLAIN", "QDR_STARTUP_MIDDLE"};
    std::optional<std::string> saved[2];
    for (int i = 0; i < 2; ++i) {
        if (const char* before = std::getenv(names[i])) {
            saved[i] = before;
        }
    }
    struct Case {
        const char* plain;
        const char* middle;
        Path path;
    };
    const Case cases[] = {
        {nullptr, nullptr, Path::FAST}, {"1", nullptr, Path::PLAIN},  {"0", nullptr, Path::FAST},
        {"", nullptr, Path::FAST},      {"yes", nullptr, Path::FAST}, {nullptr, "1", Path::MIDDLE},
        {"0", "1", Path::MIDDLE},       {nullptr, "yes", Path::FAST}, {"1", "1", Path::PLAIN}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << (c.plain ? c.plain : "(unset)") << " " << (c.middle ? c.middle : "(unset)"));
        const char* values[] = {c.plain, c.middle};
        for (int i = 0; i < 2; ++i) {
            if (values[i]) {
                setenv(names[i], values[i], 1);
            } else {
                unsetenv(names[i]);
            }
        }
        EXPECT_EQ(StartupMemory::pathAsked(), c.path);
        const StartupMemory memory(StartupMemory::pathAsked());
        EXPECT_EQ(memory.path(), c.path);
        EXPECT_EQ(memory.plain(), c.path == Path::PLAIN);
    }
    for (int i = 0; i < 2; ++i) {
        if (saved[i]) {
            setenv(names[i], saved[i]->c_str(), 1);
        } else {
            unsetenv(names[i]);
        }
    }
}
