#include "engine/QdrG.h"
#include "engine/system/frontEnds/DebuggerFrontEnd.h"
#include "engine/system/frontEnds/LogFrontEnd.h"
#include "engine/system/frontEnds/VCRFrontEnd.h"
#include "engine/util/QdrListener.h"
#include "platform/core/Trace.h"

#include <gtest/gtest.h>

namespace {

class FrontEndsTest : public ::testing::Test {
protected:
    void SetUp() override { QdrG::staticInit(); }
    void TearDown() override { QdrG::shutdown(); }
};

} // namespace

TEST_F(FrontEndsTest, RedirectedTracesPrintNothingUntilRestored) {
    platform::PosInfos info;
    info.fileName = "Arrow";
    info.lineNumber = 12;
    info.customParams = std::vector<std::string>{"x", "7"};
    EXPECT_EQ(platform::Trace::formatLine("5", info), "Arrow:12: 5,x,7");

    testing::internal::CaptureStdout();
    QdrG::log->set_redirectTraces(true);
    QdrG::log->set_redirectTraces(true);
    platform::Trace::trace("5", info);
    QdrG::log->set_redirectTraces(false);
    platform::Trace::trace("5", info);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Arrow:12: 5,x,7\n");
}

TEST_F(FrontEndsTest, DebuggerKeepsItsSettingsAndDispatchesNothing) {
    DebuggerFrontEnd& d = *QdrG::debugger;
    EXPECT_EQ(d.get_precision(), 3);
    EXPECT_EQ(d.toggleKeys, (std::vector<std::int32_t>{113, 192, 220}));
    int dispatched = 0;
    d.visibilityChanged->add([&dispatched] { ++dispatched; });
    EXPECT_TRUE(d.set_visible(true));
    EXPECT_TRUE(d.visible);
    EXPECT_EQ(dispatched, 0);
    EXPECT_EQ(d.track(nullptr), nullptr);
    d.set_precision(1);
    EXPECT_EQ(QdrStringUtil::get_debugPrecision(), 1);
    d.set_precision(3);
}

TEST_F(FrontEndsTest, VcrPauseAndResumeAreIdempotent) {
    VCRFrontEnd vcr;
    vcr.resume();
    EXPECT_FALSE(vcr.paused);
    vcr.pause();
    vcr.pause();
    EXPECT_TRUE(vcr.paused);
    vcr.resume();
    EXPECT_FALSE(vcr.paused);
}

TEST_F(FrontEndsTest, OpenUrlCompletesAddressesWithoutAnHttpScheme) {
    EXPECT_EQ(QdrG::completeURL("https://x.org"), "https://x.org");
    EXPECT_EQ(QdrG::completeURL("HTTPS://x.org"), "HTTPS://x.org");
    EXPECT_EQ(QdrG::completeURL("x.org"), "http://x.org");
    EXPECT_EQ(QdrG::completeURL("ftp://x.org"), "http://ftp://x.org");
}
