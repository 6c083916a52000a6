/*
 * Supplies the PS Vita's button table and tells which of its axes need their sign reversed. The
 * layout lists no fake axes, since the class gives -1 for every axis index.
 */
#include "engine/input/gamepad/mappings/PSVitaMapping.h"

#include "engine/input/gamepad/id/PSVitaID.h"

namespace qdr {

const QdrTableMapping::Layout& PSVitaMapping::layout() const {
    using ID = QdrGamepadInputID;
    using R = PSVitaID;
    // Triggers, stick clicks and GUIDE have no row, so getRawID returns -1 for them. The stick
    // directions are still added by Layout::of.
    static const Layout l = Layout::of<R>({{ID::A, R::X},
                                           {ID::B, R::CIRCLE},
                                           {ID::X, R::SQUARE},
                                           {ID::Y, R::TRIANGLE},
                                           {ID::BACK, R::SELECT},
                                           {ID::START, R::START},
                                           {ID::LEFT_SHOULDER, R::L},
                                           {ID::RIGHT_SHOULDER, R::R},
                                           {ID::DPAD_UP, R::DPAD_UP},
                                           {ID::DPAD_DOWN, R::DPAD_DOWN},
                                           {ID::DPAD_LEFT, R::DPAD_LEFT},
                                           {ID::DPAD_RIGHT, R::DPAD_RIGHT}});
    return l;
}

// Compares with the model's own sticks, not with leftStick and rightStick, so the answer does not
// depend on initValues having run.
bool PSVitaMapping::isAxisFlipped(std::int32_t axisID) const {
    return axisID == PSVitaID::LEFT_ANALOG_STICK().y || axisID == PSVitaID::RIGHT_ANALOG_STICK().y;
}

} // namespace qdr
