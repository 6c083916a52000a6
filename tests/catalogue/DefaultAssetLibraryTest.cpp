// The asset library over the embedded catalogue: its answers by id and kind, its asset classes, the
// manifest, the loader thread and the waits on it, and the images decoded ahead. One file, long: every case
// needs the same fixture (the catalogue registered, the warnings captured, the loader stopped after each),
// and the gates that hold the loader thread serve the thread's cases and the waits' alike.
#include "catalogue/DefaultAssetLibrary.h"
#include "catalogue/AssetPaths.h"
#include "catalogue/EmbeddedAssetClasses.h"
#include "game/EmbeddedCatalogue.h"
#include "platform/assets/Assets.h"
#include "platform/assets/EmbeddedResources.h"
#include "platform/core/Trace.h"
#include "platform/display/BitmapData.h"
#include "platform/media/Sound.h"
#include "platform/render/TexturePixels.h"
#include "platform/text/Font.h"
#include "platform/utils/ByteArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <latch>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using platform::AssetType;
using T = AssetType;

// The file is read in binary mode so that line endings reach the comparison unchanged. A file that
// cannot be opened gives an empty string, which then fails the comparison with the embedded text.
std::string sourceText(const char* rel) {
    std::ifstream in(std::filesystem::path(QDR_SOURCE_ROOT) / rel, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every picture decoded ahead handed to `upload` as it decodes, with no budget; how many went.
int uploadAll(qdr::DefaultAssetLibrary& lib, const qdr::DefaultAssetLibrary::Upload& upload) {
    // The count adds up what each step reports, so a picture that fails to decode is not in it. An
    // empty upload function is accepted too, and the pictures are counted all the same.
    int count = 0;
    while (lib.imagesAheadToUpload() > 0) {
        count += lib.uploadImagesAhead(upload, 1e12);
        // A step does not wait for the decoding thread and may hand over nothing, so the loop
        // gives up its time slice before it asks again.
        std::this_thread::yield();
    }
    return count;
}

// Each test gets a fresh library, but the loader thread, its counters and the trace function are
// static and shared by the whole process. TearDown therefore has to put them back to rest, or one
// test's requests and handlers would reach into the next.
class DefaultAssetLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        qdr::EmbeddedCatalogue::registerResources();
        // The handler captures this fixture and stores each message together with the class and
        // method it came from, at the same index in both vectors.
        platform::Trace::set_function([this](const std::string& v, const platform::PosInfos& at) {
            warnings.push_back(v);
            positions.push_back(at.className + "." + at.methodName);
        });
        // The library is made with the handler already in place, and whatever was traced up to
        // here is then cleared. A test that counts warnings sees only its own.
        library = qdr::make<qdr::DefaultAssetLibrary>();
        warnings.clear();
        positions.clear();
    }
    void TearDown() override {
        // A getter still waiting at a gate (a test that failed) would keep the loader from stopping.
        for (const std::shared_ptr<Gate>& g : gates) {
            // Opening a gate that the test has already opened does nothing, so all of them can be
            // opened here without asking which are still shut.
            g->open();
        }
        // The order matters: the gates are open, so the loader can finish its getter and stop.
        // Only then is the library unloaded, and the trace handler goes last, because it points
        // into this fixture and would dangle once the fixture is destroyed.
        qdr::DefaultAssetLibrary::stopLoader();
        platform::Assets::unloadLibrary("default");
        platform::Trace::set_function(nullptr);
    }

    // Where a getter on the loader thread waits until the main thread opens it.
    struct Gate {
        // A latch stays open once it reaches zero, so it makes no difference whether the getter
        // arrives before or after the gate is opened.
        std::latch latch{1};
        bool opened = false; // main thread
        void open() {
            // The exchange lets only the first call count down. A second one would take the latch
            // below zero, which the standard leaves undefined, and TearDown does call open again
            // on gates a test has opened.
            if (!std::exchange(opened, true)) {
                latch.count_down();
            }
        }
    };
    // The gate is shared between this list and the getter that waits at it, so it outlives
    // whichever of them lets go first.
    std::shared_ptr<Gate> gate() { return gates.emplace_back(std::make_shared<Gate>()); }
    // A request whose getter waits at `at`, then answers null; its handler records `name`.
    void gatedLoad(const std::shared_ptr<Gate>& at, std::string name, std::vector<std::string>& handled,
                   const std::function<void()>& then = {}) {
        // The getter holds the gate by value because it runs later on another thread. The handler
        // refers to the caller's vector, which must therefore live until the request is answered
        // or the loader is stopped.
        library->internalLoad(
            [at](const std::string&) {
                at->latch.wait();
                return qdr::Ref<QdrRefCounted>();
            },
            name,
            [&handled, name, then](qdr::Ref<QdrRefCounted>) {
                // The name is recorded before the follow-up runs, so anything the follow-up sets
                // off comes after it in the list.
                handled.push_back(name);
                if (then) {
                    then();
                }
            });
    }

    // Polls as the frame loop does until `done` holds (the loader thread works meanwhile).
    template <class F> void pollUntil(F done) {
        // The condition is tested before the first poll, so one that already holds polls nothing.
        // With a sleep of at least a millisecond a turn, 120000 turns give the loader about two
        // minutes or more before the test fails.
        for (int i = 0; i < 120000 && !done(); ++i) {
            qdr::DefaultAssetLibrary::poll();
            // Asked again after the poll, so that the turn that delivers the last answer does not
            // sleep.
            if (!done()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        // The condition is evaluated once more here and must not change anything itself. A fatal
        // failure leaves only this helper, so the calling test still runs on to its own checks.
        ASSERT_TRUE(done());
    }

    // Replaced for each test, while the static loader state behind it carries on from one test to
    // the next.
    qdr::Ref<qdr::DefaultAssetLibrary> library;
    std::vector<std::shared_ptr<Gate>> gates;
    // Messages traced since SetUp or since a test last cleared them, whichever thread they come
    // from.
    std::vector<std::string> warnings;
    // The source of the warning at the same index, written as class, dot, method, such as
    // DefaultAssetLibrary.loadManifest.
    std::vector<std::string> positions;
};

TEST_F(DefaultAssetLibraryTest, ExistsAnswersByKind) {
    struct Case {
        const char* id;
        std::optional<AssetType> type;
        bool expected;
    };
    // No type means any type. SOUND and MUSIC answer alike for the same id, and BINARY is true for
    // pictures and text too. That does not promise bytes: getBytes on the same bg.jpg gives null
    // in a later test.
    const Case cases[] = {
        {"assets/images/bg.jpg", T::IMAGE, true},
        {"assets/images/bg.jpg", T::BINARY, true},
        {"assets/images/bg.jpg", std::nullopt, true},
        {"assets/images/bg.jpg", T::TEXT, false},
        {"assets/images/bg.jpg", T::SOUND, false},
        {"assets/music/sonivark-dubstep.ogg", T::SOUND, true},
        {"assets/music/sonivark-dubstep.ogg", T::MUSIC, true},
        {"assets/sounds/shortmeow1.wav", T::MUSIC, true},
        {"assets/sounds/shortmeow1.wav", T::IMAGE, false},
        {"assets/images/arrows.xml", T::TEXT, true},
        {"assets/images/arrows.xml", T::IMAGE, false},
        {"assets/images/arrows.xml", T::BINARY, true},
        {"quadrillo/fonts/pixelsmall.ttf", T::FONT, true},
        {"quadrillo/fonts/pixelsmall.ttf", T::TEXT, false},
        {"assets/images/arrows.png", T::MOVIE_CLIP, false},
        {"assets/images/arrows.png", T::TEMPLATE, false},
        // Ids are case-sensitive and whole.
        {"Assets/images/bg.jpg", std::nullopt, false},
        {"Assets/images/bg.jpg", T::BINARY, false},
        {"images/bg.jpg", T::IMAGE, false},
        {"bg.jpg", std::nullopt, false},
        {"assets/music/sonivark-dubstep.mp3", T::MUSIC, false},
        {"", std::nullopt, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(library->exists(c.id, c.type), c.expected)
            << c.id << " as " << (c.type ? platform::assetTypeName(*c.type) : "null");
    }
}

TEST_F(DefaultAssetLibraryTest, ListCountsEveryKind) {
    struct Case {
        std::optional<AssetType> type;
        std::size_t count;
    };
    // The kinds add up as 24 images, 10 texts, 12 sounds and 2 fonts, which makes 48. MUSIC lists
    // the same number as SOUND and is not added again, and BINARY lists as many as no type at all.
    const Case cases[] = {{std::nullopt, 48}, {T::BINARY, 48},    {T::IMAGE, 24},
                          {T::TEXT, 10},      {T::SOUND, 12},     {T::MUSIC, 12},
                          {T::FONT, 2},       {T::MOVIE_CLIP, 0}, {T::TEMPLATE, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(library->list(c.type).size(), c.count)
            << (c.type ? platform::assetTypeName(*c.type) : "null");
    }
    std::vector<std::string> all = library->list(std::nullopt);
    for (const std::string& id : all) {
        // The lookup with at throws for an id without an entry, so a listed id that has no class
        // record at all fails the test as well as one whose class is null.
        EXPECT_TRUE(library->className.at(id)) << id << " has no class";
        // Embedded assets have no path. Only a record read from a manifest gives one, as the
        // manifest test shows.
        EXPECT_FALSE(library->getPath(id)) << id;
        EXPECT_TRUE(library->isLocal(id, std::nullopt));
    }
    // The answer does not depend on the id being known, so isLocal cannot serve as a test of
    // existence.
    EXPECT_TRUE(library->isLocal("not/an/asset", T::IMAGE));
}

TEST_F(DefaultAssetLibraryTest, TextComesBackAsEmbeddedEachTimeFromItsOwnBytes) {
    std::optional<std::string> left = library->getText("assets/data/LEFT_CHANNEL.txt");
    ASSERT_TRUE(left);
    // The size and the first characters are checked on their own, so a lookup that found some
    // other text would show even before the comparison with the source file.
    EXPECT_EQ(left->size(), 8720u);
    EXPECT_EQ(left->substr(0, 8), "5.057000");
    EXPECT_EQ(*left, sourceText("assets/data/LEFT_CHANNEL.txt"));
    EXPECT_EQ(library->getText("assets/images/arrows.xml"), sourceText("assets/images/arrows.xml"));

    // Two reads give two arrays with separate storage. Writing X at the start of one leaves the 5
    // of 5.057000 at the start of the other.
    qdr::Ref<platform::ByteArray> a = library->getBytes("assets/data/LEFT_CHANNEL.txt");
    qdr::Ref<platform::ByteArray> b = library->getBytes("assets/data/LEFT_CHANNEL.txt");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a->get_position(), 0u);
    a->set(0, 'X');
    EXPECT_EQ(b->get(0), '5');
    // Read a third time after the write, the text is still the same, so the change did not reach
    // the embedded bytes either.
    EXPECT_EQ(library->getText("assets/data/LEFT_CHANNEL.txt"), left);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(DefaultAssetLibraryTest, GettersMakeNewObjectsOfTheirKind) {
    qdr::Ref<platform::BitmapData> arrows = library->getBitmapData("assets/images/arrows.png");
    ASSERT_TRUE(arrows);
    EXPECT_EQ(arrows->get_width(), 194);
    EXPECT_EQ(arrows->get_height(), 291);
    // The first bitmap is still held while the second is made, so different addresses really mean
    // different objects and not one reused after being freed.
    EXPECT_NE(library->getBitmapData("assets/images/arrows.png").get(), arrows.get());
    qdr::Ref<platform::BitmapData> bg = library->getBitmapData("assets/images/bg.jpg");
    ASSERT_TRUE(bg);
    EXPECT_GT(bg->get_width(), 0);

    qdr::Ref<platform::Sound> meow = library->getSound("assets/sounds/shortmeow1.wav");
    ASSERT_TRUE(meow);
    EXPECT_GT(meow->get_length(), 0);
    // An ogg file from the sounds folder is asked for as music here, since either getter serves
    // any sound asset.
    EXPECT_TRUE(library->getMusic("quadrillo/sounds/beep.ogg"));

    qdr::Ref<platform::Font> debug = library->getFont("quadrillo/fonts/debugsans.ttf");
    ASSERT_TRUE(debug);
    EXPECT_EQ(debug->get_fontName(), "Debug Sans");
    EXPECT_EQ(debug->get_fontStyle(), "regular");
    EXPECT_TRUE(warnings.empty());
}

// The music is long enough to stream: it decodes from its resource in the program, not from a copy.
TEST_F(DefaultAssetLibraryTest, EmbeddedMusicStreamsFromItsResource) {
    const char* id = "assets/music/sonivark-dubstep.ogg";
    qdr::Ref<platform::Sound> music = library->getMusic(id);
    ASSERT_TRUE(music);
    const platform::SoundData& d = *music->get_data();
    ASSERT_TRUE(d.streamed());
    // The resource name is built in two steps: the id gives the class name, and the kind with the
    // class name gives the name the bytes are stored under.
    std::optional<platform::ResourceInfo> resource =
        platform::EmbeddedResources::find(qdr::EmbeddedAssetClasses::resourceNameFor(
            qdr::EmbeddedAssetKind::SOUND, qdr::EmbeddedAssetClasses::classNameForId(id)));
    ASSERT_TRUE(resource);
    EXPECT_FALSE(d.vorbisCopy);
    // Equal contents would not tell a copy from the original, so the addresses are compared.
    EXPECT_EQ(d.vorbis.data(), resource->bytes.data());
    EXPECT_EQ(d.vorbis.size(), resource->bytes.size());
}

TEST_F(DefaultAssetLibraryTest, WrongKindsAndUnknownIdsGiveNullWithOneWarning) {
    // The id exists as BINARY, yet the bytes of a picture are refused. The count runs on through
    // the test, and each refused call adds exactly one warning.
    EXPECT_FALSE(library->getBytes("assets/images/bg.jpg"));
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_FALSE(library->getText("assets/sounds/shortmeow1.wav"));
    EXPECT_EQ(warnings.size(), 2u);
    EXPECT_FALSE(library->getBitmapData("assets/images/nothing.png"));
    EXPECT_EQ(warnings.size(), 3u);
    EXPECT_FALSE(library->getSound("assets/images/arrows.xml"));
    EXPECT_FALSE(library->getFont("assets/images/bg.jpg"));
    EXPECT_FALSE(library->getMovieClip("assets/images/bg.jpg"));
    // From three the count goes to five: one for the sound and one for the font. The movie clip
    // getter answers null without a warning.
    EXPECT_EQ(warnings.size(), 5u);
    bool called = false;
    // The handler is called before loadMovieClip returns, with no poll in between, which is why
    // the flag can be checked straight away.
    library->loadMovieClip("assets/images/bg.jpg", [&](qdr::Ref<QdrRefCounted> clip) {
        called = true;
        EXPECT_FALSE(clip);
    });
    EXPECT_TRUE(called);
}

TEST_F(DefaultAssetLibraryTest, TheEmbeddedFontsAreRegisteredByFamilyAndFullName) {
    // No font is fetched first: the fixture's setup is all that comes before the lookup.
    for (const char* name : {"Pixel", "Pixel Small", "Debug Sans"}) {
        EXPECT_TRUE(platform::Font::find(name)) << name;
    }
}

TEST_F(DefaultAssetLibraryTest, AssetClassesFollowTheNamingRules) {
    std::vector<qdr::EmbeddedAssetClass> classes = qdr::EmbeddedAssetClasses::all();
    // The count is 22 above the 48 ids the library lists, because classes such as
    // quadrillo.tile.GraphicAuto have a resource as well.
    EXPECT_EQ(classes.size(), 70u);
    // Slashes, hyphens and dots each become an underscore after the prefix, so different ids could
    // in principle meet in one class name.
    EXPECT_EQ(qdr::EmbeddedAssetClasses::classNameForId("assets/sounds/vroomcade-15-game-over-yeah1.wav"),
              "__ASSET__assets_sounds_vroomcade_15_game_over_yeah1_wav");
    // Fonts take a prefix of their own, PLATFORM_font_, in place of the one with a colon that
    // pictures, sounds and files have.
    EXPECT_EQ(qdr::EmbeddedAssetClasses::resourceNameFor(qdr::EmbeddedAssetKind::FONT,
                                                         "__ASSET__quadrillo_fonts_pixelsmall_ttf"),
              "PLATFORM_font___ASSET__quadrillo_fonts_pixelsmall_ttf");

    struct Case {
        const char* className;
        const char* resourceName;
    };
    // Dots in a class name become underscores and existing underscores stay, so ._Stats. turns
    // into __Stats_ with two in front. The class for LEFT_CHANNEL.txt is in lower case, although
    // the id is not.
    const Case cases[] = {
        {"__ASSET__assets_images_arrows_png", "__ASSET__:bitmap___ASSET__assets_images_arrows_png"},
        {"__ASSET__assets_data_left_channel_txt", "__ASSET__:file___ASSET__assets_data_left_channel_txt"},
        {"__ASSET__assets_music_sonivark_dubstep_ogg",
         "__ASSET__:sound___ASSET__assets_music_sonivark_dubstep_ogg"},
        {"quadrillo.tile.GraphicAuto", "__ASSET__:bitmap_quadrillo_tile_GraphicAuto"},
        {"quadrillo.system.VirtualInputData", "__ASSET__:file_quadrillo_system_VirtualInputData"},
        {"quadrillo.system.debug._QdrDebugger.GraphicQuadrillo",
         "__ASSET__:bitmap_quadrillo_system_debug__QdrDebugger_GraphicQuadrillo"},
        {"quadrillo.system.debug.stats._Stats.GraphicMaximizeButton",
         "__ASSET__:bitmap_quadrillo_system_debug_stats__Stats_GraphicMaximizeButton"},
    };
    for (const Case& c : cases) {
        const QdrClass* cls = QdrClass::find(c.className);
        ASSERT_TRUE(cls) << c.className;
        // The comparison is with the whole list, so a second static on any of these classes fails
        // it.
        EXPECT_EQ(cls->get_staticNames(), std::vector<std::string>{"resourceName"});
        std::optional<QdrClass::Value> v = cls->getStatic("resourceName");
        ASSERT_TRUE(v);
        EXPECT_EQ(std::get<std::string>(*v), c.resourceName);
    }
    // Names are whole and case-sensitive.
    EXPECT_FALSE(QdrClass::find("__ASSET__assets_images_Arrows_png"));
    // A class name is not a resource name: without the part that names the kind, nothing is found.
    EXPECT_FALSE(platform::EmbeddedResources::find("__ASSET__assets_images_arrows_png"));
}

TEST_F(DefaultAssetLibraryTest, AssetClassesIgnoreTheirArgumentsAndCopyTheirResource) {
    const QdrClass* arrows = QdrClass::find("__ASSET__assets_images_arrows_png");
    ASSERT_TRUE(arrows);
    // Whatever is passed, the picture comes out at its embedded size of 194 by 291, with 5 and 7
    // ignored just as 0 and 0 are.
    for (const QdrClass::Args& args : {QdrClass::Args{}, QdrClass::Args{0, 0}, QdrClass::Args{5, 7, false}}) {
        qdr::Ref<platform::BitmapData> bmp = qdr::refCast<platform::BitmapData>(arrows->createInstance(args));
        ASSERT_TRUE(bmp);
        EXPECT_EQ(bmp->get_width(), 194);
        EXPECT_EQ(bmp->get_height(), 291);
    }
    const QdrClass* left = QdrClass::find("__ASSET__assets_data_left_channel_txt");
    ASSERT_TRUE(left);
    qdr::Ref<platform::ByteArray> a = qdr::refCast<platform::ByteArray>(left->createInstance({100}));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->get_length(), 8720u);
    EXPECT_EQ(a->readUTFBytes(8), "5.057000");
    const QdrClass* logo = QdrClass::find("quadrillo.system.GraphicLogo");
    ASSERT_TRUE(logo);
    EXPECT_TRUE(qdr::refCast<platform::BitmapData>(logo->createInstance({0, 0})));

    // The creator reads its resource name when it runs.
    ASSERT_TRUE(left->setStatic("resourceName", std::string("__ASSET__:file_nothing")));
    // A resource name that leads nowhere gives an empty array and not null, so a caller has to
    // look at the length to notice.
    qdr::Ref<platform::ByteArray> empty = qdr::refCast<platform::ByteArray>(left->createInstance());
    // The static belongs to the class, which the whole process shares. It is put back before the
    // result is asserted on, so that a failing assertion cannot leave later tests with the wrong
    // name.
    ASSERT_TRUE(
        left->setStatic("resourceName", std::string("__ASSET__:file___ASSET__assets_data_left_channel_txt")));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->get_length(), 0u);
}

TEST_F(DefaultAssetLibraryTest, PathConstants) {
    EXPECT_EQ(qdr::AssetPaths::LEFT_CHANNEL__txt, "assets/data/LEFT_CHANNEL.txt");
    EXPECT_EQ(qdr::AssetPaths::vroomcade_15_game_over_yeah1__wav,
              "assets/sounds/vroomcade-15-game-over-yeah1.wav");
    // A path constant is no proof that the asset is there: the mp3 has one but is not in the
    // catalogue, while the ogg is.
    EXPECT_FALSE(library->exists(qdr::AssetPaths::sonivark_dubstep__mp3, std::nullopt));
    EXPECT_TRUE(library->exists(qdr::AssetPaths::sonivark_dubstep__ogg, T::MUSIC));
    qdr::AssetPaths::registerClass();
    const QdrClass* cls = QdrClass::find("AssetPaths");
    ASSERT_TRUE(cls);
    std::vector<std::string> names = cls->get_staticNames();
    EXPECT_EQ(names.size(), 45u);
    int inTable = 0;
    for (std::string_view name : qdr::AssetPaths::names()) {
        std::optional<QdrClass::Value> v = cls->getStatic(name);
        ASSERT_TRUE(v) << name;
        const std::string& value = std::get<std::string>(*v);
        // The engine's own assets have ids that begin with quadrillo/ and get no constant here.
        EXPECT_FALSE(value.starts_with("quadrillo/")) << value;
        inTable += library->exists(value, std::nullopt) ? 1 : 0;
    }
    // Fewer than the 45 statics above, because some constants name a path the catalogue does not
    // hold.
    EXPECT_EQ(inTable, 41);
}

TEST_F(DefaultAssetLibraryTest, ManifestReadsOnlyValidatedRecords) {
    const std::filesystem::path dir = std::filesystem::path(QDR_BINARY_DIR) / "manifest-test";
    std::filesystem::create_directories(dir);
    // Each call replaces the file's contents. The stream is a temporary that closes at the end of
    // its statement, so the text is on disk before the path is returned.
    auto write = [&](const std::string& text) {
        std::ofstream(dir / "manifest", std::ios::binary | std::ios::trunc) << text;
        return (dir / "manifest").string();
    };
    // Table ids are kept; a valid record is added; a bad type stops the reading after what came before.
    library->loadManifest(write(R"([{"id":"assets/images/bg.jpg","path":"/x","type":"TEXT"},
        {"id":"extra/one.txt","path":"one.txt","type":"TEXT"},
        {"id":"extra/two.txt","path":"two.txt","type":"NOPE"},
        {"id":"extra/three.txt","path":"three.txt","type":"TEXT"}])"));
    // The record for bg.jpg claims TEXT and a path. The id was already in the table, so the asset
    // stays an image and still has no path.
    EXPECT_TRUE(library->exists("assets/images/bg.jpg", T::IMAGE));
    EXPECT_FALSE(library->getPath("assets/images/bg.jpg"));
    EXPECT_EQ(library->getPath("extra/one.txt"), "one.txt");
    // The record with the type NOPE is not added, and the one after it is never reached, although
    // it is valid by itself. The one before it stays.
    EXPECT_FALSE(library->exists("extra/two.txt", std::nullopt));
    EXPECT_FALSE(library->exists("extra/three.txt", std::nullopt));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].starts_with("Warning: Could not load asset manifest (")) << warnings[0];
    EXPECT_EQ(positions[0], "DefaultAssetLibrary.loadManifest");

    struct Case {
        const char* text;
        bool warns;
    };
    // An empty file and an empty array are both accepted in silence. A lone object in place of an
    // array, a number as the path and a missing path each give one warning.
    const Case cases[] = {{"", false},
                          {"not json", true},
                          {R"({"id":"a","path":"b","type":"TEXT"})", true},
                          {R"([{"id":"a","path":5,"type":"TEXT"}])", true},
                          {R"([{"id":"a","type":"TEXT"}])", true},
                          {"[]", false}};
    for (const Case& c : cases) {
        warnings.clear();
        library->loadManifest(write(c.text));
        EXPECT_EQ(warnings.size(), c.warns ? 1u : 0u) << c.text;
    }
    warnings.clear();
    library->loadManifest((dir / "missing").string());
    ASSERT_EQ(warnings.size(), 1u);
    // A missing file is told apart from an empty one: only the missing one warns.
    EXPECT_EQ(warnings[0], "Warning: Could not load asset manifest (bytes was null)");
}

