#pragma once

#include "core/Ref.h"
#include "engine/QdrObject.h"
#include "engine/graphics/frames/QdrFrame.h"
#include "engine/tile/QdrTileFilter.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

class QdrBaseTilemap;

/// What every cell holding one tile index shares: visibility, collision sides, the frame shown and the
/// per-class filters. The map moves it onto each cell it tests, so it stands in for that cell only until
/// the next cell of the same index is examined.
class QdrTile : public QdrObject {
public:
    using Filters = std::map<std::string, qdr::Ref<QdrTileFilter>>;

    QdrTile() = default;
    void construct(QdrBaseTilemap* tilemap_, std::int32_t index_, double width_, double height_,
                   bool visible_, std::int32_t allowCollisions_);
    const QdrClass* get_qdrClass() const override;

    // Keyed by the full dotted class name; empty until the first filter is added.
    std::optional<Filters> filters;
    // The owning map (an observer, cleared by destroy).
    QdrBaseTilemap* tilemap = nullptr;
    std::int32_t index = 0;
    std::int32_t mapIndex = 0;
    qdr::Ref<QdrFrame> frame;

    void destroy() override;
};
