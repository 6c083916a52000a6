#pragma once

#include "engine/input/gamepad/mappings/QdrTableMapping.h"

namespace qdr {

/// The XInput layout: every SDL game controller, and pads of unknown models.
class XInputMapping : public QdrTableMapping {
public:
    static constexpr std::int32_t LEFT_ANALOG_STICK_FAKE_X = 15;
    static constexpr std::int32_t LEFT_ANALOG_STICK_FAKE_Y = 16;
    static constexpr std::int32_t RIGHT_ANALOG_STICK_FAKE_X = 17;
    static constexpr std::int32_t RIGHT_ANALOG_STICK_FAKE_Y = 18;
    static constexpr std::int32_t LEFT_TRIGGER_FAKE = 19;
    static constexpr std::int32_t RIGHT_TRIGGER_FAKE = 20;

protected:
    const Layout& layout() const override;
};

} // namespace qdr
