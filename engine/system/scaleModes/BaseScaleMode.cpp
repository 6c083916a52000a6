/*
 * Turns a window size into the game's shown size, scale and position. onMeasure runs the steps in
 * a fixed order: the scale needs the game size, the offset needs both sizes, and the final step
 * copies the offset to the game. RatioScaleMode replaces only the game size step and inherits the
 * rest.
 */
#include "engine/system/scaleModes/BaseScaleMode.h"

#include "engine/QdrG.h"
#include "engine/QdrGame.h"
#include "engine/system/scaleModes/RatioScaleMode.h"

#include <cmath>

namespace qdr {

void BaseScaleMode::construct() {
    _horizontalAlign = QdrHorizontalAlign::CENTER;
    _verticalAlign = QdrVerticalAlign::CENTER;
    deviceSize = QdrPoint::get(0, 0);
    gameSize = QdrPoint::get(0, 0);
    scale = QdrPoint::get(0, 0);
    offset = QdrPoint::get(0, 0);
}

void BaseScaleMode::onMeasure(std::int32_t width, std::int32_t height) {
    // Restores the logical size first, since both the ratio and the scale computed below read it.
    QdrG::width = QdrG::initialWidth;
    QdrG::height = QdrG::initialHeight;
    updateGameSize(width, height);
    updateDeviceSize(width, height);
    updateScaleOffset();
    updateGamePosition();
}

void BaseScaleMode::updateGameSize(std::int32_t width, std::int32_t height) {
    gameSize->set(width, height);
}

void BaseScaleMode::updateDeviceSize(std::int32_t width, std::int32_t height) {
    deviceSize->set(width, height);
}

void BaseScaleMode::updateScaleOffset() {
    // The scale is shown pixels per logical pixel after zoom: a game size of 1280 with width 640
    // and zoom 1 gives 2.
    scale->set_x(gameSize->get_x() / (QdrG::width * QdrG::initialZoom));
    scale->set_y(gameSize->get_y() / (QdrG::height * QdrG::initialZoom));
    updateOffsetX();
    updateOffsetY();
}

void BaseScaleMode::updateOffsetX() {
    switch (_horizontalAlign) {
    case QdrHorizontalAlign::LEFT:
        offset->set_x(0);
        break;
    case QdrHorizontalAlign::CENTER:
        // Rounds up to a whole pixel: device 805 and game 800 give 2.5, so 3. A game wider than
        // the window gets a negative offset.
        offset->set_x(std::ceil((deviceSize->get_x() - gameSize->get_x()) * 0.5));
        break;
    case QdrHorizontalAlign::RIGHT:
        offset->set_x(deviceSize->get_x() - gameSize->get_x());
        break;
    }
}

void BaseScaleMode::updateOffsetY() {
    switch (_verticalAlign) {
    case QdrVerticalAlign::TOP:
        offset->set_y(0);
        break;
    case QdrVerticalAlign::CENTER:
        offset->set_y(std::ceil((deviceSize->get_y() - gameSize->get_y()) * 0.5));
        break;
    case QdrVerticalAlign::BOTTOM:
        offset->set_y(deviceSize->get_y() - gameSize->get_y());
        break;
    }
}

void BaseScaleMode::updateGamePosition() {
    if (QdrG::game) {
        QdrG::game->set_x(offset->get_x());
        QdrG::game->set_y(offset->get_y());
    }
}

QdrHorizontalAlign BaseScaleMode::set_horizontalAlign(QdrHorizontalAlign value) {
    _horizontalAlign = value;
    // The points exist only after construct; without them just the value is stored. Otherwise only
    // this axis is recomputed, as alignment does not affect size or scale.
    if (offset) {
        updateOffsetX();
        updateGamePosition();
    }
    return value;
}

QdrVerticalAlign BaseScaleMode::set_verticalAlign(QdrVerticalAlign value) {
    _verticalAlign = value;
    if (offset) {
        updateOffsetY();
        updateGamePosition();
    }
    return value;
}

void RatioScaleMode::updateGameSize(std::int32_t width, std::int32_t height) {
    const double ratio = static_cast<double>(QdrG::width) / static_cast<double>(QdrG::height);
    const double realRatio = static_cast<double>(width) / static_cast<double>(height);
    // A game relatively wider than the window is limited by the width. For an 800x400 game (ratio
    // 2) in a 1000x800 window (1.25), the width is 1000 and the height 500. With fillScreen the
    // choice flips: height 800 and width 1600, which overflows by 600.
    bool scaleY = ratio > realRatio;
    if (fillScreen) {
        scaleY = !scaleY;
    }
    if (scaleY) {
        gameSize->set_x(width);
        gameSize->set_y(std::floor(gameSize->get_x() / ratio));
    } else {
        gameSize->set_y(height);
        gameSize->set_x(std::floor(gameSize->get_y() * ratio));
    }
}

} // namespace qdr
