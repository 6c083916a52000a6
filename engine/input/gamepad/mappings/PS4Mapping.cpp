/*
 * Supplies the PS4 pad's button table together with fake raw ids for its stick axes and its two
 * trigger axes. The base class reads this one shared layout to translate buttons and axes.
 */
#include "engine/input/gamepad/mappings/PS4Mapping.h"

#include "engine/input/gamepad/id/PS4ID.h"

namespace qdr {

const QdrTableMapping::Layout& PS4Mapping::layout() const {
    using ID = QdrGamepadInputID;
    using R = PS4ID;
    using W = QdrGamepadIdTable::Way;
    // L2 and R2 serve both as raw ids in the table and as axis indices in the fakes. Axis R::L2
    // becomes raw 25, the same number getRawID gives for ID::LEFT_TRIGGER_FAKE, while
    // ID::LEFT_TRIGGER gives R::L2 itself. The unqualified LEFT_TRIGGER_FAKE is this class's raw
    // id, not the input id of that name.
    static const Layout l =
        Layout::of<R>({{ID::X, R::SQUARE},
                       {ID::A, R::X},
                       {ID::B, R::CIRCLE},
                       {ID::Y, R::TRIANGLE},
                       {ID::LEFT_SHOULDER, R::L1},
                       {ID::RIGHT_SHOULDER, R::R1},
                       {ID::BACK, R::SHARE},
                       {ID::START, R::OPTIONS},
                       {ID::LEFT_STICK_CLICK, R::LEFT_STICK_CLICK},
                       {ID::RIGHT_STICK_CLICK, R::RIGHT_STICK_CLICK},
                       {ID::GUIDE, R::PS},
                       {ID::LEFT_TRIGGER, R::L2, W::ID_TO_RAW},
                       {ID::RIGHT_TRIGGER, R::R2, W::ID_TO_RAW},
                       {ID::DPAD_LEFT, R::DPAD_LEFT},
                       {ID::DPAD_RIGHT, R::DPAD_RIGHT},
                       {ID::DPAD_DOWN, R::DPAD_DOWN},
                       {ID::DPAD_UP, R::DPAD_UP},
                       {ID::LEFT_TRIGGER_FAKE, LEFT_TRIGGER_FAKE, W::ID_TO_RAW},
                       {ID::RIGHT_TRIGGER_FAKE, RIGHT_TRIGGER_FAKE, W::ID_TO_RAW}},
                      FakeAxes{LEFT_ANALOG_STICK_FAKE_X,
                               LEFT_ANALOG_STICK_FAKE_Y,
                               RIGHT_ANALOG_STICK_FAKE_X,
                               RIGHT_ANALOG_STICK_FAKE_Y,
                               {{R::L2, LEFT_TRIGGER_FAKE}, {R::R2, RIGHT_TRIGGER_FAKE}}});
    return l;
}

} // namespace qdr
