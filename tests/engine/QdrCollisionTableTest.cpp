#include "engine/QdrCollisionTable.h"

#include "engine/QdrG.h"
#include "engine/QdrSprite.h"
#include "engine/group/QdrTypedGroup.h"
#include "engine/group/QdrTypedSpriteGroup.h"
#include "engine/tile/QdrTilemap.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using Kind = QdrCollisionTable::Kind;

class QdrCollisionTableTest : public ::testing::Test {
protected:
    void SetUp() override { QdrG::staticInit(); }
    void TearDown() override { QdrG::shutdown(); }
};

TEST_F(QdrCollisionTableTest, EachSideResolvesOnceToItsKind) {
    Ref<QdrBasic> plain = qdr::make<QdrBasic>();
    Ref<QdrObject> object = qdr::make<QdrObject>(0, 0, 10, 10);
    Ref<QdrTilemap> map = qdr::make<QdrTilemap>();
    Ref<QdrTypedGroup<QdrObject>> group = qdr::make<QdrTypedGroup<QdrObject>>();
    Ref<QdrTypedSpriteGroup<QdrSprite>> spriteGroup = qdr::make<QdrTypedSpriteGroup<QdrSprite>>();
    struct Case {
        std::string name;
        QdrBasic* basic;
        Kind kind;
        QdrObject* object;
        QdrTypedGroupBase* group;
    };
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
        EXPECT_EQ(side.tilemap != nullptr, c.kind == Kind::Tilemap);
    }
}

// Separation sees a sprite group as the object it is, not as its members: a tile map takes it over whole.
TEST_F(QdrCollisionTableTest, ASpriteGroupSeparatesAsOneObject) {
    Ref<QdrTypedSpriteGroup<QdrSprite>> spriteGroup = qdr::make<QdrTypedSpriteGroup<QdrSprite>>();
    Ref<QdrObject> object = qdr::make<QdrObject>(0, 0, 10, 10);
    Ref<QdrTilemap> map = qdr::make<QdrTilemap>();
    auto never = [](QdrObject&, QdrObject&) { return false; };
    EXPECT_EQ(QdrCollisionTable::handOff(*spriteGroup, *object, never), std::nullopt);
    EXPECT_EQ(QdrCollisionTable::handOff(*object, *object, never), std::nullopt);
    EXPECT_EQ(QdrCollisionTable::handOff(*spriteGroup, *map, never), std::optional<bool>(false));
    EXPECT_EQ(QdrCollisionTable::handOff(*map, *object, never), std::optional<bool>(false));
}

} // namespace
