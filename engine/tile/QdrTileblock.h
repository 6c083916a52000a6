#pragma once

#include "core/Ref.h"
#include "engine/QdrSprite.h"
#include "engine/graphics/QdrGraphicAsset.h"
#include "engine/graphics/frames/QdrTileFrames.h"

#include <cstdint>

/// An immovable box whose picture is stamped once with random tiles of a sheet; it collides as one box.
/// Without tiles it is a transparent wall.
class QdrTileblock : public QdrSprite {
public:
    QdrTileblock() = default;
    void construct(std::int32_t x_, std::int32_t y_, std::int32_t width_, std::int32_t height_);
    const QdrClass* get_qdrClass() const override;

    // The brush: holds the tile frames; its current frame is what gets stamped.
    qdr::Ref<QdrSprite> tileSprite;

    void destroy() override;
    // A source the graphics cache cannot resolve leaves the block as it was.
    virtual QdrTileblock& loadFrames(const qdr::Ref<QdrTileFrames>& tiles, std::int32_t empties = 0);
    virtual QdrTileblock& loadTiles(const QdrGraphicAsset& tileGraphic, std::int32_t tileWidth = 0,
                                    std::int32_t tileHeight = 0, std::int32_t empties = 0);
    // Does nothing before the first load (there is no brush yet).
    virtual void setTile(std::int32_t x_, std::int32_t y_, std::int32_t index);
};
