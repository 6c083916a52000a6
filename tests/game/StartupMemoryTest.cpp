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
// the picture decoded ahead, on the fast path).
std::map<std::string, Picture> loadCatalogue(bool plain, int& uploaded) {
    std::map<std::string, Picture> out;
    StartupMemory memory(plain);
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

// The fast path decodes every picture ahead and the plain one none; both give every image of the catalogue
// with the same size, transparency and pixels.
TEST(StartupMemory, BothPathsLoadTheSameBitmaps) {
    int uploadedFast = -1;
    int uploadedPlain = -1;
    const std::map<std::string, Picture> fast = loadCatalogue(false, uploadedFast);
    const std::map<std::string, Picture> plain = loadCatalogue(true, uploadedPlain);
    EXPECT_GT(fast.size(), 20u);
    EXPECT_EQ(uploadedFast, static_cast<int>(fast.size()));
    EXPECT_EQ(uploadedPlain, 0);
    ASSERT_EQ(fast.size(), plain.size());
    for (const auto& [id, picture] : fast) {
        SCOPED_TRACE(id);
        auto other = plain.find(id);
        ASSERT_NE(other, plain.end());
        EXPECT_GT(picture.width, 0);
        EXPECT_EQ(picture.width, other->second.width);
        EXPECT_EQ(picture.height, other->second.height);
        EXPECT_EQ(picture.transparent, other->second.transparent);
        EXPECT_TRUE(picture.pixels == other->second.pixels);
    }
    // The heap serves as before once the start-up is over.
    std::vector<std::uint8_t> after(std::size_t{48} << 20, 7);
    EXPECT_EQ(after.front() + after.back(), 14);
}

// What the first two states did not take goes at the second state's first frame (it decodes at its first
// get then, as on the plain path), so no picture decoded ahead stays for the rest of play.
TEST(StartupMemory, NothingDecodedAheadIsHeldOncePlayHasBegun) {
    StartupMemory memory(false);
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

// The switch is QDR_STARTUP_PLAIN=1 and nothing else.
TEST(StartupMemory, ThePlainPathIsAskedForByOneSetting) {
    const char* before = std::getenv("QDR_STARTUP_PLAIN");
    const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
    struct Case {
        const char* value;
        bool plain;
    };
    const Case cases[] = {{nullptr, false}, {"1", true}, {"0", false}, {"", false}, {"yes", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value) {
            setenv("QDR_STARTUP_PLAIN", c.value, 1);
        } else {
            unsetenv("QDR_STARTUP_PLAIN");
        }
        EXPECT_EQ(StartupMemory::plainAsked(), c.plain);
        EXPECT_EQ(StartupMemory(StartupMemory::plainAsked()).plain(), c.plain);
    }
    if (saved) {
        setenv("QDR_STARTUP_PLAIN", saved->c_str(), 1);
    } else {
        unsetenv("QDR_STARTUP_PLAIN");
    }
}
