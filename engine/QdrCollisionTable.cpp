#include "engine/QdrCollisionTable.h"

#include "engine/IQdrTilemapCollision.h"
#include "engine/QdrBasic.h"
#include "engine/QdrObject.h"

namespace {

using Side = QdrCollisionTable::Side;
using Overlap = QdrCollisionTable::Overlap;
using PairRoutine = QdrCollisionTable::PairRoutine;

bool never(const Side&, const Side&, const Overlap&) {
    return false;
}

// Self's own test against an object (boxes for an object, the solid tiles for a tile map).
bool selfTestsTheObject(const Side&, const Side& other, const Overlap& test) {
    return test.objects(*other.object, test);
}

bool eachMember(const Side&, const Side& other, const Overlap& test) {
    return QdrTypedGroupBase::overlaps(test.eachMember, other.group, test.x, test.y, test.inScreenSpace,
                                       test.camera);
}

// An object against a tile map: the map tests its tiles against the object. At a given position the map
// is moved by the opposite of the object's offset instead.
bool tilemapTakesOver(const Side& self, const Side& other, const Overlap& test) {
    if (!test.at) {
        return other.tilemap->overlapsTilemap(self.object, test.inScreenSpace, test.camera);
    }
    return other.tilemap->overlapsTilemapAt(other.object->get_x() - (test.x - self.object->get_x()),
                                            other.object->get_y() - (test.y - self.object->get_y()),
                                            self.object, test.inScreenSpace, test.camera);
}

std::optional<bool> selfTakesOver(const Side& self, const Side& other, PairRoutine routine) {
    return self.tilemap->overlapsWithCallback(*other.object, routine, false);
}

std::optional<bool> otherTakesOver(const Side& self, const Side& other, PairRoutine routine) {
    return other.tilemap->overlapsWithCallback(*self.object, routine, true);
}

// An object's tile map side, if it is one; only a tile map is cast.
IQdrTilemapCollision* tilemapOf(QdrObject& object) {
    return QdrCollisionTable::isTilemap(object) ? dynamic_cast<IQdrTilemapCollision*>(&object) : nullptr;
}

QdrCollisionTable::Kind objectKind(const IQdrTilemapCollision* tilemap) {
    return tilemap ? QdrCollisionTable::Kind::Tilemap : QdrCollisionTable::Kind::Object;
}

// An object as what it is on its own (separation sees a sprite group so too).
Side resolveObject(QdrObject& object, IQdrTilemapCollision* tilemap) {
    return {objectKind(tilemap), &object, tilemap, nullptr};
}

} // namespace

QdrCollisionTable::Side QdrCollisionTable::resolve(QdrBasic* objectOrGroup) {
    return Members{}.resolve(objectOrGroup);
}

QdrCollisionTable::Side QdrCollisionTable::Members::resolve(QdrBasic* member) {
    if (!member) {
        return {};
    }
    if (QdrTypedGroupBase* group = QdrTypedGroupBase::resolveGroup(member)) {
        return {Kind::Group, nullptr, nullptr, group};
    }
    // One type_info object stands for one class, so a member with the last one's is what the last one was.
    const std::type_info* cls = &typeid(*member);
    if (cls != _class) {
        _class = cls;
        _isObject = dynamic_cast<QdrObject*>(member) != nullptr;
    }
    if (!_isObject) {
        return {};
    }
    auto* object = static_cast<QdrObject*>(member);
    return resolveObject(*object, tilemapOf(*object));
}

const QdrCollisionTable::Table& QdrCollisionTable::table() {
    // Built at compile time: a lookup is two indices, with no guard for a first use.
    static constexpr Table rules = [] {
        Table t{};
        for (auto& row : t) {
            row.fill(Rules{never, nullptr});
        }
        auto set = [&t](Kind self, Kind other, OverlapRule overlap, HandOffRule handOff) {
            t[static_cast<std::size_t>(self)][static_cast<std::size_t>(other)] = Rules{overlap, handOff};
        };
        set(Kind::Object, Kind::Object, selfTestsTheObject, nullptr);
        set(Kind::Object, Kind::Tilemap, tilemapTakesOver, otherTakesOver);
        set(Kind::Object, Kind::Group, eachMember, nullptr);
        set(Kind::Tilemap, Kind::Object, selfTestsTheObject, selfTakesOver);
        set(Kind::Tilemap, Kind::Tilemap, selfTestsTheObject, selfTakesOver);
        set(Kind::Tilemap, Kind::Group, eachMember, nullptr);
        return t;
    }();
    return rules;
}

const QdrCollisionTable::Rules& QdrCollisionTable::rules(Kind self, Kind other) {
    return table()[static_cast<std::size_t>(self)][static_cast<std::size_t>(other)];
}

bool QdrCollisionTable::overlaps(const Side& self, const Side& other, const Overlap& test) {
    return rules(self.kind, other.kind).overlap(self, other, test);
}

std::optional<bool> QdrCollisionTable::tilemapHandOff(QdrObject& object1, QdrObject& object2,
                                                      PairRoutine routine) {
    IQdrTilemapCollision* map1 = tilemapOf(object1);
    IQdrTilemapCollision* map2 = tilemapOf(object2);
    const HandOffRule rule = rules(objectKind(map1), objectKind(map2)).handOff;
    if (!rule) {
        return std::nullopt;
    }
    return rule(resolveObject(object1, map1), resolveObject(object2, map2), routine);
}
