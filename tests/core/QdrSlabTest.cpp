#include "core/QdrSlab.h"

#include "core/Error.h"
#include "core/QdrAssert.h"
#include "core/QdrRefCounted.h"
#include "core/Ref.h"

#include <gtest/gtest.h>

#if QDR_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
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
        {56, 8, 56},
        {57, 8, 64},
        {1, 8, 8},
        {0, 8, 8},
        {24, 16, 32},
        {48, 16, 48},
        {664, 64, 704},
        {64, 64, 64},
        // A block holds the free list's pointer, at its alignment: 8 bytes on a 64-bit machine, 4 on wasm32.
        {4, 4, sizeof(void*)},
        {12, 4, sizeof(void*) == 8 ? 16u : 12u},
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

// The calls a thread makes on a slab of 16-byte blocks: the block calls (size 0), or a class's sized ones
// with the slab's size or another, which goes to the heap.
struct ThreadCase {
    const char* name;
    std::size_t size;
};
constexpr ThreadCase kThreadCases[] = {{"a block", 0}, {"the slab's size", 16}, {"another size", 40}};

void* take(QdrSlab& slab, std::size_t size) {
    return size == 0 ? slab.allocate() : slab.allocate(size);
}

void give(QdrSlab& slab, void* block, std::size_t size) {
    if (size == 0) {
        slab.deallocate(block);
    } else {
        slab.deallocate(block, size);
    }
}

// A slab is its thread's, in every build and whether or not it pools: another thread's allocation is a
// caller's mistake that raises and leaves the slab usable.
TEST(QdrSlab, AnotherThreadsAllocationRaises) {
    QdrSlab slab(16, 8, 64);
    for (const ThreadCase& c : kThreadCases) {
        std::string message;
        std::thread([&] {
            try {
                static_cast<void>(take(slab, c.size));
            } catch (const qdr::Error& e) {
                message = e.what();
            }
        }).join();
        EXPECT_EQ(message, "QdrSlab: allocated from a thread other than its own") << c.name;
        give(slab, take(slab, c.size), c.size);
    }
}

// A free cannot throw, so another thread's free stops the program with its reason, in every build and
// whether or not the slab pools. Freeing null is no use of the slab.
TEST(QdrSlabDeathTest, AnotherThreadsFreeAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QdrSlab slab(16, 8, 64);
    for (const ThreadCase& c : kThreadCases) {
        void* block = take(slab, c.size);
        EXPECT_DEATH_IF_SUPPORTED(std::thread([&] { give(slab, block, c.size); }).join(),
                                  "QdrSlab: freed from a thread other than its own")
            << c.name;
        std::thread([&] { give(slab, nullptr, c.size); }).join();
        give(slab, block, c.size);
    }
}

// Where checks are on and the slab pools, a freed block reads as garbage past its link: a stale pointer
// finds no plausible object (nor the fields it had) there.
TEST(QdrSlab, AFreedBlockIsFilledPastItsLinkWhereChecksAreOn) {
    if (!qdr::assertsEnabled || !QdrSlab::kPools) {
        GTEST_SKIP() << "only where QDR_ASSERT is on and the slab pools";
    }
    QdrSlab slab(64, 8, 4);
    auto* block = static_cast<unsigned char*>(slab.allocate());
    std::memset(block, 0x11, 64);
    slab.deallocate(block);
    EXPECT_EQ(std::count(block + sizeof(void*), block + 64, QdrSlab::kFreedByte),
              static_cast<std::ptrdiff_t>(64 - sizeof(void*)));
    EXPECT_EQ(slab.allocate(), block);
}

// A class pooled the way the engine's are: its own operators, sized, on the slab of its type.
class Pooled : public QdrRefCounted {
public:
    static void* operator new(std::size_t size) { return QdrSlab::of<Pooled>().allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept {
        QdrSlab::of<Pooled>().deallocate(p, size);
    }
    std::uint64_t payload[6] = {};
};

// Fields of its own: a size the slab does not hand out.
class WiderPooled : public Pooled {
public:
    std::uint64_t more[4] = {};
};

// Through the class's operators: the first chunk's objects lie in turn, a dropped object's block is the
// next object's, a subclass of another size goes to the ordinary heap both ways, and the chunks double.
// Under AddressSanitizer every object is an ordinary heap block instead, freed when dropped.
TEST(QdrSlab, AClassesOperatorsPoolItsOwnSizeAndLeaveOthersToTheHeap) {
    std::vector<qdr::Ref<Pooled>> objects;
    std::vector<std::uintptr_t> at;
    for (int i = 0; i < 1024 + 2048 + 100; ++i) {
        objects.push_back(qdr::make<Pooled>());
        at.push_back(address(objects.back().get()));
    }
    qdr::Ref<Pooled> wider = qdr::make<WiderPooled>();
    const std::uintptr_t widerAt = address(wider.get());
    const std::uintptr_t dropped = at[10];
    objects[10] = nullptr;
#if QDR_ADDRESS_SANITIZER
    EXPECT_TRUE(__asan_address_is_poisoned(reinterpret_cast<const void*>(dropped)));
    wider = nullptr;
    EXPECT_TRUE(__asan_address_is_poisoned(reinterpret_cast<const void*>(widerAt)));
#else
    const std::size_t block = QdrSlab::of<Pooled>().get_blockSize();
    // Runs of neighbouring blocks: the first chunk's 1024, the second's 2048, then the third's start.
    std::vector<std::size_t> runs{1};
    for (std::size_t i = 1; i < at.size(); ++i) {
        if (at[i] == at[i - 1] + block) {
            ++runs.back();
        } else {
            runs.push_back(1);
        }
    }
    EXPECT_EQ(runs, (std::vector<std::size_t>{1024, 2048, 100}));
    EXPECT_FALSE(std::any_of(at.begin(), at.end(),
                             [&](std::uintptr_t b) { return widerAt + block > b && widerAt < b + block; }));
    // The wider object neither takes the freed block nor gives its own to the slab.
    const qdr::Ref<Pooled> widerToo = qdr::make<WiderPooled>();
    EXPECT_NE(address(widerToo.get()), dropped);
    wider = nullptr;
    objects[10] = qdr::make<Pooled>();
    EXPECT_EQ(address(objects[10].get()), dropped);
    const qdr::Ref<Pooled> next = qdr::make<Pooled>();
    EXPECT_NE(address(next.get()), widerAt);
    EXPECT_EQ(address(next.get()), at.back() + block);
#endif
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
    qdr::Ref<CountedSecond> first = qdr::make<CountedSecond>();
    const void* block = first.get();
    ASSERT_NE(static_cast<const void*>(static_cast<const QdrRefCounted*>(first.get())), block);
    qdr::Ref<QdrRefCounted> counted = std::move(first);
    counted = nullptr;
    const qdr::Ref<CountedSecond> second = qdr::make<CountedSecond>();
    EXPECT_EQ(static_cast<const void*>(second.get()), block);
}

} // namespace
