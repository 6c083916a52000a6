#pragma once

#include "core/QdrRefCounted.h"

#include <optional>
#include <string>

namespace platform {

/// Song metadata of a sound. Only ID3 tags fill it, and no decoded format here carries them, so the
/// fields stay absent and "id3" is never dispatched.
class ID3Info : public QdrRefCounted {
public:
    std::optional<std::string> songName;
    std::optional<std::string> artist;
};

} // namespace platform
