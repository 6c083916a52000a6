#pragma once

#include <optional>
#include <string_view>

namespace platform {

// The kinds of asset, in constructor order. A missing type is an empty std::optional<AssetType>.
enum class AssetType { BINARY, FONT, IMAGE, MOVIE_CLIP, MUSIC, SOUND, TEMPLATE, TEXT };

// The constructor name, e.g. "MOVIE_CLIP".
std::string_view assetTypeName(AssetType type);
// The type whose constructor is called `name` (exactly), or nullopt.
std::optional<AssetType> assetTypeFromName(std::string_view name);

} // namespace platform
