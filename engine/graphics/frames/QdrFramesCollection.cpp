/*
 * Stores the frames cut from one graphic and finds them by position or by name. Sprite sheet and
 * atlas requests build a frame, clamp its rectangle to the parent's size and hand it to pushFrame,
 * which caches the matrices and fills the name map; empty frames go straight into the list. The
 * list keeps the order and the map serves name lookups, so code that adds or removes a named frame
 * must update both.
 */
#include "engine/graphics/frames/QdrFramesCollection.h"

#include "core/QdrClass.h"
#include "core/QdrNum.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/math/QdrPoint.h"
#include "engine/math/QdrRect.h"
#include "engine/util/LabelValuePair.h"
#include "engine/util/QdrDestroyUtil.h"
#include "engine/util/QdrError.h"
#include "engine/util/QdrStringUtil.h"

const QdrClass* QdrFramesCollection::get_qdrClass() const {
    return QdrClass::of<QdrFramesCollection>();
}

void QdrFramesCollection::construct(QdrGraphic* parent_, std::optional<QdrFrameCollectionType> type_,
                                    qdr::Ref<QdrPoint> border_) {
    parent = parent_;
    type = std::move(type_);
    border = border_ ? std::move(border_) : QdrPoint::get(0, 0);
    frames.clear();
    framesHash.clear();
    // Comes last, so the graphic is handed a collection whose type and border are already set.
    if (parent) {
        parent->addFrameCollection(qdr::self<QdrFramesCollection>(this));
    }
}

qdr::Ref<QdrFrame> QdrFramesCollection::getByName(const std::string& name) {
    auto it = framesHash.find(name);
    return it != framesHash.end() ? it->second : nullptr;
}

qdr::Ref<QdrFrame> QdrFramesCollection::getByIndex(std::int32_t index) {
    if (index < 0 || index >= get_numFrames()) {
        return nullptr;
    }
    return frames[static_cast<std::size_t>(index)];
}

// Scans the list because the map holds no positions; null and unnamed frames are skipped.
std::int32_t QdrFramesCollection::getIndexByName(const std::string& name) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (frames[i] && frames[i]->name && *frames[i]->name == name) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

std::int32_t QdrFramesCollection::getFrameIndex(const QdrFrame* frame) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].get() == frame) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

void QdrFramesCollection::destroy() {
    if (ownsFrames) {
        QdrDestroyUtil::destroyArray(frames);
    } else {
        frames.clear();
    }
    border = QdrDestroyUtil::put(border);
    framesHash.clear();
    parent = nullptr;
    type.reset();
}

qdr::Ref<QdrFrame> QdrFramesCollection::addEmptyFrame(const QdrRect& size) {
    qdr::Ref<QdrFrame> f = qdr::make<QdrFrame>(parent);
    f->type = QdrFrameType::EMPTY;
    f->set_frame(QdrRect::get(0, 0, 0, 0));
    f->sourceSize->set(size.width, size.height);
    // Added without pushFrame, so no matrices are cached; the requested size lives only in the
    // source size, as the rectangle is all zeros.
    frames.push_back(f);
    return f;
}

qdr::Ref<QdrFrame> QdrFramesCollection::addSpriteSheetFrame(const qdr::Ref<QdrRect>& region) {
    qdr::Ref<QdrFrame> f = qdr::make<QdrFrame>(parent);
    // Must precede the two lines below, which read the clamped values: in a bitmap 100 wide, a
    // region at x 90 with width 20 shrinks to width 10, and the source width becomes 10 too.
    checkFrame(*region);
    f->set_frame(region);
    f->sourceSize->set(region->width, region->height);
    f->offset->set(0, 0);
    return pushFrame(f);
}

qdr::Ref<QdrFrame> QdrFramesCollection::addAtlasFrame(const qdr::Ref<QdrRect>& frame_,
                                                      const qdr::Ref<QdrPoint>& sourceSize_,
                                                      const qdr::Ref<QdrPoint>& offset_,
                                                      const std::optional<std::string>& name,
                                                      std::int32_t angle, bool flipX, bool flipY) {
    if (name) {
        // Checked before anything is built or put back, so on this return both points still belong
        // to the caller.
        if (qdr::Ref<QdrFrame> held = getByName(*name)) {
            return held;
        }
    }
    qdr::Ref<QdrFrame> f = qdr::make<QdrFrame>(parent, angle, flipX, flipY);
    f->name = name;
    f->sourceSize->set(sourceSize_->get_x(), sourceSize_->get_y());
    f->offset->set(offset_->get_x(), offset_->get_y());
    checkFrame(*frame_, name);
    f->set_frame(frame_);
    QdrDestroyUtil::put(sourceSize_);
    QdrDestroyUtil::put(offset_);
    return pushFrame(f);
}

namespace {

double boundTo(double v, double max) {
    if (!(v == v)) {
        return 0; // NaN: nothing sensible to clamp
    }
    return v < 0 ? 0 : (v > max ? max : v);
}

} // namespace

// Clamps the edges, not the size, so a part outside is cut off instead of shifted. With a bitmap
// 100 wide, x -10 and width 30 give edges 0 and 20, so width 20; x 120 and width 10 give 100 and
// 100, so width 0. Without a parent both limits are 0 and the rectangle collapses to zeros.
QdrRect& QdrFramesCollection::checkFrame(QdrRect& frame_, const std::optional<std::string>& /*name*/) {
    double w = parent ? parent->width : 0;
    double h = parent ? parent->height : 0;
    double x = boundTo(frame_.x, w);
    double y = boundTo(frame_.y, h);
    double right = boundTo(frame_.x + frame_.width, w);
    double bottom = boundTo(frame_.y + frame_.height, h);
    // A NaN corner (NaN x with a finite width) must not leave a negative extent.
    frame_.set(x, y, right > x ? right - x : 0, bottom > y ? bottom - y : 0);
    return frame_;
}

qdr::Ref<QdrFrame> QdrFramesCollection::pushFrame(const qdr::Ref<QdrFrame>& frame) {
    if (!frame) {
        return nullptr;
    }
    if (frame->name) {
        // A frame with a duplicate name is neither stored nor destroyed, so callers must go on
        // with the returned frame, not the one they passed.
        if (qdr::Ref<QdrFrame> held = getByName(*frame->name)) {
            return held;
        }
    }
    frames.push_back(frame);
    frame->cacheFrameMatrix();
    if (frame->name) {
        framesHash[*frame->name] = frame;
    }
    return frame;
}

qdr::Ref<QdrFramesCollection> QdrFramesCollection::addBorder(QdrPoint& /*border_*/) {
    throw QdrError("To be overriden in subclasses");
}

std::string QdrFramesCollection::toString() const {
    std::string list = "[";
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (i > 0) {
            list += ",";
        }
        list += frames[i] ? frames[i]->toString() : std::string(qdr::kNullText);
    }
    list += "]";
    qdr::LabelValuePair::Value t;
    if (type) {
        t = type->toString();
    }
    return QdrStringUtil::getDebugString(
        {qdr::LabelValuePair::weak("frames", list), qdr::LabelValuePair::weak("type", t)});
}
