/*
 * Supplies the OUYA pad's button table and the fake raw ids of its stick axes. The base class does
 * the translating and reads this layout, which is built once and shared by all instances.
 */
#include "engine/input/gamepad/mappings/OUYAMapping.h"

#include "engine/input/gamepad/id/OUYAID.h"

namespace qdr {

const QdrTableMapping::Layout& OUYAMapping::layout() const {
    using ID = QdrGamepadInputID;
    using R = OUYAID;
    // The letters do not line up: ID::A is the pad's O, while ID::B is the pad's A. Each row holds
    // both ways. BACK, START and the fake trigger ids have no row, so getRawID returns -1 for
    // them.
    static const Layout l = Layout::of<R>({{ID::A, R::O},
                                           {ID::X, R::U},
                                           {ID::Y, R::Y},
                                           {ID::B, R::A},
                                           {ID::LEFT_SHOULDER, R::LB},
                                           {ID::RIGHT_SHOULDER, R::RB},
                                           {ID::LEFT_STICK_CLICK, R::LEFT_STICK_CLICK},
                                           {ID::RIGHT_STICK_CLICK, R::RIGHT_STICK_CLICK},
                                           {ID::GUIDE, R::HOME},
                                           {ID::LEFT_TRIGGER, R::LEFT_TRIGGER},
                                           {ID::RIGHT_TRIGGER, R::RIGHT_TRIGGER},
                                           {ID::DPAD_LEFT, R::DPAD_LEFT},
                                           {ID::DPAD_RIGHT, R::DPAD_RIGHT},
                                           {ID::DPAD_DOWN, R::DPAD_DOWN},
                                           {ID::DPAD_UP, R::DPAD_UP}},
                                          FakeAxes{LEFT_ANALOG_STICK_FAKE_X, LEFT_ANALOG_STICK_FAKE_Y,
                                                   RIGHT_ANALOG_STICK_FAKE_X, RIGHT_ANALOG_STICK_FAKE_Y});
    return l;
}

} // namespace qdr
