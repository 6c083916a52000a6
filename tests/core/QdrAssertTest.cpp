/*
 * Checks what a failed QDR_ASSERT delivers, first to a recording handler and then to the throwing
 * one. The recorder is a plain function with no context argument, so it writes through gFailure,
 * which must point at a live Failure before a check can fail. TearDown puts the throwing handler
 * back and clears that pointer.
 */
#include "core/QdrAssert.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Failure {
    std::string condition;
    std::string message;
    int line = 0;
    int count = 0;
};
Failure* gFailure = nullptr;

void recordingHandler(const char* condition, const char* message, const char*, int line) {
    gFailure->condition = condition;
    gFailure->message = message;
    gFailure->line = line;
    ++gFailure->count;
}

// Restores the test programs' throwing handler whatever the test does.
class AssertTest : public testing::Test {
protected:
    void SetUp() override {
        if (!qdr::assertsEnabled) {
            GTEST_SKIP() << "internal checks are compiled out in this build";
        }
    }
    void TearDown() override {
        qdr::setAssertHandler(&qdr::throwingAssertHandler);
        gFailure = nullptr;
    }
};

TEST_F(AssertTest, AFailedCheckReachesTheInstalledHandlerOnceAndAHeldOneNever) {
    Failure f;
    gFailure = &f;
    EXPECT_EQ(qdr::setAssertHandler(&recordingHandler), &qdr::throwingAssertHandler);
    int evaluated = 0;
    QDR_ASSERT(++evaluated == 1, "holds");
    EXPECT_EQ(f.count, 0);
    // __LINE__ + 1 is the line directly below, so nothing may come between these two statements.
    const int line = __LINE__ + 1;
    QDR_ASSERT(++evaluated == 3, "the count is off");
    // Each condition ran once: the first check raised the counter to 1, the failing one to 2.
    EXPECT_EQ(evaluated, 2);
    EXPECT_EQ(f.count, 1);
    EXPECT_EQ(f.condition, "++evaluated == 3");
    EXPECT_EQ(f.message, "the count is off");
    EXPECT_EQ(f.line, line);
}

TEST_F(AssertTest, TheThrowingHandlerNamesTheMessageAndThePlace) {
    try {
        QDR_ASSERT(1 + 1 == 3, "arithmetic broke");
        FAIL() << "expected the check to throw";
    } catch (const qdr::AssertionFailure& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("arithmetic broke"), std::string::npos) << what;
        EXPECT_NE(what.find("QdrAssertTest.cpp:"), std::string::npos) << what;
    }
}

} // namespace
