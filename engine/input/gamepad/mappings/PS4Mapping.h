/*
 * Declares the PS4 model and the fake raw ids of its stick and trigger axes.
 */
#pragma once

#include "engine/input/gamepad/mappings/QdrTableMapping.h"

namespace qdr {

/// A PS4 pad.
class PS4Mapping : public QdrTableMapping {
public:
    static constexpr std::int32_t LEFT_ANALOG_STICK_FAKE_X = 21;
    static constexpr std::int32_t LEFT_ANALOG_STICK_FAKE_Y = 22;
    static constexpr std::int32_t RIGHT_ANALOG_STICK_FAKE_X = 23;
    static constexpr std::int32_t RIGHT_ANALOG_STICK_FAKE_Y = 24;
    // Kept apart from L2 and R2 themselves, so a trigger's axis drives raw 25 or 26 and not the
    // button of its own index.
    static constexpr std::int32_t LEFT_TRIGGER_FAKE = 25;
    static constexpr std::int32_t RIGHT_TRIGGER_FAKE = 26;

protected:
    const Layout& layout() const override;
};

} // namespace qdr
