#include "core/QdrSlab.h"

#include "core/QdrRefCounted.h"
#include "core/Ref.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace {

std::uintptr_t address(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

struct SizeCase {
    std::size_t size;
    std::size_t alignment;
    std::size_t block;
};

TEST(QdrSlab, BlocksAreRoundedToTheAlignmentAndHoldAPointer) {
    const SizeCase cases[] = {
        {56, 8, 56}, {57, 8, 64},  {1, 8, 8},    {0, 8, 8},      {4, 4, 8},
        {12, 4, 16}, {24, 16, 32}, {48, 16, 48}, {664, 64, 704}, {64, 64, 64},
    };
    for (const SizeCase& c : cases) {
        const QdrSlab slab(c.size, c.alignment);
        EXPECT_EQ(slab.get_blockSize(), c.block) << c.size << " aligned to " << c.alignment;
    }
}

TEST(QdrSlab, BlocksMadeInTurnLieNextToEachOtherAndAreAligned) {
    QdrSlab slab(24, 8, 8);
    std::vector<void*> blocks;
    for (int i = 0; i < 8; ++i) {
        blocks.push_back(slab.allocate());
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(address(blocks[i]) % 8, 0u) << i;
        if (i > 0) {
            EXPECT_EQ(address(blocks[i]), address(blocks[i - 1]) + 24) << i;
        }
    }
    // The chunk is full: the next block comes from a new one and overlaps none of the first.
    void* more = slab.allocate();
    for (void* b : blocks) {
        EXPECT_TRUE(address(more) + 24 <= address(b) || address(b) + 24 <= address(more));
    }
}

// A slab aligned to a cache line starts every block on one, in every chunk.
TEST(QdrSlab, LineAlignedBlocksStartOnALine) {
    QdrSlab slab(100, qdr::kCacheLine, 3);
    void* previous = nullptr;
    for (int i = 0; i < 10; ++i) {
        void* b = slab.allocate();
        EXPECT_EQ(address(b) % qdr::kCacheLine, 0u) << i;
        if (previous && i % 3 != 0) {
            EXPECT_EQ(address(b), address(previous) + 128) << i;
        }
        previous = b;
    }
}

// Blocks smaller than a line still start each chunk on one, so the lines neighbours share fall the same
// way in every run.
TEST(QdrSlab, EveryChunkStartsOnALineWhateverTheBlockAlignment) {
    QdrSlab slab(48, 8, 5);
    // Chunks of 5, 10 and 20 blocks: at offsets 0, 48, 96, ... in each, every fourth block starts a line.
    for (const int chunk : {5, 10, 20}) {
        for (int k = 0; k < chunk; ++k) {
            EXPECT_EQ(address(slab.allocate()) % qdr::kCacheLine == 0, k % 4 == 0) << chunk << " " << k;
        }
    }
}

// Each chunk takes twice the blocks of the last until chunks reach 8 MiB: many objects of a class lie in a
// few long runs.
TEST(QdrSlab, ChunksDoubleUpToTheirLargestSize) {
    constexpr std::size_t kBlock = 256 << 10;
    QdrSlab slab(kBlock, 8, 2);
    std::vector<int> runs;
    std::uintptr_t previous = 0;
    for (int i = 0; i < 2 + 4 + 8 + 16 + 32 + 32; ++i) {
        const std::uintptr_t at = address(slab.allocate());
        if (runs.empty() || at != previous + kBlock) {
            runs.push_back(0);
        }
        ++runs.back();
        previous = at;
    }
    EXPECT_EQ(runs, (std::vector<int>{2, 4, 8, 16, 32, 32}));
}

TEST(QdrSlab, AFreedBlockIsTheNextHandedOutAndLiveBlocksKeepTheirBytes) {
    QdrSlab slab(32, 8, 4);
    std::vector<unsigned char*> blocks;
    for (int i = 0; i < 10; ++i) {
        auto* b = static_cast<unsigned char*>(slab.allocate());
        std::memset(b, i, 32);
        blocks.push_back(b);
    }
    slab.deallocate(blocks[3]);
    slab.deallocate(blocks[7]);
    slab.deallocate(nullptr);
    EXPECT_EQ(slab.allocate(), blocks[7]);
    EXPECT_EQ(slab.allocate(), blocks[3]);
    void* fresh = slab.allocate();
    EXPECT_EQ(std::count(blocks.begin(), blocks.end(), fresh), 0);
    for (int i = 0; i < 10; ++i) {
        if (i == 3 || i == 7) {
            continue;
        }
        EXPECT_EQ(
            std::count(blocks[static_cast<std::size_t>(i)], blocks[static_cast<std::size_t>(i)] + 32, i), 32)
            << i;
    }
}

// Two threads making and freeing blocks at once never get the same live block.
TEST(QdrSlab, ThreadsNeverShareALiveBlock) {
    QdrSlab slab(16, 8, 64);
    constexpr int kBlocks = 2000;
    std::vector<void*> mine[2];
    auto work = [&slab](std::vector<void*>& out) {
        for (int i = 0; i < kBlocks; ++i) {
            out.push_back(slab.allocate());
            if (i % 3 == 0) {
                slab.deallocate(out.back());
                out.pop_back();
            }
        }
    };
    std::thread a(work, std::ref(mine[0]));
    std::thread b(work, std::ref(mine[1]));
    a.join();
    b.join();
    std::set<void*> all(mine[0].begin(), mine[0].end());
    all.insert(mine[1].begin(), mine[1].end());
    EXPECT_EQ(all.size(), mine[0].size() + mine[1].size());
}

// A data-less interface ahead of the count, as the pooled classes have: the counted base is not at the
// object's address, and the last release (through that base) must still free the block the object got.
class Interface {
public:
    virtual ~Interface() = default;
    virtual int kind() const = 0;
};

class CountedSecond : public Interface, public QdrRefCounted {
public:
    static void* operator new(std::size_t) { return slab().allocate(); }
    static void operator delete(void* p) noexcept { slab().deallocate(p); }
    static QdrSlab& slab() {
        static QdrSlab instance(64, 8, 4);
        return instance;
    }
    int kind() const override { return 1; }
};

TEST(QdrSlab, AnObjectCountedThroughASecondBaseGoesBackByItsOwnAddress) {
    Ref<CountedSecond> first = qdr::make<CountedSecond>();
    const void* block = first.get();
    ASSERT_NE(static_cast<const void*>(static_cast<const QdrRefCounted*>(first.get())), block);
    Ref<QdrRefCounted> counted = std::move(first);
    counted = nullptr;
    const Ref<CountedSecond> second = qdr::make<CountedSecond>();
    EXPECT_EQ(static_cast<const void*>(second.get()), block);
}

} // namespace
