#include "physkit/phys/Compound.h"

#include "physkit/phys/Body.h"
#include "physkit/space/Space.h"

namespace physkit {

Compound::Compound()
    : _bodies(
          [this](const Ref<Body>& b) {
              if (b->_compound) {
                  b->_compound->_bodies.remove(b);
              }
              _bodies.insert(b);
              b->_compound = this;
          },
          [this](const Ref<Body>& b) {
              Ref<Body> keep = b;
              b->_compound = nullptr;
              _bodies.erase(b.get());
          }) {}

Compound::~Compound() {
    for (const Ref<Body>& b : _bodies) {
        b->_compound = nullptr;
    }
}

Ref<Space> Compound::get_space() const {
    return qdr::self<Space>(_space);
}

Ref<Space> Compound::set_space(const Ref<Space>& value) {
    if (value.get() == _space) {
        return value;
    }
    Ref<Compound> self = qdr::self(this);
    if (_space) {
        _space->get_compounds().remove(self);
    }
    if (value) {
        value->get_compounds().add(self);
    }
    return value;
}

} // namespace physkit
