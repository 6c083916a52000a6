// Long: one class's membership, recycling, queries and walks over shared member types; the walks whose
// members change under them (added, removed, dropped, the group destroyed) take room.
#include "engine/group/QdrTypedGroup.h"
#include "core/QdrClass.h"
#include "engine/QdrG.h"
#include "engine/QdrObject.h"
#include "engine/group/IQdrGroupHolder.h"
#include "engine/math/QdrRandom.h"
#include "engine/system/QdrEngineState.h"
#include "engine/util/QdrSort.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Group = QdrTypedGroup<QdrBasic>;

// Reports its own runtime class, which the recycling and lookup tests ask the group to match.
class Enemy : public QdrObject {
public:
    const QdrClass* get_qdrClass() const override { return QdrClass::of<Enemy>(); }
    // Counts calls, not state: a member destroyed twice by a trim would read 2 here, while its
    // exists flag would look the same as after one call.
    int destroyed = 0;
    void destroy() override {
        ++destroyed;
        QdrObject::destroy();
    }
};

// Needs its own override although it inherits one: without it a Boss would report Enemy, and an
// exact class match could not tell the two apart.
class Boss : public Enemy {
public:
    const QdrClass* get_qdrClass() const override { return QdrClass::of<Boss>(); }
};

// A member whose update runs a test's action (adding, removing, destroying while the walk runs).
class Scripted : public QdrBasic {
public:
    std::function<void()> onUpdate;
    int updates = 0;
    int draws = 0;
    // Counts before it runs the action, so a member that removes itself or destroys its group has
    // already recorded the update that did it.
    void update(double) override {
        ++updates;
        if (onUpdate) {
            onUpdate();
        }
    }
    void draw() override { ++draws; }
};

// A member that stands for the group it holds (the sprite group kind), on a plain or an object base.
template <class Base> class GroupHolder : public Base, public IQdrGroupHolder {
public:
    // The kind is set after the base's construct so that it replaces whatever kind the base gave
    // the member. The held group is created here too, so get_heldGroup has something to return as
    // soon as construct ends.
    void construct() {
        Base::construct();
        this->quadrilloType = QdrBasic::TYPE_SPRITEGROUP;
        group = qdr::make<Group>();
    }
    // Lends a raw pointer; the Ref below stays the owner, so the pointer is good for as long as
    // the holder keeps its group.
    QdrTypedGroupBase* get_heldGroup() override { return group.get(); }
    qdr::Ref<Group> group;
};
using FakeSpriteGroup = GroupHolder<QdrBasic>;
using ObjectHolder = GroupHolder<QdrObject>;

class QdrTypedGroupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The engine comes up first, then the two test classes are registered by name, before a
        // test body asks for QdrClass::of on them. A test's local references are gone by the time
        // TearDown shuts the engine down, since the body has returned by then.
        QdrG::staticInit();
        QdrClass::define<Enemy>("test.Enemy");
        QdrClass::define<Boss>("test.Boss");
    }
    void TearDown() override { QdrG::shutdown(); }
    static qdr::Ref<QdrBasic> basic() { return qdr::make<QdrBasic>(); }
};

TEST_F(QdrTypedGroupTest, ConstructionSetsKindAndAbsoluteMaxSize) {
    qdr::Ref<Group> group = qdr::make<Group>(-3);
    EXPECT_EQ(group->quadrilloType, QdrBasic::TYPE_GROUP);
    EXPECT_EQ(group->get_maxSize(), 3);
    EXPECT_EQ(group->length, 0);
    EXPECT_EQ(QdrClass::of(group.get()), QdrClass::find("quadrillo.group.QdrTypedGroup"));
}

TEST_F(QdrTypedGroupTest, AddKeepsOneEntryAndReusesFreeSlots) {
    qdr::Ref<Group> group = qdr::make<Group>();
    qdr::Ref<QdrBasic> a = basic(), b = basic(), c = basic(), d = basic();
    EXPECT_EQ(group->add(nullptr), nullptr);
    group->add(a);
    // The second add of the same member is a no-op: the length stays 1, so one remove is enough to
    // take it out.
    group->add(a);
    EXPECT_EQ(group->length, 1);
    group->add(b);
    group->add(c);
    // A plain remove writes null into slot 1 and leaves the length at 3. The next add takes that
    // slot instead of appending, so d lands at index 1 and the length is still 3. Code that walks
    // the array must therefore expect nulls between members.
    group->remove(b);
    EXPECT_EQ((*group->get_members())[1], nullptr);
    EXPECT_EQ(group->length, 3);
    EXPECT_EQ(group->add(d), d);
    EXPECT_EQ((*group->get_members())[1], d);
    EXPECT_EQ(group->length, 3);
}

// The length is public: one set past the member array reads the missing slots as empty, in every walk.
TEST_F(QdrTypedGroupTest, ALengthPastTheMembersReadsTheRestAsEmpty) {
    qdr::Ref<QdrTypedGroup<Scripted>> group = qdr::make<QdrTypedGroup<Scripted>>();
    qdr::Ref<Scripted> a = group->add(qdr::make<Scripted>());
    qdr::Ref<Scripted> b = group->add(qdr::make<Scripted>());
    // Two entries against a length of 5: indices 2 to 4 lie outside the array. A walk that trusted
    // the length alone would read past its end, so reads have to be checked against the array's
    // size as well.
    group->length = 5;
    group->update(0.1);
    group->draw();
    EXPECT_EQ(a->updates + b->updates, 2);
    EXPECT_EQ(a->draws + b->draws, 2);
    EXPECT_EQ(group->countLiving(), 2);
    int seen = 0;
    group->forEach([&](const qdr::Ref<Scripted>&) { ++seen; });
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(group->memberAt(4), nullptr);
}

