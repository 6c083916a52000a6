/*
 * Supplies the MFi pad's table: the shared XInput buttons plus four trigger rows, without fake
 * axes.
 */
#include "engine/input/gamepad/mappings/MFiMapping.h"

#include "engine/input/gamepad/id/MFiID.h"

namespace qdr {

const QdrTableMapping::Layout& MFiMapping::layout() const {
    using ID = QdrGamepadInputID;
    using R = MFiID;
    using W = QdrGamepadIdTable::Way;
    // The trigger rows answer getRawID only: LEFT_TRIGGER and LEFT_TRIGGER_FAKE both give
    // R::LEFT_TRIGGER, but these rows never turn a raw number into a trigger id.
    static const Layout l =
        Layout::of<R>(xinputButtons<R>({{ID::LEFT_TRIGGER, R::LEFT_TRIGGER, W::ID_TO_RAW},
                                        {ID::LEFT_TRIGGER_FAKE, R::LEFT_TRIGGER, W::ID_TO_RAW},
                                        {ID::RIGHT_TRIGGER, R::RIGHT_TRIGGER, W::ID_TO_RAW},
                                        {ID::RIGHT_TRIGGER_FAKE, R::RIGHT_TRIGGER, W::ID_TO_RAW}}));
    return l;
}

} // namespace qdr
