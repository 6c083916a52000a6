/*
 * Moves a constraint between spaces through their constraint lists, and drops and rebuilds its
 * joint on request.
 */
#include "physkit/constraint/Constraint.h"

#include "physkit/space/Space.h"

namespace physkit {

Constraint::~Constraint() = default;

qdr::Ref<Space> Constraint::get_space() const {
    return qdr::self<Space>(_space);
}

qdr::Ref<Space> Constraint::set_space(const qdr::Ref<Space>& value) {
    if (value.get() == _space) {
        return value;
    }
    // Keeps the constraint alive through the move, because the old list may hold its last
    // reference.
    qdr::Ref<Constraint> self = qdr::self(this);
    if (_space) {
        _space->get_constraints().remove(self);
    }
    if (value) {
        value->get_constraints().add(self);
    }
    return value;
}

void Constraint::rebuild() {
    if (!_space) {
        return;
    }
    // The check comes before unbuild, so a refusal leaves the joint as it was.
    _space->requireUnlocked();
    unbuild();
    if (bodiesIn(*_space)) {
        build();
    }
}

} // namespace physkit
