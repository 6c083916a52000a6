/*
 * Tests the rules of several small front ends, for logging, the debugger, pausing, plugins and
 * inputs, together with the completion of web addresses. The engine's static state is set up
 * before each test and shut down after it. Some tests use the shared objects in QdrG, while others
 * build their own front end and fill its list directly. Small counting classes stand in for
 * plugins and input managers, so a test can tell which calls were passed on.
 */
#include "core/QdrClass.h"
#include "engine/QdrG.h"
#include "engine/QdrState.h"
#include "engine/system/frontEnds/DebuggerFrontEnd.h"
#include "engine/system/frontEnds/InputFrontEnd.h"
#include "engine/system/frontEnds/LogFrontEnd.h"
#include "engine/system/frontEnds/PluginFrontEnd.h"
#include "engine/system/frontEnds/VCRFrontEnd.h"
#include "engine/util/QdrListener.h"
#include "platform/core/Trace.h"
#include "tests/support/TraceCapture.h"

#include <gtest/gtest.h>

namespace {

class FrontEndsTest : public ::testing::Test {
protected:
    void SetUp() override { QdrG::staticInit(); }
    void TearDown() override { QdrG::shutdown(); }
};

} // namespace

TEST_F(FrontEndsTest, RedirectedTracesPrintNothingUntilRestored) {
    const platform::PosInfos info = TraceCapture::sampleSite();
    EXPECT_EQ(platform::Trace::formatLine("5", info), TraceCapture::kSampleLine);

    testing::internal::CaptureStdout();
    QdrG::log->set_redirectTraces(true);
    // The second call must not save the redirected trace as the original, or switching off would
    // restore the redirect and the last trace would print nothing.
    QdrG::log->set_redirectTraces(true);
    platform::Trace::trace("5", info);
    QdrG::log->set_redirectTraces(false);
    platform::Trace::trace("5", info);
    // Exactly one line is expected: the trace sent while redirected is missing, and the one after
    // restoring is there.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(TraceCapture::kSampleLine) + "\n");
}

TEST_F(FrontEndsTest, DebuggerKeepsItsSettingsAndDispatchesNothing) {
    qdr::DebuggerFrontEnd& d = *QdrG::debugger;
    EXPECT_EQ(d.get_precision(), 3);
    EXPECT_EQ(d.toggleKeys, (std::vector<std::int32_t>{113, 192, 220}));
    int dispatched = 0;
    d.visibilityChanged->add([&dispatched] { ++dispatched; });
    EXPECT_TRUE(d.set_visible(true));
    EXPECT_TRUE(d.visible);
    // The listener is attached and the visibility does change, yet setting it here sends no
    // signal.
    EXPECT_EQ(dispatched, 0);
    EXPECT_EQ(d.track(nullptr), nullptr);
    d.set_precision(1);
    // The precision is passed on to a static setting in the string helper, which is why the test
    // puts the value 3 back at the end.
    EXPECT_EQ(QdrStringUtil::get_debugPrecision(), 1);
    d.set_precision(3);
}

TEST_F(FrontEndsTest, VcrPauseAndResumeAreIdempotent) {
    qdr::Ref<qdr::VCRFrontEnd> vcrRef = qdr::make<qdr::VCRFrontEnd>();
    qdr::VCRFrontEnd& vcr = *vcrRef;
    // Resuming without a pause before it must be harmless, and one resume must undo two pauses, so
    // pauses are not counted.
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
    // The scheme is recognised in any letter case, and the address keeps its own spelling.
    EXPECT_EQ(QdrG::completeURL("HTTPS://x.org"), "HTTPS://x.org");
    EXPECT_EQ(QdrG::completeURL("x.org"), "http://x.org");
    // Any scheme other than http or https counts as missing, so the prefix is put in front of it
    // as well.
    EXPECT_EQ(QdrG::completeURL("ftp://x.org"), "http://ftp://x.org");
}

namespace {

class CountingPlugin : public QdrBasic {
public:
    // Ignores the elapsed time and does not call the base class; just the fact of the call
    // matters.
    void update(double) override { ++updates; }
    void draw() override { ++draws; }
    int updates = 0;
    int draws = 0;
};

class CountingInput : public IQdrInputManager {
public:
    // The one call that is counted; the other overrides are empty because the interface demands
    // them.
    void reset() override { ++resets; }
    void update() override {}
    void onFocus() override {}
    void onFocusLost() override {}
    void destroy() override {}
    int resets = 0;
};

} // namespace

TEST_F(FrontEndsTest, PluginsRemoveTheLaterOfTwoEntriesAndGateOnTheirFlags) {
    qdr::Ref<qdr::PluginFrontEnd> pluginsRef = qdr::make<qdr::PluginFrontEnd>();
    qdr::PluginFrontEnd& plugins = *pluginsRef;
    qdr::Ref<CountingPlugin> a = qdr::make<CountingPlugin>();
    qdr::Ref<CountingPlugin> b = qdr::make<CountingPlugin>();
    // Unregistered classes never match each other, so both are listed; the same object twice too.
    plugins.list = {a, b, a};
    // The search runs from the end, so {a, b, a} becomes {a, b}; removing the first match would
    // leave {b, a}.
    plugins.remove(a);
    ASSERT_EQ(plugins.list.size(), 2u);
    EXPECT_EQ(plugins.list[0], a);
    EXPECT_EQ(plugins.list[1], b);
    // The two flags work separately: an inactive plugin is still drawn, and an invisible one is
    // still updated.
    a->set_active(false);
    b->set_visible(false);
    plugins.update(0.1);
    plugins.draw();
    EXPECT_EQ(a->updates, 0);
    EXPECT_EQ(a->draws, 1);
    EXPECT_EQ(b->updates, 1);
    EXPECT_EQ(b->draws, 0);
    // No plugin in the list is a state, so nothing is removed and the answer is false.
    EXPECT_FALSE(plugins.removeType(QdrClass::of<QdrState>()));
    // Both plugins derive from this class, and the first in the list is returned.
    EXPECT_EQ(plugins.get(QdrClass::of<QdrBasic>()), a);
}

TEST_F(FrontEndsTest, StateSwitchResetsInputsOnlyWhenAsked) {
    qdr::Ref<qdr::InputFrontEnd> inputsRef = qdr::make<qdr::InputFrontEnd>();
    qdr::InputFrontEnd& inputs = *inputsRef;
    qdr::Ref<CountingInput> input = qdr::make<CountingInput>();
    inputs.list.push_back(input);
    inputs.onStateSwitch();
    inputs.resetOnStateSwitch = false;
    inputs.onStateSwitch();
    // The first switch resets the input by default; the second, with the flag off, adds nothing.
    EXPECT_EQ(input->resets, 1);
}
