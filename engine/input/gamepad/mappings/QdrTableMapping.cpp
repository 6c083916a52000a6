/*
 * Runs the translation of a fixed-data model, taking everything from the layout the model returns.
 */
#include "engine/input/gamepad/mappings/QdrTableMapping.h"

void QdrTableMapping::initValues() {
    // Needed before stick lookups: while these are null, no stick direction or fake stick axis is
    // found.
    leftStick = layout().left;
    rightStick = layout().right;
}

std::int32_t QdrTableMapping::getID(std::int32_t rawID) const {
    const std::int32_t id = layout().table.getID(rawID);
    return id != QdrGamepadInputID::NONE ? id : getStickDirectionID(rawID);
}

std::int32_t QdrTableMapping::axisIndexToRawID(std::int32_t axisID) const {
    const std::optional<FakeAxes>& fakes = layout().fakes;
    // Without fakes, as on MFi, the index is itself the raw number.
    if (!fakes) {
        return axisID;
    }
    if (auto raw = stickAxisToRawID(leftStick, axisID, fakes->leftX, fakes->leftY)) {
        return *raw;
    }
    if (auto raw = stickAxisToRawID(rightStick, axisID, fakes->rightX, fakes->rightY)) {
        return *raw;
    }
    // On PS4, axis R::L2 ends here with 25; an axis listed nowhere keeps its index.
    for (const auto& [axis, raw] : fakes->triggers) {
        if (axisID == axis) {
            return raw;
        }
    }
    return axisID;
}
