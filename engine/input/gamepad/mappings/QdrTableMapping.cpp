#include "engine/input/gamepad/mappings/QdrTableMapping.h"

#include "engine/input/gamepad/QdrGamepadInputID.h"

std::int32_t QdrTableMapping::getID(std::int32_t rawID) const {
    const std::int32_t id = table().getID(rawID);
    return id != QdrGamepadInputID::NONE ? id : getStickDirectionID(rawID);
}
