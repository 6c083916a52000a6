#pragma once

#include "engine/input/gamepad/QdrAnalogToDigitalMode.h"

#include <cstdint>
#include <optional>
#include <string>

/// The optional settings of a stick; each field given replaces the stick's default.
struct QdrGamepadAnalogStickSettings {
    std::optional<std::int32_t> up;
    std::optional<std::int32_t> down;
    std::optional<std::int32_t> left;
    std::optional<std::int32_t> right;
    std::optional<double> threshold;
    std::optional<QdrAnalogToDigitalMode> mode;

    // Only the four direction buttons.
    static QdrGamepadAnalogStickSettings directions(std::int32_t up_, std::int32_t down_, std::int32_t left_,
                                                    std::int32_t right_) {
        QdrGamepadAnalogStickSettings s;
        s.up = up_;
        s.down = down_;
        s.left = left_;
        s.right = right_;
        return s;
    }
};

/// One analog stick of a model: its two axis indices and the raw ids of the four direction buttons the pad
/// presses when the stick crosses its threshold. Made once per model and shared; never changed.
class QdrGamepadAnalogStick {
public:
    QdrGamepadAnalogStick(std::int32_t x_, std::int32_t y_,
                          const QdrGamepadAnalogStickSettings& settings = {});

    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t rawUp = -1;
    std::int32_t rawDown = -1;
    std::int32_t rawLeft = -1;
    std::int32_t rawRight = -1;
    double digitalThreshold = 0.5;
    QdrAnalogToDigitalMode mode = QdrAnalogToDigitalMode::BOTH;

    std::string toString() const;
};