TEST_F(QdrTypedGroupTest, RemoveWithAndWithoutSplicing) {
    qdr::Ref<Group> group = qdr::make<Group>();
    qdr::Ref<QdrBasic> a = basic(), b = basic();
    group->add(a);
    group->add(b);
    // A member the group does not hold gives null, which is how a caller tells a failed remove
    // from a successful one.
    EXPECT_EQ(group->remove(basic()), nullptr);
    EXPECT_EQ(group->remove(a), a);
    EXPECT_EQ(group->get_members()->size(), 2u);
    EXPECT_EQ(group->length, 2);
    // Slot 0 is already null from the plain remove, and b is at index 1. Splicing erases b's slot
    // and lowers the length, but leaves the other null alone: the group ends with length 1 and no
    // member at all.
    EXPECT_EQ(group->remove(b, true), b);
    EXPECT_EQ(group->get_members()->size(), 1u);
    EXPECT_EQ(group->length, 1);
    EXPECT_TRUE(b->get_exists()); // let go, not killed
}

TEST_F(QdrTypedGroupTest, FullGroupRefusesAndRecyclesAsARing) {
    qdr::Ref<Group> group = qdr::make<Group>(2);
    qdr::Ref<QdrBasic> a = basic(), b = basic(), c = basic();
    group->add(a);
    group->add(b);
    // A refused add still returns its argument, so the result does not say whether the member
    // joined; the unchanged length does.
    EXPECT_EQ(group->add(c), c);
    EXPECT_EQ(group->length, 2);
    a->kill();
    b->kill();
    // In a full group recycle ignores availability and hands out the slot at a marker, which then
    // moves on and wraps: a at 0, b at 1, then a at 0 again. With false for the last two arguments
    // b comes back still killed.
    EXPECT_EQ(group->recycle(), a);
    EXPECT_TRUE(a->get_exists());
    EXPECT_EQ(group->recycle(nullptr, nullptr, false, false), b);
    EXPECT_FALSE(b->get_exists());
    EXPECT_EQ(group->recycle(), a); // the oldest slot again, alive or not
}

// While the length is below the maximum, recycle makes a new member and does not touch the ring.
// Two calls fill the group, so the third starts the ring at slot 0 and returns the first member
// without calling the factory.
TEST_F(QdrTypedGroupTest, RingFillsThroughTheFactoryFirst) {
    qdr::Ref<Group> group = qdr::make<Group>(2);
    int made = 0;
    auto factory = [&made]() -> qdr::Ref<QdrBasic> {
        ++made;
        return qdr::make<QdrBasic>();
    };
    qdr::Ref<QdrBasic> first = group->recycle(nullptr, factory);
    qdr::Ref<QdrBasic> second = group->recycle(nullptr, factory);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(group->recycle(nullptr, factory), first);
    EXPECT_EQ(made, 2);
    // Leaves null in slot 1 with the length still 2, so the group counts as full and recycle stays
    // in ring mode. The marker has reached slot 1 by now, and what it finds there is null; a
    // caller of recycle has to allow for that.
    group->remove(second);
    EXPECT_EQ(group->recycle(), nullptr); // a null slot at the marker
}

TEST_F(QdrTypedGroupTest, UnboundedRecycleRevivesTheFirstAvailableOrCreates) {
    qdr::Ref<Group> group = qdr::make<Group>();
    const QdrClass* enemyClass = QdrClass::of<Enemy>();
    // With no maximum and nothing to reuse, the class alone is enough to build a member, which
    // also joins the group.
    qdr::Ref<QdrBasic> made = group->recycle(enemyClass);
    ASSERT_TRUE(made);
    EXPECT_TRUE(enemyClass->isInstance(made.get()));
    EXPECT_EQ(group->length, 1);
    made->kill();
    // Available means not existing: once killed, the member is found by its class, revived and
    // returned, and no second one is made.
    EXPECT_EQ(group->recycle(enemyClass), made);
    EXPECT_TRUE(made->get_exists());
    EXPECT_EQ(group->recycle(), nullptr); // nothing available, nothing to make
    // The one member exists again, so there is nothing to reuse and a new one is needed. Both a
    // class and a factory are given, and the result is a plain member, not an Enemy.
    qdr::Ref<QdrBasic> fromFactory = group->recycle(enemyClass, [] { return qdr::make<QdrBasic>(); });
    EXPECT_FALSE(enemyClass->isInstance(fromFactory.get())); // the factory wins
}