// The loader thread

TEST_F(DefaultAssetLibraryTest, AnIdlePollStartsNoThread) {
    // With nothing queued a poll must leave the thread alone, since the frame loop calls it all
    // the time.
    for (int i = 0; i < 3; ++i) {
        qdr::DefaultAssetLibrary::poll();
        EXPECT_FALSE(qdr::DefaultAssetLibrary::hasWorkerThread());
    }
}

TEST_F(DefaultAssetLibraryTest, ALoadIsAnsweredOnTheMainThreadThenTheThreadStops) {
    const std::thread::id mainThread = std::this_thread::get_id();
    int calls = 0;
    qdr::Ref<platform::BitmapData> got;
    library->loadBitmapData("assets/images/bg.jpg", [&](qdr::Ref<platform::BitmapData> bmp) {
        ++calls;
        got = bmp;
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
    });
    EXPECT_FALSE(qdr::DefaultAssetLibrary::hasWorkerThread()); // queued only; the poll starts the thread
    qdr::DefaultAssetLibrary::poll();
    // The loader may be quick enough for this same poll to deliver the answer, and then the thread
    // need not be running any more. Either outcome is right.
    EXPECT_TRUE(qdr::DefaultAssetLibrary::hasWorkerThread() || calls == 1);
    pollUntil([&] { return calls == 1; });
    ASSERT_TRUE(got);
    EXPECT_EQ(got->get_width(), library->getBitmapData("assets/images/bg.jpg")->get_width());
    // The thread is stopped by a poll that finds it has nothing left to do, so one more is made
    // after the answer before looking for the thread.
    qdr::DefaultAssetLibrary::poll();
    EXPECT_FALSE(qdr::DefaultAssetLibrary::hasWorkerThread());
    EXPECT_EQ(calls, 1);
    // The two counters run for the whole process, so they are compared with each other and not
    // with a fixed number. They are equal when no request is outstanding.
    EXPECT_EQ(qdr::DefaultAssetLibrary::loaded, qdr::DefaultAssetLibrary::loading);
}

