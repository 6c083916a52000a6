/*
 * Checks how QdrCollisionTable sorts the two sides of a collision test into kinds, and when
 * separation is handed over to a tile map. A basic resolves to a Side holding a kind and the
 * pointers that go with it, either directly or through Members, which carries state from one
 * member to the next. Both ways must give the same answer. Separation follows a different rule
 * from resolving: a sprite group counts there as one object.
 */
#include "engine/QdrCollisionTable.h"

#include "engine/QdrG.h"
#include "engine/QdrSprite.h"
#include "engine/group/QdrTypedGroup.h"
#include "engine/group/QdrTypedSpriteGroup.h"
#include "engine/tile/QdrTilemap.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Kind = QdrCollisionTable::Kind;

class QdrCollisionTableTest : public ::testing::Test {
protected:
    void SetUp() override { QdrG::staticInit(); }
    void TearDown() override { QdrG::shutdown(); }
};

TEST_F(QdrCollisionTableTest, EachSideResolvesOnceToItsKind) {
    qdr::Ref<QdrBasic> plain = qdr::make<QdrBasic>();
    qdr::Ref<QdrObject> object = qdr::make<QdrObject>(0, 0, 10, 10);
    qdr::Ref<QdrTilemap> map = qdr::make<QdrTilemap>();
    qdr::Ref<QdrTypedGroup<QdrObject>> group = qdr::make<QdrTypedGroup<QdrObject>>();
    qdr::Ref<QdrTypedSpriteGroup<QdrSprite>> spriteGroup = qdr::make<QdrTypedSpriteGroup<QdrSprite>>();
    // One basic and the Side expected for it. The raw pointers stay valid because the references
    // above outlive the table.
    struct Case {
        std::string name;
        QdrBasic* basic;
        Kind kind;
        QdrObject* object;
        QdrTypedGroupBase* group;
    };
    // A tile map fills in the object pointer as well as its own, since it is an object too. A
    // sprite group instead gives the group inside it and no object, so its members are what gets
    // tested. Null and a plain basic take no part.
    const Case cases[] = {
        {"null", nullptr, Kind::None, nullptr, nullptr},
        {"plain basic", plain.get(), Kind::None, nullptr, nullptr},
        {"object", object.get(), Kind::Object, object.get(), nullptr},
        {"tile map", map.get(), Kind::Tilemap, map.get(), nullptr},
        {"group", group.get(), Kind::Group, nullptr, group.get()},
        {"sprite group: the group it holds", spriteGroup.get(), Kind::Group, nullptr,
         spriteGroup->group.get()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QdrCollisionTable::Side side = QdrCollisionTable::resolve(c.basic);
        EXPECT_EQ(side.kind, c.kind);
        EXPECT_EQ(side.object, c.object);
        EXPECT_EQ(side.group, c.group);
        // The tile map pointer is set for that kind alone, so it can be tested in place of the
        // kind.
        EXPECT_EQ(side.tilemap != nullptr, c.kind == Kind::Tilemap);
    }
}

// A group's members resolve one after another with the cast made once per run of one class: each member,
// whether its class repeats the last one's or not, resolves as it does on its own.
TEST_F(QdrCollisionTableTest, MembersResolveAsEachDoesOnItsOwn) {
    qdr::Ref<QdrBasic> plain = qdr::make<QdrBasic>();
    qdr::Ref<QdrBasic> plain2 = qdr::make<QdrBasic>();
    qdr::Ref<QdrObject> object = qdr::make<QdrObject>(0, 0, 10, 10);
    qdr::Ref<QdrObject> object2 = qdr::make<QdrObject>(5, 0, 10, 10);
    qdr::Ref<QdrSprite> sprite = qdr::make<QdrSprite>();
    qdr::Ref<QdrTilemap> map = qdr::make<QdrTilemap>();
    qdr::Ref<QdrTypedGroup<QdrObject>> group = qdr::make<QdrTypedGroup<QdrObject>>();
    qdr::Ref<QdrTypedSpriteGroup<QdrSprite>> spriteGroup = qdr::make<QdrTypedSpriteGroup<QdrSprite>>();
    // The order matters: it has repeats of one class, switches between classes, and a null between
    // two objects. Each change is a chance for the result of an earlier cast to be applied to a
    // member of another class.
    const std::vector<QdrBasic*> runs = {
        object.get(), object2.get(), plain.get(),  plain2.get(), object.get(),  sprite.get(),
        object.get(), nullptr,       object.get(), group.get(),  object2.get(), map.get(),
        plain.get(),  sprite.get(),  sprite.get(), plain.get(),  object.get(),  spriteGroup.get(),
        sprite.get(), map.get(),     map.get(),
    };
    // One instance serves the whole loop, because the remembered class lives in it; a new one for
    // each member would never reuse a cast.
    QdrCollisionTable::Members members;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE("member " + std::to_string(i));
        const QdrCollisionTable::Side alone = QdrCollisionTable::resolve(runs[i]);
        const QdrCollisionTable::Side side = members.resolve(runs[i]);
        EXPECT_EQ(side.kind, alone.kind);
        EXPECT_EQ(side.object, alone.object);
        EXPECT_EQ(side.tilemap, alone.tilemap);
        EXPECT_EQ(side.group, alone.group);
    }
    // The sides themselves, for the kinds the run mixes.
    QdrCollisionTable::Members again;
    EXPECT_EQ(again.resolve(plain.get()).kind, Kind::None);
    EXPECT_EQ(again.resolve(sprite.get()).object, sprite.get());
    // Follows a sprite directly, so a pointer left over from that member would show up here as a
    // non-null object.
    EXPECT_EQ(again.resolve(plain2.get()).object, nullptr);
    EXPECT_EQ(again.resolve(map.get()).kind, Kind::Tilemap);
    EXPECT_EQ(again.resolve(object.get()).kind, Kind::Object);
}

// Separation sees a sprite group as the object it is, not as its members: a tile map takes it over whole.
TEST_F(QdrCollisionTableTest, ASpriteGroupSeparatesAsOneObject) {
    qdr::Ref<QdrTypedSpriteGroup<QdrSprite>> spriteGroup = qdr::make<QdrTypedSpriteGroup<QdrSprite>>();
    qdr::Ref<QdrObject> object = qdr::make<QdrObject>(0, 0, 10, 10);
    qdr::Ref<QdrTilemap> map = qdr::make<QdrTilemap>();
    // Always reports no overlap, so a false inside the optional below is this answer passed back
    // through the tile map.
    auto never = [](QdrObject&, QdrObject&) { return false; };
    // An empty optional means no tile map is involved and the caller has to separate the pair
    // itself. That differs from an optional holding false, which means a tile map took the pair
    // over and found no contact. The map may be on either side.
    EXPECT_EQ(QdrCollisionTable::handOff(*spriteGroup, *object, never), std::nullopt);
    EXPECT_EQ(QdrCollisionTable::handOff(*object, *object, never), std::nullopt);
    EXPECT_EQ(QdrCollisionTable::handOff(*spriteGroup, *map, never), std::optional<bool>(false));
    EXPECT_EQ(QdrCollisionTable::handOff(*map, *object, never), std::optional<bool>(false));
}

} // namespace
