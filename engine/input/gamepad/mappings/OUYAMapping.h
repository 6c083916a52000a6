/*
 * Declares the OUYA model and the raw ids its stick axes are translated to.
 */
#pragma once

#include "engine/input/gamepad/mappings/QdrTableMapping.h"

namespace qdr {

/// An OUYA pad.
class OUYAMapping : public QdrTableMapping {
public:
    // The left stick's x axis becomes raw 19 and its y axis 20; the right stick's become 21 and
    // 22.
    static constexpr std::int32_t LEFT_ANALOG_STICK_FAKE_X = 19;
    static constexpr std::int32_t LEFT_ANALOG_STICK_FAKE_Y = 20;
    static constexpr std::int32_t RIGHT_ANALOG_STICK_FAKE_X = 21;
    static constexpr std::int32_t RIGHT_ANALOG_STICK_FAKE_Y = 22;

protected:
    const Layout& layout() const override;
};

} // namespace qdr