TEST_F(QdrTypedGroupTest, ForcedClassMatchSkipsSubclasses) {
    qdr::Ref<Group> group = qdr::make<Group>();
    qdr::Ref<Boss> boss = qdr::make<Boss>();
    qdr::Ref<Enemy> enemy = qdr::make<Enemy>();
    group->add(boss);
    group->add(enemy);
    // Both must be killed, since a lookup for an available member passes over existing ones. The
    // Boss sits in the first slot on purpose: an unforced search for Enemy accepts it as a
    // subclass and stops there, while a forced one goes on to slot 1.
    boss->kill();
    enemy->kill();
    EXPECT_EQ(group->getFirstAvailable(QdrClass::of<Enemy>()), boss);
    EXPECT_EQ(group->getFirstAvailable(QdrClass::of<Enemy>(), true), enemy);
    EXPECT_EQ(group->getFirstAvailable(QdrClass::of<Boss>(), true), boss);
}

TEST_F(QdrTypedGroupTest, QueriesAndCounts) {
    qdr::Ref<Group> group = qdr::make<Group>();
    // An empty group answers -1, not 0, so that no members and no living members stay distinct;
    // once a member is in, the counts start from 0.
    EXPECT_EQ(group->countLiving(), -1);
    EXPECT_EQ(group->countDead(), -1);
    qdr::Ref<QdrBasic> a = basic(), b = basic();
    group->add(a);
    a->kill();
    EXPECT_EQ(group->countLiving(), 0);
    EXPECT_EQ(group->countDead(), 1);
    EXPECT_EQ(group->getFirstDead(), a);
    EXPECT_EQ(group->getFirstExisting(), nullptr);
    group->add(b);
    // Clears alive but not exists, which kill would clear together. So b is still the first
    // existing member, yet counts as dead beside a, and no member is left for getFirstAlive.
    b->set_alive(false); // exists but dead
    EXPECT_EQ(group->getFirstExisting(), b);
    EXPECT_EQ(group->getFirstAlive(), nullptr);
    EXPECT_EQ(group->countDead(), 2);
    // No slot was emptied, and -1 is the answer for that; 0 would be a real index.
    EXPECT_EQ(group->getFirstNull(), -1);
}

TEST_F(QdrTypedGroupTest, NegativeMaxSizeTrimsAndDestroysTheRest) {
    qdr::Ref<QdrTypedGroup<Enemy>> group = qdr::make<QdrTypedGroup<Enemy>>();
    std::vector<qdr::Ref<Enemy>> enemies;
    for (int i = 0; i < 5; ++i) {
        enemies.push_back(group->add(qdr::make<Enemy>()));
    }
    // The size is taken as its absolute value, 3, so the members at indices 3 and 4 are cut off
    // and destroyed once each. This differs from remove and clear, which let members go without
    // destroying them. The vector keeps references so that the counters can still be read.
    EXPECT_EQ(group->set_maxSize(-3), 3);
    EXPECT_EQ(group->length, 3);
    EXPECT_EQ(group->get_members()->size(), 3u);
    EXPECT_EQ(enemies[2]->destroyed, 0);
    EXPECT_EQ(enemies[3]->destroyed, 1);
    EXPECT_EQ(enemies[4]->destroyed, 1);
}

TEST_F(QdrTypedGroupTest, InsertNormalisesThePositionFirst) {
    qdr::Ref<Group> group = qdr::make<Group>();
    qdr::Ref<QdrBasic> a = basic(), b = basic(), c = basic(), d = basic(), e = basic();
    group->add(a);
    group->add(b);
    // A negative position counts from the end: 2 - 1 = 1 gives a, c, b. For -10 the sum is 3 - 10
    // = -7, which is raised to 0 and gives d, a, c, b.
    group->insert(-1, c); // one from the end: before b
    EXPECT_EQ((*group->get_members())[1], c);
    group->insert(-10, d); // stops at 0
    EXPECT_EQ((*group->get_members())[0], d);
    group->insert(99, e); // past the end appends
    EXPECT_EQ(group->get_members()->back(), e);
    EXPECT_EQ(group->length, 5);
    // Empties slot 2 without shifting. An insert at a position that holds null fills it, so f
    // takes index 2 and the members behind it keep their places; on an occupied slot it would push
    // them back and grow the length.
    group->remove(c);
    qdr::Ref<QdrBasic> f = basic();
    group->insert(2, f); // into the null slot
    EXPECT_EQ((*group->get_members())[2], f);
    EXPECT_EQ(group->length, 5);
    EXPECT_EQ(group->insert(0, nullptr), nullptr);
}

TEST_F(QdrTypedGroupTest, ReplaceAndClear) {
    qdr::Ref<Group> group = qdr::make<Group>();
    qdr::Ref<QdrBasic> a = basic(), b = basic();
    group->add(a);
    // The first argument is the member to be replaced. b is not in the group yet, so nothing
    // changes and the answer is null; on success the new member is returned and takes over the old
    // one's slot.
    EXPECT_EQ(group->replace(b, a), nullptr);
    EXPECT_EQ(group->replace(a, b), b);
    EXPECT_EQ((*group->get_members())[0], b);
    group->clear();
    EXPECT_EQ(group->length, 0);
    EXPECT_TRUE(group->get_members()->empty());
    EXPECT_TRUE(b->get_exists());
}

