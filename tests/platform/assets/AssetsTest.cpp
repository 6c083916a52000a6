/*
 * Tests the static Assets layer against a recording test library backed by embedded resources. An
 * id is split into a library name and an asset name, the library is asked whether the asset exists
 * and is local, and only then is it fetched, with bitmaps, sounds and fonts going through a shared
 * cache. Failed getters return null and leave a trace line rather than throwing. Assets keeps
 * static state, so the fixture shuts it down before and after each test, supplies a fresh library
 * through the factory, and records traces; the library's call log shows the order of requests.
 */
#include "platform/assets/Assets.h"
#include "platform/core/FramePoll.h"
#include "platform/core/Trace.h"
#include "platform/display/BitmapData.h"
#include "qdrTestEmbedRecords.h"
#include "tests/platform/assets/TestAssetLibrary.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

using platform::Assets;
using platform::AssetType;

// Reads the source file that was embedded, for comparison byte by byte. Binary mode prevents
// newline translation; a file that cannot be opened reads as an empty string.
std::string sourceText(const std::string& rel) {
    std::ifstream in(std::string(QDR_TEST_EMBED_ROOT) + "/" + rel, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const char* const kPixel = "assets/test/pixel.png";
const char* const kHello = "assets/test/hello.txt";
const char* const kBom = "assets/test/bom-utf8.txt";
const char* const kEmpty = "assets/test/empty.txt";
const char* const kClick = "assets/test/click.wav";
const char* const kMusic = "assets/test/music.wav";
const char* const kFont = "quadrillo/test/face.ttf";
const char* const kBinary = "assets/test/all-bytes.bin";

// Resource names follow the ids with each '/', '.' and '-' turned into '_':
// assets/test/bom-utf8.txt ends in assets_test_bom_utf8_txt. The order of the add calls matters,
// because list is expected to return ids in it.
qdr::Ref<TestAssetLibrary> makeLibrary() {
    auto lib = qdr::make<TestAssetLibrary>();
    lib->add(kPixel, AssetType::IMAGE, "__ASSET__:bitmap___ASSET__assets_test_pixel_png");
    lib->add(kHello, AssetType::TEXT, "__ASSET__:file___ASSET__assets_test_hello_txt");
    lib->add(kBom, AssetType::TEXT, "__ASSET__:file___ASSET__assets_test_bom_utf8_txt");
    lib->add(kEmpty, AssetType::TEXT, "__ASSET__:file___ASSET__assets_test_empty_txt");
    lib->add(kClick, AssetType::SOUND, "__ASSET__:sound___ASSET__assets_test_click_wav");
    // Uses the same resource as the click sound, so the two ids differ only in name and kind.
    lib->add(kMusic, AssetType::MUSIC, "__ASSET__:sound___ASSET__assets_test_click_wav");
    lib->add(kFont, AssetType::FONT, "PLATFORM_font___ASSET__quadrillo_test_face_ttf");
    lib->add(kBinary, AssetType::BINARY, "__ASSET__:file___ASSET__assets_test_all_bytes_bin");
    return lib;
}

// GoogleTest builds a new fixture for each test, so lib and traces start fresh, but Assets, Trace
// and EmbeddedResources are static and have to be reset by hand. Tests hold lib directly to read
// its call log and counters or change what it answers.
class AssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::EmbeddedResources::registerResources(qdrTestEmbedRecords());
        // Clears what an earlier test left in the static layer, so that the next use asks the
        // factory and gets this test's lib.
        Assets::shutdown();
        lib = makeLibrary();
        Assets::set_defaultLibraryFactory([this] { return qdr::Ref<platform::AssetLibrary>(lib); });
        platform::Trace::set_function(
            [this](const std::string& v, const platform::PosInfos&) { traces.push_back(v); });
    }
    void TearDown() override {
        // The trace function captures this, so it must be gone before the fixture is destroyed.
        platform::Trace::set_function(nullptr);
        Assets::shutdown();
        platform::EmbeddedResources::unregisterResources(qdrTestEmbedRecords());
    }

    qdr::Ref<TestAssetLibrary> lib;
    std::vector<std::string> traces;
};