TEST_F(DefaultAssetLibraryTest, RequestsAreAnsweredInOrderAndHandlersMayQueueMore) {
    std::vector<std::string> order;
    std::optional<std::string> text;
    // The handlers write to locals of the test by reference, which holds only because the test
    // waits for all four answers before it goes on.
    library->loadSound("assets/sounds/shortmeow2.wav", [&](qdr::Ref<platform::Sound> s) {
        order.push_back(s ? "sound" : "null sound");
        // A request queued from a handler keeps the thread going and comes in a later poll.
        library->loadText("assets/images/head.xml", [&](std::optional<std::string> t) {
            order.push_back("queued text");
            text = t;
        });
    });
    library->loadBytes("assets/images/arrows.xml",
                       [&](qdr::Ref<platform::ByteArray> b) { order.push_back(b ? "bytes" : "null bytes"); });
    library->loadFont("quadrillo/fonts/pixelsmall.ttf",
                      [&](qdr::Ref<platform::Font> f) { order.push_back(f ? "font" : "null font"); });
    pollUntil([&] { return order.size() == 4; });
    // The text was requested while the sound was being answered, when bytes and font were already
    // in the queue, so it comes last.
    EXPECT_EQ(order, (std::vector<std::string>{"sound", "bytes", "font", "queued text"}));
    EXPECT_EQ(text, library->getText("assets/images/head.xml"));
    qdr::DefaultAssetLibrary::poll();
    EXPECT_FALSE(qdr::DefaultAssetLibrary::hasWorkerThread());

    // After the stop, a new request starts a new thread.
    int calls = 0;
    // A null answer adds 100, so the wait for exactly 1 can end only with a real sound.
    library->loadMusic("quadrillo/sounds/beep.ogg",
                       [&](qdr::Ref<platform::Sound> s) { calls += s ? 1 : 100; });
    pollUntil([&] { return calls == 1; });
}

