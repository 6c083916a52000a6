/*
 * Fills a still sprite with randomly chosen tiles, all drawn into one picture. loadTiles cuts a
 * graphic into frames and passes them to loadFrames, which fits the size to whole tiles and stamps
 * a frame or a gap into each cell. Both rely on tileSprite, a helper that holds the frames;
 * setTile draws with it as well, so it does nothing until frames were loaded.
 */
#include "engine/tile/QdrTileblock.h"

#include "core/QdrClass.h"
#include "core/QdrNum.h"
#include "engine/animation/QdrAnimationController.h"
#include "engine/math/QdrRandom.h"
#include "engine/system/QdrEngineState.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "platform/geom/Rectangle.h"

#include <algorithm>
#include <cmath>

void QdrTileblock::construct(std::int32_t x_, std::int32_t y_, std::int32_t width_, std::int32_t height_) {
    QdrSprite::construct(x_, y_);
    makeGraphic(width_, height_, 0, true);
    set_active(false);
    set_immovable(true);
    set_moves(false);
}

const QdrClass* QdrTileblock::get_qdrClass() const {
    return QdrClass::of<QdrTileblock>();
}

void QdrTileblock::destroy() {
    if (tileSprite) {
        tileSprite->destroy();
        tileSprite = nullptr;
    }
    QdrSprite::destroy();
}

QdrTileblock& QdrTileblock::loadTiles(const QdrGraphicAsset& tileGraphic, std::int32_t tileWidth,
                                      std::int32_t tileHeight, std::int32_t empties) {
    if (!QdrEngineState::bitmap()) {
        return *this;
    }
    // A string in the variant is never null; the other kinds are tested with their own operator!.
    bool null = std::visit(
        [](const auto& v) {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>) {
                return false;
            } else {
                return !v;
            }
        },
        tileGraphic);
    if (null) {
        return *this;
    }
    qdr::Ref<QdrGraphic> graph = QdrEngineState::bitmap()->add(tileGraphic);
    if (!graph) {
        return *this;
    }
    // A size of 0 means square tiles from the shorter side: a sheet of 64 x 16 gives 16 x 16.
    if (tileWidth == 0) {
        tileWidth = std::min(graph->height, graph->width);
    }
    if (tileHeight == 0) {
        tileHeight = std::min(tileWidth, graph->height);
    }
    return loadFrames(QdrTileFrames::fromGraphic(graph, QdrPoint::get(tileWidth, tileHeight)), empties);
}

QdrTileblock& QdrTileblock::loadFrames(const qdr::Ref<QdrTileFrames>& tiles, std::int32_t empties) {
    if (!tiles) {
        return *this;
    }
    if (!tileSprite) {
        tileSprite = qdr::make<QdrSprite>();
    }
    tileSprite->set_frames(tiles);
    const std::int32_t tileWidth = qdr::clampedInt(tileSprite->get_width(), 0, 1 << 20);
    const std::int32_t tileHeight = qdr::clampedInt(tileSprite->get_height(), 0, 1 << 20);
    // A sheet with empty frames has nothing to tile with.
    if (tileWidth <= 0 || tileHeight <= 0) {
        return *this;
    }
    // Empties count as extra blank frames in the draw. With 4 frames and 1 empty the total is 5,
    // and a cell is stamped when r * 5 is above 1, so about one cell in five stays blank.
    const std::int32_t total = tileSprite->numFrames + empties;
    bool regrow = false;
    // Rounds up to whole tiles: a width of 50 with tiles of 16 becomes (3 + 1) * 16 = 64, while 48
    // stays as it is.
    if (std::fmod(get_width(), tileWidth) != 0) {
        set_width((std::trunc(get_width() / tileWidth) + 1) * tileWidth);
        regrow = true;
    }
    if (std::fmod(get_height(), tileHeight) != 0) {
        set_height((std::trunc(get_height() / tileHeight) + 1) * tileHeight);
        regrow = true;
    }
    const std::int32_t w = qdr::clampedInt(get_width(), 0, 1 << 16);
    const std::int32_t h = qdr::clampedInt(get_height(), 0, 1 << 16);
    // A new size needs a new picture; otherwise the old one is wiped, so that tiles from an
    // earlier load do not show through the gaps.
    if (regrow) {
        makeGraphic(w, h, 0, true);
    } else if (qdr::Ref<platform::BitmapData> picture = get_pixels()) {
        picture->fillRect(platform::Rectangle(0, 0, picture->get_width(), picture->get_height()), 0);
    }
    const std::int32_t columns = w / tileWidth;
    const std::int32_t rows = h / tileHeight;
    for (std::int32_t row = 0; row < rows; ++row) {
        for (std::int32_t column = 0; column < columns; ++column) {
            const double r = QdrEngineState::random() ? QdrEngineState::random()->float_() : 0;
            if (r * total > empties) {
                tileSprite->animation->randomFrame();
                tileSprite->drawFrame();
                stamp(*tileSprite, column * tileWidth, row * tileHeight);
            }
        }
    }
    dirty = true;
    return *this;
}

// The position counts tiles, not pixels: with tiles of 16 x 16, (2, 1) is drawn at (32, 16).
void QdrTileblock::setTile(std::int32_t x_, std::int32_t y_, std::int32_t index) {
    if (!tileSprite || !tileSprite->animation) {
        return;
    }
    tileSprite->animation->set_frameIndex(index);
    stamp(*tileSprite, x_ * qdr::clampedInt(tileSprite->get_width(), 0, 1 << 20),
          y_ * qdr::clampedInt(tileSprite->get_height(), 0, 1 << 20));
    dirty = true;
}
