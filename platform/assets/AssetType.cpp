/*
 * Converts asset kinds to their names and back through one table indexed by the enum's numeric
 * value.
 */
#include "platform/assets/AssetType.h"

#include <array>

namespace platform {

namespace {
// Must keep the enum's order: IMAGE has the value 2, so "IMAGE" sits at index 2.
constexpr std::array<std::string_view, 8> kNames = {"BINARY", "FONT",  "IMAGE",    "MOVIE_CLIP",
                                                    "MUSIC",  "SOUND", "TEMPLATE", "TEXT"};
}

std::string_view assetTypeName(AssetType type) {
    // A value outside the table throws std::out_of_range.
    return kNames.at(static_cast<std::size_t>(type));
}

std::optional<AssetType> assetTypeFromName(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name) {
            return static_cast<AssetType>(i);
        }
    }
    return std::nullopt;
}

} // namespace platform