TEST_F(DefaultAssetLibraryTest, FailingGettersAnswerNullAndTheThreadGoesOn) {
    std::vector<std::string> got;
    // The exception is caught on the loader side and becomes a null answer, so the handler is
    // called as for any other failure.
    library->internalLoad(
        [](const std::string&) -> qdr::Ref<QdrRefCounted> { throw std::runtime_error("broken"); }, "x",
        [&](qdr::Ref<QdrRefCounted> d) { got.push_back(d ? "data" : "null"); });
    // A getter that returns null by itself is no error and gives no warning, unlike the one above
    // that throws.
    library->internalLoad([](const std::string&) { return qdr::Ref<QdrRefCounted>(); }, "y",
                          [&](qdr::Ref<QdrRefCounted> d) { got.push_back(d ? "data" : "null"); });
    // A request without a handler is still run and still counted as answered, so it cannot hold up
    // those behind it.
    library->internalLoad([](const std::string&) { return qdr::Ref<QdrRefCounted>(); }, "z", nullptr);
    library->loadText("assets/sounds/shortmeow1.wav",
                      [&](std::optional<std::string> t) { got.push_back(t ? "text" : "null text"); });
    library->loadText("assets/images/nothing.xml", nullptr);
    library->loadBytes("assets/data/RIGHT_CHANNEL.txt",
                       [&](qdr::Ref<platform::ByteArray> b) { got.push_back(b ? "bytes" : "null"); });
    // Two of the six requests have no handler, so the size of the answer list cannot tell when all
    // are done. The counters can.
    pollUntil([&] { return qdr::DefaultAssetLibrary::loaded == qdr::DefaultAssetLibrary::loading; });
    EXPECT_EQ(got, (std::vector<std::string>{"null", "null", "null text", "bytes"}));
    // One warning each for the throwing getter, the wrong kind and the unknown id, written on this thread.
    EXPECT_EQ(warnings.size(), 3u);
}

