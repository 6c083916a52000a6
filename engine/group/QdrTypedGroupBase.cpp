/*
 * Works on groups without knowing their member type, reaching slots through length and memberAt.
 * resolveGroup turns an object into the group it stands for, and walkGroup uses it to descend into
 * nested groups. Both loops hold a reference to the current member while the callback runs.
 */
#include "engine/group/QdrTypedGroupBase.h"

#include "core/QdrClass.h"
#include "engine/group/IQdrGroupHolder.h"

#include <algorithm>

QdrTypedGroupBase* QdrTypedGroupBase::resolveGroup(QdrBasic* objectOrGroup) {
    if (!objectOrGroup) {
        return nullptr;
    }
    if (objectOrGroup->quadrilloType == TYPE_GROUP) {
        return dynamic_cast<QdrTypedGroupBase*>(objectOrGroup);
    }
    if (objectOrGroup->quadrilloType == TYPE_SPRITEGROUP) {
        if (auto* holder = dynamic_cast<IQdrGroupHolder*>(objectOrGroup)) {
            return holder->get_heldGroup();
        }
    }
    return nullptr;
}

bool QdrTypedGroupBase::overlaps(const OverlapCallback& callback, QdrTypedGroupBase* group, double x,
                                 double y, bool inScreenSpace, QdrCamera* camera) {
    if (!group || !callback) {
        return false;
    }
    // Members appended by a callback are not visited; if the array shrinks, the leftover indices
    // read as null and are skipped.
    std::int32_t length = group->length;
    for (std::int32_t i = 0; i < length; ++i) {
        qdr::Ref<QdrBasic> member = qdr::self(group->memberAt(static_cast<std::size_t>(i)));
        if (member && callback(member.get(), x, y, inScreenSpace, camera)) {
            return true;
        }
    }
    return false;
}

void QdrTypedGroupBase::walkGroup(QdrTypedGroupBase& group, Walk kind, const QdrClass* objectClass,
                                  const std::function<void(QdrBasic*)>& function, bool recurse) {
    // Re-reading the length lets the walk reach members appended meanwhile. Without the clamp, a
    // length of -1 would turn into a huge size_t.
    for (std::size_t i = 0; i < static_cast<std::size_t>(std::max(group.length, 0)); ++i) {
        qdr::Ref<QdrBasic> member = qdr::self<QdrBasic>(group.memberAt(i));
        if (!member) {
            continue;
        }
        bool passes = false;
        switch (kind) {
        case Walk::All:
            passes = true;
            break;
        case Walk::Alive:
            passes = member->get_exists() && member->get_alive();
            break;
        case Walk::Dead:
            passes = !member->get_alive();
            break;
        case Walk::Exists:
            passes = member->get_exists();
            break;
        case Walk::OfType:
            passes = objectClass && objectClass->isInstance(member.get());
            break;
        }
        // With Exists, a nested group that does not exist hides its whole subtree, even members
        // that do exist.
        if (recurse && (passes || kind == Walk::All || kind == Walk::OfType)) {
            if (QdrTypedGroupBase* sub = resolveGroup(member.get())) {
                // For a holder, sub may be a different object from member, so it needs its own
                // reference while callbacks run.
                const auto keep = qdr::keepAlive(sub);
                walkGroup(*sub, kind, objectClass, function, true);
            }
        }
        if (passes) {
            function(member.get());
        }
    }
}
