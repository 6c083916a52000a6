#pragma once

#include "core/Ref.h"
#include "engine/QdrSprite.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/graphics/frames/QdrFramesCollection.h"
#include "engine/graphics/frames/QdrImageFrame.h"
#include "engine/math/QdrCallbackPoint.h"
#include "engine/math/QdrMatrix.h"
#include "engine/tile/QdrBaseTilemap.h"
#include "engine/tile/QdrTilemapBuffer.h"
#include "platform/display/BlendMode.h"
#include "platform/geom/ColorTransform.h"
#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

/// What a sprite factory of tileToSprite receives.
struct QdrTileProperties {
    qdr::Ref<QdrImageFrame> graphic;
    double x = 0;
    double y = 0;
    // A pooled copy of the map's scale, owned by the record.
    qdr::Ref<QdrPoint> scale;
    double alpha = 1;
    std::optional<platform::BlendMode> blend;
};

/// The drawable tile map: the tile graphic cut into frames, one tile object per tile index with its frame,
/// the map's size from the tile size and scale, and per camera one buffer that bounds the window of tiles
/// drawn. Every visible tile of the window becomes one quad in the camera's batch for the map's graphic.
/// It also answers the cell geometry, rays and the tile-by-tile overlap test.
class QdrTilemap : public QdrBaseTilemap {
public:
    using SpriteFactory = std::function<qdr::Ref<QdrSprite>(QdrTileProperties&)>;
    using QdrBaseTilemap::overlapsWithCallback;

    QdrTilemap() = default;
    ~QdrTilemap() override;
    void construct();
    const QdrClass* get_qdrClass() const override;

    bool useScaleHack = true;
    qdr::Ref<QdrCallbackPoint> scale;
    qdr::Ref<QdrPoint> offset;
    qdr::Ref<QdrFramesCollection> frames;
    qdr::Ref<QdrGraphic> graphic;
    std::int32_t color = 0xffffff;
    double alpha = 1;
    std::optional<platform::ColorTransform> colorTransform;
    std::optional<platform::BlendMode> blend;
    qdr::Ref<QdrRefCounted> shader;

    void destroy() override;
    void draw() override;
    bool set_pixelPerfectRender(bool value) override;
    std::int32_t set_allowCollisions(std::int32_t value) override;
    void updateTile(std::int32_t index) override;
    void cacheGraphics(std::int32_t tileWidth, std::int32_t tileHeight,
                       const QdrTileGraphic& tileGraphic) override;
    void initTileObjects() override;
    void updateMap() override;
    void computeDimensions() override;
    std::int32_t getTileIndexByCoords(QdrPoint& coord) override;
    qdr::Ref<QdrPoint> getTileCoordsByIndex(std::int32_t index, bool midpoint = true) override;
    // The impact point goes to result (when given) in the map's own coordinates.
    bool ray(QdrPoint& start, QdrPoint& end, QdrPoint* result = nullptr, double resolution = 1) override;
    bool overlapsWithCallback(QdrObject& object, const TileCallback& callback, bool flip,
                              QdrPoint* position) override;
    void setDirty(bool dirty = true) override;

    virtual qdr::Ref<QdrFramesCollection> set_frames(const qdr::Ref<QdrFramesCollection>& value);
    virtual void onGameResized(std::int32_t width_, std::int32_t height_);
    virtual void onCameraChanged(qdr::Ref<QdrCamera> camera);
    virtual void refreshBuffers();
    virtual std::optional<std::vector<qdr::Ref<QdrPoint>>> getTileCoords(std::int32_t index,
                                                                         bool midpoint = true);
    virtual void follow(QdrCamera* camera = nullptr, std::int32_t border = 0, bool updateWorld = true);
    virtual qdr::Ref<QdrSprite> tileToSprite(std::int32_t x_, std::int32_t y_, std::int32_t newTile = 0,
                                             const SpriteFactory& factory = nullptr);
    virtual void updateBuffers();
    virtual void drawTilemap(QdrTilemapBuffer& buffer, QdrCamera& camera);
    virtual qdr::Ref<QdrTilemapBuffer> createBuffer(QdrCamera& camera);
    virtual bool set_antialiasing(bool value);
    virtual qdr::Ref<QdrGraphic> set_graphic(const qdr::Ref<QdrGraphic>& value);
    virtual double set_alpha(double value);
    virtual std::int32_t set_color(std::int32_t value);
    virtual void updateColorTransform();
    virtual std::optional<platform::BlendMode> set_blend(std::optional<platform::BlendMode> value);
    virtual void setScaleXYCallback(QdrPoint& point);
    virtual void setScaleXCallback(QdrPoint& point);
    virtual void setScaleYCallback(QdrPoint& point);
    virtual qdr::Ref<QdrSprite> defaultTileToSprite(QdrTileProperties& properties);

    bool get_antialiasing() const noexcept { return antialiasing; }
    std::int32_t get_tileWidth() const noexcept { return _tileWidth; }
    std::int32_t get_tileHeight() const noexcept { return _tileHeight; }
    double get_scaledTileWidth() const noexcept { return _scaledTileWidth; }
    double get_scaledTileHeight() const noexcept { return _scaledTileHeight; }
    // Slot i belongs to camera i of the map's camera list; empty slots are null.
    const std::vector<qdr::Ref<QdrTilemapBuffer>>& get_buffers() const noexcept { return _buffers; }
    bool get_checkBufferChanges() const noexcept { return _checkBufferChanges; }

protected:
    bool antialiasing = false;

private:
    void connectSignals();
    void disconnectSignals();
    // Adds (on) or removes the resize and camera listeners.
    void listen(bool on);
    void destroyTileObjects();
    void destroyBuffers();

    std::vector<qdr::Ref<QdrTilemapBuffer>> _buffers;
    std::int32_t _tileWidth = 0;
    std::int32_t _tileHeight = 0;
    double _scaledTileWidth = 0;
    double _scaledTileHeight = 0;
    platform::Point _helperPoint;
    qdr::Ref<QdrMatrix> _matrix = qdr::make<QdrMatrix>();
    bool _checkBufferChanges = false;
    bool _connected = false;
    // Measures a camera's window for refreshBuffers.
    qdr::Ref<QdrTilemapBuffer> _helperBuffer;
};