TEST_F(DefaultAssetLibraryTest, StoppingWithRequestsInFlightEndsCleanly) {
    int calls = 0;
    for (int i = 0; i < 4; ++i) {
        library->loadMusic("assets/music/sonivark-dubstep.ogg", [&](qdr::Ref<platform::Sound>) { ++calls; });
    }
    // This starts the thread with four requests for a long piece of music, so the stop that
    // follows is likely to meet work in progress.
    qdr::DefaultAssetLibrary::poll();
    qdr::DefaultAssetLibrary::stopLoader();
    EXPECT_FALSE(qdr::DefaultAssetLibrary::hasWorkerThread());
    // A poll after the stop starts no thread, so the requests that were left over are not taken up
    // again.
    qdr::DefaultAssetLibrary::poll();
    EXPECT_FALSE(qdr::DefaultAssetLibrary::hasWorkerThread());
    // How many were answered before the stop depends on timing, so only the upper limit can be
    // checked.
    EXPECT_LE(calls, 4);
}

// A wait for a future of the library: the results before it are handed over first, on the main thread,
// and the requests after it are left to the polls.
TEST_F(DefaultAssetLibraryTest, AWaitWithoutALoaderThreadServesTheRequestsUpToItsOwnOnTheMainThread) {
    // The music is requested through Assets, which finds its library by name, so the fixture's
    // library has to be registered first.
    platform::Assets::registerLibrary("default", library);
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::string> order;
    library->loadBytes("assets/images/arrows.xml", [&](qdr::Ref<platform::ByteArray> b) {
        order.push_back(b ? "bytes" : "null bytes");
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
    });
    const auto music = platform::Assets::loadMusic(qdr::AssetPaths::sonivark_dubstep__ogg, {}, false);
    library->loadText("assets/images/head.xml", [&](std::optional<std::string>) { order.push_back("text"); });
    EXPECT_FALSE(music->get_isComplete());
    // No poll has been made yet, so no thread exists, and the wait has to run the requests itself
    // instead of blocking on one.
    EXPECT_FALSE(qdr::DefaultAssetLibrary::hasWorkerThread());
    ASSERT_TRUE(music->wait());
    ASSERT_TRUE(music->get_value());
    EXPECT_DOUBLE_EQ(music->get_value()->get_length(),
                     library->getMusic(qdr::AssetPaths::sonivark_dubstep__ogg)->get_length());
    // The bytes were requested before the music and are answered on the way. The text was
    // requested after it, so it is not.
    EXPECT_EQ(order, (std::vector<std::string>{"bytes"}));
    EXPECT_FALSE(qdr::DefaultAssetLibrary::hasWorkerThread());
    // Exactly one request, the text, is still outstanding when the wait returns.
    EXPECT_EQ(qdr::DefaultAssetLibrary::loaded, qdr::DefaultAssetLibrary::loading - 1);
    EXPECT_TRUE(music->wait()) << "answered: at once";
    pollUntil([&] { return order.size() == 2; });
    EXPECT_EQ(order.back(), "text");
    EXPECT_TRUE(warnings.empty());
}

