#pragma once

#include "core/Ref.h"
#include "platform/display/BitmapData.h"

#include <cstdint>

// A pixel of a bitmap as 0xAARRGGBB.
inline std::uint32_t px(const qdr::Ref<platform::BitmapData>& b, int x, int y) {
    return static_cast<std::uint32_t>(b->getPixel32(x, y));
}
