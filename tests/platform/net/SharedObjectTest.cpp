/*
 * Tests the SharedObject store, which keeps a JSON record per named slot in a file of its own. The
 * fixture points the store at a temporary directory and collects its trace messages; most tests
 * plant bytes or edit the live record, flush it, and open the slot again to see what reached the
 * disk. Loading is expected to be lenient, giving an empty or reduced record and a warning, while
 * flushing an unsupported record throws. The base directory, start directory, trace function,
 * environment and working directory belong to the whole process, so tests that change them have to
 * put them back.
 */
#include "platform/net/SharedObject.h"
#include "platform/core/Trace.h"
#include "platform/system/Lib.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::SharedObject;
using platform::SharedObjectError;

namespace {

// A fresh store directory per test, and a record of the warnings the store gives.
class SharedObjectTest : public testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "qdr-so-XXXXXX").string();
        // mkdtemp replaces the X characters in the string itself, so dir can be set only after
        // this call.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        SharedObject::set_baseDirectory(dir.string());
        // The callback holds a pointer to this fixture, so TearDown has to replace it before the
        // fixture is destroyed.
        platform::Trace::set_function(
            [this](const std::string& w, const platform::PosInfos&) { warnings.push_back(w); });
    }
    void TearDown() override {
        SharedObject::set_baseDirectory(std::nullopt);
        platform::Trace::set_function({});
        std::error_code ec;
        // The error_code form reports a failed cleanup without throwing out of TearDown.
        fs::remove_all(dir, ec);
    }
    void writeFile(const std::string& slot, const std::string& bytes) {
        // Bypasses flush so a test can plant bytes the store would refuse to write. The temporary
        // stream closes at the end of the statement, so the file is complete before the slot is
        // opened.
        std::ofstream(dir / SharedObject::fileNameFor(slot), std::ios::binary) << bytes;
    }
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        // Directory order is unspecified, so comparing the result with a list is dependable only
        // for a single file.
        for (const auto& e : fs::directory_iterator(dir)) {
            out.push_back(e.path().filename().string());
        }
        return out;
    }

    fs::path dir;
    // Accumulates over the whole test; clear it before a step whose warnings are to be counted.
    std::vector<std::string> warnings;
};

TEST_F(SharedObjectTest, RoundTripThroughTheFile) {
    auto slot = SharedObject::getLocal("quadrillo");
    EXPECT_TRUE(slot->get_data().empty());
    EXPECT_TRUE(warnings.empty()) << "no saved copy yet is an ordinary first start";
    // get_data gives access to the live record, so these edits stay in memory until flush.
    slot->get_data()["volume"] = 0.7;
    slot->get_data()["mute"] = true;
    slot->get_data()["name"] = "zé";
    slot->get_data()["nested"]["level"] = 3;
    EXPECT_EQ(slot->flush(), platform::SharedObjectFlushStatus::FLUSHED);
    // Listing the directory, instead of looking for the one file, also catches leftovers under
    // other names.
    EXPECT_EQ(files(), std::vector<std::string>{"quadrillo.json"}) << "no temporary file is left";

    warnings.clear();
    auto again = SharedObject::getLocal("quadrillo");
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(again->get_data()["volume"].get<double>(), 0.7);
    EXPECT_EQ(again->get_data()["mute"].get<bool>(), true);
    EXPECT_EQ(again->get_data()["name"].get<std::string>(), "zé");
    EXPECT_EQ(again->get_data()["nested"]["level"].get<int>(), 3);
}

TEST_F(SharedObjectTest, UnreadableCopiesOpenEmptyWithOneWarning) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The garbage case passes its length, 10, because its first byte is NUL and a plain C string
    // would end there. The array and number roots are valid JSON, refused because a record has to
    // be an object. In the last case 0xC3 opens a two-byte UTF-8 sequence that 0x28 cannot
    // continue.
    const Case cases[] = {
        {"garbage", std::string("\x00\xff\x13garbage", 10)},
        {"truncated", R"({"volume": 0.7, "mu)"},
        {"empty file", ""},
        {"array root", "[1, 2]"},
        {"number root", "7"},
        {"bad utf-8", "{\"a\": \"\xc3\x28\"}"},
    };
    for (const Case& k : cases) {
        warnings.clear();
        // Overwrites the previous case's file, so each pass opens the same slot with new content.
        writeFile("slot", k.bytes);
        auto slot = SharedObject::getLocal("slot");
        EXPECT_TRUE(slot->get_data().is_object()) << k.what;
        EXPECT_TRUE(slot->get_data().empty()) << k.what;
        EXPECT_EQ(warnings.size(), 1U) << k.what;
    }
}

