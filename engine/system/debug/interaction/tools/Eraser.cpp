/*
 * Kills the selected objects and, when removal is asked for, also clears them out of the current
 * state's group tree. Both the Delete key in update() and activation as a tool lead to
 * doDeletion(), which empties the selection afterwards.
 */
#include "engine/system/debug/interaction/tools/Eraser.h"

#include "core/QdrClass.h"
#include "engine/QdrG.h"
#include "engine/QdrState.h"
#include "engine/group/QdrTypedGroupBase.h"
#include "engine/system/debug/interaction/Interaction.h"

namespace {

void removeIn(const QdrBasic* item, QdrTypedGroupBase* parent, int depth) {
    if (!parent || depth > qdr::Interaction::MAX_GROUP_DEPTH) {
        return;
    }
    // Compares by identity and does not stop at a match, so an object held by several groups is
    // cleared from each. Unlike the selection search, it ignores visibility and existence, so the
    // state kill() left the object in does not matter.
    for (std::size_t i = 0; i < parent->get_memberCount(); ++i) {
        QdrBasic* entry = parent->memberAt(i);
        if (!entry) {
            continue;
        }
        if (auto* group = dynamic_cast<QdrTypedGroupBase*>(entry)) {
            const auto keep = qdr::keepAlive(group);
            removeIn(item, group, depth + 1);
        } else if (entry == item) {
            parent->clearSlot(i);
        }
    }
}

} // namespace

namespace qdr {

const QdrClass* Eraser::get_qdrClass() const {
    return QdrClass::of<Eraser>();
}

Tool& Eraser::init(Interaction* brain) {
    Tool::init(brain);
    _name = "Eraser";
    return *this;
}

void Eraser::update() {
    // Fires in the update after the one that follows Delete's release; Shift is read at that
    // moment, so it must still be held.
    if (_brain && _brain->keyJustPressed(Interaction::KEY_DELETE)) {
        doDeletion(_brain->keyPressed(Interaction::KEY_SHIFT));
    }
}

void Eraser::activate() {
    if (!_brain) {
        return;
    }
    doDeletion(_brain->keyPressed(Interaction::KEY_SHIFT));
    // Deletion is a single action, so the tool gives up its active place at once.
    _brain->setActiveTool(nullptr);
}

void Eraser::doDeletion(bool remove) {
    Ref<QdrTypedGroup<QdrObject>> group = _brain ? _brain->selectedItems : nullptr;
    if (group) {
        findAndDelete(*group, remove);
        group->clear();
    }
}

void Eraser::findAndDelete(QdrTypedGroup<QdrObject>& items, bool remove) {
    for (std::size_t i = 0; i < items.get_memberCount(); ++i) {
        // The reference keeps the object alive while its slots are cleared. Groups in the
        // selection are passed over, neither killed nor removed.
        Ref<QdrBasic> member = qdr::self<QdrBasic>(items.memberAt(i));
        if (!member || dynamic_cast<QdrTypedGroupBase*>(member.get())) {
            continue;
        }
        member->kill();
        if (remove) {
            removeFromMemory(member.get(), QdrG::get_state());
        }
    }
}

void Eraser::removeFromMemory(const QdrBasic* item, QdrTypedGroupBase* parentGroup) {
    removeIn(item, parentGroup, 0);
}

} // namespace qdr
