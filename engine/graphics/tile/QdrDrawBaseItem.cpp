/*
 * Supplies the state handling shared by both kinds of draw item, with empty drawing methods for
 * the subclasses to override. Subclasses call reset and dispose from their own versions.
 */
#include "engine/graphics/tile/QdrDrawBaseItem.h"

#include "core/QdrClass.h"
#include "engine/graphics/QdrGraphic.h"

QdrDrawBaseItem::QdrDrawBaseItem() = default;
QdrDrawBaseItem::~QdrDrawBaseItem() = default;

const QdrClass* QdrDrawBaseItem::get_qdrClass() const {
    return QdrClass::of<QdrDrawBaseItem>();
}

// Each mode is a separate bit, so QdrDrawTilesItem can OR the result into its draw flags.
std::int32_t QdrDrawBaseItem::blendToInt(std::optional<platform::BlendMode> blend) {
    if (!blend) {
        return 0;
    }
    switch (*blend) {
    case platform::BlendMode::ADD:
        return 0x10000;
    case platform::BlendMode::MULTIPLY:
        return 0x20000;
    case platform::BlendMode::SCREEN:
        return 0x40000;
    case platform::BlendMode::SUBTRACT:
        return 0x80000;
    default:
        return 0;
    }
}

void QdrDrawBaseItem::reset() {
    graphics = nullptr;
    antialiasing = false;
    next = nullptr;
}

// Unlike reset, this clears the type, which the subclasses set only in their constructors.
void QdrDrawBaseItem::dispose() {
    graphics = nullptr;
    next = nullptr;
    type = std::nullopt;
}

void QdrDrawBaseItem::render(QdrCamera& /*camera*/) {}

void QdrDrawBaseItem::addQuad(QdrFrame& /*frame*/, const QdrMatrix& /*matrix*/,
                              const platform::ColorTransform* /*transform*/) {}
