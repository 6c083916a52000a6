/*
 * Searches one model's rows in either direction between input ids and raw numbers. Both directions
 * scan from the front and the first usable row wins, so row order decides between duplicates.
 */
#include "engine/input/gamepad/mappings/QdrGamepadIdTable.h"

#include "engine/input/gamepad/QdrGamepadInputID.h"

#include <utility>

// The stick numbers are copied into rows, so the table keeps no pointer to the sticks. They go
// last, so a given row for the same id is found first. A null stick adds nothing.
QdrGamepadIdTable::QdrGamepadIdTable(std::vector<Row> rows, const QdrGamepadAnalogStick* left,
                                     const QdrGamepadAnalogStick* right)
    : _rows(std::move(rows)) {
    using ID = QdrGamepadInputID;
    if (left) {
        _rows.push_back({ID::LEFT_STICK_DIGITAL_UP, left->rawUp, Way::ID_TO_RAW});
        _rows.push_back({ID::LEFT_STICK_DIGITAL_RIGHT, left->rawRight, Way::ID_TO_RAW});
        _rows.push_back({ID::LEFT_STICK_DIGITAL_DOWN, left->rawDown, Way::ID_TO_RAW});
        _rows.push_back({ID::LEFT_STICK_DIGITAL_LEFT, left->rawLeft, Way::ID_TO_RAW});
    }
    if (right) {
        _rows.push_back({ID::RIGHT_STICK_DIGITAL_UP, right->rawUp, Way::ID_TO_RAW});
        _rows.push_back({ID::RIGHT_STICK_DIGITAL_RIGHT, right->rawRight, Way::ID_TO_RAW});
        _rows.push_back({ID::RIGHT_STICK_DIGITAL_DOWN, right->rawDown, Way::ID_TO_RAW});
        _rows.push_back({ID::RIGHT_STICK_DIGITAL_LEFT, right->rawLeft, Way::ID_TO_RAW});
    }
}

// Skips one-way rows: with PS4's row for raw 25 marked ID_TO_RAW, getID(25) does not find it, yet
// getRawID returns 25 for its id.
std::int32_t QdrGamepadIdTable::getID(std::int32_t raw) const {
    for (const Row& r : _rows) {
        if (r.raw == raw && r.way != Way::ID_TO_RAW) {
            return r.id;
        }
    }
    return QdrGamepadInputID::NONE;
}

std::int32_t QdrGamepadIdTable::getRawID(std::int32_t id) const {
    for (const Row& r : _rows) {
        if (r.id == id && r.way != Way::RAW_TO_ID) {
            return r.raw;
        }
    }
    return -1;
}

// Must use the same filter as getRawID, because callers test here before they trust that result.
bool QdrGamepadIdTable::hasID(std::int32_t id) const {
    for (const Row& r : _rows) {
        if (r.id == id && r.way != Way::RAW_TO_ID) {
            return true;
        }
    }
    return false;
}
