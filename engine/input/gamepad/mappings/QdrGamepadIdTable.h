#pragma once

#include "engine/input/gamepad/QdrGamepadAnalogStick.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

/// One model's translation between input ids and raw numbers, as data. A row holds in both directions
/// unless it is marked for one only.
class QdrGamepadIdTable {
public:
    enum class Way { BOTH, ID_TO_RAW, RAW_TO_ID };
    /// One input id and the model's raw number for it.
    struct Row {
        std::int32_t id;
        std::int32_t raw;
        Way way = Way::BOTH;
    };

    QdrGamepadIdTable(std::initializer_list<Row> rows) : _rows(rows) {}
    // The table plus the digital directions of the given sticks, from input id to raw id only (the other
    // way goes through the mapping's own sticks).
    QdrGamepadIdTable(std::vector<Row> rows, const QdrGamepadAnalogStick* left,
                      const QdrGamepadAnalogStick* right);

    // The input id of a raw number; NONE (-1) when the table has none.
    std::int32_t getID(std::int32_t raw) const;
    // The raw number of an input id; -1 when the table has none.
    std::int32_t getRawID(std::int32_t id) const;
    bool hasID(std::int32_t id) const;
    const std::vector<Row>& rows() const { return _rows; }

private:
    std::vector<Row> _rows;
};
