/*
 * Switches a Wii remote's translation according to what is plugged into it. set_attachment selects
 * the sticks, and the later id and axis lookups branch on the stored attachment, so the two must
 * change together. Each branch goes through a virtual method that a model can override on its own.
 */
#include "engine/input/gamepad/mappings/QdrWiiAttachmentMapping.h"

#include "engine/input/gamepad/QdrGamepadInputID.h"

namespace {
using A = QdrGamepadAttachment;
} // namespace

// The model's own rows go after the shared ones, so for a repeated id the shared row is found
// first.
std::vector<QdrGamepadIdTable::Row> QdrWiiAttachmentMapping::joined(std::vector<Row> rows,
                                                                    std::initializer_list<Row> own) {
    rows.insert(rows.end(), own);
    return rows;
}

// A new kind of attachment needs a case here and in getID and getRawID, which otherwise use the
// remote's table. The pointers refer to the model's stick objects, not to copies, so those must
// outlive the mapping.
QdrGamepadAttachment QdrWiiAttachmentMapping::set_attachment(QdrGamepadAttachment value) {
    const Layout& l = layout();
    switch (value) {
    case A::WII_NUNCHUCK:
        leftStick = &l.left;
        rightStick = nullptr;
        break;
    case A::WII_CLASSIC_CONTROLLER:
        leftStick = &l.left;
        rightStick = &l.right;
        break;
    case A::NONE:
        leftStick = &l.remoteDpad;
        rightStick = nullptr;
        break;
    }
    // The base stores the value that the lookups branch on; without this call they would keep
    // using the previous table.
    return QdrGamepadMapping::set_attachment(value);
}

std::int32_t QdrWiiAttachmentMapping::getID(std::int32_t rawID) const {
    switch (attachment) {
    case A::WII_NUNCHUCK:
        return getIDNunchuk(rawID);
    case A::WII_CLASSIC_CONTROLLER:
        return getIDClassicController(rawID);
    case A::NONE:
        break;
    }
    return getIDDefault(rawID);
}

std::int32_t QdrWiiAttachmentMapping::getRawID(std::int32_t ID) const {
    switch (attachment) {
    case A::WII_NUNCHUCK:
        return getRawNunchuk(ID);
    case A::WII_CLASSIC_CONTROLLER:
        return getRawClassicController(ID);
    case A::NONE:
        break;
    }
    return getRawDefault(ID);
}

std::int32_t QdrWiiAttachmentMapping::getIDClassicController(std::int32_t rawID) const {
    const std::int32_t id = layout().classic.getID(rawID);
    // The classic table lists stick directions from id to raw only, so a raw direction has to be
    // looked up on the sticks.
    return id != QdrGamepadInputID::NONE ? id : getStickDirectionID(rawID);
}

std::int32_t QdrWiiAttachmentMapping::getIDNunchuk(std::int32_t rawID) const {
    return layout().nunchuk.getID(rawID);
}

std::int32_t QdrWiiAttachmentMapping::getIDDefault(std::int32_t rawID) const {
    // The remote's direction pad has ordinary rows in this table, so no stick lookup is needed.
    return layout().remote.getID(rawID);
}

std::int32_t QdrWiiAttachmentMapping::getRawClassicController(std::int32_t ID) const {
    return layout().classic.getRawID(ID);
}

std::int32_t QdrWiiAttachmentMapping::getRawNunchuk(std::int32_t ID) const {
    return layout().nunchuk.getRawID(ID);
}

std::int32_t QdrWiiAttachmentMapping::getRawDefault(std::int32_t ID) const {
    return layout().remote.getRawID(ID);
}

std::int32_t QdrWiiAttachmentMapping::axisIndexToRawID(std::int32_t axisID) const {
    const Layout& l = layout();
    // The left stick pointer means the direction pad when the remote is alone, so the fake ids
    // must follow the attachment. On Mayflash its x axis gives 16 alone and 18 with a nunchuk or
    // classic controller.
    const bool extension = attachment == A::WII_NUNCHUCK || attachment == A::WII_CLASSIC_CONTROLLER;
    if (auto raw = extension ? stickAxisToRawID(leftStick, axisID, l.leftFakeX, l.leftFakeY)
                             : stickAxisToRawID(leftStick, axisID, l.remoteDpadX, l.remoteDpadY)) {
        return *raw;
    }
    // A classic controller's right stick drives its own fake buttons, not the raw buttons of its axis
    // indices (which may be face buttons).
    if (auto raw = stickAxisToRawID(rightStick, axisID, l.rightFakeX, l.rightFakeY)) {
        return *raw;
    }
    return axisID;
}
