/*
 * Checks how failures reach the program's code and its user. Wrong calls must raise something that
 * can be caught as `platform::Error`, a damaged save file only gives a warning through `Trace`,
 * and the fatal path ends the process. The save slot test changes the static base directory and
 * the static hook, and puts both back before it ends.
 */
#include "platform/core/Error.h"
#include "platform/core/Fatal.h"
#include "platform/core/Trace.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Sprite.h"
#include "platform/net/SharedObject.h"
#include "platform/utils/ByteArray.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace platform;

// Every error the platform raises is caught as platform::Error, with its own message.
TEST(PlatformError, EveryPlatformErrorIsOne) {
    struct Case {
        const char* what;
        // Held as a function so that it raises inside the `try` below and not while the table is
        // built.
        std::function<void()> call;
        const char* message;
    };
    const Case cases[] = {
        {"read past the end", [] { ByteArray::fromBytes(std::vector<std::uint8_t>{1})->readInt(); },
         "End of file"},
        {"null child", [] { qdr::make<Sprite>()->addChild(nullptr); }, "null"},
        {"index out of range", [] { qdr::make<Sprite>()->getChildAt(3); }, "out of range"},
        {"oversized bitmap", [] { qdr::make<BitmapData>(BitmapData::kMaxSide + 1, 1); }, "BitmapData"},
        {"long text", [] { qdr::make<ByteArray>()->writeUTF(std::string(70000, 'x')); }, "65535"},
        {"unnamed save slot", [] { SharedObject::getLocal(""); }, "name"},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.what << ": nothing raised";
        } catch (const platform::Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

// The save slot warns on the same channel as every other warning: standard error by default, as one plain
// line. A slot with no saved copy yet is an ordinary first start and says nothing.
TEST(PlatformError, SaveSlotWarningsShareTheWarningChannel) {
    // The process id keeps runs side by side out of each other's directory.
    std::string dir = testing::TempDir() + "qdr-warn-" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    SharedObject::set_baseDirectory(dir);
    testing::internal::CaptureStderr();
    qdr::Ref<SharedObject> fresh = SharedObject::getLocal("never-saved");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // The temporary stream closes at the end of this line, so the cut-off JSON is on disk before
    // the slot is opened.
    std::ofstream(dir + "/" + SharedObject::fileNameFor("damaged"), std::ios::binary) << "{\"volume\": 0.";
    // Reading the captured text ended the first capture, so a new one is needed.
    testing::internal::CaptureStderr();
    qdr::Ref<SharedObject> damaged = SharedObject::getLocal("damaged");
    const std::string err = testing::internal::GetCapturedStderr();
    // `rfind` from position 0 finds the text only at the very start.
    EXPECT_EQ(err.rfind("SharedObject: save slot \"damaged\"", 0), 0u) << err;
    EXPECT_NE(err.find("not readable JSON"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

    std::vector<std::string> seen;
    Trace::set_function([&](const std::string& v, const PosInfos&) { seen.push_back(v); });
    SharedObject::getLocal("never-saved-either");
    // Warned about again although `damaged` still holds the slot; the fresh slot before it adds
    // nothing.
    SharedObject::getLocal("damaged");
    Trace::set_function(nullptr);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].find("not readable JSON"), std::string::npos) << seen[0];
    // The setting is static, so it is put back for the tests that follow.
    SharedObject::set_baseDirectory(std::nullopt);
    std::filesystem::remove_all(dir);
}

TEST(PlatformErrorDeathTest, TheFatalPathPrintsTheMessageAndTheStackAndExitsWithOne) {
    // Runs in a child process, since the call ends it; the pattern is matched against the child's
    // standard error.
    EXPECT_EXIT(Fatal::uncaught("it broke"), ::testing::ExitedWithCode(1),
                "Uncaught error: it broke\nCalled from:\n.*\\[0x");
}

} // namespace
