// Cell reads and writes, tile filters and their error texts, and the map's overlap tests.
#include "engine/QdrSprite.h"
#include "engine/group/QdrTypedGroup.h"
#include "engine/util/QdrError.h"
#include "tests/engine/tile/TilemapFixture.h"

namespace {

using QdrTilemapQueriesTest = TilemapFixture;

// Records what the base asks of the drawable map after a cell change.
class SpyTilemap : public QdrTilemap {
public:
    // Notes the call and then passes it on, so the map behaves as usual. The argument is the tile
    // that was set, not the cell it was set in.
    void updateTile(std::int32_t index) override {
        updated.push_back(index);
        QdrTilemap::updateTile(index);
    }
    void setDirty(bool dirty) override {
        // Counts every call, whichever value is passed.
        ++dirtied;
        QdrTilemap::setDirty(dirty);
    }
    std::vector<std::int32_t> updated;
    int dirtied = 0;
};

// A sprite subclass with a class of its own.
class SubSprite : public QdrSprite {
public:
    // Without its own class record the subclass would report QdrSprite, and the filter test at the
    // end could not tell the two apart.
    const QdrClass* get_qdrClass() const override {
        return &QdrClass::define<SubSprite>("tests.tile.SubSprite");
    }
};

TEST_F(QdrTilemapQueriesTest, CellsReadByPositionAndIndexWithoutGridChecks) {
    qdr::Ref<QdrTilemap> map = mapOf({{1, 2, 3, 0}, {3, 1, 1, 2}});
    EXPECT_EQ(map->getTile(4, 0), 3); // column 4 of a 4-wide map is column 0 of the next row
    EXPECT_EQ(map->getTile(1, 1), 1);
    // Row 5 gives index 20 in data of 8 cells; reads past the end answer 0, the empty tile.
    EXPECT_EQ(map->getTile(0, 5), 0);
    EXPECT_EQ(map->getTileByIndex(99), 0);
    EXPECT_EQ(map->getTileInstances(1), (std::optional<std::vector<std::int32_t>>{{0, 5, 6}}));
    // A tile found nowhere gives nullopt, not an empty list, so callers must test before they use
    // it.
    EXPECT_EQ(map->getTileInstances(9), std::nullopt);
    EXPECT_EQ(map->getTileCollisions(1), QdrObject::ANY);
    EXPECT_EQ(map->getTileCollisions(0), QdrObject::NONE);
    EXPECT_EQ(map->getTileCollisions(42), QdrObject::NONE); // no tile object
    // The simple form reduces each cell to 1 where its tile collides and 0 where it does not, so 2
    // and 3 both become 1.
    EXPECT_EQ(map->getData(true), (std::vector<std::int32_t>{1, 1, 1, 0, 1, 1, 1, 1}));

    // The plain form returns a reference, so a write goes straight into the map and skips the tile
    // updates setTile would make.
    map->getData()[3] = 2; // the live data
    EXPECT_EQ(map->getTile(3, 0), 2);
}

TEST_F(QdrTilemapQueriesTest, SetTileRefusesCellsPastTheGrid) {
    qdr::Ref<QdrTilemap> map = mapOf({{1, 2}, {3, 0}});
    // Column 2 of row 0 would be index 2, a real cell in the next row. Writes check the grid,
    // unlike the reads above, which let such a column run on.
    EXPECT_FALSE(map->setTile(2, 0, 1));
    EXPECT_FALSE(map->setTile(0, 2, 1));
    EXPECT_FALSE(map->setTile(-1, 0, 1));
    EXPECT_FALSE(map->setTileByIndex(4, 1));
    EXPECT_FALSE(map->setTileByIndex(-1, 1));
    EXPECT_EQ(map->getData(), (std::vector<std::int32_t>{1, 2, 3, 0}));
    // Tile 9 need not have a tile object: the value is not checked against the sheet, and the last
    // argument leaves the graphics alone.
    EXPECT_TRUE(map->setTile(1, 1, 9, false)); // stored as given
    EXPECT_EQ(map->getTile(1, 1), 9);
}

TEST_F(QdrTilemapQueriesTest, ChangedCellsTellTheDrawableMap) {
    qdr::Ref<SpyTilemap> off = qdr::make<SpyTilemap>();
    off->loadMapFrom2DArray({{0, 0}, {0, 0}}, sheet(4), 16, 16);
    // Loading makes calls of its own, so the records are emptied to leave only those of the change
    // below.
    off->updated.clear();
    off->dirtied = 0;
    EXPECT_TRUE(off->setTileByIndex(1, 3));
    EXPECT_EQ(off->dirtied, 1);
    // The one entry is tile 3, the new value, although the cell changed is 1.
    EXPECT_EQ(off->updated, (std::vector<std::int32_t>{3}));

    qdr::Ref<SpyTilemap> autoMap = qdr::make<SpyTilemap>();
    autoMap->loadMapFrom2DArray({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, sheet(16), 16, 16,
                                QdrTilemapAutoTiling::AUTO);
    autoMap->updated.clear();
    EXPECT_TRUE(autoMap->setTileByIndex(4, 1));
    // Nine cells row by row: only the middle one is a wall, closed on no side.
    EXPECT_EQ(autoMap->updated, (std::vector<std::int32_t>{0, 0, 0, 0, 1, 0, 0, 0, 0}));
    autoMap->updated.clear();
    EXPECT_TRUE(autoMap->setTileByIndex(0, 1));
    // A corner re-tiles the 2 x 2 block that exists: the corner is closed by the up and left edges.
    EXPECT_EQ(autoMap->updated, (std::vector<std::int32_t>{10, 0, 0, 1}));
}

TEST_F(QdrTilemapQueriesTest, FiltersCoverARangeAndReportOverflow) {
    qdr::Ref<QdrTilemap> map = mapOf({{1}}, 5);
    ASSERT_EQ(map->get_tileObjects().size(), 5u);
    const QdrClass* sprite = QdrClass::of<QdrSprite>();
    // A range of 2 from tile 3 covers tiles 3 and 4, the last of the five.
    map->addTileFilter(3, sprite, QdrObject::LEFT, nullptr, nullptr, 2);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(map->get_tileObjects()[i]->filters.has_value(), i >= 3) << i;
    }
    EXPECT_EQ((*map->get_tileObjects()[4]->filters)["quadrillo.QdrSprite"]->collisions, QdrObject::LEFT);
    // Each tile gets a filter object of its own, so changing one tile's filter cannot alter its
    // neighbour's.
    EXPECT_NE((*map->get_tileObjects()[3]->filters)["quadrillo.QdrSprite"],
              (*map->get_tileObjects()[4]->filters)["quadrillo.QdrSprite"]);

    // The reported index is the tile plus the range, 3 + 3 = 6, against 5 tile objects. Adding and
    // removing have separate texts, and each is compared character by character.
    const std::pair<bool, const char*> errors[] = {
        {true,
         "Index 6 exeeds the maximum tile index of 5. Please verify the Tile (3) and Range (3) parameters."},
        {false,
         "Index 6 exceeds the maximum tile index of 5. Please verify the Tile (3) and Range (3) parameters."},
    };
    for (const auto& [adding, message] : errors) {
        try {
            adding ? map->addTileFilter(3, sprite, QdrObject::ANY, nullptr, nullptr, 3)
                   : map->removeTileFilter(3, sprite, 3);
            ADD_FAILURE() << "no error";
        } catch (const QdrError& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
    // The range is checked before anything is written: the failed add named tile 4 too, yet its
    // filter still says LEFT.
    EXPECT_EQ((*map->get_tileObjects()[4]->filters)["quadrillo.QdrSprite"]->collisions, QdrObject::LEFT);

    for (std::int32_t range : {0, -2}) { // counts as 1
        map->addTileFilter(1, nullptr, QdrObject::UP, nullptr, nullptr, range);
        // An add without a class files the filter under QdrObject, the name a later lookup has to
        // use.
        EXPECT_TRUE(map->get_tileObjects()[1]->filters->contains("quadrillo.QdrObject"));
        EXPECT_FALSE(map->get_tileObjects()[2]->filters.has_value());
    }
    map->removeTileFilter(3, sprite, 2);
    // Removing the last filter leaves an empty map in place, which is not the same as never having
    // had one.
    EXPECT_TRUE(map->get_tileObjects()[3]->filters->empty());
    map->removeTileFilter(1, nullptr); // no class: nothing to remove
    EXPECT_TRUE(map->get_tileObjects()[1]->filters->contains("quadrillo.QdrObject"));
}

TEST_F(QdrTilemapQueriesTest, PointTestsUseTheWorldAndTheCameraScroll) {
    qdr::Ref<QdrTilemap> map = mapOf({{0, 1}, {0, 0}});
    // The only wall covers x 16 to 32 and y 0 to 16.
    qdr::Ref<QdrPoint> p = QdrPoint::get(20, 4);
    EXPECT_TRUE(map->overlapsPoint(*p));
    p->set(4, 4);
    EXPECT_FALSE(map->overlapsPoint(*p));
    p->set(-4, 4); // off the map, though the index lookup truncates to column 0
    EXPECT_FALSE(map->tileAtPointAllowsCollisions(*p));
    p->set(40, 4); // past the right edge: not the next row's cell
    EXPECT_FALSE(map->tileAtPointAllowsCollisions(*p));

    camera->scroll->set(100, 0);
    p->set(120, 4);
    EXPECT_TRUE(map->overlapsPoint(*p, true)); // the scroll is taken off: (20, 4)
    // The point passed in is changed in place, so it has to be set again before the next call.
    EXPECT_DOUBLE_EQ(p->get_x(), 20);
    p->set(120, 4);
    camera->scroll->set(-100, 0);
    // Taking off a scroll of -100 adds 100, so 120 becomes 220.
    EXPECT_FALSE(map->overlapsPoint(*p, true)); // 220: off the map
    qdr::Ref<QdrPoint> weak = QdrPoint::weak(20, 4);
    camera->scroll->set(0, 0);
    EXPECT_TRUE(map->overlapsPoint(*weak, true));
    EXPECT_FALSE(weak->get_weak()); // back in its pool, once
}

TEST_F(QdrTilemapQueriesTest, OverlapTestsWalkGroupsAndStopAtTheFirstHit) {
    qdr::Ref<QdrTilemap> map = mapOf({{0, 1}, {0, 0}});
    qdr::Ref<QdrSprite> inside = qdr::make<QdrSprite>(18, 2);
    inside->setSize(4, 4);
    qdr::Ref<QdrSprite> outside = qdr::make<QdrSprite>(2, 2);
    outside->setSize(4, 4);
    EXPECT_TRUE(map->overlaps(inside.get()));
    EXPECT_FALSE(map->overlaps(outside.get()));
    // Shifting the map by -16 moves the wall onto x 0 to 16, where the 4 x 4 sprite at (2, 2)
    // lies.
    EXPECT_TRUE(map->overlapsAt(-16, 0, outside.get())); // the map as if it stood 16 to the left
    // The question must give the same answer when the sprite is asked about the map.
    EXPECT_TRUE(inside->overlaps(map.get()));

    auto group = qdr::make<QdrTypedGroup<QdrBasic>>();
    // The group starts with only the sprite that misses. The later hit can then come only from the
    // second member, which shows that the search goes past the first.
    group->add(outside);
    EXPECT_FALSE(map->overlaps(group.get()));
    group->add(inside);
    EXPECT_TRUE(map->overlaps(group.get()));
    EXPECT_TRUE(map->overlapsAt(0, 0, group.get()));
    // A plain QdrBasic has no position or size to compare, so both tests answer false instead of
    // treating it as an object.
    qdr::Ref<QdrBasic> plain = qdr::make<QdrBasic>();
    EXPECT_FALSE(map->overlaps(plain.get()));
    EXPECT_FALSE(map->overlapsAt(0, 0, plain.get()));
}

TEST_F(QdrTilemapQueriesTest, AFilterForAClassSkipsItsSubclasses) {
    qdr::Ref<QdrTilemap> map = mapOf({{2}});
    // Collisions are switched off for the whole map first, so an overlap found below can come only
    // from the filter.
    map->set_allowCollisions(QdrObject::NONE);
    map->addTileFilter(2, QdrClass::of<QdrSprite>(), QdrObject::ANY);
    qdr::Ref<QdrSprite> sprite = qdr::make<QdrSprite>(2, 2);
    sprite->setSize(4, 4);
    qdr::Ref<SubSprite> sub = qdr::make<SubSprite>();
    sub->setPosition(2, 2);
    sub->setSize(4, 4);
    qdr::Ref<QdrObject> object = qdr::make<QdrObject>(2, 2, 4, 4);
    EXPECT_TRUE(map->overlaps(sprite.get()));
    EXPECT_FALSE(map->overlaps(object.get()));
    // The filter is looked up by the object's exact class. Neither the parent class nor a subclass
    // of QdrSprite matches, so a subclass needs a filter of its own.
    EXPECT_FALSE(map->overlaps(sub.get()));
    // Adding a filter leaves the tile's general setting as it was.
    EXPECT_EQ(map->get_tileObjects()[2]->get_allowCollisions(), QdrObject::NONE);
}

} // namespace
