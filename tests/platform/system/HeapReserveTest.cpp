#include "platform/system/HeapReserve.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <vector>

using platform::HeapReserve;

// Whole blocks, none for nothing; released while its thread may still be touching them (the sanitizer
// build sees a write after the memory went back), and the heap serves allocations as before.
TEST(HeapReserve, TakesWholeBlocksAndGivesThemBackAfterItsThreadIsDone) {
    struct Case {
        std::size_t asked;
        std::size_t blocks;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {HeapReserve::kBlockBytes, 1}, {HeapReserve::kBlockBytes + 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        auto reserve = std::make_unique<HeapReserve>(c.asked);
#if defined(__GLIBC__)
        EXPECT_EQ(reserve->bytes(), c.blocks * HeapReserve::kBlockBytes);
#endif
        reserve.reset();
        auto after = std::make_unique_for_overwrite<unsigned char[]>(HeapReserve::kBlockBytes);
        after[0] = 1;
        after[HeapReserve::kBlockBytes - 1] = 2;
        EXPECT_EQ(after[0] + after[HeapReserve::kBlockBytes - 1], 3);
    }
}

// Made ready (once), its thread faults in the room at the heap's top without changing what lies there:
// memory handed out there right after the reserve keeps what it was given while the thread runs and after
// it is stopped. (Where the reserve is not in the heap the program break bounds, as under the sanitizers'
// allocator, there is no such room and this checks the thread's start and stop alone.)
TEST(HeapReserve, ReadyingItLeavesWhatTheHeapHandedOutAsItWas) {
    for (std::size_t following : {std::size_t{0}, std::size_t{4} << 20}) {
        SCOPED_TRACE(following);
        auto reserve = std::make_unique<HeapReserve>(HeapReserve::kBlockBytes, following);
        const std::size_t n = std::size_t{8} << 20;
        auto after = std::make_unique_for_overwrite<unsigned char[]>(n);
        for (std::size_t i = 0; i < n; i += 4096) {
            after[i] = static_cast<unsigned char>(i >> 12 | 1);
        }
        reserve->ready();
        reserve->ready(); // once
        std::size_t changed = 0;
        for (int pass = 0; pass < 4; ++pass) {
            for (std::size_t i = 0; i < n; i += 4096) {
                changed += after[i] != static_cast<unsigned char>(i >> 12 | 1) ? 1 : 0;
            }
        }
        reserve.reset();
        for (std::size_t i = 0; i < n; i += 4096) {
            changed += after[i] != static_cast<unsigned char>(i >> 12 | 1) ? 1 : 0;
        }
        EXPECT_EQ(changed, 0u);
    }
}

// The growth hook hears, before the blocks are taken, the room the heap's growth for the first should take
// beyond it (the other blocks, what follows and the top room), then 0 once they are taken; nothing for an
// empty reserve. The reserve itself asks for no setting of the allocator.
TEST(HeapReserve, TellsTheProgramTheGrowthItWantsAroundItsBlocks) {
    struct Case {
        std::size_t asked;
        std::size_t following;
        std::vector<std::size_t> heard;
    };
    constexpr std::size_t B = HeapReserve::kBlockBytes;
    constexpr std::size_t top = HeapReserve::kTopRoom;
    const std::vector<Case> cases = {
        {0, B, {}},
        {1, 0, {top, 0}},
        {B + 1, 3 * B, {B + 3 * B + top, 0}},
        {2 * B, std::size_t{8} << 30, {B + (std::size_t{1} << 30) + top, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        std::vector<std::size_t> heard;
        HeapReserve::Options options;
        options.hugePages = true;
        options.growth = [&](std::size_t room) { heard.push_back(room); };
        auto reserve = std::make_unique<HeapReserve>(c.asked, c.following, options);
#if defined(__GLIBC__)
        EXPECT_EQ(heard, c.heard);
#else
        EXPECT_TRUE(heard.empty());
#endif
        reserve->ready();
        reserve.reset();
    }
}

// Taking the advice back over the heap from a point read earlier leaves what lies there as it was.
TEST(HeapReserve, TakingBackTheHugePageAdviceKeepsTheHeapsContents) {
    void* from = HeapReserve::heapEnd();
    {
        HeapReserve::Options options;
        options.hugePages = true;
        HeapReserve reserve(HeapReserve::kBlockBytes, 0, options);
        reserve.ready();
    }
    const std::size_t n = std::size_t{8} << 20;
    auto kept = std::make_unique_for_overwrite<unsigned char[]>(n);
    for (std::size_t i = 0; i < n; i += 4096) {
        kept[i] = static_cast<unsigned char>(i >> 12 | 1);
    }
    HeapReserve::adviseSmallPages(from);
    HeapReserve::adviseSmallPages(nullptr);
    std::size_t changed = 0;
    for (std::size_t i = 0; i < n; i += 4096) {
        changed += kept[i] != static_cast<unsigned char>(i >> 12 | 1) ? 1 : 0;
    }
    EXPECT_EQ(changed, 0u);
}
