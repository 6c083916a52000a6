/*
 * Supplies the Logitech pad's translation data: which raw button stands for which input id, and
 * which fake raw ids its stick axes drive. The table mapping base class reads this layout for its
 * lookups, and its initValues copies the two stick pointers from it. Nothing in the data depends
 * on the instance, so all Logitech mappings share one layout.
 */
#include "engine/input/gamepad/mappings/LogitechMapping.h"

#include "engine/input/gamepad/id/LogitechID.h"

namespace qdr {

const QdrTableMapping::Layout& LogitechMapping::layout() const {
    using ID = QdrGamepadInputID;
    using R = LogitechID;
    using W = QdrGamepadIdTable::Way;
    // Static because the function returns a reference to it; it is built on the first call. Raw
    // SEVEN serves two input ids: getRawID gives SEVEN for both LEFT_TRIGGER and
    // LEFT_TRIGGER_FAKE, while getID(SEVEN) gives LEFT_TRIGGER, since the fake row is skipped in
    // that direction. EIGHT works the same way for the right trigger.
    static const Layout l = Layout::of<R>({{ID::X, R::ONE},
                                           {ID::A, R::TWO},
                                           {ID::B, R::THREE},
                                           {ID::Y, R::FOUR},
                                           {ID::LEFT_SHOULDER, R::FIVE},
                                           {ID::RIGHT_SHOULDER, R::SIX},
                                           {ID::LEFT_TRIGGER, R::SEVEN},
                                           {ID::LEFT_TRIGGER_FAKE, R::SEVEN, W::ID_TO_RAW},
                                           {ID::RIGHT_TRIGGER, R::EIGHT},
                                           {ID::RIGHT_TRIGGER_FAKE, R::EIGHT, W::ID_TO_RAW},
                                           {ID::BACK, R::NINE},
                                           {ID::START, R::TEN},
                                           {ID::LEFT_STICK_CLICK, R::LEFT_STICK_CLICK},
                                           {ID::RIGHT_STICK_CLICK, R::RIGHT_STICK_CLICK},
                                           {ID::DPAD_UP, R::DPAD_UP},
                                           {ID::DPAD_DOWN, R::DPAD_DOWN},
                                           {ID::DPAD_LEFT, R::DPAD_LEFT},
                                           {ID::DPAD_RIGHT, R::DPAD_RIGHT},
                                           {ID::GUIDE, R::LOGITECH}},
                                          FakeAxes{LEFT_ANALOG_STICK_FAKE_X, LEFT_ANALOG_STICK_FAKE_Y,
                                                   RIGHT_ANALOG_STICK_FAKE_X, RIGHT_ANALOG_STICK_FAKE_Y});
    return l;
}

} // namespace qdr