TEST_F(QdrTypedGroupTest, SortPutsNullsLastAndNeverShowsThemToTheComparator) {
    qdr::Ref<QdrTypedGroup<QdrObject>> group = qdr::make<QdrTypedGroup<QdrObject>>();
    for (double y : {30.0, 10.0, 20.0}) {
        group->add(qdr::make<QdrObject>(0, y));
    }
    // Leads to an array with a hole in the middle. Removing 30 empties slot 0, 5 is added into it,
    // and removing 10 empties slot 1, which leaves 5, null, 20. Sorted by y this has to become 5,
    // 20, null.
    qdr::Ref<QdrObject> removed = group->get_members()->at(0);
    group->remove(removed);
    group->add(qdr::make<QdrObject>(0, 5));
    group->remove(group->get_members()->at(1));
    int calls = 0;
    group->sort([&calls](std::int32_t order, const qdr::Ref<QdrObject>& a, const qdr::Ref<QdrObject>& b) {
        ++calls;
        EXPECT_TRUE(a && b);
        return QdrSort::byY(order, a, b);
    });
    // Bound by reference, and the sort works on the same array, so m shows the new order after the
    // second sort too: 20, 5, null.
    const auto& m = *group->get_members();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_DOUBLE_EQ(m[0]->get_y(), 5);
    EXPECT_DOUBLE_EQ(m[1]->get_y(), 20);
    EXPECT_EQ(m[2], nullptr);
    group->sort(QdrSort::byY<qdr::Ref<QdrObject>>, QdrSort::DESCENDING);
    EXPECT_DOUBLE_EQ(m[0]->get_y(), 20);
    // Without this the check inside the comparator could pass by not being run at all.
    EXPECT_GT(calls, 0);
}

TEST_F(QdrTypedGroupTest, ForEachRecursesIntoSubgroupsFirst) {
    qdr::Ref<Group> outer = qdr::make<Group>();
    qdr::Ref<Group> inner = qdr::make<Group>();
    qdr::Ref<QdrBasic> a = basic(), b = basic(), c = basic();
    outer->add(a);
    outer->add(inner);
    inner->add(b);
    inner->add(c);
    c->kill();
    std::vector<QdrBasic*> seen;
    // Subgroup members come before the subgroup itself, hence b and c ahead of inner. The plain
    // walk does not look at flags, so the killed c is included.
    outer->forEach([&](const qdr::Ref<QdrBasic>& m) { seen.push_back(m.get()); }, true);
    EXPECT_EQ(seen, (std::vector<QdrBasic*>{a.get(), b.get(), c.get(), inner.get()}));
    seen.clear();
    outer->forEachAlive([&](const qdr::Ref<QdrBasic>& m) { seen.push_back(m.get()); }, true);
    EXPECT_EQ(seen, (std::vector<QdrBasic*>{a.get(), b.get(), inner.get()}));
    seen.clear();
    outer->forEachDead([&](const qdr::Ref<QdrBasic>& m) { seen.push_back(m.get()); }, true);
    EXPECT_TRUE(seen.empty()); // the living subgroup is not visited, so neither is its dead member
    seen.clear();
    // The type test applies to what the callback gets, not to where the walk goes: b and c are
    // reached inside inner but filtered out, and inner itself matches.
    outer->forEachOfType(
        QdrClass::of<QdrTypedGroup<QdrBasic>>(),
        [&](const qdr::Ref<QdrBasic>& m) { seen.push_back(m.get()); }, true);
    EXPECT_EQ(seen, (std::vector<QdrBasic*>{inner.get()}));
    seen.clear();
    outer->forEach([&](const qdr::Ref<QdrBasic>& m) { seen.push_back(m.get()); });
    EXPECT_EQ(seen, (std::vector<QdrBasic*>{a.get(), inner.get()}));
}

TEST_F(QdrTypedGroupTest, TypedWalksRecurseIntoGroupsOfOtherKinds) {
    // A walk over plain members goes into a group of objects and sees every member of both.
    qdr::Ref<QdrTypedGroup<QdrObject>> objects = qdr::make<QdrTypedGroup<QdrObject>>();
    qdr::Ref<Group> plain = qdr::make<Group>();
    qdr::Ref<QdrObject> o = qdr::make<QdrObject>(), o1 = qdr::make<QdrObject>();
    qdr::Ref<QdrBasic> b = basic();
    plain->add(o);
    plain->add(b);
    objects->add(o1);
    // Two levels with two member types. Each subgroup is finished before its own entry is shown,
    // and the second begins after the first: o, b, plain, then o1, objects.
    qdr::Ref<Group> holder = qdr::make<Group>();
    holder->add(plain);
    holder->add(objects);
    std::vector<QdrBasic*> seen;
    holder->forEach([&](const qdr::Ref<QdrBasic>& m) { seen.push_back(m.get()); }, true);
    EXPECT_EQ(seen, (std::vector<QdrBasic*>{o.get(), b.get(), plain.get(), o1.get(), objects.get()}));

    // A walk typed on objects goes into a held group of plain members and shows only the objects.
    qdr::Ref<ObjectHolder> held = qdr::make<ObjectHolder>();
    qdr::Ref<QdrObject> o2 = qdr::make<QdrObject>();
    held->group->add(o2);
    held->group->add(basic());
    qdr::Ref<QdrTypedGroup<QdrObject>> typed = qdr::make<QdrTypedGroup<QdrObject>>();
    typed->add(o1);
    typed->add(held);
    std::vector<QdrObject*> typedSeen;
    typed->forEach([&](const qdr::Ref<QdrObject>& m) { typedSeen.push_back(m.get()); }, true);
    EXPECT_EQ(typedSeen, (std::vector<QdrObject*>{o1.get(), o2.get(), held.get()}));
    typedSeen.clear();
    typed->forEach([&](const qdr::Ref<QdrObject>& m) { typedSeen.push_back(m.get()); });
    EXPECT_EQ(typedSeen, (std::vector<QdrObject*>{o1.get(), held.get()}));
}

