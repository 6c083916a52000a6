/*
 * Ties a handler to two callback types and to the space whose listener list holds it. set_space
 * moves it between lists, and matches decides whether a pair of bodies concerns it.
 */
#include "physkit/callbacks/PreListener.h"

#include "physkit/callbacks/CbType.h"
#include "physkit/phys/Body.h"
#include "physkit/space/Space.h"

#include <utility>

namespace physkit {

PreListener::PreListener(InteractionType interactionType_, qdr::Ref<CbType> cbType1_,
                         qdr::Ref<CbType> cbType2_, Handler handler_, std::int32_t precedence_, bool pure_)
    : _interactionType(interactionType_), _cbType1(std::move(cbType1_)), _cbType2(std::move(cbType2_)),
      _handler(std::move(handler_)), _precedence(precedence_), _pure(pure_) {}

PreListener::~PreListener() = default;

qdr::Ref<Space> PreListener::get_space() const {
    return qdr::self<Space>(_space);
}

qdr::Ref<Space> PreListener::set_space(const qdr::Ref<Space>& value) {
    if (value.get() == _space) {
        return value;
    }
    // Keeps the listener alive while the old list lets go of it.
    qdr::Ref<PreListener> self = qdr::self(this);
    if (_space) {
        _space->get_listeners().remove(self);
    }
    if (value) {
        value->get_listeners().add(self);
    }
    return value;
}

bool PreListener::matches(const Body& a, const Body& b, bool& swapped) const {
    if (_interactionType != InteractionType::COLLISION && _interactionType != InteractionType::ANY) {
        return false;
    }
    if (!_cbType1 || !_cbType2) {
        return false;
    }
    // The direct order is tried first, so two bodies that both carry both types count as not
    // swapped.
    if (a.get_cbTypes().has(_cbType1) && b.get_cbTypes().has(_cbType2)) {
        swapped = false;
        return true;
    }
    if (a.get_cbTypes().has(_cbType2) && b.get_cbTypes().has(_cbType1)) {
        // Tells the caller that b carries the first type.
        swapped = true;
        return true;
    }
    return false;
}

} // namespace physkit
