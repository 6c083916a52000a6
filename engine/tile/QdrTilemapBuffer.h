#pragma once

#include "core/QdrRefCounted.h"
#include "engine/util/IQdrDestroyable.h"
#include "platform/display/BlendMode.h"

#include <cstdint>
#include <optional>

class QdrCamera;

/// The window of a tile map one camera shows: how many tile columns and rows fit its view (plus one for the
/// partial tiles at the edges of a scrolled view, never more than the map has) and where the window last
/// drawn began. Drawing costs the window, not the map.
class QdrTilemapBuffer : public QdrRefCounted, public IQdrDestroyable {
public:
    QdrTilemapBuffer() = default;
    // The measuring instance: every field zero.
    void construct() {}
    void construct(std::int32_t tileWidth, std::int32_t tileHeight, std::int32_t widthInTiles,
                   std::int32_t heightInTiles, QdrCamera* camera = nullptr, double scaleX = 1,
                   double scaleY = 1);
    const QdrClass* get_qdrClass() const override;

    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool dirty = false;
    std::int32_t rows = 0;
    std::int32_t columns = 0;
    std::optional<bool> pixelPerfectRender;
    std::optional<platform::BlendMode> blend;
    bool antialiasing = false;

    void destroy() override {}
    // A tile size times scale that is not positive gives no columns (rows).
    virtual void updateColumns(std::int32_t tileWidth, std::int32_t widthInTiles, double scaleX = 1,
                               QdrCamera* camera = nullptr);
    virtual void updateRows(std::int32_t tileHeight, std::int32_t heightInTiles, double scaleY = 1,
                            QdrCamera* camera = nullptr);
    virtual bool isPixelPerfectRender(QdrCamera* camera = nullptr);

private:
    void recount(std::int32_t& count, double& size, std::int32_t tile, std::int32_t mapTiles, double scale,
                 QdrCamera* camera, bool horizontal);
};
