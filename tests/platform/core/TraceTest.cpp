/*
 * Checks where trace lines and warnings go: traces to standard output with their position,
 * warnings to standard error without it, and both to a hook while one is installed. The hook is
 * static, so each test that sets one resets it with null.
 */
#include "platform/core/Trace.h"
#include "tests/support/TraceCapture.h"

#include <gtest/gtest.h>

namespace {

TEST(Trace, StandardLineCarriesSiteValueAndParams) {
    const platform::PosInfos info = TraceCapture::sampleSite();
    EXPECT_EQ(platform::Trace::formatLine("5", info), "Arrow:12: 5,x,7");

    // `formatLine` gives no newline; `trace` adds it.
    testing::internal::CaptureStdout();
    platform::Trace::trace("5", info);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Arrow:12: 5,x,7\n");
}

TEST(Trace, HookIsReplaceableAndRestorable) {
    std::vector<std::string> seen;
    platform::Trace::set_function(
        [&](const std::string& v, const platform::PosInfos& i) { seen.push_back(i.fileName + "|" + v); });
    platform::Trace::trace("hello");
    ASSERT_EQ(seen.size(), 1u);
    // The hook gets the bare value with the site beside it, not the finished line, and the file
    // name has no directory.
    EXPECT_EQ(seen[0], "TraceTest.cpp|hello");

    platform::Trace::set_function(nullptr);
    testing::internal::CaptureStdout();
    platform::Trace::trace("back");
    // Only the end is compared, since the line number in front of it moves when this file is
    // edited.
    EXPECT_NE(testing::internal::GetCapturedStdout().find(": back\n"), std::string::npos);
    EXPECT_EQ(seen.size(), 1u);
}

// A warning is for the user: one plain line, without the source position a debug trace carries.
TEST(Trace, WarningsGoToStandardErrorAsPlainLinesOrToAnInstalledHook) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    platform::Trace::warn("careful");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "careful\n");
    platform::PosInfos info;
    info.fileName = "Arrow";
    info.lineNumber = 12;
    info.customParams = std::vector<std::string>{"x"};
    // "Arrow:12: " is dropped, the extra parameters stay.
    EXPECT_EQ(platform::Trace::formatWarning("5", info), "5,x");

    std::vector<std::string> seen;
    platform::Trace::set_function(
        [&](const std::string& v, const platform::PosInfos&) { seen.push_back(v); });
    testing::internal::CaptureStderr();
    platform::Trace::warn("hooked");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(seen, std::vector<std::string>{"hooked"});
    platform::Trace::set_function(nullptr);
}

} // namespace
