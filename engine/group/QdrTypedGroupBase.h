#pragma once

#include "engine/QdrBasic.h"

#include <cstddef>
#include <cstdint>
#include <functional>

class QdrCamera;

/// What every group kind shares, whatever its member type: the live length and member access as basic
/// objects, so collision code, recursion and the quad tree walk any group.
class QdrTypedGroupBase : public QdrBasic {
public:
    using OverlapCallback = std::function<bool(QdrBasic*, double, double, bool, QdrCamera*)>;

    // Slots in use; walks run over indices below it (and below the array's size).
    std::int32_t length = 0;

    // Size of the member array; 0 once the group is destroyed.
    virtual std::size_t get_memberCount() const = 0;
    // The member in a slot, or null for an empty slot or an index past the array.
    virtual QdrBasic* memberAt(std::size_t index) const = 0;
    // Empties the slot at `index` (a removal without splicing), whatever the member type; false for an
    // index past the array.
    virtual bool clearSlot(std::size_t /*index*/) { return false; }

    // The group an object stands for: itself for a group, the held group for a sprite group, else null.
    static QdrTypedGroupBase* resolveGroup(QdrBasic* objectOrGroup);
    // Calls callback(member, x, y, inScreenSpace, camera) for each member below the length read once at
    // the start; true at the first true answer.
    static bool overlaps(const OverlapCallback& callback, QdrTypedGroupBase* group, double x, double y,
                         bool inScreenSpace, QdrCamera* camera);

protected:
    // The member tests of the walks with a function.
    enum class Walk { All, Alive, Dead, Exists, OfType };

    // Hands each member that passes the kind's test to the function, by index up to the live length.
    // With recursion a member that is a group is walked first (every such member for All and OfType, only
    // those that pass for the others), then handed over itself when it passes.
    static void walkGroup(QdrTypedGroupBase& group, Walk kind, const QdrClass* objectClass,
                          const std::function<void(QdrBasic*)>& function, bool recurse);
};
