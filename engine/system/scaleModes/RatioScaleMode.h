#pragma once

#include "engine/system/scaleModes/BaseScaleMode.h"

namespace qdr {

/// Keeps the game's aspect ratio: the whole game fits the window (bars on two sides), or with fillScreen
/// the game covers the window and overflows it on two sides.
class RatioScaleMode : public BaseScaleMode {
public:
    RatioScaleMode() = default;
    void construct(bool fillScreen_ = false) {
        BaseScaleMode::construct();
        fillScreen = fillScreen_;
    }

    bool fillScreen = false;

    void updateGameSize(std::int32_t width, std::int32_t height) override;
};

} // namespace qdr
