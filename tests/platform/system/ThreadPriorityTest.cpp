#include "platform/system/ThreadPriority.h"

#include <gtest/gtest.h>

#include <thread>

using platform::ThreadPriority;

// The thread that asks goes to the lowest priority; the one that started it keeps its own.
TEST(ThreadPriority, LowersTheCallingThreadAlone) {
    const int before = ThreadPriority::currentNice();
    int helper = before;
    std::thread([&] {
        ThreadPriority::lowerCurrent();
        helper = ThreadPriority::currentNice();
    }).join();
    EXPECT_EQ(ThreadPriority::currentNice(), before);
#if defined(__linux__)
    EXPECT_EQ(helper, 19);
#else
    EXPECT_EQ(helper, before);
#endif
}
