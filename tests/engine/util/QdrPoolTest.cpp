/*
 * Checks the object pool: which object get hands out, when put destroys, and what happens on
 * misuse. The pool keeps its references in a list with a separate count of available objects, so
 * entries beyond the count are stale, and several tests depend on that difference. Counting
 * elements show how often the pool made or destroyed something. Later tests raise the errors for a
 * missing flag and for use from another thread, then check the in-pool flag of the point, vector
 * and rectangle classes through their common interface.
 */
#include "engine/util/QdrPool.h"

#include "core/QdrRefCounted.h"
#include "engine/math/QdrPoint.h"
#include "engine/math/QdrRect.h"
#include "engine/math/QdrVector.h"
#include "engine/util/IQdrDestroyable.h"
#include "engine/util/IQdrPooled.h"
#include "engine/util/QdrError.h"

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <string>
#include <thread>

namespace {

// Counts its destroys and how many were made, so the tests see what the pool does to its elements.
class Item : public QdrRefCounted, public IQdrDestroyable {
public:
    Item() { ++made; }
    void destroy() override { ++destroyed; }
    int destroyed = 0;
    // Shared by all Items, including those made by the pool's own factory, so the fixture resets
    // it before each test.
    static inline int made = 0;
};

class QdrPoolTest : public testing::Test {
protected:
    void SetUp() override { Item::made = 0; }
    QdrPool<Item> pool;
};

TEST_F(QdrPoolTest, EmptyPoolMakesNewObjectsAndReturnsTheLastPut) {
    qdr::Ref<Item> a = pool.get();
    qdr::Ref<Item> b = pool.get();
    EXPECT_NE(a, b);
    EXPECT_EQ(Item::made, 2);
    pool.put(a);
    // put adds to the available count, and get takes the most recently put object first.
    EXPECT_EQ(pool.get_length(), 1);
    EXPECT_EQ(pool.get(), a);
    EXPECT_EQ(pool.get_length(), 0);
    // Only one was put: the next get makes a new object.
    qdr::Ref<Item> c = pool.get();
    EXPECT_NE(c, a);
    EXPECT_EQ(Item::made, 3);
}

TEST_F(QdrPoolTest, PutTwiceIsAvailableOnceAndDestroyedOnce) {
    qdr::Ref<Item> a = pool.get();
    pool.put(a);
    pool.put(a);
    EXPECT_EQ(pool.get_length(), 1);
    // The second put finds the object among the available ones and returns before destroying it
    // again.
    EXPECT_EQ(a->destroyed, 1);
}

TEST_F(QdrPoolTest, PutOfAStaleEntryIsAccepted) {
    qdr::Ref<Item> a = pool.get();
    pool.put(a);
    qdr::Ref<Item> again = pool.get(); // a is now only a stale entry
    ASSERT_EQ(again, a);
    // The search must cover only the available entries. If it also matched the stale one, this put
    // would be lost and the object would never be reused.
    pool.put(a);
    EXPECT_EQ(pool.get_length(), 1);
    EXPECT_EQ(a->destroyed, 2);
}

TEST_F(QdrPoolTest, PutUnsafeSkipsTheSearch) {
    qdr::Ref<Item> a = pool.get();
    // Item has no get_inPool, so the pool has no flag to check here and trusts the call.
    pool.putUnsafe(a);
    pool.putUnsafe(a); // the caller's promise broken: the pool does not notice
    EXPECT_EQ(pool.get_length(), 2);
    EXPECT_EQ(a->destroyed, 2);
}

TEST_F(QdrPoolTest, NullIsIgnored) {
    pool.put(nullptr);
    pool.putUnsafe(nullptr);
    EXPECT_EQ(pool.get_length(), 0);
}

TEST_F(QdrPoolTest, PreAllocateMakesAvailableObjectsWithoutDestroying) {
    // Zero and negative counts make nothing.
    for (int n : {0, -2}) {
        pool.preAllocate(n);
        EXPECT_EQ(pool.get_length(), 0) << n;
    }
    pool.preAllocate(3);
    EXPECT_EQ(pool.get_length(), 3);
    EXPECT_EQ(Item::made, 3);
    qdr::Ref<Item> a = pool.get();
    // Preallocated objects have not been through put, so they have not been destroyed, and taking
    // one makes no new object.
    EXPECT_EQ(a->destroyed, 0);
    EXPECT_EQ(Item::made, 3);
}

TEST_F(QdrPoolTest, ClearReturnsTheFormerListWithStaleEntries) {
    qdr::Ref<Item> a = pool.get();
    qdr::Ref<Item> b = pool.get();
    pool.put(a);
    pool.put(b);
    qdr::Ref<Item> out = pool.get(); // b, now stale
    std::vector<qdr::Ref<Item>> old = pool.clear();
    // Only one object was available, but the former list still holds both entries.
    ASSERT_EQ(old.size(), 2u);
    EXPECT_EQ(old[0], a);
    EXPECT_EQ(old[1], b);
    EXPECT_EQ(pool.get_length(), 0);
    int before = Item::made;
    qdr::Ref<Item> fresh = pool.get();
    // The test still holds a, so a new object cannot share its address and the comparison is
    // reliable.
    EXPECT_NE(fresh, a);
    EXPECT_EQ(Item::made, before + 1);
}

TEST_F(QdrPoolTest, RefillOverwritesStaleSlotsInOrder) {
    qdr::Ref<Item> a = pool.get();
    qdr::Ref<Item> b = pool.get();
    pool.put(a);
    pool.put(b);
    EXPECT_EQ(pool.get(), b);
    EXPECT_EQ(pool.get(), a);
    // Slots 0 and 1 now hold a and b, both stale, and the available count is 0, so this get makes
    // a new object.
    qdr::Ref<Item> c = pool.get();
    pool.put(c); // lands in slot 0, over the stale a
    pool.put(a); // a still sits stale in slot 1: accepted, written over itself
    EXPECT_EQ(pool.get_length(), 2);
    // Slot 0 holds c and slot 1 holds a, so last in, first out gives a and then c.
    EXPECT_EQ(pool.get(), a);
    EXPECT_EQ(pool.get(), c);
}

TEST_F(QdrPoolTest, CustomFactoryServesAsTheClass) {
    int calls = 0;
    // The factory refers to calls, which is declared first and so outlives the pool.
    QdrPool<Item> custom([&] {
        ++calls;
        return qdr::make<Item>();
    });
    custom.preAllocate(2);
    custom.get();
    custom.get();
    custom.get();
    // Two calls come from preAllocate; the third get finds the pool empty and makes one more.
    EXPECT_EQ(calls, 3);
}

// An element with the in-pool flag, which putUnsafe relies on.
class Flagged : public QdrRefCounted, public IQdrDestroyable {
public:
    void destroy() override { ++destroyed; }
    bool get_inPool() const noexcept { return inPool; }
    // Nothing in this class changes the flag; the tests set it by hand to play the part of a
    // pooled class.
    bool inPool = false;
    int destroyed = 0;
};

// A caller's mistake raises a QdrError with its message in every build, changes nothing, and leaves the
// pool working.
TEST(QdrPoolMistake, RaisesAndLeavesThePoolUsable) {
    struct Case {
        const char* name;
        std::function<void(QdrPool<Flagged>&, const qdr::Ref<Flagged>&)> mistake;
        std::string message;
    };
    const std::string otherThread = "QdrPool: used from a thread other than its own";
    // An exception leaving a thread's function would end the program, so it is caught there,
    // carried across and raised again on the calling thread. The join comes first, so raised is
    // read only after the other thread has finished writing it.
    auto elsewhere = [](const std::function<void()>& use) {
        std::exception_ptr raised;
        std::thread([&] {
            try {
                use();
            } catch (...) {
                raised = std::current_exception();
            }
        }).join();
        if (raised) {
            std::rethrow_exception(raised);
        }
    };
    const Case cases[] = {
        {"putUnsafe of an object not flagged",
         [](QdrPool<Flagged>& pool, const qdr::Ref<Flagged>& item) { pool.putUnsafe(item); },
         "QdrPool: putUnsafe takes only objects flagged as in the pool"},
        {"get on another thread",
         [&](QdrPool<Flagged>& pool, const qdr::Ref<Flagged>&) { elsewhere([&] { pool.get(); }); },
         otherThread},
        {"put on another thread",
         [&](QdrPool<Flagged>& pool, const qdr::Ref<Flagged>& item) { elsewhere([&] { pool.put(item); }); },
         otherThread},
        {"putUnsafe on another thread",
         [&](QdrPool<Flagged>& pool, const qdr::Ref<Flagged>& item) {
             // With the flag set, the flag check cannot be the one that raises, so the message
             // must come from the thread check.
             item->inPool = true;
             elsewhere([&] { pool.putUnsafe(item); });
         },
         otherThread},
    };
    for (const Case& c : cases) {
        QdrPool<Flagged> pool;
        pool.preAllocate(1);
        // Takes the only object, so the pool starts empty and any change of length by the mistake
        // shows up below.
        const qdr::Ref<Flagged> kept = pool.get();
        const qdr::Ref<Flagged> item = qdr::make<Flagged>();
        try {
            c.mistake(pool, item);
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << c.name << ": did not raise";
        } catch (const QdrError& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.name;
        }
        EXPECT_EQ(pool.get_length(), 0) << c.name;
        EXPECT_EQ(item->destroyed, 0) << c.name;
        // A proper put after the error shows that the pool still takes and returns objects.
        kept->inPool = true;
        pool.putUnsafe(kept);
        EXPECT_EQ(pool.get_length(), 1) << c.name;
        EXPECT_EQ(pool.get(), kept) << c.name;
    }
}

// Each pooled class keeps its flag in its own fields; the interface reads it, and a second put through the
// interface is refused, for the subclass with a pool of its own too.
TEST(QdrPooledFlag, TheInterfaceSeesEachClassOwnFlag) {
    struct Case {
        const char* name;
        std::function<qdr::Ref<QdrRefCounted>()> get;
        std::function<std::int32_t()> length;
    };
    const Case cases[] = {
        {"point", [] { return qdr::Ref<QdrRefCounted>(QdrPoint::get(1, 2)); },
         [] { return QdrPoint::get_pool().get_length(); }},
        {"weak point", [] { return qdr::Ref<QdrRefCounted>(QdrPoint::weak(1, 2)); },
         [] { return QdrPoint::get_pool().get_length(); }},
        {"vector", [] { return qdr::Ref<QdrRefCounted>(QdrVector::get(1, 2)); },
         [] { return QdrVector::get_pool().get_length(); }},
        {"rectangle", [] { return qdr::Ref<QdrRefCounted>(QdrRect::get(1, 2, 3, 4)); },
         [] { return QdrRect::get_pool().get_length(); }},
    };
    for (const Case& c : cases) {
        const qdr::Ref<QdrRefCounted> object = c.get();
        // The object is held by its counted base, so a cast at run time is needed to reach the
        // interface. The raw pointer stays valid because object holds a reference.
        auto* pooled = dynamic_cast<IQdrPooled*>(object.get());
        ASSERT_NE(pooled, nullptr) << c.name;
        EXPECT_FALSE(pooled->get_inPool()) << c.name;
        // These pools are shared by the whole program and may already hold objects, so lengths are
        // compared with this starting value instead of with 0.
        const std::int32_t before = c.length();
        pooled->put();
        EXPECT_TRUE(pooled->get_inPool()) << c.name;
        // The flag is already set, so this put must change nothing; the length grows by 1, not 2.
        pooled->put();
        EXPECT_EQ(c.length(), before + 1) << c.name;
        const qdr::Ref<QdrRefCounted> again = c.get();
        // The object put last comes out first, and get has to clear its flag again, or a later put
        // would be refused.
        EXPECT_EQ(again, object) << c.name;
        EXPECT_FALSE(pooled->get_inPool()) << c.name;
        EXPECT_EQ(c.length(), before) << c.name;
    }
}

} // namespace