TEST_F(QdrTypedGroupTest, GetRandomEndIsTheLastIndex) {
    // A fixed seed makes the 200 picks the same on each run, so the test cannot fail by chance.
    QdrEngineState::random()->set_currentSeed(12345);
    qdr::Ref<Group> group = qdr::make<Group>();
    std::vector<qdr::Ref<QdrBasic>> all;
    for (int i = 0; i < 6; ++i) {
        all.push_back(group->add(basic()));
    }
    std::set<QdrBasic*> picked;
    // Both bounds are inclusive: 2 and 3 must each turn up and nothing else may. With an exclusive
    // end the set would hold just index 2, with a length as the second argument it would reach
    // index 4.
    for (int i = 0; i < 200; ++i) {
        picked.insert(group->getRandom(2, 3).get());
    }
    EXPECT_EQ(picked, (std::set<QdrBasic*>{all[2].get(), all[3].get()}));
    qdr::Ref<Group> empty = qdr::make<Group>();
    EXPECT_EQ(empty->getRandom(), nullptr);
}

TEST_F(QdrTypedGroupTest, IteratorSkipsNullsAndFilteredAndKeepsItsLength) {
    qdr::Ref<Group> group = qdr::make<Group>();
    qdr::Ref<QdrBasic> a = basic(), b = basic(), c = basic();
    group->add(a);
    group->add(b);
    group->add(c);
    group->remove(b);
    a->set_visible(false);
    // The iterator takes the length, 3, when it is made but reads the slots as it goes. The first
    // add below fills slot 1 and is seen; the second lands at index 3, past the stored length.
    // With a filtered out as invisible, two members remain, the new one and c.
    QdrTypedGroupIterator<QdrBasic> it =
        group->iterator([](const qdr::Ref<QdrBasic>& m) { return m->get_visible(); });
    group->add(basic()); // fills the null slot: reached
    group->add(basic()); // appended after the iterator was made: not reached
    std::vector<QdrBasic*> seen;
    while (it.hasNext()) {
        seen.push_back(it.next().get());
    }
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen.back(), c.get());
    // Running past the end gives null instead of reading beyond the array.
    EXPECT_EQ(it.next(), nullptr);
}

TEST_F(QdrTypedGroupTest, KillAndReviveReachTheMembers) {
    qdr::Ref<Group> group = qdr::make<Group>();
    qdr::Ref<QdrBasic> a = basic();
    group->add(a);
    group->kill();
    EXPECT_FALSE(a->get_exists());
    EXPECT_FALSE(group->get_alive());
    group->revive();
    EXPECT_TRUE(a->get_exists());
    EXPECT_TRUE(group->get_exists());
}

TEST_F(QdrTypedGroupTest, UpdateSkipsInactiveAndDrawSkipsInvisible) {
    qdr::Ref<QdrTypedGroup<Scripted>> group = qdr::make<QdrTypedGroup<Scripted>>();
    qdr::Ref<Scripted> a = group->add(qdr::make<Scripted>());
    qdr::Ref<Scripted> b = group->add(qdr::make<Scripted>());
    qdr::Ref<Scripted> c = group->add(qdr::make<Scripted>());
    qdr::Ref<Scripted> d = group->add(qdr::make<Scripted>());
    // One member per flag, to show that update asks for exists and active while draw asks for
    // exists and visible. A killed member fails both, as it no longer exists.
    b->set_active(false);
    c->set_visible(false);
    d->kill();
    group->update(0.1);
    group->draw();
    EXPECT_EQ(a->updates, 1);
    EXPECT_EQ(b->updates, 0);
    EXPECT_EQ(c->updates, 1); // invisible still updates
    EXPECT_EQ(d->updates, 0);
    EXPECT_EQ(a->draws, 1);
    EXPECT_EQ(b->draws, 1); // inactive still draws
    EXPECT_EQ(c->draws, 0);
    EXPECT_EQ(d->draws, 0);
}

TEST_F(QdrTypedGroupTest, MembersAddedDuringUpdateRunInTheSameWalk) {
    qdr::Ref<QdrTypedGroup<Scripted>> group = qdr::make<QdrTypedGroup<Scripted>>();
    qdr::Ref<Scripted> spawner = group->add(qdr::make<Scripted>());
    qdr::Ref<Scripted> spawned = qdr::make<Scripted>();
    // The spawner runs at index 0 and appends at index 1. The walk compares against the current
    // length at each step, so the newcomer gets its first update in the same frame; a length
    // stored at the start would delay it to the next.
    spawner->onUpdate = [&] {
        group->add(spawned);
        // Assigning null destroys the running lambda with its captures, so this has to stay the
        // last statement.
        spawner->onUpdate = nullptr;
    };
    group->update(0.1);
    EXPECT_EQ(spawned->updates, 1);
}

