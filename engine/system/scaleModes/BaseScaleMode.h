#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"
#include "engine/math/QdrPoint.h"
#include "engine/util/QdrHorizontalAlign.h"
#include "engine/util/QdrVerticalAlign.h"

#include <cstdint>

namespace qdr {

/// Fits the game's logical screen into the window: stretched over the whole window, each axis on its own.
/// Works out the shown size, the scale factors and the offset of the game's root sprite.
class BaseScaleMode : public QdrRefCounted {
public:
    BaseScaleMode() = default;
    void construct();

    Ref<QdrPoint> deviceSize;
    Ref<QdrPoint> gameSize;
    Ref<QdrPoint> scale;
    Ref<QdrPoint> offset;

    QdrHorizontalAlign get_horizontalAlign() const { return _horizontalAlign; }
    QdrVerticalAlign get_verticalAlign() const { return _verticalAlign; }

    virtual void onMeasure(std::int32_t width, std::int32_t height);
    virtual void updateGameSize(std::int32_t width, std::int32_t height);
    virtual void updateDeviceSize(std::int32_t width, std::int32_t height);
    virtual void updateScaleOffset();
    virtual void updateOffsetX();
    virtual void updateOffsetY();
    virtual void updateGamePosition();
    virtual QdrHorizontalAlign set_horizontalAlign(QdrHorizontalAlign value);
    virtual QdrVerticalAlign set_verticalAlign(QdrVerticalAlign value);

protected:
    QdrHorizontalAlign _horizontalAlign = QdrHorizontalAlign::CENTER;
    QdrVerticalAlign _verticalAlign = QdrVerticalAlign::CENTER;
};

} // namespace qdr