TEST_F(SharedObjectTest, UnsupportedValuesAreDroppedOnLoad) {
    writeFile("slot",
              R"({"volume": 0.5, "list": [1, 2], "none": null, "inner": {"ok": "yes", "bad": [true, 1]}})");
    auto slot = SharedObject::getLocal("slot");
    // Three values go: the number array, the null and the mixed array inside "inner". The object
    // around the last one stays with its good member, and a single warning covers all three.
    EXPECT_EQ(slot->get_data(), nlohmann::json::parse(R"({"volume": 0.5, "inner": {"ok": "yes"}})"));
    EXPECT_EQ(warnings.size(), 1U);
}

TEST_F(SharedObjectTest, ArraysOfBooleansAreKept) {
    auto slot = SharedObject::getLocal("slot");
    slot->get_data()["flags"] = nlohmann::json::array({true, false, true});
    // An empty array has no element of a wrong type and counts as supported.
    slot->get_data()["inner"]["none"] = nlohmann::json::array();
    EXPECT_EQ(slot->flush(), platform::SharedObjectFlushStatus::FLUSHED);
    warnings.clear();
    auto again = SharedObject::getLocal("slot");
    EXPECT_EQ(again->get_data(),
              nlohmann::json::parse(R"({"flags": [true, false, true], "inner": {"none": []}})"));
    EXPECT_TRUE(warnings.empty());
    // A mixed array is still refused.
    again->get_data()["flags"].push_back(nullptr);
    // The null makes four elements of two kinds. Loading would drop such an array with a warning,
    // but flush throws, so the caller learns that the data was not saved.
    EXPECT_THROW(again->flush(), SharedObjectError);
}

TEST_F(SharedObjectTest, DirectoryInPlaceOfTheFileReadsEmpty) {
    fs::create_directory(dir / SharedObject::fileNameFor("slot"));
    auto slot = SharedObject::getLocal("slot");
    EXPECT_TRUE(slot->get_data().empty());
    // Something is there but cannot be read, which earns a warning, unlike a slot that has no file
    // yet.
    EXPECT_EQ(warnings.size(), 1U);
}

TEST_F(SharedObjectTest, FailedWritesRaiseAndKeepTheOldCopy) {
    writeFile("slot", R"({"volume": 0.25})");
    auto slot = SharedObject::getLocal("slot");
    // Each refusal gets its own cause: a number array, then NaN, which JSON cannot express, then a
    // string that is not valid UTF-8. The list is erased before the second attempt so that it
    // cannot be what makes that one throw.
    slot->get_data()["list"] = nlohmann::json::array({1});
    EXPECT_THROW(slot->flush(), SharedObjectError);
    slot->get_data().erase("list");
    slot->get_data()["volume"] = std::nan("");
    EXPECT_THROW(slot->flush(), SharedObjectError);
    slot->get_data()["volume"] = std::string("\xc3\x28");
    EXPECT_THROW(slot->flush(), SharedObjectError);
    // The live slot still holds the bad string, so reading 0.25 shows both that the file is
    // untouched and that a second open reads the disk instead of sharing the record in memory.
    EXPECT_EQ(SharedObject::getLocal("slot")->get_data()["volume"].get<double>(), 0.25);

    // The rename cannot replace a non-empty directory.
    auto other = SharedObject::getLocal("blocked");
    // Made after the slot is opened, so that the obstacle is met by flush and not by getLocal.
    fs::create_directories(dir / SharedObject::fileNameFor("blocked") / "inside");
    other->get_data()["a"] = 1;
    EXPECT_THROW(other->flush(), SharedObjectError);
    // By the time the rename fails the temporary file may already exist, so flush has to remove it
    // on this path too.
    for (const std::string& f : files()) {
        EXPECT_EQ(f.find(".tmp."), std::string::npos) << f;
    }
}

