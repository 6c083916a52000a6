// Sprites come from their class's slab in an optimised build and from the ordinary heap under
// AddressSanitizer (which then sees every sprite's use after free); each build checks its own way here.
#include "core/QdrAssert.h"
#include "core/QdrSlab.h"
#include "engine/QdrSprite.h"
#include "engine/group/QdrTypedGroup.h"
#include "tests/support/FacadeSetUp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#if QDR_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace {

class QdrSpriteSlabTest : public ::testing::Test {
protected:
    void SetUp() override { setUpFacade(200, 100); }
    void TearDown() override { tearDownFacade(); }
};

// True where the sprite's memory went back to where it came from: the ordinary heap under ASan (which
// poisons it), the slab otherwise (the next sprite takes the block).
::testing::AssertionResult blockFreed(const void* at) {
#if QDR_ADDRESS_SANITIZER
    if (__asan_address_is_poisoned(at)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the heap still holds the sprite's memory";
#else
    const qdr::Ref<QdrSprite> next = qdr::make<QdrSprite>();
    if (next.get() == at) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the next sprite took another block";
#endif
}

TEST_F(QdrSpriteSlabTest, ADroppedSpritesMemoryIsFreed) {
    qdr::Ref<QdrSprite> sprite = qdr::make<QdrSprite>(3, 4);
    const void* at = sprite.get();
    sprite = nullptr;
#if !QDR_ADDRESS_SANITIZER
    if (qdr::assertsEnabled) {
        // Past the free-list link the block is garbage, not the sprite it held.
        const auto* bytes = static_cast<const unsigned char*>(at);
        const std::size_t size = sizeof(QdrSprite);
        EXPECT_EQ(
            static_cast<std::size_t>(std::count(bytes + sizeof(void*), bytes + size, QdrSlab::kFreedByte)),
            size - sizeof(void*));
    }
#endif
    EXPECT_TRUE(blockFreed(at));
}

// Fields of its own: a size the sprite slab does not hand out.
class WiderSprite : public QdrSprite {
public:
    double extra[8] = {};
};

TEST_F(QdrSpriteSlabTest, ASubclassOfAnotherSizeGoesToTheHeap) {
    if (!QdrSlab::kPools) {
        GTEST_SKIP() << "every sprite is a heap block under AddressSanitizer";
    }
    qdr::Ref<QdrSprite> sprite = qdr::make<QdrSprite>();
    const void* freed = sprite.get();
    sprite = nullptr;
    qdr::Ref<QdrSprite> wider = qdr::make<WiderSprite>();
    const void* widerAt = wider.get();
    EXPECT_NE(widerAt, freed) << "a wider sprite took a sprite's block";
    wider = nullptr;
    const qdr::Ref<QdrSprite> first = qdr::make<QdrSprite>();
    const qdr::Ref<QdrSprite> second = qdr::make<QdrSprite>();
    EXPECT_EQ(first.get(), freed);
    EXPECT_NE(second.get(), widerAt) << "a wider sprite's memory went into the sprite slab";
}

// Removes itself from its group when updated: its last reference drops in the middle of the group's walk.
// No fields of its own, so it is pooled as a sprite is.
class LeavingSprite : public QdrSprite {
public:
    static inline QdrTypedGroup<QdrSprite>* group = nullptr;
    static inline qdr::Ref<QdrSprite> madeDuringWalk;
    static inline bool stillThere = false;

    void update(double) override {
        group->remove(qdr::self<QdrSprite>(this));
        // Parked by the walk's scope: its block holds it still, and a sprite made now gets another one.
        stillThere = get_exists() && x == 7;
        madeDuringWalk = qdr::make<QdrSprite>();
    }
};
static_assert(sizeof(LeavingSprite) == sizeof(QdrSprite));

TEST_F(QdrSpriteSlabTest, ASpriteDroppedDuringAGroupWalkIsFreedWhenTheWalkEnds) {
    const qdr::Ref<QdrTypedGroup<QdrSprite>> group = qdr::make<QdrTypedGroup<QdrSprite>>();
    LeavingSprite::group = group.get();
    group->add(qdr::make<QdrSprite>());
    const void* leaving = group->add(qdr::make<LeavingSprite>(7, 0)).get();
    group->add(qdr::make<QdrSprite>());
    group->update(1.0 / 60);
    LeavingSprite::group = nullptr;
    EXPECT_TRUE(LeavingSprite::stillThere);
    EXPECT_NE(LeavingSprite::madeDuringWalk.get(), leaving);
    EXPECT_TRUE(blockFreed(leaving));
    LeavingSprite::madeDuringWalk = nullptr;
}

} // namespace