TEST_F(QdrTypedGroupTest, MembersRemovedOrSplicedDuringUpdateAreSafe) {
    qdr::Ref<QdrTypedGroup<Scripted>> group = qdr::make<QdrTypedGroup<Scripted>>();
    // The test holds remover and last throughout, so their counters can be read after they have
    // left the group or moved; victim's reference is given up on purpose inside the action.
    qdr::Ref<Scripted> remover = group->add(qdr::make<Scripted>());
    qdr::Ref<Scripted> victim = group->add(qdr::make<Scripted>());
    qdr::Ref<Scripted> last = group->add(qdr::make<Scripted>());
    // The array goes from remover, victim, last to victim, last, then last, and with the new
    // member to last, new. The cursor was at 0 and moves to 1, so the new member runs and last,
    // now at 0, is passed over for this frame.
    remover->onUpdate = [&] {
        group->remove(remover, true); // itself, spliced: the walk moves on over the shifted array
        group->remove(victim, true);
        victim = nullptr; // the group's reference was the last one
        group->add(qdr::make<Scripted>());
    };
    group->update(0.1);
    EXPECT_EQ(remover->updates, 1);
    EXPECT_EQ(group->length, 2);
    // Index walk: the spliced array moved `last` under the cursor, the new member at index 1 ran.
    EXPECT_EQ(last->updates, 0);
    EXPECT_EQ(group->get_members()->at(1)->updates, 1);
}

TEST_F(QdrTypedGroupTest, GroupDestroyedByAMemberStopsTheWalk) {
    qdr::Ref<QdrTypedGroup<Scripted>> group = qdr::make<QdrTypedGroup<Scripted>>();
    qdr::Ref<Scripted> first = group->add(qdr::make<Scripted>());
    qdr::Ref<Scripted> second = group->add(qdr::make<Scripted>());
    // Destroying the group destroys its members and drops the array under the running walk. The
    // walk must notice that before it fetches index 1, so second ends up destroyed without an
    // update. The test's own references keep both members readable.
    first->onUpdate = [&] { group->destroy(); };
    group->update(0.1);
    EXPECT_EQ(second->updates, 0);
    EXPECT_FALSE(second->get_exists());
    EXPECT_EQ(group->get_members(), nullptr);
}

// An object whose update runs a test's action; counts its updates and draws.
class Walker : public QdrObject {
public:
    std::function<void()> onUpdate;
    int updates = 0;
    int draws = 0;
    // Runs the object's real step first, so a walk over these members touches the data a normal
    // object update uses.
    void update(double elapsed) override {
        QdrObject::update(elapsed);
        ++updates;
        if (onUpdate) {
            onUpdate();
        }
    }
    void draw() override { ++draws; }
};

// Walks over groups too large to stay in the cache, which hint members ahead of the walk, stay exact when
// the first member's update changes the members just ahead: each member runs once or not at all.
TEST_F(QdrTypedGroupTest, LargeGroupWalksStayExactWhenMembersAheadChange) {
    constexpr int kMembers = 3000;
    struct Case {
        const char* name;
        // Runs inside the first member's update, with the cursor at index 0. Clearing an entry of
        // the vector drops the test's reference, the only one besides the group's.
        std::function<void(QdrTypedGroup<Walker>&, std::vector<qdr::Ref<Walker>>&)> change;
        int updated; // members whose update ran
        int drawn;   // members drawn afterwards
    };
    const Case cases[] = {
        {"nothing changes", [](auto&, auto&) {}, kMembers, kMembers},
        {"a member ahead leaves its slot (and memory)",
         [](QdrTypedGroup<Walker>& g, std::vector<qdr::Ref<Walker>>& held) {
             // Once the local goes out of scope no reference from the test or the slot is left.
             // The plain remove leaves a null at index 2, so no neighbour shifts and just this
             // member is missing: 2999.
             qdr::Ref<Walker> gone = held[2];
             held[2] = nullptr;
             g.remove(gone);
         },
         kMembers - 1, kMembers - 1},
        {"members ahead are destroyed", // they still run, with their points gone
         [](QdrTypedGroup<Walker>&, std::vector<qdr::Ref<Walker>>& held) {
             // Covers indices 1 to 11, eleven members. They stay in their slots but no longer
             // exist, so 3000 - 11 = 2989 are updated and drawn.
             for (int i = 1; i < 12; ++i) {
                 held[static_cast<std::size_t>(i)]->destroy();
             }
         },
         kMembers - 11, kMembers - 11},
        {"members ahead are spliced out",
         [](QdrTypedGroup<Walker>& g, std::vector<qdr::Ref<Walker>>& held) {
             // Splices five members out, all ahead of the cursor. What was at index 6 moves to
             // index 1, exactly where the walk goes next, so the shift costs no other member its
             // turn: 2995.
             for (int i = 1; i < 6; ++i) {
                 g.remove(held[static_cast<std::size_t>(i)], true);
             }
         },
         kMembers - 5, kMembers - 5},
        {"the group is cleared", [](QdrTypedGroup<Walker>& g, auto&) { g.clear(); }, 1, 0},
    };
    for (const Case& c : cases) {
        qdr::Ref<QdrTypedGroup<Walker>> group = qdr::make<QdrTypedGroup<Walker>>();
        std::vector<qdr::Ref<Walker>> held;
        for (int i = 0; i < kMembers; ++i) {
            held.push_back(group->add(qdr::make<Walker>()));
        }
        // The hook sits on the first member, so that the change happens while the members just
        // ahead are the next to be run.
        held[0]->onUpdate = [&] {
            c.change(*group, held);
            held[0]->onUpdate = nullptr;
        };
        group->update(0.1);
        group->draw();
        int updated = 0;
        int drawn = 0;
        for (const qdr::Ref<Walker>& w : held) {
            if (w) {
                // The sum alone could hide a member run twice behind another one skipped, so each
                // member is checked as well. For the cleared group the sum is 1, the first member,
                // which had counted itself before the clear.
                EXPECT_LE(w->updates, 1) << c.name;
                updated += w->updates;
                drawn += w->draws;
            }
        }
        EXPECT_EQ(updated, c.updated) << c.name;
        EXPECT_EQ(drawn, c.drawn) << c.name;
    }
}

