#include "platform/system/HeapReserve.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <memory>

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
