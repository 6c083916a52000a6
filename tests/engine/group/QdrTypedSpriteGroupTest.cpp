/*
 * Exercises a sprite that stands for a group of sprites: it holds an inner group for membership
 * and passes changes of its own values on to the members. Position and angle travel as
 * differences, alpha as a ratio, and flags, colour and the points as plain copies. Adding a sprite
 * shifts it by the group's place and removing it shifts it back, so a member's coordinates are
 * world coordinates while it belongs. The last tests cover the group's end, where setters and
 * points that are still held must reach nobody.
 */
#include "engine/group/QdrTypedSpriteGroup.h"

#include "core/QdrClass.h"
#include "engine/QdrCamera.h"
#include "engine/QdrG.h"
#include "engine/QdrSprite.h"
#include "engine/math/QdrPoint.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using SpriteGroup = QdrTypedSpriteGroup<QdrSprite>;

class QdrTypedSpriteGroupTest : public ::testing::Test {
protected:
    void SetUp() override { QdrG::staticInit(); }
    void TearDown() override { QdrG::shutdown(); }
    // The sizes are set through the qualified QdrObject setters, which bypasses any override in
    // the sprite class, so the box has exactly the given numbers without a graphic being loaded.
    static qdr::Ref<QdrSprite> sprite(double x = 0, double y = 0, double w = 0, double h = 0) {
        qdr::Ref<QdrSprite> s = qdr::make<QdrSprite>(x, y);
        s->QdrObject::set_width(w);
        s->QdrObject::set_height(h);
        return s;
    }
};

TEST_F(QdrTypedSpriteGroupTest, ConstructionKindAndRegistration) {
    qdr::Ref<SpriteGroup> g = qdr::make<SpriteGroup>(10, 20, 3);
    EXPECT_EQ(g->quadrilloType, QdrBasic::TYPE_SPRITEGROUP);
    EXPECT_EQ(g->get_x(), 10);
    EXPECT_EQ(g->get_y(), 20);
    EXPECT_EQ(g->get_maxSize(), 3);
    EXPECT_EQ(g->get_length(), 0);
    ASSERT_NE(g->get_members(), nullptr);
    EXPECT_EQ(g->get_members(), g->group->get_members()) << "the very array of the group";
    EXPECT_EQ(QdrTypedGroupBase::resolveGroup(g.get()), g->group.get());
    EXPECT_EQ(g->scale->get_x(), 1);
    EXPECT_EQ(g->scrollFactor->get_y(), 1);
    const QdrClass* cls = QdrClass::find("quadrillo.group.QdrTypedSpriteGroup");
    ASSERT_NE(cls, nullptr);
    // Creation by registered name passes no arguments, so the group must be constructible from
    // defaults alone.
    EXPECT_TRUE(qdr::refCast<SpriteGroup>(cls->createInstance()));
}

TEST_F(QdrTypedSpriteGroupTest, AddAppliesTheOffsetAndRemoveTakesItBack) {
    qdr::Ref<SpriteGroup> g = qdr::make<SpriteGroup>(10, 20);
    // Set before the add, to show what a joining sprite takes over. Position is added, 5 + 10 = 15
    // and 5 + 20 = 25; the scroll factor is copied.
    g->set_alpha(0.5);
    g->scrollFactor->set(0.25, 0.75);
    qdr::Ref<QdrSprite> s = sprite(5, 5);
    EXPECT_EQ(g->add(s), s);
    EXPECT_EQ(s->get_x(), 15);
    EXPECT_EQ(s->get_y(), 25);
    EXPECT_EQ(s->get_alpha(), 0.5);
    EXPECT_EQ(s->scrollFactor->get_x(), 0.25);
    EXPECT_EQ(s->scrollFactor->get_y(), 0.75);
    EXPECT_EQ(g->get_length(), 1);

    // Takes back the position alone, 15 - 10 = 5. Alpha and scroll factor are left as they are, so
    // adding and removing a sprite is not a full round trip.
    EXPECT_EQ(g->remove(s), s);
    EXPECT_EQ(s->get_x(), 5);
    EXPECT_EQ(s->get_y(), 5);
    EXPECT_EQ(s->get_alpha(), 0.5) << "alpha stays as add made it";
    EXPECT_EQ(s->scrollFactor->get_x(), 0.25);

    qdr::Ref<QdrSprite> stranger = sprite(1, 2);
    EXPECT_EQ(g->remove(stranger), nullptr);
    EXPECT_EQ(stranger->get_x(), 1) << "a sprite that is not a member is not moved";
    EXPECT_EQ(g->add(nullptr), nullptr);
}