// A member that runs a test's action in its update or draw and then goes on using itself, as a sprite does
// after a callback, and logs that it ran. It holds no reference to itself: keeping it (and its group)
// alive until it returns is the walk's job.
class Actor : public QdrBasic {
public:
    // Lives outside the members, because what they did has to be readable after they are deleted.
    struct Log {
        std::vector<int> ran;
        int deleted = 0;
    };
    void construct(Log* log_, int index_) {
        QdrBasic::construct();
        log = log_;
        index = index_;
    }
    // Writes to the log, so the log must outlive the member and construct must have set it.
    ~Actor() override { ++log->deleted; }
    std::function<void()> onUpdate;
    std::function<void()> onDraw;
    void update(double) override { act(onUpdate); }
    void draw() override { act(onDraw); }

private:
    void act(std::function<void()>& action) {
        if (action) {
            // Moved into a local before the call: the action runs once, and it does not depend on
            // the member's own field while it runs.
            const std::function<void()> run = std::exchange(action, nullptr);
            run();
        }
        // From here on the member's own fields are used after the action may have dropped the last
        // reference to it. If the walk did not hold on to the member, this would touch freed
        // memory.
        ++runs;
        log->ran.push_back(get_exists() ? index : -1); // -1: destroyed meanwhile
    }
    Log* log = nullptr;
    int index = 0;
    int runs = 0;
};

// The middle of three members drops references during the walk, the group's own included, with nothing
// but the group tree holding the members: each of them keeps running safely, and whatever lost its last
// reference is deleted once the walk is over. In a group of its own, and in one nested in another.
TEST_F(QdrTypedGroupTest, AMemberDroppingReferencesDuringAWalkRunsSafely) {
    using Actors = QdrTypedGroup<Actor>;
    // Everything but root is a raw pointer. A Ref in any of the other fields would keep objects
    // alive, and the deletion counts would no longer show what the walk itself holds.
    struct Tree {
        qdr::Ref<QdrBasic> root; // the only reference from outside
        Actors* group = nullptr;
        Group* outer = nullptr; // holds the group when nested
        Actor* members[3] = {};
    };
    struct Case {
        const char* name;
        std::function<void(Tree&)> action;
        std::vector<int> ran; // members that ran, in order
        int deletedByTheWalk;
    };
    // The expected runs follow from the slots. A plain remove of the middle member leaves 0, null,
    // 2, so 2 still runs; a splice leaves 0, 2 while the cursor goes on to index 2, so member 2 is
    // missed. When a last reference to the group is dropped instead, the array is untouched and
    // all three run.
    const Case cases[] = {
        {"removes itself", [](Tree& t) { t.group->remove(qdr::self(t.members[1])); }, {0, 1, 2}, 1},
        {"splices itself out", [](Tree& t) { t.group->remove(qdr::self(t.members[1]), true); }, {0, 1}, 1},
        {"removes the next member", [](Tree& t) { t.group->remove(qdr::self(t.members[2])); }, {0, 1}, 1},
        {"clears the member array",
         [](Tree& t) {
             // Empties the array directly, which does not update the group's length, so that is
             // set by hand. The array held the last references, hence three deletions, though the
             // middle member still finishes its step.
             t.group->get_members()->clear();
             t.group->length = 0;
         },
         {0, 1},
         3},
        {"destroys the group", [](Tree& t) { t.group->destroy(); }, {0, -1}, 3},
        {"drops the group's last reference",
         [](Tree& t) {
             // When nested, the outer group's slot holds the last reference to the inner group;
             // otherwise root does. Either way the group loses its owner in the middle of its own
             // walk.
             if (t.outer) {
                 t.outer->remove(qdr::self<QdrBasic>(t.group));
             } else {
                 t.root = nullptr;
             }
         },
         {0, 1, 2},
         3},
        {"drops the root's last reference", [](Tree& t) { t.root = nullptr; }, {0, 1, 2}, 3},
    };
    for (const Case& c : cases) {
        for (const bool nested : {false, true}) {
            // Seven actions, each nested and not, in update and in draw, make 28 runs. The text
            // built below names the failing one.
            for (const bool drawing : {false, true}) {
                const std::string what = std::string(c.name) + (nested ? ", nested" : "") +
                                         (drawing ? ", in draw" : ", in update");
                // Declared before the tree and the group, so it is destroyed after them and the
                // members' destructors still have a log to write to.
                Actor::Log log;
                Tree tree;
                qdr::Ref<Actors> group = qdr::make<Actors>();
                tree.group = group.get();
                for (int i = 0; i < 3; ++i) {
                    tree.members[i] = group->add(qdr::make<Actor>(&log, i)).get();
                }
                if (nested) {
                    qdr::Ref<Group> outer = qdr::make<Group>();
                    outer->add(group);
                    tree.outer = outer.get();
                    tree.root = outer;
                } else {
                    tree.root = group;
                }
                // Gives up the local reference, as the block above did with outer. If it stayed,
                // no action could drop a last reference and the cases about that would test
                // nothing.
                group = nullptr;
                std::function<void()>& hook = drawing ? tree.members[1]->onDraw : tree.members[1]->onUpdate;
                hook = [&tree, &c] { c.action(tree); };

                // A raw pointer on purpose: the action may clear tree.root during the call, and a
                // second Ref here would keep the tree alive and hide whether the walk does so
                // itself.
                QdrBasic* root = tree.root.get();
                if (drawing) {
                    root->draw();
                } else {
                    root->update(0.1);
                }
                EXPECT_EQ(log.ran, c.ran) << what;
                // Read right after the walk returns, so members it kept alive must have been
                // released by then.
                EXPECT_EQ(log.deleted, c.deletedByTheWalk) << what;
                // Releases what is left. The total must reach 3 in each case, neither less through
                // a leaked reference nor more through a second deletion.
                tree.root = nullptr;
                EXPECT_EQ(log.deleted, 3) << what;
            }
        }
    }
}

