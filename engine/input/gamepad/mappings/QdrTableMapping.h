#pragma once

#include "engine/input/gamepad/mappings/QdrGamepadIdTable.h"
#include "engine/input/gamepad/mappings/QdrGamepadMapping.h"

// A model whose translation is one fixed table: raw to id through the table, then the stick-direction
// lookup on the mapping's sticks; id to raw through the table alone.
class QdrTableMapping : public QdrGamepadMapping {
public:
    std::int32_t getID(std::int32_t rawID) const override;
    std::int32_t getRawID(std::int32_t ID) const override { return table().getRawID(ID); }

protected:
    virtual const QdrGamepadIdTable& table() const = 0;
};
