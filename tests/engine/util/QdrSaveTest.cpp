/*
 * Drives a save slot against a real store on disk: bind a name, change values through get_data,
 * flush, erase or close, then look at return values, callbacks, files and warnings. The fixture
 * points the process-wide store at a fresh temporary directory and collects trace messages in a
 * vector, so a test can count warnings. A slot must be bound before flush, erase or close can
 * succeed. The restart test starts this same program a second time, and the phase test at the end
 * does the child's part, steered by environment variables, with both processes using one
 * directory.
 */
#include "engine/util/QdrSave.h"

#include "platform/core/Trace.h"
#include "platform/net/SharedObject.h"
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using platform::SharedObject;

namespace {

// Set in the copy of this program that the restart test starts.
constexpr const char* kChildPhase = "QDR_SAVE_TEST_PHASE";

// The store's base directory and the trace function are static state shared by the whole process,
// so SetUp sets both and TearDown resets both. The trace lambda captures this fixture; leaving it
// installed would let a later message write into a destroyed vector.
class QdrSaveTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so the template has to be a writable
        // string, and dir is taken from it only after the call.
        std::string tmpl = (fs::temp_directory_path() / "qdr-save-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        SharedObject::set_baseDirectory(dir.string());
        platform::Trace::set_function(
            [this](const std::string& w, const platform::PosInfos&) { warnings.push_back(w); });
        save = qdr::make<QdrSave>();
    }
    void TearDown() override {
        SharedObject::set_baseDirectory(std::nullopt);
        platform::Trace::set_function({});
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Asks the store for the file name, so the tests can find or damage a slot's file without
    // knowing how names are mapped.
    fs::path slotFile(const std::string& name) const { return dir / SharedObject::fileNameFor(name); }

    // Runs this test program again, only the child phase, with the store in our directory.
    int runChild(const std::string& phase) {
        // The filter names the one test to run; without it the child would reach SurvivesARestart
        // and start children of its own. The child never sets a base directory, so its location
        // travels in the environment. Callers expect 0 for a passing run.
        return testsupport::runThisProgram("QdrSaveChild.Phase",
                                           {{kChildPhase, phase}, {"QDR_SAVE_DIR", dir.string()}});
    }

    fs::path dir;
    std::vector<std::string> warnings;
    qdr::Ref<QdrSave> save;
};

// An unbound slot answers false to each operation, and get_data gives null rather than an empty
// object.
TEST_F(QdrSaveTest, UnboundSlotRefusesEverything) {
    int calls = 0;
    EXPECT_FALSE(save->checkBinding());
    EXPECT_FALSE(save->flush(0, [&](bool) { ++calls; }));
    EXPECT_FALSE(save->erase());
    EXPECT_FALSE(save->close());
    // A flush refused for want of a binding leaves its callback uncalled. That differs from a
    // failed write, where the callback runs with false.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(save->get_data(), nullptr);
    EXPECT_FALSE(save->get_name().has_value());
}

// With no file on disk yet, bind still succeeds and hands out an empty object, so callers can
// assign values straight away.
TEST_F(QdrSaveTest, FirstBindIsEmptyAndFlushReports) {
    ASSERT_TRUE(save->bind("quadrillo"));
    ASSERT_NE(save->get_data(), nullptr);
    EXPECT_TRUE(save->get_data()->empty());
    EXPECT_EQ(save->get_name(), "quadrillo");
    (*save->get_data())["volume"] = 0.7;
    // A vector rather than a flag, because the number of calls matters: two flushes must leave
    // exactly one entry.
    std::vector<bool> told;
    EXPECT_TRUE(save->flush(0, [&](bool ok) { told.push_back(ok); }));
    EXPECT_TRUE(save->flush());
    EXPECT_EQ(told, std::vector<bool>{true}) << "a later flush does not call an earlier callback";
    EXPECT_TRUE(fs::exists(slotFile("quadrillo")));
}

TEST_F(QdrSaveTest, CloseFlushesThenUnbinds) {
    ASSERT_TRUE(save->bind("quadrillo"));
    (*save->get_data())["mute"] = true;
    bool told = false;
    EXPECT_TRUE(save->close(0, [&](bool ok) { told = ok; }));
    EXPECT_TRUE(told);
    EXPECT_FALSE(save->checkBinding());
    EXPECT_EQ(save->get_data(), nullptr);
    EXPECT_FALSE(save->get_name().has_value());
    EXPECT_FALSE(save->flush());
    // A second object bound to the same name must see the value, which shows that close flushed
    // before it let go of the slot.
    auto again = qdr::make<QdrSave>();
    ASSERT_TRUE(again->bind("quadrillo"));
    EXPECT_EQ((*again->get_data())["mute"], true);
}

// Erase empties the data and deletes the file but keeps the binding, so the same object can go on
// saving without another bind.
TEST_F(QdrSaveTest, EraseKeepsDataBound) {
    ASSERT_TRUE(save->bind("quadrillo"));
    (*save->get_data())["volume"] = 0.3;
    save->flush();
    EXPECT_TRUE(save->erase());
    EXPECT_TRUE(save->get_data()->empty());
    EXPECT_FALSE(fs::exists(slotFile("quadrillo")));
    // Written after the erase and still saved.
    (*save->get_data())["volume"] = 0.9;
    EXPECT_TRUE(save->flush());
    auto again = qdr::make<QdrSave>();
    ASSERT_TRUE(again->bind("quadrillo"));
    EXPECT_EQ((*again->get_data())["volume"].get<double>(), 0.9);
}

TEST_F(QdrSaveTest, StoreErrorsBecomeResults) {
    // Opening fails: false and unbound.
    std::ofstream(dir / "file") << "x";
    // The base now lies below a regular file, where no directory can exist, so opening must fail.
    // The usable directory is put back before the second half of the test.
    SharedObject::set_baseDirectory((dir / "file" / "sub").string());
    EXPECT_FALSE(save->bind("quadrillo"));
    EXPECT_FALSE(save->checkBinding());
    EXPECT_EQ(save->get_data(), nullptr);
    SharedObject::set_baseDirectory(dir.string());

    // Writing fails: ERROR, the callback hears false, a requested close still unbinds.
    ASSERT_TRUE(save->bind("quadrillo"));
    (*save->get_data())["bad"] = nlohmann::json::array({nullptr});
    // Starts as true so that a false afterwards proves the callback ran.
    bool told = true;
    EXPECT_FALSE(save->flush(0, [&](bool ok) { told = ok; }));
    EXPECT_FALSE(told);
    EXPECT_TRUE(save->checkBinding());
    // The unsupported value is still in the data, so the flush inside close fails again and close
    // returns false, yet the binding is gone afterwards.
    EXPECT_FALSE(save->close());
    EXPECT_FALSE(save->checkBinding());
    // onDone turns a status into the boolean result: PENDING counts as not saved, SUCCESS as
    // saved. The slot is unbound by now, so the answer does not depend on a binding.
    EXPECT_FALSE(save->onDone(QdrSaveStatus::PENDING));
    EXPECT_TRUE(save->onDone(QdrSaveStatus::SUCCESS));
}

// A save directory that cannot be used is told once, when the slot is bound, naming the slot and the
// cause; the flushes after it stay refused and quiet, and nothing is written anywhere.
TEST_F(QdrSaveTest, UnusableSaveDirectoryWarnsOnce) {
    const fs::path file = dir / "file";
    const fs::path readOnly = dir / "read-only";
    // The cause is a piece of the system's error text that has to appear in the warning.
    struct Case {
        const char* name;
        fs::path directory;
        const char* cause;
    };
    const std::vector<Case> cases = {
        {"a regular file", file, "Not a directory"},
        {"a directory under a regular file", file / "sub", "Not a directory"},
        {"a directory under a read-only parent", readOnly / "sub", "Permission denied"},
    };
    // Everything under the test's directory, to show that nothing was added.
    const auto listing = [&] {
        std::vector<std::string> paths;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            paths.push_back(entry.path().string());
        }
        // Directory iteration has no defined order, so two listings of the same tree compare equal
        // only once sorted.
        std::sort(paths.begin(), paths.end());
        return paths;
    };
    std::ofstream(file) << "x";
    fs::create_directory(readOnly);
    // Read and execute stay set so that listing can still walk into the directory; only the
    // missing write bit blocks creating "sub".
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    const bool rootWrites = ::access(readOnly.c_str(), W_OK) == 0;
    const std::vector<std::string> before = listing();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the third case matches: the parent of "read-only/sub" is readOnly, while the other
        // two parents are dir and file.
        if (c.directory.parent_path() == readOnly && rootWrites) {
            continue; // permission bits do not stop root
        }
        SharedObject::set_baseDirectory(c.directory.string());
        // A new object and an empty warning list, so the counts below belong to this case alone.
        save = qdr::make<QdrSave>();
        warnings.clear();
        EXPECT_FALSE(save->bind("quadrillo"));
        EXPECT_FALSE(save->checkBinding());
        EXPECT_EQ(save->get_data(), nullptr);
        int calls = 0;
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(save->flush(0, [&](bool) { ++calls; }));
        }
        EXPECT_EQ(calls, 0);
        ASSERT_EQ(warnings.size(), 1U) << "once over the bind and three flushes";
        // rfind with position 0 can match only at the start of the text, so this checks a prefix.
        EXPECT_EQ(warnings[0].rfind("QdrSave: save slot \"quadrillo\" ", 0), 0U) << warnings[0];
        EXPECT_NE(warnings[0].find("cannot use the save directory " + c.directory.string()),
                  std::string::npos)
            << warnings[0];
        EXPECT_NE(warnings[0].find(c.cause), std::string::npos) << warnings[0];
        EXPECT_FALSE(save->bind("quadrillo"));
        EXPECT_EQ(warnings.size(), 1U) << "the same slot and cause again";
        EXPECT_FALSE(save->bind("other"));
        EXPECT_EQ(warnings.size(), 2U) << "another slot is news";
        EXPECT_EQ(listing(), before) << "nothing is written";
        // The listing compares paths, not contents, so the one byte in the regular file is checked
        // separately.
        std::ifstream in(file);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "x");
    }
    fs::permissions(readOnly, fs::perms::owner_all);
}

