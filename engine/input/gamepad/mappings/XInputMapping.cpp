/*
 * Supplies the ID table and the fake axis numbers for XInput pads as one static layout, built on
 * the first call and shared by all instances.
 */
#include "engine/input/gamepad/mappings/XInputMapping.h"

#include "engine/input/gamepad/id/XInputID.h"

namespace qdr {

const QdrTableMapping::Layout& XInputMapping::layout() const {
    using ID = QdrGamepadInputID;
    using R = XInputID;
    using W = QdrGamepadIdTable::Way;
    // The triggers need separate rows for each direction: LEFT_TRIGGER looks up R::LEFT_TRIGGER,
    // while raw 19 (LEFT_TRIGGER_FAKE) reads back as LEFT_TRIGGER. The last FakeAxes member pairs
    // each trigger axis with its fake ID.
    static const Layout l = Layout::of<R>(
        xinputButtons<R>({{ID::LEFT_TRIGGER, R::LEFT_TRIGGER, W::ID_TO_RAW},
                          {ID::RIGHT_TRIGGER, R::RIGHT_TRIGGER, W::ID_TO_RAW},
                          {ID::LEFT_TRIGGER_FAKE, LEFT_TRIGGER_FAKE, W::ID_TO_RAW},
                          {ID::RIGHT_TRIGGER_FAKE, RIGHT_TRIGGER_FAKE, W::ID_TO_RAW},
                          {ID::LEFT_TRIGGER, LEFT_TRIGGER_FAKE, W::RAW_TO_ID},
                          {ID::RIGHT_TRIGGER, RIGHT_TRIGGER_FAKE, W::RAW_TO_ID}}),
        FakeAxes{LEFT_ANALOG_STICK_FAKE_X,
                 LEFT_ANALOG_STICK_FAKE_Y,
                 RIGHT_ANALOG_STICK_FAKE_X,
                 RIGHT_ANALOG_STICK_FAKE_Y,
                 {{R::LEFT_TRIGGER, LEFT_TRIGGER_FAKE}, {R::RIGHT_TRIGGER, RIGHT_TRIGGER_FAKE}}});
    return l;
}

} // namespace qdr