TEST_F(AssetsTest, ExistsFollowsTheKindRules) {
    struct Case {
        const char* id;
        std::optional<AssetType> type;
        bool expected;
    };
    // With BINARY or no type, any known id matches. SOUND and MUSIC stand for each other, and a
    // BINARY asset also passes as TEXT, though not as IMAGE. Otherwise the kind has to match, as
    // the FONT rows show.
    const Case cases[] = {
        {kPixel, AssetType::IMAGE, true},
        {kPixel, AssetType::BINARY, true},
        {kPixel, std::nullopt, true},
        {kPixel, AssetType::TEXT, false},
        {kPixel, AssetType::SOUND, false},
        {kMusic, AssetType::SOUND, true},
        {kClick, AssetType::MUSIC, true},
        {kClick, AssetType::SOUND, true},
        {kMusic, AssetType::MUSIC, true},
        {kClick, AssetType::IMAGE, false},
        {kHello, AssetType::TEXT, true},
        {kHello, AssetType::IMAGE, false},
        {kHello, AssetType::BINARY, true},
        {kBinary, AssetType::TEXT, true},
        {kBinary, AssetType::IMAGE, false},
        {kFont, AssetType::FONT, true},
        {kFont, AssetType::TEXT, false},
        {kFont, AssetType::MOVIE_CLIP, false},
        {kHello, AssetType::TEMPLATE, false},
        // Ids are case-sensitive, and unknown ids exist for no type at all.
        {"Assets/test/pixel.png", AssetType::IMAGE, false},
        {"Assets/test/pixel.png", std::nullopt, false},
        {"assets/test/none.png", AssetType::BINARY, false},
        {"assets/test/none.png", std::nullopt, false},
        {"nolibrary:assets/test/pixel.png", std::nullopt, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Assets::exists(c.id, c.type), c.expected)
            << c.id << " as " << (c.type ? platform::assetTypeName(*c.type) : "null");
    }
    // Asking about an unknown id or library is an ordinary question and leaves no trace line,
    // unlike fetching one.
    EXPECT_TRUE(traces.empty());
}

TEST_F(AssetsTest, ExistsWithoutATypeAsksForBinary) {
    Assets::exists(kHello);
    ASSERT_FALSE(lib->calls.empty());
    EXPECT_EQ(lib->calls.back(), std::string("exists ") + kHello + " BINARY");
}

TEST_F(AssetsTest, ListFollowsTheKindRulesAndJoinsLibraries) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Assets::list().size(), 8u);
    EXPECT_EQ(Assets::list(AssetType::BINARY).size(), 8u);
    EXPECT_EQ(Assets::list(AssetType::SOUND), (V{kClick, kMusic}));
    EXPECT_EQ(Assets::list(AssetType::MUSIC), (V{kClick, kMusic}));
    // Includes the BINARY asset by the same rule that makes exists accept it as TEXT, and follows
    // registration order.
    EXPECT_EQ(Assets::list(AssetType::TEXT), (V{kHello, kBom, kEmpty, kBinary}));
    EXPECT_EQ(Assets::list(AssetType::IMAGE), (V{kPixel}));
    EXPECT_EQ(Assets::list(AssetType::FONT), (V{kFont}));
    EXPECT_TRUE(Assets::list(AssetType::MOVIE_CLIP).empty());

    auto other = qdr::make<TestAssetLibrary>();
    other->add("extra.png", AssetType::IMAGE);
    Assets::registerLibrary("other", other);
    EXPECT_EQ(Assets::list(AssetType::IMAGE), (V{kPixel, "extra.png"}));
}

TEST_F(AssetsTest, BytesAndTextComeBackByteIdentical) {
    for (const char* id : {kHello, kBom, kEmpty}) {
        std::string expected = sourceText(id);
        auto bytes = Assets::getBytes(id);
        ASSERT_TRUE(bytes) << id;
        EXPECT_EQ(bytes->get_position(), 0u);
        EXPECT_EQ(bytes->toString(), expected) << id;
        auto text = Assets::getText(id);
        ASSERT_TRUE(text) << id;
        EXPECT_EQ(*text, expected) << id;
    }
    // The byte-order mark stays part of the text.
    EXPECT_EQ(Assets::getText(kBom)->substr(0, 3), "\xEF\xBB\xBF");
    auto all = Assets::getBytes(kBinary);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->get_length(), 768u);
    EXPECT_EQ(all->get(255), 255);
    EXPECT_TRUE(traces.empty());
}