TEST_F(QdrTypedGroupTest, DestroyedGroupActsEmpty) {
    qdr::Ref<Group> group = qdr::make<Group>(3);
    qdr::Ref<QdrBasic> a = basic();
    group->add(a);
    group->destroy();
    EXPECT_FALSE(a->get_exists());
    EXPECT_EQ(group->get_members(), nullptr);
    EXPECT_EQ(group->length, 1); // kept, but nothing walks past the missing array
    qdr::Ref<QdrBasic> b = basic();
    // Add and insert hand back their argument as a full group does, although nothing is stored;
    // lookups and removals answer null, and the count is -1 as for an empty group.
    EXPECT_EQ(group->add(b), b);
    EXPECT_EQ(group->insert(0, b), b);
    EXPECT_EQ(group->remove(a), nullptr);
    EXPECT_EQ(group->replace(a, b), nullptr);
    EXPECT_EQ(group->recycle(), nullptr);
    EXPECT_EQ(group->countLiving(), -1);
    EXPECT_EQ(group->getRandom(), nullptr);
    // These calls have no result to check; they have to get through with a null member array, a
    // second destroy included.
    group->update(0.1);
    group->draw();
    group->kill();
    group->revive();
    group->sort([](std::int32_t, const qdr::Ref<QdrBasic>&, const qdr::Ref<QdrBasic>&) { return 0; });
    group->set_maxSize(1);
    group->destroy();
    QdrTypedGroupIterator<QdrBasic> it = group->iterator();
    EXPECT_FALSE(it.hasNext());
}

// The kind decides: a group resolves to itself, a sprite group to the group it holds, and null or
// a plain member to null. Callers can thus pass in any member and test the result.
TEST_F(QdrTypedGroupTest, ResolveGroupByKind) {
    qdr::Ref<Group> group = qdr::make<Group>();
    qdr::Ref<FakeSpriteGroup> spriteGroup = qdr::make<FakeSpriteGroup>();
    EXPECT_EQ(QdrTypedGroupBase::resolveGroup(nullptr), nullptr);
    EXPECT_EQ(QdrTypedGroupBase::resolveGroup(group.get()), group.get());
    EXPECT_EQ(QdrTypedGroupBase::resolveGroup(spriteGroup.get()), spriteGroup->group.get());
    qdr::Ref<QdrBasic> plain = basic();
    EXPECT_EQ(QdrTypedGroupBase::resolveGroup(plain.get()), nullptr);
}

TEST_F(QdrTypedGroupTest, StaticOverlapsReadsTheLengthOnce) {
    qdr::Ref<Group> group = qdr::make<Group>();
    group->add(basic());
    int calls = 0;
    bool answer = QdrTypedGroupBase::overlaps(
        [&](QdrBasic*, double x, double y, bool, QdrCamera*) {
            ++calls;
            EXPECT_DOUBLE_EQ(x, 1);
            EXPECT_DOUBLE_EQ(y, 2);
            // Each call appends a member and answers false. With the length read anew at each step
            // the loop would not end; read once, it asks the one original member and stops. Update
            // walks do the opposite and take in newcomers.
            group->add(qdr::make<QdrBasic>());
            return false;
        },
        group.get(), 1, 2, false, nullptr);
    EXPECT_FALSE(answer);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(QdrTypedGroupBase::overlaps(nullptr, nullptr, 0, 0, false, nullptr));
}

} // namespace
