#include "engine/input/gamepad/mappings/MayflashWiiRemoteMapping.h"

#include "engine/input/gamepad/QdrGamepadInputID.h"
#include "engine/input/gamepad/id/MayflashWiiRemoteID.h"

namespace {
using ID = QdrGamepadInputID;
using R = qdr::MayflashWiiRemoteID;
using W = QdrGamepadIdTable::Way;
using A = QdrGamepadAttachment;
} // namespace

namespace qdr {

const QdrGamepadIdTable& MayflashWiiRemoteMapping::defaultTable() {
    static const QdrGamepadIdTable t = remoteTableWith<R>({});
    return t;
}

// The adapter reports the nunchuk's pointer, and no buttons for the classic controller's extras.
const QdrGamepadIdTable& MayflashWiiRemoteMapping::nunchukTable() {
    static const QdrGamepadIdTable t =
        nunchukTableWith<R>({{ID::POINTER_X, R::NUNCHUK_POINTER_X, W::ID_TO_RAW},
                             {ID::POINTER_Y, R::NUNCHUK_POINTER_Y, W::ID_TO_RAW}});
    return t;
}

const QdrGamepadIdTable& MayflashWiiRemoteMapping::classicTable() {
    static const QdrGamepadIdTable t = classicTableWith<R>(
        {{ID::EXTRA_0, R::CLASSIC_ONE, W::ID_TO_RAW}, {ID::EXTRA_1, R::CLASSIC_TWO, W::ID_TO_RAW}});
    return t;
}

const QdrWiiAttachmentMapping::Layout& MayflashWiiRemoteMapping::layout() const {
    // The adapter reports the direction pad on fake ids of its own.
    static const Layout l = layoutWith<R, MayflashWiiRemoteMapping>(
        classicTable(), nunchukTable(), defaultTable(), REMOTE_DPAD_X, REMOTE_DPAD_Y);
    return l;
}

void MayflashWiiRemoteMapping::initValues() {
    supportsPointer = true;
}

std::int32_t MayflashWiiRemoteMapping::getRawClassicController(std::int32_t ID) const {
    // Ids the classic table does not list go on to the remote's own table.
    return classicTable().hasID(ID) ? classicTable().getRawID(ID) : getRawDefault(ID);
}

std::int32_t MayflashWiiRemoteMapping::checkForFakeAxis(std::int32_t ID) const {
    if (attachment == A::WII_NUNCHUCK && ID == ID::LEFT_TRIGGER) {
        return R::NUNCHUK_Z;
    }
    // The classic controller's triggers are read from its trigger buttons.
    if (attachment == A::WII_CLASSIC_CONTROLLER) {
        if (ID == ID::LEFT_TRIGGER) {
            return R::CLASSIC_L;
        }
        if (ID == ID::RIGHT_TRIGGER) {
            return R::CLASSIC_R;
        }
    }
    return -1;
}

} // namespace qdr