TEST_F(AssetsTest, TextAndBytesAreReadAnewEachTime) {
    auto a = Assets::getBytes(kHello);
    auto b = Assets::getBytes(kHello);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    a->set(0, 'J');
    EXPECT_EQ(Assets::getText(kHello), "Hello, embedded world!\n");
    lib->calls.clear();
    Assets::getText(kHello);
    Assets::getText(kHello);
    // getText goes through the library's getBytes, and two calls mean two reads, so nothing is
    // cached for text.
    EXPECT_EQ(std::count(lib->calls.begin(), lib->calls.end(), std::string("getBytes ") + kHello), 2);
}

TEST_F(AssetsTest, GettersAskExistsThenIsLocalThenTheGetter) {
    struct Case {
        std::function<void()> call;
        std::vector<std::string> expected;
    };
    const std::string p = kPixel, h = kHello, c = kClick, m = kMusic, f = kFont;
    // The expected list must match in full, so an extra library call fails too. getText reads
    // through getBytes, and getPath asks with no type and skips the local check. Passing false
    // sends the cacheable kinds to the library.
    const Case cases[] = {
        {[] { Assets::getBitmapData(kPixel, false); },
         {"exists " + p + " IMAGE", "isLocal " + p + " IMAGE", "getBitmapData " + p}},
        {[] { Assets::getText(kHello); },
         {"exists " + h + " TEXT", "isLocal " + h + " TEXT", "getBytes " + h}},
        {[] { Assets::getBytes(kHello); },
         {"exists " + h + " BINARY", "isLocal " + h + " BINARY", "getBytes " + h}},
        {[] { Assets::getSound(kClick, false); },
         {"exists " + c + " SOUND", "isLocal " + c + " SOUND", "getSound " + c}},
        {[] { Assets::getMusic(kMusic, false); },
         {"exists " + m + " MUSIC", "isLocal " + m + " MUSIC", "getMusic " + m}},
        {[] { Assets::getFont(kFont, false); },
         {"exists " + f + " FONT", "isLocal " + f + " FONT", "getFont " + f}},
        {[] { Assets::getPath(kFont); }, {"exists " + f + " null", "getPath " + f}},
    };
    for (const Case& k : cases) {
        // Registers the default library first, so the log cleared on the next line holds nothing
        // but the calls of this case.
        Assets::initialize();
        lib->calls.clear();
        k.call();
        EXPECT_EQ(lib->calls, k.expected);
    }
}

TEST_F(AssetsTest, FailuresGiveNullAndOneTraceLine) {
    // Six refusals of different kinds: wrong type, wrong letter case, unknown library, unknown id.
    // Each adds one line, so traces[i] belongs to the i-th call counted from 0.
    EXPECT_FALSE(Assets::getBitmapData(kHello));
    EXPECT_FALSE(Assets::getText(kPixel));
    EXPECT_FALSE(Assets::getSound(kPixel));
    EXPECT_FALSE(Assets::getFont("quadrillo/test/Face.ttf"));
    EXPECT_FALSE(Assets::getBytes("nolib:x"));
    EXPECT_FALSE(Assets::getPath("missing"));
    ASSERT_EQ(traces.size(), 6u);
    EXPECT_EQ(traces[0], "There is no BitmapData asset with an ID of \"assets/test/hello.txt\"");
    EXPECT_EQ(traces[4], "There is no asset library named \"nolib\"");
    EXPECT_EQ(traces[5], "There is no asset with an ID of \"missing\"");
    // An asset that exists but is not local is not fetched.
    traces.clear();
    lib->local = false;
    lib->calls.clear();
    EXPECT_FALSE(Assets::getBitmapData(kPixel));
    EXPECT_EQ(traces.size(), 1u);
    EXPECT_EQ(std::count(lib->calls.begin(), lib->calls.end(), std::string("getBitmapData ") + kPixel), 0);
}

