#pragma once

#include "engine/QdrObject.h"
#include "engine/group/QdrTypedGroupBase.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <typeinfo>

class IQdrTilemapCollision;
class QdrBasic;
class QdrCamera;

/// What a collision test does for each pair of collidable kinds, in one table. A test first resolves each
/// side once to its kind (a sprite group to the group it holds); the pair then picks the rule. A new kind
/// adds a row and a column here, not casts in every test.
class QdrCollisionTable {
public:
    enum class Kind : std::uint8_t { None, Object, Tilemap, Group };
    static constexpr std::size_t KINDS = 4;

    /// One side of a test with its kind resolved. `object` is set for objects and tile maps (a tile map is an
    /// object), `tilemap` for tile maps, `group` for groups.
    struct Side {
        Kind kind = Kind::None;
        QdrObject* object = nullptr;
        IQdrTilemapCollision* tilemap = nullptr;
        QdrTypedGroupBase* group = nullptr;
    };
    static Side resolve(QdrBasic* objectOrGroup);

    /// Resolves the members of one group, one after another, as `resolve` does. A group's members are mostly
    /// of one class, and the cast that tells an object is the costly part of a member's resolution (it walks
    /// the class chain, comparing names): it runs once for each run of members of one class.
    class Members {
    public:
        Side resolve(QdrBasic* member);

    private:
        const std::type_info* _class = nullptr;
        bool _isObject = false;
    };

    /// An overlap test of `self` (an object or a tile map) against another side. With `at` the test is made
    /// as though self stood at (x, y). `eachMember` runs the test again for a member of a group (self's own
    /// callback); `objects` is self's own test against an object, given the test. Both are meant to hold
    /// lambdas that capture only `this`, which std::function keeps without allocating.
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
    static std::optional<bool> handOff(QdrObject& object1, QdrObject& object2, PairRoutine routine) {
        // Only a tile map takes a pair over: two plain objects, the common pair of every separation, cost two
        // compares here and no call.
        if (!isTilemap(object1) && !isTilemap(object2)) {
            return std::nullopt;
        }
        return tilemapHandOff(object1, object2, routine);
    }

    // An object of the tile-map kind by its kind code (only such an object is then cast to a tile map).
    static bool isTilemap(const QdrBasic& basic) noexcept {
        return basic.quadrilloType == QdrBasic::TYPE_TILEMAP;
    }

private:
    static std::optional<bool> tilemapHandOff(QdrObject& object1, QdrObject& object2, PairRoutine routine);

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