// A flush the store refuses keeps the saved copy and says why once, naming the slot, however often the
// same cause repeats; once repaired, the slot saves again and a new failure is told again.
TEST_F(QdrSaveTest, RefusedFlushWarnsOnceWithTheCause) {
    // breakIt makes the next flush fail and repair undoes it. Lambdas that touch the data reach
    // save through the fixture, so they act on whichever object the loop has just made.
    struct Case {
        const char* name;
        std::function<void()> breakIt;
        std::function<void()> repair;
        const char* cause;
    };
    const fs::path slot = slotFile("quadrillo");
    // In the first case the slot's file is removed before the directory is created, since the two
    // cannot share a path. The oversized string is 17 << 20 = 17,825,792 characters long.
    const std::vector<Case> cases = {
        {"a directory at the slot's path",
         [&] {
             fs::remove(slot);
             fs::create_directory(slot);
         },
         [&] { fs::remove(slot); }, "Is a directory"},
        {"a read-only directory",
         [&] { fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec); },
         [&] { fs::permissions(dir, fs::perms::owner_all); }, "Permission denied"},
        {"an oversized record", [&] { (*save->get_data())["big"] = std::string(std::size_t{17} << 20, 'x'); },
         [&] { save->get_data()->erase("big"); }, "too large to save"},
        {"an unsupported value", [&] { (*save->get_data())["list"] = nlohmann::json::array({1}); },
         [&] { save->get_data()->erase("list"); }, "cannot keep the value list"},
    };
    const auto fileText = [&]() -> std::string {
        std::ifstream in(slot, std::ios::binary);
        return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string("<none>");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        save = qdr::make<QdrSave>();
        ASSERT_TRUE(save->bind("quadrillo"));
        (*save->get_data())["volume"] = 0.25;
        // A good flush first puts a copy on disk, so there is something the refused flush could
        // damage.
        ASSERT_TRUE(save->flush());
        const std::string before = fileText();
        warnings.clear();
        c.breakIt();
        // Write access is tested after breakIt, because the directory loses its write bit only
        // there.
        if (std::string(c.name) == "a read-only directory" && ::access(dir.c_str(), W_OK) == 0) {
            // Root writes into it anyway.
            c.repair();
            continue;
        }
        (*save->get_data())["volume"] = 0.75;
        bool told = true;
        EXPECT_FALSE(save->flush(0, [&](bool ok) { told = ok; }));
        EXPECT_FALSE(told);
        EXPECT_FALSE(save->flush()) << "the result is kept";
        ASSERT_EQ(warnings.size(), 1U) << "once per cause";
        EXPECT_NE(warnings[0].find("\"quadrillo\""), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find(c.cause), std::string::npos) << warnings[0];
        // Only the first case leaves a directory at the slot's path; it must stay empty, meaning
        // nothing was moved into it. The other cases compare the file byte for byte, so volume is
        // still the flushed 0.25 and not 0.75.
        if (fs::is_directory(slot)) {
            EXPECT_TRUE(fs::is_empty(slot));
        } else {
            EXPECT_EQ(fileText(), before) << "the old copy is intact";
        }
        // A refused flush must not leave a temporary file beside the slot.
        for (const auto& entry : fs::directory_iterator(dir)) {
            EXPECT_EQ(entry.path().string().find(".tmp."), std::string::npos) << entry.path();
        }

        c.repair();
        // The good flush adds no warning but ends the silence about this cause: the count stays at
        // 1 here and reaches 2 when the same break is repeated.
        EXPECT_TRUE(save->flush());
        EXPECT_EQ(warnings.size(), 1U);
        c.breakIt();
        EXPECT_FALSE(save->flush());
        EXPECT_EQ(warnings.size(), 2U) << "a failure after a good flush is news";
        // Repaired once more so that the next case, or TearDown after the last one, finds a
        // writable directory.
        c.repair();
    }
}