TEST_F(SharedObjectTest, ClearRemovesTheCopyAndEmptiesDataInPlace) {
    auto slot = SharedObject::getLocal("slot");
    // The address is kept to show that clear empties the same object; code holding a reference to
    // the data may go on using it.
    nlohmann::json* data = &slot->get_data();
    (*data)["a"] = 1;
    slot->flush();
    slot->clear();
    EXPECT_EQ(&slot->get_data(), data);
    EXPECT_TRUE(data->empty());
    EXPECT_FALSE(fs::exists(slot->get_path()));
    slot->clear(); // nothing left to remove: still fine
}

TEST_F(SharedObjectTest, NamesAreSanitisedIntoTheDirectory) {
    EXPECT_EQ(SharedObject::fileNameFor("quadrillo"), "quadrillo.json");
    // Characters that could form a path become their hex codes: '.' is %2E and '/' is %2F, so
    // "../up" has no separator left and stays one file name.
    EXPECT_EQ(SharedObject::fileNameFor("../up"), "%2E%2E%2Fup.json");
    // Replacing '/' with '_' would let these two slots share a file; encoding keeps them apart.
    EXPECT_NE(SharedObject::fileNameFor("a/b"), SharedObject::fileNameFor("a_b"));
    auto slot = SharedObject::getLocal("../../escape");
    slot->get_data()["x"] = 1;
    slot->flush();
    EXPECT_EQ(fs::path(slot->get_path()).parent_path(), dir);
    EXPECT_TRUE(fs::exists(dir / "%2E%2E%2F%2E%2E%2Fescape.json"));
    EXPECT_THROW(SharedObject::getLocal(""), SharedObjectError);
    // There is an upper bound on the name: 500 characters are refused, while the 128 used in the
    // next test are accepted.
    EXPECT_THROW(SharedObject::getLocal(std::string(500, 'a')), SharedObjectError);
}

TEST_F(SharedObjectTest, LongNamesStayWithinTheFileSystemLimit) {
    // 128 characters that each take three in the file name: 389 bytes before shortening.
    std::string longName(128, '.');
    std::string other = longName;
    // The two names differ only in their last character, so cutting the encoded name short would
    // give both the same file.
    other.back() = '!';
    const std::string file = SharedObject::fileNameFor(longName);
    EXPECT_LE(file.size(), 200U);
    EXPECT_NE(file, SharedObject::fileNameFor(other));
    // At 85 bytes with the extension this name is under the limit and is left unshortened.
    EXPECT_EQ(SharedObject::fileNameFor(std::string(80, 'a')), std::string(80, 'a') + ".json");
    for (const std::string& name : {longName, other}) {
        auto slot = SharedObject::getLocal(name);
        slot->get_data()["name"] = name;
        EXPECT_EQ(slot->flush(), platform::SharedObjectFlushStatus::FLUSHED);
    }
    // Both slots were written before either is read, so a shared file would show up as the wrong
    // name here.
    EXPECT_EQ(SharedObject::getLocal(longName)->get_data()["name"], longName);
    EXPECT_EQ(SharedObject::getLocal(other)->get_data()["name"], other);
}