TEST_F(QdrTypedSpriteGroupTest, OwnCamerasReachMembersAndRemoveClearsThem) {
    qdr::Ref<SpriteGroup> g = qdr::make<SpriteGroup>();
    QdrCameraList own = std::make_shared<std::vector<qdr::Ref<QdrCamera>>>();
    qdr::Ref<QdrSprite> first = sprite();
    g->add(first);
    g->set_cameras(own);
    // Compares shared pointers, so the member must hold the same list, not an equal copy.
    EXPECT_EQ(first->get_cameras(), own) << "a new list is passed on";
    qdr::Ref<QdrSprite> later = sprite();
    g->add(later);
    EXPECT_EQ(later->get_cameras(), own) << "members join with the group's own list";
    g->remove(later);
    EXPECT_EQ(later->get_cameras(), QdrCamera::defaultCameras());
}

TEST_F(QdrTypedSpriteGroupTest, PositionAndAngleArePassedOnAsDeltas) {
    qdr::Ref<SpriteGroup> g = qdr::make<SpriteGroup>();
    qdr::Ref<QdrSprite> a = sprite(1, 2);
    qdr::Ref<QdrSprite> dead = sprite(3, 4);
    g->add(a);
    g->add(dead);
    // Marks one member as not existing, which separates the two ways of moving a group: set_x
    // reaches it, setPosition does not.
    dead->set_exists(false);

    g->set_x(0);
    EXPECT_EQ(a->get_x(), 1) << "an unchanged x moves nothing";
    g->set_x(10);
    g->set_angle(30);
    EXPECT_EQ(a->get_x(), 11);
    EXPECT_EQ(dead->get_x(), 13) << "a plain change of x moves every member";
    EXPECT_EQ(a->get_angle(), 30);
    // Passed on as 45 - 30 = 15 and added to the member's 30. Handing over the full 45 would give
    // 75.
    g->set_angle(45);
    EXPECT_EQ(a->get_angle(), 45);

    // The differences are 110 - 10 = 100 and 52 - 0 = 52, which take the member from 11, 2 to 111,
    // 54. If the setters passed the change on as well, x would end at 211.
    g->setPosition(110, 52);
    EXPECT_EQ(g->get_x(), 110);
    EXPECT_EQ(g->get_y(), 52);
    EXPECT_EQ(a->get_x(), 111) << "moved once by the change";
    EXPECT_EQ(a->get_y(), 54);
    EXPECT_EQ(dead->get_x(), 13) << "setPosition moves only existing members";
    EXPECT_EQ(dead->get_y(), 4);

    g->set_exists(false);
    EXPECT_FALSE(a->get_exists());
    g->set_x(0);
    EXPECT_EQ(g->get_x(), 0);
    EXPECT_EQ(a->get_x(), 111) << "a group that does not exist stores x without moving members";
}

TEST_F(QdrTypedSpriteGroupTest, AlphaScalesMembersByTheRatio) {
    qdr::Ref<SpriteGroup> g = qdr::make<SpriteGroup>();
    qdr::Ref<QdrSprite> a = sprite();
    qdr::Ref<QdrSprite> b = sprite();
    g->add(a);
    g->add(b);
    b->set_alpha(0.4);
    // The factor is new over old, 0.5 / 1, so 0.4 becomes 0.2 and the members keep their relation
    // to each other. Going back to 1 doubles them.
    g->set_alpha(0.5);
    EXPECT_DOUBLE_EQ(a->get_alpha(), 0.5);
    EXPECT_DOUBLE_EQ(b->get_alpha(), 0.2);
    g->set_alpha(1);
    EXPECT_DOUBLE_EQ(a->get_alpha(), 1) << "doubled";
    EXPECT_DOUBLE_EQ(b->get_alpha(), 0.4);
    g->set_alpha(3);
    EXPECT_EQ(g->get_alpha(), 1) << "stored clamped";
    // At 0 the members' own values are lost, and there is no ratio from 0 to 0.7, so they cannot
    // be brought back through the group.
    g->set_alpha(0);
    g->set_alpha(0.7);
    EXPECT_EQ(a->get_alpha(), 0) << "from 0 every member stays at 0";
    EXPECT_EQ(b->get_alpha(), 0);
}