TEST_F(QdrSaveTest, CallbackMayRebindTheSlot) {
    ASSERT_TRUE(save->bind("a"));
    // The callback binds another name while flush is still running. Flush must still report the
    // result for "a" and must not put the old binding back afterwards.
    EXPECT_TRUE(save->flush(0, [&](bool) { save->bind("b"); }));
    EXPECT_EQ(save->get_name(), "b");
}

// The values survive the end of the process that wrote them; a garbage file in their place reads empty.
TEST_F(QdrSaveTest, SurvivesARestart) {
    // The child writes before this process binds, so the values below can only have come from
    // disk.
    ASSERT_EQ(runChild("write"), 0);
    ASSERT_TRUE(save->bind("quadrillo"));
    // Compared exactly, so the stored form has to give back the same double.
    EXPECT_EQ((*save->get_data())["volume"].get<double>(), 0.7);
    EXPECT_EQ((*save->get_data())["mute"].get<bool>(), true);
    EXPECT_TRUE(warnings.empty());

    std::ofstream(slotFile("quadrillo"), std::ios::binary | std::ios::trunc)
        << "\x7f\x45LF garbage {\"volume\":";
    auto again = qdr::make<QdrSave>();
    // Unreadable content does not fail the bind; it yields an empty object and one warning.
    ASSERT_TRUE(again->bind("quadrillo"));
    EXPECT_TRUE(again->get_data()->empty());
    EXPECT_EQ(warnings.size(), 1U);
    // And a new process sees the same.
    EXPECT_EQ(runChild("expect-empty"), 0);
}

