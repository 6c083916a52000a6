#pragma once

#include "core/Ref.h"
#include "platform/display/BitmapData.h"

#include <cstdint>
#include <list>
#include <optional>

/// A small cache of spare bitmaps, most recently returned first; when full, the oldest is disposed to make
/// room. `get` hands out the most recent bitmap that is large enough (not the smallest).
class QdrBitmapDataPool {
public:
    QdrBitmapDataPool() = delete;

    // Only the top-left w x h area is filled when a fill is given; a larger bitmap keeps the rest. Without
    // a fitting bitmap a new one is made, filled with the fill or opaque white.
    static qdr::Ref<platform::BitmapData> get(std::int32_t w, std::int32_t h, bool transparent = true,
                                              std::optional<std::int32_t> fill = std::nullopt,
                                              bool exact = false);
    // A bitmap already kept is not added twice: it could otherwise be handed out twice.
    static void put(const qdr::Ref<platform::BitmapData>& bitmap);
    static void clear();

    static std::int32_t get_length() { return static_cast<std::int32_t>(list().size()); }
    static std::int32_t get_maxLength() { return maxLengthSlot(); }
    static std::int32_t set_maxLength(std::int32_t value);

private:
    static std::list<qdr::Ref<platform::BitmapData>>& list();
    static std::int32_t& maxLengthSlot();
    static void disposeTail();
};