TEST_F(QdrTypedSpriteGroupTest, ValuesArePassedOnAsTheyAre) {
    qdr::Ref<SpriteGroup> g = qdr::make<SpriteGroup>();
    qdr::Ref<QdrSprite> a = sprite();
    g->add(a);
    g->set_facing(QdrObject::LEFT);
    g->set_flipX(true);
    g->set_flipY(true);
    g->set_moves(false);
    g->set_immovable(true);
    g->set_solid(false);
    g->set_color(0x336699);
    g->set_blend(platform::BlendMode::ADD);
    g->set_pixelPerfectRender(true);
    g->set_visible(false);
    g->set_active(false);
    EXPECT_EQ(a->get_facing(), QdrObject::LEFT);
    EXPECT_TRUE(a->get_flipX());
    EXPECT_TRUE(a->get_flipY());
    EXPECT_FALSE(a->get_moves());
    EXPECT_TRUE(a->get_immovable());
    EXPECT_FALSE(a->get_solid());
    EXPECT_EQ(a->get_color(), 0x336699);
    EXPECT_EQ(a->get_blend(), platform::BlendMode::ADD);
    EXPECT_EQ(a->get_pixelPerfectRender(), true);
    EXPECT_FALSE(a->get_visible());
    EXPECT_FALSE(a->get_active());
    EXPECT_EQ(g->get_color(), 0x336699);
    EXPECT_FALSE(g->useColorTransform) << "the group's own colour transform is not rebuilt";

    // Each point reports its changes to the group, whether both coordinates are set or one, and
    // the group then hands the point to its members.
    g->scale->set(2, 3);
    g->offset->set_x(4);
    g->origin->set(5, 6);
    g->scrollFactor->set_y(0.5);
    EXPECT_EQ(a->scale->get_x(), 2) << "the whole point is copied, not multiplied";
    EXPECT_EQ(a->scale->get_y(), 3);
    EXPECT_EQ(a->offset->get_x(), 4);
    EXPECT_EQ(a->origin->get_y(), 6);
    EXPECT_EQ(a->scrollFactor->get_y(), 0.5);
    // Setting the same values again must leave the member at 2; a multiplied scale would have
    // become 4.
    g->scale->set(2, 3);
    EXPECT_EQ(a->scale->get_x(), 2);

    g->set_width(500);
    g->set_height(500);
    EXPECT_EQ(g->get_width(), 0) << "a sprite group has no size of its own";
}

TEST_F(QdrTypedSpriteGroupTest, KillAndReviveReachEveryMember) {
    qdr::Ref<SpriteGroup> g = qdr::make<SpriteGroup>();
    qdr::Ref<QdrSprite> a = sprite();
    qdr::Ref<QdrSprite> b = sprite();
    g->add(a);
    g->add(b);
    g->kill();
    for (const qdr::Ref<QdrSprite>& s : {a, b}) {
        EXPECT_FALSE(s->get_alive());
        EXPECT_FALSE(s->get_exists());
    }
    g->revive();
    for (const qdr::Ref<QdrSprite>& s : {a, b}) {
        EXPECT_TRUE(s->get_alive());
        EXPECT_TRUE(s->get_exists());
    }
}

TEST_F(QdrTypedSpriteGroupTest, SizeIsTheSpanOfTheMembers) {
    qdr::Ref<SpriteGroup> g = qdr::make<SpriteGroup>();
    EXPECT_EQ(g->get_width(), 0);
    EXPECT_EQ(g->get_height(), 0);
    qdr::Ref<QdrSprite> a = sprite(10, 0, 20, 8);
    qdr::Ref<QdrSprite> b = sprite(50, 30, 5, 2);
    g->add(a);
    g->add(b);
    // A member that does not exist still counts: x spans 10 to 50 + 5 = 55, which is 45, and y
    // spans 0 to 30 + 2 = 32.
    b->set_exists(false);
    EXPECT_EQ(g->get_width(), 45) << "members are measured whether or not they exist";
    EXPECT_EQ(g->get_height(), 32);
    g->remove(a);
    g->remove(b);
    EXPECT_EQ(g->get_length(), 2) << "the slots stay, empty";
    EXPECT_EQ(g->get_width(), 0) << "no member to measure is 0 wide, not minus infinity";
    EXPECT_EQ(g->get_height(), 0);
}

TEST_F(QdrTypedSpriteGroupTest, ResetPutsEveryMemberAtThePoint) {
    qdr::Ref<SpriteGroup> g = qdr::make<SpriteGroup>(5, 5);
    qdr::Ref<QdrSprite> a = sprite(1, 1);
    qdr::Ref<QdrSprite> b = sprite(9, 3);
    g->add(a);
    g->add(b);
    g->kill();
    // Unlike a move, this gives up the members' relative places: they stood at 6, 6 and 14, 8
    // after joining, and both end at 40, 60. The kill before it shows that reset also revives
    // them.
    g->reset(40, 60);
    EXPECT_TRUE(g->get_exists());
    for (const qdr::Ref<QdrSprite>& s : {a, b}) {
        EXPECT_EQ(s->get_x(), 40);
        EXPECT_EQ(s->get_y(), 60);
        EXPECT_TRUE(s->get_exists());
    }
    EXPECT_EQ(g->get_x(), 40);
}