TEST_F(QdrSaveTest, ReaderFuzz) {
    // A fixed seed makes a failing input come back on the next run.
    std::mt19937 rng(7);
    for (int n = 0; n < 1000; ++n) {
        std::string bytes;
        // Lengths run from 0 to 47, so empty files are among the inputs.
        std::size_t len = rng() % 48;
        for (std::size_t i = 0; i < len; ++i) {
            // Odd rounds use arbitrary bytes; even rounds pick from 24 characters common in JSON,
            // which get further into the parser than noise would.
            bytes += static_cast<char>(n % 2 ? rng() & 0xFF : "{}[]\":,0.7truefalsenul\\ "[rng() % 24]);
        }
        std::ofstream(slotFile("quadrillo"), std::ios::binary | std::ios::trunc) << bytes;
        ASSERT_TRUE(save->bind("quadrillo"));
        ASSERT_TRUE(save->get_data()->is_object());
        // Flushes on rounds 0, 50, up to 950, which is 20 times. Those are even rounds, so the
        // data written back comes from the JSON-like inputs.
        if (n % 50 == 0) { // fsync is slow on some disks
            ASSERT_TRUE(save->flush()) << "whatever was read can be written back";
        }
    }
}

// Runs only inside the copy of this program started by SurvivesARestart.
TEST(QdrSaveChild, Phase) {
    const char* phase = std::getenv(kChildPhase);
    // An ordinary run of the whole program lacks the variable and skips this test.
    if (phase == nullptr) {
        GTEST_SKIP() << "runs only as the restart test's second process";
    }
    platform::Trace::set_function([](const std::string&, const platform::PosInfos&) {});
    auto save = qdr::make<QdrSave>();
    ASSERT_TRUE(save->bind("quadrillo"));
    // Any phase other than "write" checks for an empty slot. A failed check here makes the child's
    // run fail, which the parent sees as a nonzero result.
    if (std::string(phase) == "write") {
        (*save->get_data())["volume"] = 0.7;
        (*save->get_data())["mute"] = true;
        ASSERT_TRUE(save->flush());
    } else {
        EXPECT_TRUE(save->get_data()->empty());
    }
}

} // namespace
