/*
 * Groups bodies so that each belongs to at most one compound, with list callbacks keeping the
 * members and their back pointers in step.
 */
#include "physkit/phys/Compound.h"

#include "physkit/phys/Body.h"
#include "physkit/space/Space.h"

namespace physkit {

Compound::Compound()
    : _bodies(
          [this](const qdr::Ref<Body>& b) {
              if (b->_compound) {
                  // Leaving the old compound clears _compound, so this must come before the new
                  // value is set.
                  b->_compound->_bodies.remove(b);
              }
              _bodies.insert(b);
              b->_compound = this;
          },
          [this](const qdr::Ref<Body>& b) {
              qdr::Ref<Body> keep = b;
              b->_compound = nullptr;
              _bodies.erase(b.get());
          }) {}

Compound::~Compound() {
    for (const qdr::Ref<Body>& b : _bodies) {
        // Bodies may outlive the compound and must not point to it afterwards.
        b->_compound = nullptr;
    }
}

qdr::Ref<Space> Compound::get_space() const {
    return qdr::self<Space>(_space);
}

qdr::Ref<Space> Compound::set_space(const qdr::Ref<Space>& value) {
    if (value.get() == _space) {
        return value;
    }
    qdr::Ref<Compound> self = qdr::self(this);
    if (_space) {
        _space->get_compounds().remove(self);
    }
    if (value) {
        value->get_compounds().add(self);
    }
    return value;
}

} // namespace physkit