// A library whose getter raises (an asset of another kind than asked for): the layer traces and gives null.
class ThrowingLibrary : public TestAssetLibrary {
public:
    // exists still comes from TestAssetLibrary and says yes to BINARY, so the layer gets as far as
    // this throw.
    qdr::Ref<platform::ByteArray> getBytes(const std::string& id) override {
        throw std::runtime_error("Invalid cast of " + id + " to ByteArray");
    }
};

TEST_F(AssetsTest, AGetterThatThrowsGivesNullAndATraceLine) {
    auto thrower = qdr::make<ThrowingLibrary>();
    thrower->add("picture.png", AssetType::IMAGE);
    Assets::registerLibrary("throws", thrower);
    EXPECT_FALSE(Assets::getBytes("throws:picture.png"));
    ASSERT_EQ(traces.size(), 1u);
    // The exception's text becomes the trace, and it names the id without the library prefix, as
    // the library received it.
    EXPECT_EQ(traces[0], "Invalid cast of picture.png to ByteArray");
}

TEST_F(AssetsTest, LibraryNameIsThePartBeforeTheFirstColon) {
    auto other = qdr::make<TestAssetLibrary>();
    other->add("a:b", AssetType::TEXT, "__ASSET__:file___ASSET__assets_test_hello_txt");
    Assets::registerLibrary("other", other);
    // Splits into library other and asset a:b, since later colons belong to the asset name.
    // Without the prefix, a:b means asset b in a library named a, which is not registered.
    EXPECT_TRUE(Assets::exists("other:a:b", AssetType::TEXT));
    EXPECT_EQ(Assets::getText("other:a:b"), "Hello, embedded world!\n");
    EXPECT_FALSE(Assets::exists("a:b"));
    // An empty library name is the default library.
    EXPECT_TRUE(Assets::exists(std::string(":") + kHello, AssetType::TEXT));
}

TEST_F(AssetsTest, BitmapCacheFollowsUseCacheAndDisposal) {
    auto fresh1 = Assets::getBitmapData(kPixel, false);
    auto fresh2 = Assets::getBitmapData(kPixel, false);
    ASSERT_TRUE(fresh1 && fresh2);
    EXPECT_NE(fresh1.get(), fresh2.get());
    // With useCache false the bitmap is not stored either, not just not looked up.
    EXPECT_FALSE(Assets::get_cache().hasBitmapData(kPixel));
    EXPECT_EQ(fresh1->get_width(), 2);
    // 0xFFFF0000 is opaque red in ARGB; the cast makes the comparison unsigned, whatever the sign
    // of the returned type.
    EXPECT_EQ(static_cast<std::uint32_t>(fresh1->getPixel32(0, 0)), 0xFFFF0000u);

    auto cached = Assets::getBitmapData(kPixel);
    ASSERT_TRUE(cached);
    EXPECT_EQ(Assets::getBitmapData(kPixel).get(), cached.get());
    // A disposed bitmap has lost its pixels: the layer fetches a new one.
    cached->dispose();
    auto again = Assets::getBitmapData(kPixel);
    ASSERT_TRUE(again);
    EXPECT_NE(again.get(), cached.get());
    EXPECT_TRUE(Assets::get_cache().removeBitmapData(kPixel));
    EXPECT_FALSE(Assets::get_cache().removeBitmapData(kPixel));

    Assets::get_cache().set_enabled(false);
    auto off1 = Assets::getBitmapData(kPixel);
    auto off2 = Assets::getBitmapData(kPixel);
    EXPECT_NE(off1.get(), off2.get());
    EXPECT_FALSE(Assets::get_cache().hasBitmapData(kPixel));
}

