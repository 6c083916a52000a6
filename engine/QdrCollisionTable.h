#pragma once

#include "engine/group/QdrTypedGroupBase.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

class IQdrTilemapCollision;
class QdrBasic;
class QdrCamera;
class QdrObject;

// What a collision test does for each pair of collidable kinds, in one table. A test first resolves each
// side once to its kind (a sprite group to the group it holds); the pair then picks the rule. A new kind
// adds a row and a column here, not casts in every test.
class QdrCollisionTable {
public:
    enum class Kind : std::uint8_t { None, Object, Tilemap, Group };
    static constexpr std::size_t KINDS = 4;

    // One side of a test with its kind resolved. `object` is set for objects and tile maps (a tile map is an
    // object), `tilemap` for tile maps, `group` for groups.
    struct Side {
        Kind kind = Kind::None;
        QdrObject* object = nullptr;
        IQdrTilemapCollision* tilemap = nullptr;
        QdrTypedGroupBase* group = nullptr;
    };
    static Side resolve(QdrBasic* objectOrGroup);

    // An overlap test of `self` (an object or a tile map) against another side. With `at` the test is made
    // as though self stood at (x, y). `eachMember` runs the test again for a member of a group (self's own
    // callback); `objects` is self's own test against an object, given the test. Both are meant to hold
    // lambdas that capture only `this`, which std::function keeps without allocating.
    struct Overlap {
        bool at = false;
        double x = 0;
        double y = 0;
        bool inScreenSpace = false;
        QdrCamera* camera = nullptr;
        QdrTypedGroupBase::OverlapCallback eachMember;
        std::function<bool(QdrObject&, const Overlap&)> objects;
    };
    static bool overlaps(const Side& self, const Side& other, const Overlap& test);

    // Separation and touch flags between two objects: when either is a tile map, the tile map takes the work
    // over and calls `routine` for each solid tile the other overlaps; nullopt when neither is one.
    using PairRoutine = bool (*)(QdrObject&, QdrObject&);
    static std::optional<bool> handOff(QdrObject& object1, QdrObject& object2, PairRoutine routine);

private:
    using OverlapRule = bool (*)(const Side&, const Side&, const Overlap&);
    using HandOffRule = std::optional<bool> (*)(const Side&, const Side&, PairRoutine);
    struct Rules {
        OverlapRule overlap = nullptr;
        HandOffRule handOff = nullptr; // none: the pair separates as two objects
    };
    using Table = std::array<std::array<Rules, KINDS>, KINDS>;

    static const Table& table();
    static const Rules& rules(Kind self, Kind other);
};
