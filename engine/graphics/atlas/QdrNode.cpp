/*
 * Keeps one rectangle of a run-time atlas and turns the image stored under a node's key into
 * frames. The geometry calls work straight on the rectangle and read as 0, or change nothing,
 * while there is none. Both frame getters go through findAtlasFrame, which registers the atlas
 * bitmap, asks the atlas for its collection and looks the key up there.
 */
#include "engine/graphics/atlas/QdrNode.h"

#include "core/QdrClass.h"
#include "core/QdrNum.h"
#include "engine/graphics/atlas/QdrAtlas.h"
#include "engine/graphics/frames/QdrAtlasFrames.h"
#include "engine/graphics/frames/QdrFrame.h"
#include "engine/graphics/frames/QdrImageFrame.h"
#include "engine/graphics/frames/QdrTileFrames.h"
#include "engine/math/QdrPoint.h"
#include "engine/math/QdrRect.h"
#include "engine/system/QdrEngineState.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/util/QdrDestroyUtil.h"

void QdrNode::construct(qdr::Ref<QdrRect> rect_, QdrAtlas* atlas_, bool filled_,
                        const std::optional<std::string>& key_, bool rotated_) {
    rect = std::move(rect_);
    atlas = atlas_;
    filled = filled_;
    key = key_.value_or("");
    rotated = rotated_;
    left = nullptr;
    right = nullptr;
}

const QdrClass* QdrNode::get_qdrClass() const {
    return QdrClass::of<QdrNode>();
}

void QdrNode::destroy() {
    key.clear();
    left = nullptr;
    right = nullptr;
    rect = QdrDestroyUtil::put(rect);
    atlas = nullptr;
}

// Compares sizes only, so a filled or divided node can pass too and the caller has to test
// emptiness itself. An exact fit counts: a 64 x 32 node takes 64 x 32 but not 65 x 32.
bool QdrNode::canPlace(std::int32_t width_, std::int32_t height_) const {
    return rect && rect->width >= width_ && rect->height >= height_;
}

std::int32_t QdrNode::get_x() const {
    return rect ? qdr::toInt32(rect->x) : 0;
}

std::int32_t QdrNode::get_y() const {
    return rect ? qdr::toInt32(rect->y) : 0;
}

std::int32_t QdrNode::get_width() const {
    return rect ? qdr::toInt32(rect->width) : 0;
}

// Returns the argument even when there was no rectangle to change.
std::int32_t QdrNode::set_width(std::int32_t value) {
    if (rect) {
        rect->width = value;
    }
    return value;
}

std::int32_t QdrNode::get_height() const {
    return rect ? qdr::toInt32(rect->height) : 0;
}

std::int32_t QdrNode::set_height(std::int32_t value) {
    if (rect) {
        rect->height = value;
    }
    return value;
}

qdr::Ref<QdrFrame> QdrNode::findAtlasFrame() {
    if (!atlas) {
        return nullptr;
    }
    // Skipped without a front end or a bitmap; the atlas is still asked for its frames then.
    if (QdrEngineState::bitmap() && atlas->bitmapData) {
        QdrEngineState::bitmap()->add(atlas->bitmapData, false, atlas->name);
    }
    qdr::Ref<QdrAtlasFrames> frames = atlas->getAtlasFrames();
    return frames ? frames->getByName(key) : nullptr;
}

qdr::Ref<QdrTileFrames> QdrNode::getTileFrames(const qdr::Ref<QdrPoint>& tileSize,
                                               const qdr::Ref<QdrPoint>& tileSpacing,
                                               const qdr::Ref<QdrPoint>& border) {
    qdr::Ref<QdrFrame> frame = findAtlasFrame();
    if (!frame) {
        return nullptr;
    }
    qdr::Ref<QdrTileFrames> tiles = QdrTileFrames::fromFrame(frame, tileSize, tileSpacing);
    // The border goes on after the cut into tiles. addBorder returns the general collection type,
    // hence the cast back.
    if (tiles && border) {
        tiles = qdr::refCast<QdrTileFrames>(tiles->addBorder(*border));
    }
    return tiles;
}

qdr::Ref<QdrImageFrame> QdrNode::getImageFrame() {
    qdr::Ref<QdrFrame> frame = findAtlasFrame();
    return frame ? QdrImageFrame::fromFrame(frame) : nullptr;
}