TEST_F(QdrTypedSpriteGroupTest, UpdateMovesTheGroupAndItsMembers) {
    qdr::Ref<SpriteGroup> g = qdr::make<SpriteGroup>();
    qdr::Ref<QdrSprite> a = sprite();
    g->add(a);
    a->velocity->set(0, 60);
    g->velocity->set(120, 0);
    // In half a second the group moves 120 * 0.5 = 60 in x and the member 60 * 0.5 = 30 in y by
    // itself. The group's motion must reach the member once; passed on twice it would give 120.
    g->update(0.5);
    EXPECT_EQ(g->get_x(), 60);
    EXPECT_EQ(a->get_x(), 60) << "the group's motion reaches the member through the setter";
    EXPECT_EQ(a->get_y(), 30) << "the member ran its own step";
}

TEST_F(QdrTypedSpriteGroupTest, PointTestsAskShownMembersUntilOneHits) {
    qdr::Ref<SpriteGroup> g = qdr::make<SpriteGroup>();
    qdr::Ref<QdrSprite> hidden = sprite(0, 0, 10, 10);
    qdr::Ref<QdrSprite> shown = sprite(20, 0, 10, 10);
    g->add(hidden);
    g->add(shown);
    // The hidden sprite does cover 5, 5, so the first test fails because of visibility and not
    // because of the place.
    hidden->set_visible(false);
    EXPECT_FALSE(g->overlapsPoint(*QdrPoint::get(5, 5)));
    EXPECT_TRUE(g->overlapsPoint(*QdrPoint::get(25, 5)));
    qdr::Ref<QdrPoint> weak = QdrPoint::weak(25, 5);
    EXPECT_TRUE(g->overlapsPoint(*weak));
    // Misses the shown sprite, so the walk runs to its end with the same point instead of stopping
    // at a hit.
    EXPECT_FALSE(g->overlapsPoint(*QdrPoint::weak(100, 100))) << "a weak point is safe across members";
}

TEST_F(QdrTypedSpriteGroupTest, CloneCopiesMembersAtTheGroupsPlace) {
    qdr::Ref<SpriteGroup> g = qdr::make<SpriteGroup>(10, 0, 4);
    g->add(sprite(1, 0));
    g->add(sprite(2, 0));
    // Leaves a null in slot 0 and a length of 2. The clone is filled by adding the remaining
    // member, so it has no hole and a length of 1.
    g->remove((*g->get_members())[0]);
    qdr::Ref<SpriteGroup> copy = qdr::refCast<SpriteGroup>(g->clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->get_x(), 10);
    EXPECT_EQ(copy->get_maxSize(), 4);
    EXPECT_EQ(copy->get_length(), 1) << "only the non-null member is cloned";
}

TEST_F(QdrTypedSpriteGroupTest, DestroyedGroupPassesNothingOn) {
    qdr::Ref<SpriteGroup> g = qdr::make<SpriteGroup>();
    qdr::Ref<QdrSprite> a = sprite(1, 1);
    g->add(a);
    // Keeps one of the group's points alive past destroy, so that the later set can show its
    // change no longer gets to the member or to the group.
    qdr::Ref<QdrPoint> keptScale = g->scale;
    g->destroy();
    EXPECT_EQ(g->group, nullptr);
    EXPECT_EQ(g->get_members(), nullptr);
    EXPECT_EQ(g->get_length(), 0);
    g->set_x(50);
    g->set_visible(false);
    g->kill();
    g->update(1);
    g->draw();
    keptScale->set(9, 9);
    qdr::Ref<QdrSprite> late = sprite(2, 2);
    EXPECT_EQ(g->add(late), late);
    EXPECT_EQ(late->get_x(), 2) << "nothing joins a destroyed group";
    EXPECT_EQ(a->get_x(), 1);
    EXPECT_TRUE(a->get_visible());
    EXPECT_FALSE(g->isOnScreen());
    g->destroy();
}

TEST_F(QdrTypedSpriteGroupTest, ReleasedGroupLeavesItsPointsHarmless) {
    qdr::Ref<QdrPoint> kept;
    {
        qdr::Ref<SpriteGroup> g = qdr::make<SpriteGroup>();
        g->add(sprite());
        // The group is released at the end of this block without a call to destroy, so this covers
        // the other way a group can end while someone still holds its point.
        kept = g->offset;
    }
    kept->set(3, 4); // its callback went with the group
    EXPECT_EQ(kept->get_x(), 3);
}

} // namespace
