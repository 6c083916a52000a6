#pragma once

#include "engine/input/gamepad/QdrGamepadInputID.h"
#include "engine/input/gamepad/mappings/QdrGamepadIdTable.h"
#include "engine/input/gamepad/mappings/QdrGamepadMapping.h"

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

/// A model whose translation is fixed data: raw to id through the table, then the stick-direction lookup on
/// the mapping's sticks; id to raw through the table alone; axes to raw through the fake raw ids, if any.
class QdrTableMapping : public QdrGamepadMapping {
public:
    void initValues() override;
    std::int32_t getID(std::int32_t rawID) const override;
    std::int32_t getRawID(std::int32_t ID) const override { return layout().table.getRawID(ID); }
    // A stick axis gives its fake raw id, a trigger axis listed in the fakes its own; any other axis drives
    // the raw button of its own index.
    std::int32_t axisIndexToRawID(std::int32_t axisID) const override;

protected:
    using Row = QdrGamepadIdTable::Row;

    /// The raw buttons a model's axes drive instead of the raw buttons of their own index.
    struct FakeAxes {
        std::int32_t leftX;
        std::int32_t leftY;
        std::int32_t rightX;
        std::int32_t rightY;
        // Trigger axis index, then its fake raw id.
        std::vector<std::pair<std::int32_t, std::int32_t>> triggers = {};
    };

    /// One model as data: its table with its sticks' directions, its sticks, and its fake axes.
    struct Layout {
        QdrGamepadIdTable table;
        const QdrGamepadAnalogStick* left;
        const QdrGamepadAnalogStick* right;
        std::optional<FakeAxes> fakes;

        // The layout of a model whose raw ids struct R names its two sticks. Two overloads rather than a
        // defaulted optional: GCC 12's Release build takes the move of an empty optional for a read of
        // its unset payload.
        template <class R> static Layout of(std::vector<Row> rows) {
            const QdrGamepadAnalogStick* l = &R::LEFT_ANALOG_STICK();
            const QdrGamepadAnalogStick* r = &R::RIGHT_ANALOG_STICK();
            return Layout{QdrGamepadIdTable(std::move(rows), l, r), l, r, std::nullopt};
        }
        template <class R> static Layout of(std::vector<Row> rows, FakeAxes fakes_) {
            Layout layout = of<R>(std::move(rows));
            layout.fakes.emplace(std::move(fakes_));
            return layout;
        }
    };

    // The fifteen buttons of the XInput layout under the raw names of struct R, then the given rows.
    template <class R> static std::vector<Row> xinputButtons(std::initializer_list<Row> more) {
        using ID = QdrGamepadInputID;
        std::vector<Row> rows{{ID::A, R::A},
                              {ID::B, R::B},
                              {ID::X, R::X},
                              {ID::Y, R::Y},
                              {ID::LEFT_SHOULDER, R::LB},
                              {ID::RIGHT_SHOULDER, R::RB},
                              {ID::BACK, R::BACK},
                              {ID::START, R::START},
                              {ID::LEFT_STICK_CLICK, R::LEFT_STICK_CLICK},
                              {ID::RIGHT_STICK_CLICK, R::RIGHT_STICK_CLICK},
                              {ID::GUIDE, R::GUIDE},
                              {ID::DPAD_UP, R::DPAD_UP},
                              {ID::DPAD_DOWN, R::DPAD_DOWN},
                              {ID::DPAD_LEFT, R::DPAD_LEFT},
                              {ID::DPAD_RIGHT, R::DPAD_RIGHT}};
        rows.insert(rows.end(), more);
        return rows;
    }

    virtual const Layout& layout() const = 0;
};
