/*
 * Translates between a Wii remote's raw IDs and the engine's gamepad IDs, with one table for the
 * bare remote, one for the nunchuk and one for the classic controller. Each table is a
 * function-local static, built on first use and then shared, and the layout gathers all three. The
 * axis queries read the current attachment on every call, so the same raw ID can get a different
 * answer once the attachment changes.
 */
#include "engine/input/gamepad/mappings/WiiRemoteMapping.h"

#include "engine/input/gamepad/QdrGamepadInputID.h"
#include "engine/input/gamepad/id/WiiRemoteID.h"

namespace {
using ID = QdrGamepadInputID;
using R = qdr::WiiRemoteID;
using W = QdrGamepadIdTable::Way;
using A = QdrGamepadAttachment;
} // namespace

namespace qdr {

// Reported directly, the remote and the nunchuk give their tilt, and the classic controller its extras.
const QdrGamepadIdTable& WiiRemoteMapping::defaultTable() {
    static const QdrGamepadIdTable t =
        remoteTableWith<R>({{ID::TILT_PITCH, R::REMOTE_TILT_PITCH, W::ID_TO_RAW},
                            {ID::TILT_ROLL, R::REMOTE_TILT_ROLL, W::ID_TO_RAW}});
    return t;
}

const QdrGamepadIdTable& WiiRemoteMapping::nunchukTable() {
    static const QdrGamepadIdTable t =
        nunchukTableWith<R>({{ID::TILT_PITCH, R::NUNCHUK_TILT_PITCH, W::ID_TO_RAW},
                             {ID::TILT_ROLL, R::NUNCHUK_TILT_ROLL, W::ID_TO_RAW}});
    return t;
}

const QdrGamepadIdTable& WiiRemoteMapping::classicTable() {
    static const QdrGamepadIdTable t =
        classicTableWith<R>({{ID::EXTRA_0, R::CLASSIC_ONE}, {ID::EXTRA_1, R::CLASSIC_TWO}});
    return t;
}

const QdrWiiAttachmentMapping::Layout& WiiRemoteMapping::layout() const {
    // The tables go in as classic, nunchuk, default; all three have the same type, so the compiler
    // would not notice a swap.
    static const Layout l = layoutWith<R, WiiRemoteMapping>(classicTable(), nunchukTable(), defaultTable(),
                                                            R::REMOTE_DPAD_X, R::REMOTE_DPAD_Y);
    return l;
}

void WiiRemoteMapping::initValues() {
    supportsMotion = true;
    supportsPointer = false;
}

// Only the tilt axes of the part in use count: with a nunchuk attached, the remote's own tilt IDs
// give false.
bool WiiRemoteMapping::isAxisForMotion(std::int32_t axisID) const {
    switch (attachment) {
    case A::NONE:
        return axisID == R::REMOTE_TILT_PITCH || axisID == R::REMOTE_TILT_ROLL;
    case A::WII_NUNCHUCK:
        return axisID == R::NUNCHUK_TILT_PITCH || axisID == R::NUNCHUK_TILT_ROLL;
    case A::WII_CLASSIC_CONTROLLER:
        break;
    }
    return false;
}

// The null axis of the current attachment gives -1, and every other axis takes the base class's
// answer.
std::int32_t WiiRemoteMapping::axisIndexToRawID(std::int32_t axisID) const {
    if (attachment == A::NONE && axisID == R::REMOTE_NULL_AXIS) {
        return -1;
    }
    if (attachment == A::WII_NUNCHUCK && axisID == R::NUNCHUK_NULL_AXIS) {
        return -1;
    }
    return QdrWiiAttachmentMapping::axisIndexToRawID(axisID);
}

std::int32_t WiiRemoteMapping::checkForFakeAxis(std::int32_t ID) const {
    // The parameter hides the alias ID, yet ID::LEFT_TRIGGER still compiles because a name before
    // :: is looked up among types and namespaces only.
    if (ID == ID::LEFT_TRIGGER && attachment == A::WII_NUNCHUCK) {
        return R::NUNCHUK_Z;
    }
    return -1;
}

} // namespace qdr
