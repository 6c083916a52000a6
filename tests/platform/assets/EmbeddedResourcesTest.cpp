/*
 * Checks that files built into the program are found by name and by path and come back just as
 * they are on disk. The registry is static, so the fixture registers the generated table before a
 * test and takes it out afterwards, and a test that adds records of its own removes them again.
 * Warnings are seen through a hook on `Trace`, which is static too and is reset right after the
 * call under test.
 */
#include "platform/assets/EmbeddedResources.h"
#include "platform/core/Trace.h"
#include "qdrTestEmbedRecords.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

using platform::EmbeddedResources;

// Binary mode, so no byte is translated on the way. A missing file fails the test but does not
// stop it: the result is then empty and the caller's comparison goes on.
std::vector<std::uint8_t> readSourceFile(const std::string& rel) {
    std::ifstream in(std::string(QDR_TEST_EMBED_ROOT) + "/" + rel, std::ios::binary);
    EXPECT_TRUE(in) << rel;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class EmbeddedResourcesTest : public ::testing::Test {
protected:
    void SetUp() override { EmbeddedResources::registerResources(qdrTestEmbedRecords()); }
    // Runs after a failed ASSERT too. One test has already taken the table out by then, so
    // unregistering absent records has to be harmless.
    void TearDown() override { EmbeddedResources::unregisterResources(qdrTestEmbedRecords()); }
};

TEST_F(EmbeddedResourcesTest, NamesFollowTheAssetIdAndClassRules) {
    struct Case {
        const char* path;
        const char* name;
    };
    // `/`, `.` and `-` become `_`, capitals are lowered and a space stays. The kind in the prefix
    // follows the extension: png gives bitmap, ogg sound, ttf font, txt and xml file.
    const Case cases[] = {
        {"assets/test/hello.txt", "__ASSET__:file___ASSET__assets_test_hello_txt"},
        {"assets/test/Mixed-Case.Name.xml", "__ASSET__:file___ASSET__assets_test_mixed_case_name_xml"},
        {"assets/test/pixel.png", "__ASSET__:bitmap___ASSET__assets_test_pixel_png"},
        {"assets/test/with space.txt", "__ASSET__:file___ASSET__assets_test_with space_txt"},
        // Letters beyond ASCII: the path in UTF-8, and only ASCII letters lowered in the name.
        {"assets/test/café.txt", "__ASSET__:file___ASSET__assets_test_café_txt"},
        {"quadrillo/test/chime.ogg", "__ASSET__:sound___ASSET__quadrillo_test_chime_ogg"},
        {"quadrillo/test/face.ttf", "PLATFORM_font___ASSET__quadrillo_test_face_ttf"},
        // An engine class's own file: named after its dotted class name.
        {"quadrillo/test/GraphicSample.png", "__ASSET__:bitmap_quadrillo_test_GraphicSample"},
    };
    for (const Case& c : cases) {
        auto byName = EmbeddedResources::find(c.name);
        ASSERT_TRUE(byName) << c.name;
        EXPECT_EQ(byName->path, c.path);
        auto byPath = EmbeddedResources::findByPath(c.path);
        ASSERT_TRUE(byPath) << c.path;
        EXPECT_EQ(byPath->name, c.name);
    }
}

TEST_F(EmbeddedResourcesTest, EveryFileComesBackByteIdentical) {
    namespace fs = std::filesystem;
    std::set<std::string> onDisk;
    for (const char* dir : {"assets", "quadrillo"}) {
        for (const auto& e : fs::recursive_directory_iterator(fs::path(QDR_TEST_EMBED_ROOT) / dir)) {
            std::string rel = fs::relative(e.path(), QDR_TEST_EMBED_ROOT).generic_string();
            if (e.is_regular_file() && e.path().filename().string().front() != '.') {
                onDisk.insert(rel);
            }
        }
    }
    std::set<std::string> embedded;
    for (const auto& info : EmbeddedResources::list()) {
        embedded.insert(std::string(info.path));
        auto copy = EmbeddedResources::getBytes(info.name);
        ASSERT_TRUE(copy);
        EXPECT_EQ(*copy, readSourceFile(std::string(info.path))) << info.path;
    }
    // Comparing whole sets shows a file missing from the table as well as one that should not be
    // in it. Dot files were skipped above, so an embedded one fails here.
    EXPECT_EQ(embedded, onDisk);
    EXPECT_FALSE(EmbeddedResources::findByPath("assets/test/.hidden"));
}

TEST_F(EmbeddedResourcesTest, EmptyAndBinaryFiles) {
    // An empty file is found and has no bytes, which differs from a name that is not there:
    // callers must test the optional, not the size.
    auto empty = EmbeddedResources::getBytes("__ASSET__:file___ASSET__assets_test_empty_txt");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    auto all = EmbeddedResources::getBytes("__ASSET__:file___ASSET__assets_test_all_bytes_bin");
    ASSERT_TRUE(all);
    // Three runs of 0 to 255: byte 255 is 255 and byte 256 is 0 again. Zeros and line ends in the
    // middle show that the data is not treated as text.
    ASSERT_EQ(all->size(), 768u);
    for (std::size_t i = 0; i < all->size(); ++i) {
        ASSERT_EQ((*all)[i], i % 256) << i;
    }
}

TEST_F(EmbeddedResourcesTest, LookUpIsExactAndCaseSensitive) {
    // Each name is wrong in one way: capitals, no kind, one letter short, a trailing space,
    // nothing at all, and a path given as a name.
    for (const char* name : {"__ASSET__:FILE___ASSET__assets_test_hello_txt",
                             "__ASSET__assets_test_hello_txt", "__ASSET__:file___ASSET__assets_test_hello_tx",
                             "__ASSET__:file___ASSET__assets_test_hello_txt ", "", "assets/test/hello.txt"}) {
        EXPECT_FALSE(EmbeddedResources::getBytes(name)) << name;
        EXPECT_FALSE(EmbeddedResources::exists(name)) << name;
    }
    EXPECT_FALSE(EmbeddedResources::findByPath("assets/test/Hello.txt"));
}

TEST_F(EmbeddedResourcesTest, EachLookUpIsAFreshCopy) {
    const char* name = "__ASSET__:file___ASSET__assets_test_hello_txt";
    auto a = EmbeddedResources::getBytes(name);
    ASSERT_TRUE(a);
    (*a)[0] = 'J';
    // The first copy now starts with J; a lookup that exposed shared storage would give that back
    // here.
    auto b = EmbeddedResources::getBytes(name);
    ASSERT_TRUE(b);
    EXPECT_EQ(std::string(b->begin(), b->end()), "Hello, embedded world!\n");
}

TEST_F(EmbeddedResourcesTest, RegisteringTwiceOrUnregisteringIsClean) {
    std::size_t n = EmbeddedResources::count();
    EXPECT_GT(n, 0u);
    EmbeddedResources::registerResources(qdrTestEmbedRecords());
    EXPECT_EQ(EmbeddedResources::count(), n);
    // One call removes the table although it was registered twice, so registrations are not
    // counted.
    EmbeddedResources::unregisterResources(qdrTestEmbedRecords());
    EXPECT_EQ(EmbeddedResources::count(), 0u);
    EXPECT_FALSE(EmbeddedResources::exists("__ASSET__:file___ASSET__assets_test_hello_txt"));
}

TEST_F(EmbeddedResourcesTest, ADuplicateNameKeepsTheFirstRecord) {
    static const unsigned char other[] = {'x'};
    static const unsigned long long otherSize = 1;
    // The records hold the addresses of the data and of its size, so both are static and outlive
    // the registration.
    static const platform::EmbeddedRecord dup[] = {
        {"__ASSET__:file___ASSET__assets_test_hello_txt", "elsewhere/hello.txt", other, &otherSize},
        {"extra", "elsewhere/extra", other, &otherSize},
    };
    std::size_t n = EmbeddedResources::count();
    std::vector<std::string> lines;
    platform::Trace::set_function(
        [&](const std::string& v, const platform::PosInfos&) { lines.push_back(v); });
    EmbeddedResources::registerResources(dup);
    platform::Trace::set_function(nullptr);
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_EQ(EmbeddedResources::count(), n + 1);
    auto hello = EmbeddedResources::getBytes("__ASSET__:file___ASSET__assets_test_hello_txt");
    ASSERT_TRUE(hello);
    // 23 bytes is the greeting with its newline; the rejected record would have given 1.
    EXPECT_EQ(hello->size(), 23u);
    EXPECT_TRUE(EmbeddedResources::exists("extra"));
    // Takes out only `extra`. The name both tables share stays with the first one, so the count
    // goes back to n.
    EmbeddedResources::unregisterResources(dup);
    EXPECT_EQ(EmbeddedResources::count(), n);
}

// A table that holds another's records (a game's table with the engine's in it) registers beside it without
// a word, and adds only its own.
TEST_F(EmbeddedResourcesTest, ATableHoldingRegisteredRecordsAddsOnlyItsOwnSilently) {
    static const unsigned char own[] = {'y'};
    static const unsigned long long ownSize = 1;
    const std::span<const platform::EmbeddedRecord> registered = qdrTestEmbedRecords();
    // These are copies at other addresses, so the registry must know a record again by what it
    // holds, not by where it lies.
    std::vector<platform::EmbeddedRecord> holding{{"own", "game/own.txt", own, &ownSize}};
    holding.insert(holding.end(), registered.begin(), registered.end());
    const std::size_t n = EmbeddedResources::count();
    std::vector<std::string> lines;
    platform::Trace::set_function(
        [&](const std::string& v, const platform::PosInfos&) { lines.push_back(v); });
    EmbeddedResources::registerResources(holding);
    platform::Trace::set_function(nullptr);
    EXPECT_TRUE(lines.empty()) << lines.front();
    EXPECT_EQ(EmbeddedResources::count(), n + 1);
    EXPECT_TRUE(EmbeddedResources::exists("own"));
    // Only `own` goes. The fixture's records stay registered although this table lists them too.
    EmbeddedResources::unregisterResources(holding);
    EXPECT_EQ(EmbeddedResources::count(), n);
}

} // namespace