TEST_F(AssetsTest, SoundsAndMusicShareOneCacheMap) {
    auto sound = Assets::getSound(kClick);
    ASSERT_TRUE(sound);
    EXPECT_GT(sound->get_length(), 0.0);
    EXPECT_EQ(Assets::getSound(kClick).get(), sound.get());
    // The music getter finds the sound cached under the same id.
    EXPECT_EQ(Assets::getMusic(kClick).get(), sound.get());
    auto music = Assets::getMusic(kMusic);
    ASSERT_TRUE(music);
    EXPECT_EQ(Assets::get_cache().getSound(kMusic).get(), music.get());
    EXPECT_NE(Assets::getSound(kClick, false).get(), sound.get());

    auto font = Assets::getFont(kFont);
    ASSERT_TRUE(font);
    EXPECT_EQ(Assets::getFont(kFont).get(), font.get());
    EXPECT_EQ(font->get_fontName(), std::string("Font of ") + kFont);
}

TEST_F(AssetsTest, InitializeRegistersTheDefaultLibraryOnce) {
    int made = 0;
    Assets::shutdown();
    Assets::set_defaultLibraryFactory([&] {
        ++made;
        return qdr::Ref<platform::AssetLibrary>(lib);
    });
    EXPECT_FALSE(lib->eventCallback);
    Assets::initialize();
    Assets::initialize();
    // exists makes sure of the default library on its own, so three chances to create it must
    // still give one.
    Assets::exists(kPixel);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(Assets::getLibrary("default").get(), lib.get());
    EXPECT_TRUE(lib->eventCallback);

    // Another library under the same name unloads the first.
    auto second = makeLibrary();
    Assets::registerLibrary("default", second);
    EXPECT_EQ(lib->unloads, 1);
    EXPECT_FALSE(lib->eventCallback);
    EXPECT_EQ(Assets::getLibrary("default").get(), second.get());
    // Registering the same object again must not unload it, or the library still in use would be
    // shut down.
    Assets::registerLibrary("default", second);
    EXPECT_EQ(second->unloads, 0);
    Assets::registerLibrary("default", nullptr);
    EXPECT_EQ(second->unloads, 1);
    EXPECT_FALSE(Assets::hasLibrary("default"));
    // Once set up, the layer does not ask the factory again; if it did, lib would be registered
    // anew and the pixel found.
    EXPECT_FALSE(Assets::exists(kPixel));
}

TEST_F(AssetsTest, UnloadingALibraryDropsItsCacheEntries) {
    auto other = makeLibrary();
    Assets::registerLibrary("other", other);
    auto a = Assets::getSound(kClick);
    // Cache entries are keyed by the id with its prefix, so the same asset from two libraries
    // takes two entries, and only those of the unloaded library go.
    auto b = Assets::getSound(std::string("other:") + kClick);
    ASSERT_TRUE(a && b);
    Assets::unloadLibrary("other");
    EXPECT_EQ(other->unloads, 1);
    EXPECT_TRUE(Assets::get_cache().hasSound(kClick));
    EXPECT_FALSE(Assets::get_cache().hasSound(std::string("other:") + kClick));
}

TEST_F(AssetsTest, ALibraryChangeEmptiesTheCacheAndDispatchesChange) {
    int changes = 0;
    auto key = Assets::addEventListener(platform::Event::CHANGE, [&](platform::Event& e) {
        EXPECT_EQ(e.type, "change");
        ++changes;
    });
    EXPECT_TRUE(Assets::hasEventListener("change"));
    auto sound = Assets::getSound(kClick);
    // The getSound call registered the library, which installs the callback that the test now
    // fires in the library's place.
    ASSERT_TRUE(lib->eventCallback);
    lib->eventCallback(*lib, "change");
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(Assets::get_cache().hasSound(kClick));
    lib->eventCallback(*lib, "other");
    EXPECT_EQ(changes, 1);
    Assets::removeEventListener("change", key);
    EXPECT_FALSE(Assets::hasEventListener("change"));
}