// The loader thread is still on the requests before the music when the wait begins: the first waits at
// a gate opened after the poll that started the thread, and its handler, which only the wait runs, opens
// the gate of the second.
TEST_F(DefaultAssetLibraryTest, AWaitBlocksOnTheLoaderThreadForWhatIsLeftOfItsWork) {
    platform::Assets::registerLibrary("default", library);
    std::vector<std::string> handled;
    const std::shared_ptr<Gate> first = gate();
    const std::shared_ptr<Gate> second = gate();
    // The second getter can finish only once the first one's handler has run. A wait that blocked
    // for the music without handing over earlier results would therefore never end.
    gatedLoad(first, "first", handled, [&] { second->open(); });
    gatedLoad(second, "second", handled);
    const auto music = platform::Assets::loadMusic(qdr::AssetPaths::sonivark_dubstep__ogg, {}, false);
    // The poll starts the thread, which stops at the first gate. Nothing can be handed over by
    // this poll, so every handler is left for the wait.
    qdr::DefaultAssetLibrary::poll();
    ASSERT_TRUE(qdr::DefaultAssetLibrary::hasWorkerThread());
    EXPECT_TRUE(handled.empty());
    first->open();
    ASSERT_TRUE(music->wait());
    EXPECT_TRUE(music->get_value());
    // Both requests queued ahead of the music were answered in their order before the wait
    // returned.
    EXPECT_EQ(handled, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(qdr::DefaultAssetLibrary::loaded, qdr::DefaultAssetLibrary::loading);
    qdr::DefaultAssetLibrary::poll();
    EXPECT_FALSE(qdr::DefaultAssetLibrary::hasWorkerThread()) << "the poll stops the idle thread as before";
}

// A wait that nothing can answer returns at once: a load that failed, and one whose library is gone.
TEST_F(DefaultAssetLibraryTest, AWaitNothingCanAnswerReturnsAtOnce) {
    platform::Assets::registerLibrary("default", library);
    const auto missing = platform::Assets::loadMusic("assets/music/none.ogg", {}, false);
    EXPECT_FALSE(missing->wait());
    // The failed load is settled as an error, so there is nothing left for a wait to block on.
    EXPECT_TRUE(missing->get_isError());
    const auto orphan = platform::Assets::loadMusic(qdr::AssetPaths::sonivark_dubstep__ogg, {}, false);
    platform::Assets::unloadLibrary("default");
    EXPECT_FALSE(orphan->wait());
    // Giving up the wait does not settle the future. It stays open, and the request stays with the
    // loader.
    EXPECT_FALSE(orphan->get_isComplete());
    pollUntil([&] { return orphan->get_isComplete(); }); // the loader still answers it
}

// Every image decoded ahead is what a get would have decoded, handed out once; later gets decode anew.
TEST_F(DefaultAssetLibraryTest, ImagesDecodedAheadAreWhatAGetDecodesAndServeTheFirstGetOnly) {
    // A second library that decodes nothing ahead supplies the pictures to compare with, and
    // leaves the counters of the first untouched.
    qdr::Ref<qdr::DefaultAssetLibrary> plain = qdr::make<qdr::DefaultAssetLibrary>();
    library->decodeImagesAhead(library->list(AssetType::IMAGE));
    // Bare pointers are enough here, because the library keeps every uploaded picture until its
    // get takes it over.
    std::set<const platform::BitmapData*> uploaded;
    int matching = 0;
    const int count = uploadAll(*library, [&](platform::BitmapData& b, platform::TexturePixels&& t) {
        uploaded.insert(&b);
        matching += t.matches(b) ? 1 : 0;
    });
    const std::vector<std::string> ids = library->list(AssetType::IMAGE);
    EXPECT_EQ(count, static_cast<int>(ids.size()));
    // A set drops repeats, so equal sizes mean that each id was uploaded as a bitmap of its own.
    ASSERT_EQ(uploaded.size(), ids.size());
    EXPECT_EQ(matching, count) << "texture pixels made with each picture";
    EXPECT_EQ(library->imagesAheadHeld(), ids.size()) << "uploaded pictures wait for their get";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(ids[i]);
        qdr::Ref<platform::BitmapData> first = library->getBitmapData(ids[i]);
        qdr::Ref<platform::BitmapData> want = plain->getBitmapData(ids[i]);
        ASSERT_TRUE(first);
        ASSERT_TRUE(want);
        // The bitmap handed to the upload, served as is.
        EXPECT_TRUE(uploaded.contains(first.get()));
        EXPECT_EQ(first->get_width(), want->get_width());
        EXPECT_EQ(first->get_height(), want->get_height());
        EXPECT_EQ(first->get_transparent(), want->get_transparent());
        EXPECT_TRUE(first->pixels() == want->pixels());
        // Each id before this one has cost exactly one decode, by its second get. At index 2 the
        // count is therefore 2, and the first get must not have raised it.
        EXPECT_EQ(library->imagesDecodedAtGet(), i) << "the first get decoded nothing";
        qdr::Ref<platform::BitmapData> second = library->getBitmapData(ids[i]);
        ASSERT_TRUE(second);
        // The first bitmap is still held, so the second cannot simply have been given its old
        // address.
        EXPECT_NE(second.get(), first.get());
        EXPECT_EQ(library->imagesDecodedAtGet(), i + 1) << "the second get decoded its own";
    }
    EXPECT_EQ(library->imagesAheadHeld(), 0u);
    EXPECT_TRUE(warnings.empty());
    // Everything was taken, so a second round decodes again.
    library->decodeImagesAhead(ids);
    EXPECT_EQ(uploadAll(*library, nullptr), static_cast<int>(ids.size()));
}

