/*
 * Checks the helpers that release an object and return null, so that a caller can write field =
 * destroy(field) and have the field cleared in the same statement. Small test classes write their
 * name to a shared log when destroyed or pooled, and the tests compare that log to see which
 * override ran and in what order. The array tests also change the array while it is being walked.
 * The bitmap and sprite tests keep a second reference to the object, so its state can be read
 * after the field is cleared.
 */
#include "engine/util/QdrDestroyUtil.h"

#include "core/QdrRefCounted.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Sprite.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

namespace {

// Entries are appended in call order, so comparing the whole vector checks order and count
// together.
std::vector<std::string> gLog;

// Both methods only record the call. Neither calls the other, so a log entry shows exactly which
// one the helper chose.
class Thing : public QdrRefCounted, public IQdrPooled {
public:
    explicit Thing(std::string n = "") : name(std::move(n)) {}
    void destroy() override { gLog.push_back("destroy " + name); }
    void put() override { gLog.push_back("put " + name); }
    std::string name;
};

// Overrides put alone, which makes a virtual call through a Thing reference visible as "sub put".
class Sub : public Thing {
public:
    using Thing::Thing;
    void put() override { gLog.push_back("sub put " + name); }
};

// Counted, but with neither interface, so it can sit in a mixed array without being destroyable.
class NotDestroyable : public QdrRefCounted {};

class QdrDestroyUtilTest : public testing::Test {
protected:
    // The log outlives a single test, so entries from the one before must be dropped.
    void SetUp() override { gLog.clear(); }
};

TEST_F(QdrDestroyUtilTest, NullArgumentsDoNothingAndReturnNull) {
    EXPECT_EQ(QdrDestroyUtil::destroy(qdr::Ref<Thing>()), nullptr);
    // A bare nullptr has no element type to deduce, hence the typed empty references and casts.
    EXPECT_EQ(QdrDestroyUtil::destroy(static_cast<Thing*>(nullptr)), nullptr);
    EXPECT_EQ(QdrDestroyUtil::put(qdr::Ref<Thing>()), nullptr);
    EXPECT_EQ(QdrDestroyUtil::destroyArray(static_cast<std::vector<qdr::Ref<Thing>>*>(nullptr)), nullptr);
    EXPECT_EQ(QdrDestroyUtil::putArray(static_cast<std::vector<qdr::Ref<Thing>>*>(nullptr)), nullptr);
    EXPECT_EQ(QdrDestroyUtil::dispose(nullptr), nullptr);
    EXPECT_EQ(QdrDestroyUtil::disposeIfNotEqual(nullptr, 1, 1), nullptr);
    EXPECT_TRUE(gLog.empty());
}

TEST_F(QdrDestroyUtilTest, ReleasesAndClearsTheFieldInOneStatement) {
    qdr::Ref<Thing> field = qdr::make<Thing>("a");
    field = QdrDestroyUtil::destroy(field);
    EXPECT_FALSE(field);
    // The field's type is Thing but the object is a Sub, so the log must show the override.
    qdr::Ref<Thing> pooled = qdr::make<Sub>("b");
    pooled = QdrDestroyUtil::put(pooled);
    EXPECT_FALSE(pooled);
    EXPECT_EQ(gLog, (std::vector<std::string>{"destroy a", "sub put b"}));
}

TEST_F(QdrDestroyUtilTest, DestroyArraySkipsNullsAndEmptiesInPlace) {
    std::vector<qdr::Ref<Thing>> array{qdr::make<Thing>("a"), nullptr, qdr::make<Thing>("b")};
    // The pointer form returns null for the field while the vector itself stays alive. It is a
    // local here and is read again below.
    std::vector<qdr::Ref<Thing>>* field = &array;
    field = QdrDestroyUtil::destroyArray(field);
    EXPECT_EQ(field, nullptr);
    EXPECT_TRUE(array.empty());
    EXPECT_EQ(gLog, (std::vector<std::string>{"destroy a", "destroy b"}));
}

TEST_F(QdrDestroyUtilTest, PutArrayRunsEachOverride) {
    std::vector<qdr::Ref<Thing>> array{qdr::make<Thing>("a"), qdr::make<Sub>("b"), nullptr};
    QdrDestroyUtil::putArray(array);
    EXPECT_TRUE(array.empty());
    EXPECT_EQ(gLog, (std::vector<std::string>{"put a", "sub put b"}));
}

TEST_F(QdrDestroyUtilTest, ArrayWalkSkipsElementsOfOtherKinds) {
    // The static element type says nothing about destroying, so the kind has to be found at run
    // time. The skipped element is still removed from the array.
    std::vector<qdr::Ref<QdrRefCounted>> mixed{qdr::make<NotDestroyable>(), qdr::make<Thing>("t")};
    QdrDestroyUtil::destroyArray(mixed);
    EXPECT_TRUE(mixed.empty());
    EXPECT_EQ(gLog, std::vector<std::string>{"destroy t"});
}

// A destroy that grows or shrinks the array it sits in: the walk re-reads the length and stays in bounds.
class Mutator : public QdrRefCounted, public IQdrDestroyable {
public:
    void destroy() override {
        ++destroyed;
        // The flag is cleared before the array is touched, so destroying this object again adds or
        // removes nothing more.
        if (array && grow) {
            grow = false;
            array->push_back(qdr::make<Mutator>());
        } else if (array && shrink) {
            shrink = false;
            array->pop_back();
        }
    }
    // A plain pointer back to the vector that holds this object; it owns nothing, and the vector
    // must outlive the walk.
    std::vector<qdr::Ref<Mutator>>* array = nullptr;
    bool grow = false;
    bool shrink = false;
    int destroyed = 0;
};

TEST_F(QdrDestroyUtilTest, ArrayChangedDuringTheWalk) {
    std::vector<qdr::Ref<Mutator>> array{qdr::make<Mutator>(), qdr::make<Mutator>()};
    array[0]->array = &array;
    array[0]->grow = true;
    // This extra reference keeps the element alive after the array is emptied, so its counter can
    // still be read.
    qdr::Ref<Mutator> second = array[1];
    QdrDestroyUtil::destroyArray(array);
    EXPECT_TRUE(array.empty());
    // The first destroy grows the array from two elements to three, yet the second is still
    // visited exactly once.
    EXPECT_EQ(second->destroyed, 1);

    std::vector<qdr::Ref<Mutator>> shrinking{qdr::make<Mutator>(), qdr::make<Mutator>()};
    qdr::Ref<Mutator> last = shrinking[1];
    shrinking[0]->array = &shrinking;
    shrinking[0]->shrink = true;
    QdrDestroyUtil::destroyArray(shrinking);
    EXPECT_TRUE(shrinking.empty());
    // The first destroy pops the last element, so the length drops from 2 to 1 and the walk ends
    // before reaching it.
    EXPECT_EQ(last->destroyed, 0);
}

TEST_F(QdrDestroyUtilTest, DisposeIfNotEqualKeepsOnlyAnExactSize) {
    struct Case {
        double w, h;
        bool kept;
    };
    // The sizes are compared as doubles without rounding, so 63.5 does not match 64, and NaN
    // matches nothing and leads to disposal.
    for (Case c :
         {Case{64, 32, true}, Case{64, 33, false}, Case{63.5, 32, false}, Case{std::nan(""), 32, false}}) {
        qdr::Ref<platform::BitmapData> bmp = qdr::make<platform::BitmapData>(64, 32);
        qdr::Ref<platform::BitmapData> out = QdrDestroyUtil::disposeIfNotEqual(bmp, c.w, c.h);
        // A kept bitmap comes back as the same object; otherwise the result is null and the bitmap
        // has been disposed.
        EXPECT_EQ(out == bmp, c.kept) << c.w << "x" << c.h;
        EXPECT_EQ(bmp->isDisposed(), !c.kept) << c.w << "x" << c.h;
    }
    qdr::Ref<platform::BitmapData> bmp = qdr::make<platform::BitmapData>(1, 1);
    qdr::Ref<platform::BitmapData> field = bmp;
    field = QdrDestroyUtil::dispose(field);
    EXPECT_FALSE(field);
    EXPECT_TRUE(bmp->isDisposed());
}

TEST_F(QdrDestroyUtilTest, RemoveChildOnlyFromItsDirectParent) {
    qdr::Ref<platform::Sprite> root = qdr::make<platform::Sprite>();
    qdr::Ref<platform::Sprite> child = qdr::make<platform::Sprite>();
    qdr::Ref<platform::Sprite> grandchild = qdr::make<platform::Sprite>();
    qdr::Ref<platform::Sprite> stranger = qdr::make<platform::Sprite>();
    // The tree is root, child, grandchild; stranger has no parent at all.
    root->addChild(child);
    child->addChild(grandchild);

    EXPECT_EQ(QdrDestroyUtil::removeChild(qdr::Ref<platform::Sprite>(), child), nullptr);
    EXPECT_EQ(QdrDestroyUtil::removeChild(root, qdr::Ref<platform::Sprite>()), nullptr);
    // The root contains its grandchild and itself, yet neither is its child: both stay where they are.
    EXPECT_EQ(QdrDestroyUtil::removeChild(root, grandchild), nullptr);
    // The call above returned null although nothing was removed, so a null result does not tell
    // the caller that the child has left its parent.
    EXPECT_EQ(grandchild->get_parent(), child.get());
    QdrDestroyUtil::removeChild(root, root);
    QdrDestroyUtil::removeChild(root, stranger);
    // The calls with a null argument, the root itself and the stranger have also left the single
    // child in place.
    EXPECT_EQ(root->get_numChildren(), 1);

    qdr::Ref<platform::Sprite> field = child;
    field = QdrDestroyUtil::removeChild(root, field);
    EXPECT_FALSE(field);
    EXPECT_EQ(root->get_numChildren(), 0);
    EXPECT_EQ(child->get_parent(), nullptr);
    // Removing a child leaves its own subtree as it was.
    EXPECT_EQ(grandchild->get_parent(), child.get());
    // Through a raw parent, as a child's get_parent gives it.
    QdrDestroyUtil::removeChild(child->asContainer(), grandchild);
    EXPECT_EQ(child->get_numChildren(), 0);
}

} // namespace
