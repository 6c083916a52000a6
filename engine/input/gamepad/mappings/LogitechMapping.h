/*
 * Declares the Logitech model and the raw ids its stick axes are translated to.
 */
#pragma once

#include "engine/input/gamepad/mappings/QdrTableMapping.h"

namespace qdr {

/// A Logitech pad.
class LogitechMapping : public QdrTableMapping {
public:
    // The left stick's x axis becomes raw 20 and its y axis 21; the right stick's become 22 and
    // 23.
    static constexpr std::int32_t LEFT_ANALOG_STICK_FAKE_X = 20;
    static constexpr std::int32_t LEFT_ANALOG_STICK_FAKE_Y = 21;
    static constexpr std::int32_t RIGHT_ANALOG_STICK_FAKE_X = 22;
    static constexpr std::int32_t RIGHT_ANALOG_STICK_FAKE_Y = 23;

protected:
    const Layout& layout() const override;
};

} // namespace qdr