// With the decoding held back nothing is decoded, an upload step passes over every picture without
// waiting, and a get decodes its own picture on its own thread while the others stay undecoded. Opened, the
// thread decodes the rest; the steps then hand them over in the order given, names of no image and repeats
// passed over, and each step stops once its budget has passed on its clock, after one at least.
TEST_F(DefaultAssetLibraryTest, UploadStepsFollowTheOrderAndTheBudgetAndAGetDecodesItsOwn) {
    // The list begins with a chosen order that has an unknown name and a repeat in it. Every image
    // id then follows backwards, so each picture is named at least once and most of the order
    // differs from the library's own.
    std::vector<std::string> ids{"assets/images/pvx.png", "assets/images/no-such.png",
                                 "assets/images/head.png", "assets/images/LOGO.png", "assets/images/pvx.png"};
    const std::vector<std::string> listed = library->list(AssetType::IMAGE);
    ids.insert(ids.end(), listed.rbegin(), listed.rend());
    const auto held = std::make_shared<qdr::ImageDecodeThread::Gate>();
    library->decodeImagesAhead(ids, held);
    const std::size_t all = listed.size();
    // The unknown name and the repeats take no place: what is held is exactly one entry for each
    // listed image.
    ASSERT_EQ(library->imagesAheadHeld(), all);
    EXPECT_EQ(library->uploadImagesAhead([](platform::BitmapData&, platform::TexturePixels&&) {}, 1e12), 0);
    EXPECT_EQ(library->imagesAheadDecoded(), 0u);
    qdr::Ref<platform::BitmapData> head = library->getBitmapData("assets/images/head.png");
    ASSERT_TRUE(head);
    EXPECT_GT(head->get_width(), 0);
    EXPECT_EQ(library->imagesAheadDecoded(), 1u) << "the get decoded its picture alone";
    EXPECT_EQ(library->imagesDecodedAtGet(), 1u);
    // The get took its picture away with it, so head.png is no longer among those waiting for an
    // upload.
    EXPECT_EQ(library->imagesAheadHeld(), all - 1);
    held->open();
    // Waiting for the whole set, with the one the get decoded counted in, makes sure that the
    // steps below never come up short because the thread is behind.
    while (library->imagesAheadDecoded() < all) {
        std::this_thread::yield();
    }
    // The steps read this variable as their clock and each upload moves it on by 3, so their
    // results do not depend on how fast the machine is.
    double clock = 0;
    std::vector<platform::BitmapData*> order;
    const auto upload = [&](platform::BitmapData& b, platform::TexturePixels&&) {
        order.push_back(&b);
        clock += 3;
    };
    struct Step {
        double budget;
        int want;
    };
    // 3 ms an upload: a budget of 5 stops after the second, one of 0 or 3 after the first.
    for (const Step step : {Step{5, 2}, Step{0, 1}, Step{3, 1}, Step{7, 3}}) {
        SCOPED_TRACE(step.budget);
        // The budget runs from the start of each step. With 7, the uploads end at 3, 6 and 9, so
        // the third is the last. With 3, the first already uses it up. The four steps hand over 2,
        // 1, 1 and 3.
        EXPECT_EQ(library->uploadImagesAhead(upload, step.budget, [&clock] { return clock; }), step.want);
    }
    const int rest = uploadAll(*library, upload);
    EXPECT_EQ(order.size(), all - 1);
    // One picture went to the get and seven to the steps, so the rest is the number of images less
    // eight.
    EXPECT_EQ(rest, static_cast<int>(all - 1) - 7);
    EXPECT_EQ(library->imagesAheadToUpload(), 0u);
    // Taken as uploaded, in the order given: pvx, LOGO, then the list backwards without those.
    std::vector<std::string> want{"assets/images/pvx.png", "assets/images/LOGO.png"};
    std::copy_if(listed.rbegin(), listed.rend(), std::back_inserter(want), [](const std::string& id) {
        return id != "assets/images/pvx.png" && id != "assets/images/LOGO.png" &&
               id != "assets/images/head.png";
    });
    ASSERT_EQ(order.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        // Taking the pictures in the expected order and comparing addresses checks two things at
        // once: the order of the uploads, and that a get returns the very bitmap that was
        // uploaded.
        qdr::Ref<platform::BitmapData> b = library->getBitmapData(want[i]);
        EXPECT_EQ(b.get(), order[i]) << want[i] << ": every get took the bitmap that went up, in order";
    }
    EXPECT_EQ(library->imagesAheadHeld(), 0u);
    // Still the one decode for head.png: none of the gets after the uploads had to decode.
    EXPECT_EQ(library->imagesDecodedAtGet(), 1u);
    EXPECT_TRUE(warnings.empty());
}