TEST_F(SharedObjectTest, ARecordTooLargeToReadBackIsNotWritten) {
    writeFile("slot", R"({"volume": 0.25})");
    auto slot = SharedObject::getLocal("slot");
    // About 19 MB once written out, over the 16 MiB the reader accepts.
    for (int i = 0; i < 300000; ++i) {
        // No single value is large; it is the size of the whole record that has to be checked.
        slot->get_data()["k" + std::to_string(i)] = std::string(48, 'x');
    }
    EXPECT_THROW(slot->flush(), SharedObjectError);
    // Cleared so that the silent open below shows the old file to be intact, not merely readable
    // in part.
    warnings.clear();
    EXPECT_EQ(SharedObject::getLocal("slot")->get_data()["volume"].get<double>(), 0.25);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(SharedObjectTest, TempFilesAreExclusiveAndStaleOnesGoWhenTheSlotOpens) {
    // A writer killed mid-flush leaves its temporary file; the next open removes it.
    writeFile("slot", R"({"a": 1})");
    std::ofstream(dir / (SharedObject::fileNameFor("slot") + ".tmp.12345")) << "{";
    // "slotted.json.tmp.1" begins with "slot" but not with "slot.json.tmp.", so the cleanup has to
    // match the full file name and not just the slot's.
    std::ofstream(dir / (SharedObject::fileNameFor("slotted") + ".tmp.1")) << "{";
    auto slot = SharedObject::getLocal("slot");
    EXPECT_FALSE(fs::exists(dir / (SharedObject::fileNameFor("slot") + ".tmp.12345")));
    EXPECT_TRUE(fs::exists(dir / (SharedObject::fileNameFor("slotted") + ".tmp.1"))) << "another slot's";
    // A symlink planted where a predictable temporary name would be is not followed.
    std::ofstream(dir / "target") << "keep";
    // Planted after the slot is opened, because opening would have cleared them away as stale. The
    // two names are ".tmp." and ".tmp.0", each followed by this process's id.
    for (const char* suffix : {".tmp.", ".tmp.0"}) {
        fs::create_symlink(dir / "target",
                           dir / (SharedObject::fileNameFor("slot") + suffix + std::to_string(::getpid())));
    }
    slot->get_data()["a"] = 2;
    EXPECT_EQ(slot->flush(), platform::SharedObjectFlushStatus::FLUSHED);
    std::ifstream in(dir / "target");
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Had flush written through a link, the target would now hold JSON.
    EXPECT_EQ(kept, "keep");
    EXPECT_EQ(SharedObject::getLocal("slot")->get_data()["a"], 2);
}

TEST_F(SharedObjectTest, AFifoInPlaceOfTheFileReadsEmptyWithoutBlocking) {
    const fs::path fifo = dir / SharedObject::fileNameFor("slot");
    // Opening a FIFO for reading normally waits for a writer. None exists here, so a plain open
    // would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto slot = SharedObject::getLocal("slot");
    EXPECT_TRUE(slot->get_data().empty());
    // Fatal on a mismatch, because the next line indexes the first warning.
    ASSERT_EQ(warnings.size(), 1U);
    EXPECT_NE(warnings[0].find("not a regular file"), std::string::npos) << warnings[0];
}

TEST_F(SharedObjectTest, UnusableDirectoryRaisesThePlatformError) {
    std::ofstream(dir / "plain-file") << "x";
    // A directory cannot be created below a regular file whatever the user's rights, so this fails
    // even for root, where a permission check might not.
    SharedObject::set_baseDirectory((dir / "plain-file" / "sub").string());
    EXPECT_THROW(SharedObject::getLocal("slot"), SharedObjectError);
}

TEST_F(SharedObjectTest, EnvironmentNamesTheDirectory) {
    SharedObject::set_baseDirectory(std::nullopt);
    std::string envDir = (dir / "from-env").string();
    const char* old = std::getenv("QDR_SAVE_DIR");
    // The text is copied because setenv may invalidate the pointer from getenv. Afterwards the
    // pointer only tells whether the variable was set at all.
    std::string saved = old ? old : "";
    ::setenv("QDR_SAVE_DIR", envDir.c_str(), 1);
    auto slot = SharedObject::getLocal("slot");
    slot->get_data()["v"] = 1;
    slot->flush();
    // Nothing in the test creates this directory, so the store has to.
    EXPECT_TRUE(fs::exists(fs::path(envDir) / "slot.json"));
    if (old) {
        ::setenv("QDR_SAVE_DIR", saved.c_str(), 1);
    } else {
        ::unsetenv("QDR_SAVE_DIR");
    }
}

// Without an override the store lives under the XDG data directory, in the store identity's folder.
TEST_F(SharedObjectTest, DefaultsToTheDataDirectory) {
    SharedObject::set_baseDirectory(std::nullopt);
    const ScopedEnv save("QDR_SAVE_DIR", nullptr);
    const ScopedEnv xdg("XDG_DATA_HOME", (dir / "xdg").string().c_str());
    std::string base = SharedObject::baseDirectory();
    // The empty last component stands for a trailing separator, which path comparison takes into
    // account.
    EXPECT_EQ(fs::path(base), dir / "xdg" / "Quadrillo" / "Zumbrivel" / "");
    EXPECT_TRUE(fs::is_directory(base));
}

// Which directory each environment names: QDR_SAVE_DIR first, then an absolute XDG_DATA_HOME (an empty or
// relative one is ignored, as the XDG rules say), then HOME's .local/share; a relative QDR_SAVE_DIR or HOME
// is taken against the start directory.
TEST(SharedObjectDirectoryTest, TheEnvironmentNamesTheDirectoryAsTheXdgRulesSay) {
    using Env = std::map<std::string, std::string>;
    struct Case {
        Env env;
        std::string expected;
    };
    const std::string data = "/.local/share/Quadrillo/Zumbrivel";
    // Results are absolute, normalised and without a trailing slash: "../up/./save" against
    // "/start" gives "/up/save". A lone "." is ignored for XDG_DATA_HOME but means the start
    // directory for HOME. An empty result says that no variable gave a usable directory.
    const Case cases[] = {
        {{{"QDR_SAVE_DIR", "/abs/save"}, {"HOME", "/h"}}, "/abs/save"},
        {{{"QDR_SAVE_DIR", "rel/save"}, {"XDG_DATA_HOME", "/x"}}, "/start/rel/save"},
        {{{"QDR_SAVE_DIR", "../up/./save"}}, "/up/save"},
        {{{"QDR_SAVE_DIR", ""}, {"HOME", "/h"}}, "/h" + data},
        {{{"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, "/x/Quadrillo/Zumbrivel"},
        {{{"XDG_DATA_HOME", "/x/../y/"}, {"HOME", "/h"}}, "/y/Quadrillo/Zumbrivel"},
        {{{"XDG_DATA_HOME", ""}, {"HOME", "/h"}}, "/h" + data},
        {{{"XDG_DATA_HOME", "rel/x"}, {"HOME", "/h"}}, "/h" + data},
        {{{"XDG_DATA_HOME", "."}, {"HOME", "/h"}}, "/h" + data},
        {{{"HOME", "rel/home"}}, "/start/rel/home" + data},
        {{{"HOME", "."}}, "/start" + data},
        {{{"XDG_DATA_HOME", "rel/x"}, {"HOME", "rel/home"}}, "/start/rel/home" + data},
        {{}, ""},
        {{{"HOME", ""}}, ""},
        {{{"XDG_DATA_HOME", "rel/x"}}, ""},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const auto& [name, value] : c.env) {
            line += name + "='" + value + "' ";
        }
        SCOPED_TRACE(line);
        // Mimics getenv: null for a missing variable, an empty string for one set to nothing.
        // Passing the lookup and the start directory as arguments keeps the process environment
        // out of these cases.
        const auto env = [&c](const char* name) {
            const auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(SharedObject::defaultDirectory(env, "/start"), c.expected);
    }
}

// The game moves its working directory to its own folder before it opens the slot: a relative QDR_SAVE_DIR
// or HOME still means the directory below the one the program started in, as the shell that started it
// meant, and the slot is written there.
TEST_F(SharedObjectTest, RelativePathsMeanTheStartDirectoryAfterTheProgramMoves) {
    SharedObject::set_baseDirectory(std::nullopt);
    const fs::path before = fs::current_path();
    struct Case {
        const char* save;
        const char* xdg;
        const char* home;
        fs::path expected;
    };
    const Case cases[] = {
        {"rel-save", nullptr, nullptr, dir / "rel-save"},
        {nullptr, nullptr, "rel-home", dir / "rel-home/.local/share/Quadrillo/Zumbrivel"},
        {nullptr, "rel-xdg", "rel-home", dir / "rel-home/.local/share/Quadrillo/Zumbrivel"},
        {nullptr, "", "rel-home", dir / "rel-home/.local/share/Quadrillo/Zumbrivel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const ScopedEnv save("QDR_SAVE_DIR", c.save);
        const ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        const ScopedEnv home("HOME", c.home);
        // Drops the start directory left by the previous round. The test directory then has to be
        // current before chdirToExecutable runs, since all the expected paths lie below it.
        SharedObject::set_startDirectory(std::nullopt);
        fs::current_path(dir);
        platform::Lib::chdirToExecutable();
        // Without a real move the test would pass even if relative paths were resolved against the
        // current directory.
        ASSERT_NE(fs::current_path(), dir) << "the working directory moved";
        auto slot = SharedObject::getLocal("slot");
        slot->get_data()["v"] = 1;
        slot->flush();
        EXPECT_EQ(slot->get_path(), (c.expected / "slot.json").string());
        EXPECT_TRUE(fs::is_regular_file(c.expected / "slot.json"));
        // A second move keeps the directory the program started in.
        platform::Lib::chdirToExecutable();
        // The working directory is already the executable's folder at the second call; recording
        // the start directory again there would change this path.
        EXPECT_EQ(SharedObject::getLocal("slot")->get_path(), (c.expected / "slot.json").string());
    }
    // Both settings outlive the test, so they are restored for those that follow in the same
    // process.
    fs::current_path(before);
    SharedObject::set_startDirectory(std::nullopt);
}

// Random bytes and damaged copies of a real record through the reader: never a crash, always a record.
TEST_F(SharedObjectTest, ReaderFuzz) {
    // The fixed seed makes every run use the same inputs, so a failure can be repeated.
    std::mt19937 rng(20261215);
    const std::string valid =
        R"({"volume": 0.7, "mute": true, "name": "x", "n": {"a": [1, {"b": null}], "c": -1e5}})";
    int inputs = 0;
    for (int n = 0; n < 3000; ++n, ++inputs) {
        std::string bytes;
        // The inputs rotate through three kinds: up to 63 random bytes, a prefix of the valid
        // record, and the record with one to four bytes overwritten.
        switch (n % 3) {
        case 0: {
            std::size_t len = rng() % 64;
            for (std::size_t i = 0; i < len; ++i) {
                bytes += static_cast<char>(rng() & 0xFF);
            }
            break;
        }
        case 1:
            // The + 1 lets the cut fall anywhere from 0, an empty input, to the full length, the
            // whole record.
            bytes = valid.substr(0, rng() % (valid.size() + 1));
            break;
        default:
            bytes = valid;
            for (int flips = 1 + static_cast<int>(rng() % 4); flips > 0; --flips) {
                bytes[rng() % bytes.size()] = static_cast<char>(rng() & 0xFF);
            }
        }
        warnings.clear();
        nlohmann::json rec = SharedObject::parseRecord(bytes, "fuzz");
        ASSERT_TRUE(rec.is_object());
        // Several problems in one input still give one warning. Even the undamaged record has a
        // cause for it, the mixed array under "a".
        ASSERT_LE(warnings.size(), 1U);
        // Sends 150 of the 3000 inputs through a real file as well. As 20 is not a multiple of 3,
        // all three kinds take their turn.
        if (n % 20 == 0) {
            writeFile("fuzz", bytes);
            auto slot = SharedObject::getLocal("fuzz");
            ASSERT_TRUE(slot->get_data().is_object());
        }
    }
    // Deep nesting is a crash risk for recursive readers.
    std::string deep = "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    // 100,000 nested arrays have to be turned down as a whole, giving an empty record without
    // exhausting the stack.
    EXPECT_TRUE(SharedObject::parseRecord(deep, "deep").empty());
    std::string deepObj;
    for (int i = 0; i < 5000; ++i) {
        deepObj += "{\"a\":";
    }
    deepObj += "1" + std::string(5000, '}');
    // At 5,000 levels only an object is demanded, so the reader may either keep the record or
    // refuse it.
    EXPECT_TRUE(SharedObject::parseRecord(deepObj, "deep objects").is_object());
    EXPECT_EQ(inputs, 3000);
}

} // namespace