TEST_F(AssetsTest, LoadsHandTheResultOrNullToTheHandler) {
    qdr::Ref<platform::BitmapData> got;
    int calls = 0;
    auto future = Assets::loadBitmapData(kPixel, [&](const qdr::Ref<platform::BitmapData>& b) {
        got = b;
        ++calls;
    });
    // The handler has already run when the load returns, because the library answers at once.
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(got);
    EXPECT_TRUE(future->get_isComplete());
    EXPECT_EQ(Assets::get_cache().getBitmapData(kPixel).get(), got.get());
    // Answered before the load returned: a wait returns at once.
    EXPECT_TRUE(future->wait());

    bool nullSeen = false;
    // The pixel is no sound, so the handler gets null and the future ends in error.
    auto failed = Assets::loadSound(kPixel, [&](const qdr::Ref<platform::Sound>& s) { nullSeen = !s; });
    EXPECT_TRUE(nullSeen);
    EXPECT_TRUE(failed->get_isError());
    EXPECT_FALSE(failed->wait());
    // Nothing serves a bare future: its wait returns at once.
    EXPECT_FALSE(qdr::make<platform::AssetFuture<int>>()->wait());

    std::optional<std::string> text;
    Assets::loadText(kHello, [&](std::optional<std::string> t) { text = std::move(t); });
    EXPECT_EQ(text, "Hello, embedded world!\n");
    qdr::Ref<platform::ByteArray> bytes;
    Assets::loadBytes(kBinary, [&](const qdr::Ref<platform::ByteArray>& b) { bytes = b; });
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->get_length(), 768u);
    // A failed load reports through its handler and future and, unlike a failed getter, writes no
    // trace.
    EXPECT_TRUE(traces.empty());
}

TEST_F(AssetsTest, BaseLibraryBehaviours) {
    auto base = qdr::make<platform::AssetLibrary>();
    EXPECT_FALSE(base->getMovieClip("x"));
    bool called = false;
    // called turns true only if the handler runs and gets null, so a base library answers even
    // though it has no clip.
    base->loadMovieClip("x", [&](const qdr::Ref<QdrRefCounted>& clip) { called = !clip; });
    EXPECT_TRUE(called);
    platform::AssetLibrary* seen = nullptr;
    base->load([&](platform::AssetLibrary* l) { seen = l; });
    EXPECT_EQ(seen, base.get());
    // The base class calls an asset local even where it does not exist, so the two answers are
    // independent.
    EXPECT_TRUE(base->isLocal("anything", std::nullopt));
    EXPECT_FALSE(base->exists("x", std::nullopt));
    EXPECT_FALSE(base->getText("x"));
    EXPECT_TRUE(base->list(std::nullopt).empty());
}

TEST_F(AssetsTest, AssetTypeNames) {
    // Round-trips the values 0 to 7 through their names; a type with a higher value needs a higher
    // bound here.
    for (int i = 0; i < 8; ++i) {
        auto t = static_cast<AssetType>(i);
        EXPECT_EQ(platform::assetTypeFromName(platform::assetTypeName(t)), t);
    }
    EXPECT_EQ(platform::assetTypeName(AssetType::MOVIE_CLIP), "MOVIE_CLIP");
    EXPECT_FALSE(platform::assetTypeFromName("image"));
    EXPECT_FALSE(platform::assetTypeFromName(""));
}

TEST_F(AssetsTest, TheLibraryPollRunsOncePerFrameAfterTimersAndSound) {
    std::vector<std::string> order;
    // Registered in reverse of the expected order, so the order of running must come from the
    // phases and not from the order of registration.
    Assets::setLibraryPoll([&] { order.push_back("assets"); });
    auto sound = platform::FramePoll::add([&] { order.push_back("sound"); });
    auto timers =
        platform::FramePoll::add([&] { order.push_back("timers"); }, platform::FramePoll::Phase::TIMERS);
    platform::FramePoll::runAll();
    EXPECT_EQ(order, (std::vector<std::string>{"timers", "sound", "assets"}));
    order.clear();
    Assets::shutdown();
    platform::FramePoll::runAll();
    EXPECT_EQ(order, (std::vector<std::string>{"timers", "sound"}));
    // Both lambdas refer to the local order, so they must be removed before this test returns.
    platform::FramePoll::remove(sound);
    platform::FramePoll::remove(timers);
}

} // namespace