// Dropped while held back, the decoding ends without decoding anything.
TEST_F(DefaultAssetLibraryTest, DroppingTheDecodingHeldBackEndsIt) {
    const auto held = std::make_shared<qdr::ImageDecodeThread::Gate>();
    library->decodeImagesAhead(library->list(AssetType::IMAGE), held);
    EXPECT_GT(library->imagesAheadHeld(), 20u);
    // The gate is never opened in this test, so the drop itself has to release the thread waiting
    // there, or it would not return.
    library->dropImagesAhead();
    EXPECT_EQ(library->imagesAheadHeld(), 0u);
    EXPECT_EQ(library->imagesAheadDecoded(), 0u);
    // The picture was dropped before it was decoded, so this get decodes it in the ordinary way.
    EXPECT_TRUE(library->getBitmapData("assets/images/pvx.png"));
}

// Dropped, the decoding ahead hands nothing to an upload and gets decode as without it; it may start again.
TEST_F(DefaultAssetLibraryTest, DroppingTheImagesDecodedAheadLeavesGetsAsWithout) {
    const std::vector<std::string> ids = library->list(AssetType::IMAGE);
    library->decodeImagesAhead(ids);
    // There is no gate here, so the drop may come at any point of the thread's work. The second
    // one finds nothing to drop and must do no harm.
    library->dropImagesAhead();
    library->dropImagesAhead();
    EXPECT_EQ(uploadAll(*library, nullptr), 0);
    qdr::Ref<platform::BitmapData> got = library->getBitmapData("assets/images/head.png");
    ASSERT_TRUE(got);
    EXPECT_GT(got->get_width(), 0);
    // A drop is not final: the same ids can be given again and all of them are decoded and
    // uploaded.
    library->decodeImagesAhead(ids);
    EXPECT_EQ(uploadAll(*library, nullptr), static_cast<int>(ids.size()));
    EXPECT_TRUE(warnings.empty());
}

// A damaged embedded picture decoded ahead fails at its get exactly as a get without decoding ahead does.
TEST_F(DefaultAssetLibraryTest, ADamagedImageDecodedAheadWarnsAsAGetDoes) {
    const char* kBroken = "assets/images/broken_ahead.png";
    std::optional<platform::ResourceInfo> good =
        platform::EmbeddedResources::findByPath("assets/images/head.png");
    ASSERT_TRUE(good);
    // The record registered below holds plain pointers to the bytes, their size and the name.
    // Static storage keeps all three valid even if the test ends before the record is taken out
    // again.
    static std::vector<std::uint8_t> damaged;
    damaged.assign(good->bytes.begin(), good->bytes.end());
    // Changing one byte in the middle leaves the start of the file as it was, so the data still
    // begins as a PNG and fails only further in. The mask is not zero, so the byte is sure to
    // differ.
    damaged[damaged.size() / 2] ^= 0x5A;
    static unsigned long long damagedSize = 0;
    damagedSize = damaged.size();
    static const std::string name = qdr::EmbeddedAssetClasses::resourceNameFor(
        qdr::EmbeddedAssetKind::IMAGE, qdr::EmbeddedAssetClasses::classNameForId(kBroken));
    const platform::EmbeddedRecord records[] = {{name.c_str(), kBroken, damaged.data(), &damagedSize}};
    platform::EmbeddedResources::registerResources(records);
    // The classes are built from the registered resources, so this has to follow the registration
    // for the new picture to get one.
    qdr::EmbeddedAssetClasses::registerClasses();
    const QdrClass* cls = qdr::EmbeddedAssetClasses::classForId(kBroken);
    ASSERT_TRUE(cls);

    auto getWithWarnings = [&](bool ahead) {
        qdr::Ref<qdr::DefaultAssetLibrary> lib = qdr::make<qdr::DefaultAssetLibrary>();
        // The id is entered by hand in both tables, so that list names it as an image and a get
        // finds its class.
        lib->className[kBroken] = cls;
        lib->type[kBroken] = AssetType::IMAGE;
        warnings.clear();
        positions.clear();
        int uploaded = -1;
        if (ahead) {
            lib->decodeImagesAhead(lib->list(AssetType::IMAGE));
            uploaded = uploadAll(*lib, nullptr);
            // The failed decode is kept quiet until someone asks for the picture, so the warning
            // comes from the get in both runs.
            EXPECT_TRUE(warnings.empty()) << "reported before the get";
        }
        EXPECT_FALSE(lib->getBitmapData(kBroken));
        // A good picture still comes through after the damaged one, and adds no warning to the
        // list that is compared.
        EXPECT_TRUE(lib->getBitmapData("assets/images/head.png"));
        std::vector<std::string> out = warnings;
        // The places are appended to the messages, so the two runs must agree on where each
        // warning came from as well as on its text. Two warnings with their two places make the
        // four entries expected below.
        out.insert(out.end(), positions.begin(), positions.end());
        return std::make_pair(out, uploaded);
    };
    const auto [without, none] = getWithWarnings(false);
    const auto [with, uploaded] = getWithWarnings(true);
    // The record is taken out before anything is asserted, so a failure cannot leave the damaged
    // picture registered for later tests.
    platform::EmbeddedResources::unregisterResources(records);
    EXPECT_EQ(with, without);
    ASSERT_EQ(without.size(), 4u);
    EXPECT_NE(without[0].find("cannot decode PNG"), std::string::npos) << without[0];
    EXPECT_NE(without[1].find("could not be decoded"), std::string::npos) << without[1];
    // Every picture but the damaged one went to the upload.
    EXPECT_EQ(uploaded, static_cast<int>(library->list(AssetType::IMAGE).size()));
}

} // namespace
