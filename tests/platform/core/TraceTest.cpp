#include "platform/core/Trace.h"
#include "tests/support/TraceCapture.h"

#include <gtest/gtest.h>

namespace {

TEST(Trace, StandardLineCarriesSiteValueAndParams) {
    const platform::PosInfos info = TraceCapture::sampleSite();
    EXPECT_EQ(platform::Trace::formatLine("5", info), "Arrow:12: 5,x,7");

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
    EXPECT_EQ(seen[0], "TraceTest.cpp|hello");

    platform::Trace::set_function(nullptr);
    testing::internal::CaptureStdout();
    platform::Trace::trace("back");
    EXPECT_NE(testing::internal::GetCapturedStdout().find(": back\n"), std::string::npos);
    EXPECT_EQ(seen.size(), 1u);
}

TEST(Trace, WarningsGoToStandardErrorOrToAnInstalledHook) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    platform::Trace::warn("careful");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("TraceTest.cpp:"), std::string::npos) << err;
    EXPECT_NE(err.find(": careful\n"), std::string::npos) << err;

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
