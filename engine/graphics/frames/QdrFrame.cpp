/*
 * Cuts a region out of a packed image and paints it, or derives smaller frames from it. A region
 * may be stored trimmed and turned by a quarter, so sourceSize and offset describe the upright,
 * untrimmed picture while frame describes the place in the parent's pixels. set_frame and the
 * offset come first, then cacheFrameMatrix turns them into stored matrices that painting and tile
 * drawing read; changing either one later leaves those matrices stale until it runs again.
 * Deriving, clipping and copying all fill a target through prepareFrameToFill. The matrix, rect
 * and point members are scratch space shared by these methods, so their contents last only until
 * the next call that uses them.
 */
#include "engine/graphics/frames/QdrFrame.h"

#include "core/QdrClass.h"
#include "core/QdrNum.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/math/QdrPoint.h"
#include "engine/math/QdrRect.h"
#include "engine/system/QdrEngineState.h"
#include "engine/util/LabelValuePair.h"
#include "engine/util/QdrDestroyUtil.h"
#include "engine/util/QdrStringUtil.h"
#include "platform/display/BitmapData.h"
#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"

#include <algorithm>
#include <utility>

const QdrClass* QdrFrame::get_qdrClass() const {
    return QdrClass::of<QdrFrame>();
}

void QdrFrame::construct(QdrGraphic* parent_, std::int32_t angle_, bool flipX_, bool flipY_) {
    matrix = qdr::make<QdrMatrix>();
    rect = platform::Rectangle();
    point2 = platform::Point();
    point1 = platform::Point();
    parent = parent_;
    flipX = flipX_;
    angle = angle_;
    flipY = flipY_;
    type = QdrFrameType::REGULAR;
    sourceSize = QdrPoint::get(0, 0);
    offset = QdrPoint::get(0, 0);
    blitMatrix = Matrix6{};
    // tileMatrix stays unset outside tile rendering, and prepareMatrix then computes the same
    // values on demand.
    if (QdrEngineState::renderTile) {
        tileMatrix = Matrix6{};
    }
}

// Stores the rectangle itself, not a copy, and does not put the previous one back, so callers that
// own the old frame must put it first. A null value leaves uv as it was.
const qdr::Ref<QdrRect>& QdrFrame::set_frame(const qdr::Ref<QdrRect>& value) {
    if (value) {
        if (!uv) {
            uv = QdrRect::get(0, 0, 0, 0);
        }
        // A graphic without pixels has no texture space; its coordinates stay 0 rather than NaN.
        double w = parent ? parent->width : 0;
        double h = parent ? parent->height : 0;
        uv->x = w != 0 ? value->x / w : 0;
        uv->y = h != 0 ? value->y / h : 0;
        // The uv width and height hold the right and bottom edges, not sizes. With a 256x128
        // parent and a frame at (64, 32) of 64x32, uv becomes (0.25, 0.25, 0.5, 0.5).
        uv->width = w != 0 ? (value->width + value->x) / w : 0;
        uv->height = h != 0 ? (value->height + value->y) / h : 0;
    }
    frame = value;
    return frame;
}

namespace {

QdrFrame::Matrix6 toArray(const QdrMatrix& m) {
    return {m.a, m.b, m.c, m.d, m.tx, m.ty};
}

void fromArray(QdrMatrix& m, const QdrFrame::Matrix6& v) {
    m.setTo(v[0], v[1], v[2], v[3], v[4], v[5]);
}

} // namespace

// Needs frame and offset to be final. It overwrites the scratch matrix, and toArray copies the
// numbers out before the second build reuses it.
void QdrFrame::cacheFrameMatrix() {
    if (!frame || !offset) {
        return;
    }
    blitMatrix = toArray(prepareBlitMatrix(*matrix, true));
    if (QdrEngineState::renderTile) {
        tileMatrix = toArray(prepareBlitMatrix(*matrix, false));
    }
}

// Builds the map from stored pixels to the upright, untrimmed picture. With blit set, input
// coordinates are those of the whole parent image, so the frame's corner is moved to the origin
// first; without it they already start at the frame's corner. The order matters, because the turn
// pivots on the origin and the offset is measured in upright space.
QdrMatrix& QdrFrame::prepareBlitMatrix(QdrMatrix& mat, bool blit) {
    mat.identity();
    if (!frame || !offset) {
        return mat;
    }
    if (blit) {
        mat.translate(-frame->x, -frame->y);
    }
    if (angle == 90) {
        mat.rotateByPositive90();
        // The turn leaves the box at negative x, and this shift brings it back. A stored 20x10
        // frame turned by 90 spans x from -10 to 0, then 0 to 10, giving an upright 10x20 box.
        mat.translate(frame->height, 0);
    } else if (angle == -90) {
        mat.rotateByNegative90();
        mat.translate(0, frame->width);
    }
    mat.translate(offset->get_x(), offset->get_y());
    return mat;
}

// Appends to whatever mat already holds, so mat must already map into the untrimmed picture. Turns
// and flips work on sourceSize rather than on the trimmed box, which keeps the trimmed margins in
// the right place.
QdrMatrix& QdrFrame::rotateAndFlip(QdrMatrix& mat, std::int32_t rotation, bool flipX_, bool flipY_) {
    if (!sourceSize) {
        return mat;
    }
    std::int32_t w = qdr::toInt32(sourceSize->get_x());
    std::int32_t h = qdr::toInt32(sourceSize->get_y());
    if (rotation != 0) {
        // A quarter turn exchanges the sides, and the flips below need the turned size. A 30x20
        // picture becomes 20x30, so flipping it in x shifts by 20.
        std::swap(w, h);
        if (rotation == 90) {
            mat.rotateByPositive90();
            mat.translate(sourceSize->get_y(), 0);
        } else if (rotation == -90) {
            mat.rotateByNegative90();
            mat.translate(0, sourceSize->get_x());
        }
    }
    if (flipX_) {
        mat.scale(-1, 1);
        mat.translate(w, 0);
    }
    if (flipY_) {
        mat.scale(1, -1);
        mat.translate(0, h);
    }
    return mat;
}

QdrMatrix& QdrFrame::prepareMatrix(QdrMatrix& mat, std::int32_t rotation, bool flipX_, bool flipY_) {
    if (QdrEngineState::renderBlit) {
        mat.identity();
        return mat;
    }
    if (tileMatrix) {
        fromArray(mat, *tileMatrix);
    } else {
        // Built outside tile rendering: the same matrix, computed now.
        prepareBlitMatrix(mat, false);
    }
    // The frame's own flip and the requested one cancel out: asking for flipX on a frame that
    // already has flipX gives no mirroring, while asking for none mirrors it.
    bool doFlipX = flipX_ != flipX;
    bool doFlipY = flipY_ != flipY;
    if (rotation == 0 && !doFlipX && !doFlipY) {
        return mat;
    }
    return rotateAndFlip(mat, rotation, doFlipX, doFlipY);
}

// Takes the flips as final and does not combine them with the frame's own; paintRotatedAndFlipped
// has done that before calling.
QdrMatrix& QdrFrame::prepareTransformedBlitMatrix(QdrMatrix& mat, std::int32_t rotation, bool flipX_,
                                                  bool flipY_) {
    fillBlitMatrix(mat);
    return rotateAndFlip(mat, rotation, flipX_, flipY_);
}

// Loads the cached matrix into mat, replacing its contents. After destroy there is no cached
// matrix and mat becomes identity.
QdrMatrix& QdrFrame::fillBlitMatrix(QdrMatrix& mat) {
    if (blitMatrix) {
        fromArray(mat, *blitMatrix);
    } else {
        mat.identity();
    }
    return mat;
}

// Yields the bitmap to paint on, which may not be the one passed in, so callers must go on with
// the returned one. A new bitmap has exactly the source size, with sides exchanged under rotation,
// and is not enlarged to make room for point.
qdr::Ref<platform::BitmapData> QdrFrame::checkInputBitmap(qdr::Ref<platform::BitmapData> bitmap,
                                                          const platform::Point& point, std::int32_t rotation,
                                                          bool mergeAlpha, bool disposeIfNotEqual) {
    std::int32_t w = sourceSize ? qdr::toInt32(sourceSize->get_x()) : 0;
    std::int32_t h = sourceSize ? qdr::toInt32(sourceSize->get_y()) : 0;
    if (rotation != 0) {
        std::swap(w, h);
    }
    if (bitmap && disposeIfNotEqual) {
        bitmap = QdrDestroyUtil::disposeIfNotEqual(bitmap, w, h);
    }
    // Without mergeAlpha the target area is cleared to transparent, because trimmed margins are
    // not covered by the later drawing and would keep old pixels. With mergeAlpha the existing
    // pixels stay and the frame is blended over them.
    if (bitmap && !mergeAlpha) {
        rect.setTo(point.x, point.y, w, h);
        bitmap->fillRect(rect, 0);
    } else if (!bitmap) {
        bitmap = qdr::make<platform::BitmapData>(w, h, true, 0);
    }
    return bitmap;
}

// Finds where the frame lands under mat, for use as a clip. Two opposite corners are enough
// because the matrices here hold only quarter turns, flips and shifts; a turn or flip can swap
// which corner is smaller, hence the minimum and absolute difference. The result is the shared
// rect, so it must be used before rect is set again.
platform::Rectangle& QdrFrame::getDrawFrameRect(const platform::Matrix& mat) {
    if (!frame) {
        rect.setTo(0, 0, 0, 0);
        return rect;
    }
    double x1 = frame->x;
    double y1 = frame->y;
    double x2 = frame->x + frame->width;
    double y2 = frame->y + frame->height;
    double ax = mat.a * x1 + mat.c * y1 + mat.tx;
    double ay = mat.b * x1 + mat.d * y1 + mat.ty;
    double bx = mat.a * x2 + mat.c * y2 + mat.tx;
    double by = mat.b * x2 + mat.d * y2 + mat.ty;
    rect.setTo(std::min(ax, bx), std::min(ay, by), std::abs(bx - ax), std::abs(by - ay));
    return rect;
}

qdr::Ref<platform::BitmapData> QdrFrame::paint(qdr::Ref<platform::BitmapData> bitmap,
                                               const platform::Point* point, bool mergeAlpha,
                                               bool disposeIfNotEqual) {
    if (point == nullptr) {
        point1.setTo(0, 0);
        point = &point1;
    }
    double px = point->x;
    double py = point->y;
    bitmap = checkInputBitmap(std::move(bitmap), *point, 0, mergeAlpha, disposeIfNotEqual);
    // An empty frame still returns a bitmap of the source size, cleared or created above, just
    // with nothing drawn on it.
    if (type == QdrFrameType::EMPTY || !frame || !offset || parent == nullptr || !parent->bitmap) {
        return bitmap;
    }
    // An unturned frame is a plain pixel copy, placed at the trim offset plus the requested point.
    // Turned storage needs the matrix path below.
    if (angle == 0) {
        point2.setTo(offset->get_x() + px, offset->get_y() + py);
        rect.setTo(frame->x, frame->y, frame->width, frame->height);
        bitmap->copyPixels(*parent->bitmap, rect, point2, nullptr, nullptr, mergeAlpha);
    } else {
        fillBlitMatrix(*matrix);
        matrix->translate(px, py);
        // The whole parent image is drawn through the matrix, so the clip is what keeps
        // neighbouring regions of the atlas out of the result. It is computed after the
        // translation, so it sits in target coordinates.
        platform::Rectangle& clip = getDrawFrameRect(*matrix);
        bitmap->draw(*parent->bitmap, matrix.get(), nullptr, platform::BlendMode::NORMAL, &clip, false);
    }
    return bitmap;
}

qdr::Ref<platform::BitmapData> QdrFrame::paintRotatedAndFlipped(qdr::Ref<platform::BitmapData> bitmap,
                                                                const platform::Point* point,
                                                                std::int32_t rotation, bool flipX_,
                                                                bool flipY_, bool mergeAlpha,
                                                                bool disposeIfNotEqual) {
    if (type == QdrFrameType::EMPTY && rotation == 0) {
        return paint(std::move(bitmap), point, mergeAlpha, disposeIfNotEqual);
    }
    if (point == nullptr) {
        point2.setTo(0, 0);
        point = &point2;
    }
    double px = point->x;
    double py = point->y;
    bitmap = checkInputBitmap(std::move(bitmap), *point, rotation, mergeAlpha, disposeIfNotEqual);
    if (type == QdrFrameType::EMPTY || !frame || !offset || parent == nullptr || !parent->bitmap) {
        return bitmap;
    }
    prepareTransformedBlitMatrix(*matrix, rotation, flipX_ != flipX, flipY_ != flipY);
    matrix->translate(px, py);
    platform::Rectangle& clip = getDrawFrameRect(*matrix);
    bitmap->draw(*parent->bitmap, matrix.get(), nullptr, platform::BlendMode::NORMAL, &clip, false);
    return bitmap;
}

// Gives back a frame with this one's parent and angle, ready to be filled: a new one for null,
// otherwise the given one with its old rectangle put back. Missing parts, such as those given up
// by destroy, are created again. Type and name are left to the callers.
qdr::Ref<QdrFrame> QdrFrame::prepareFrameToFill(qdr::Ref<QdrFrame> frameToFill) {
    if (!frameToFill) {
        return qdr::make<QdrFrame>(parent, angle);
    }
    frameToFill->parent = parent;
    frameToFill->angle = angle;
    if (frameToFill->frame) {
        frameToFill->frame->put();
    }
    frameToFill->set_frame(nullptr);
    if (!frameToFill->sourceSize) {
        frameToFill->sourceSize = QdrPoint::get(0, 0);
    }
    if (!frameToFill->offset) {
        frameToFill->offset = QdrPoint::get(0, 0);
    }
    if (!frameToFill->blitMatrix) {
        frameToFill->blitMatrix = Matrix6{};
    }
    return frameToFill;
}

// Maps found, given in upright trimmed coordinates, back into the parent's pixels and makes it
// result's frame. The rectangle is handed over, so callers must not put it afterwards. result's
// offset must be set before the call, since the matrices are cached at the end.
void QdrFrame::finishDerived(QdrFrame& result, const qdr::Ref<QdrRect>& foundRef) {
    QdrRect& found = *foundRef;
    double x1 = found.x;
    double y1 = found.y;
    double x2 = found.x + found.width;
    double y2 = found.y + found.height;
    if (angle != 0) {
        matrix->identity();
        // Undoes the turn made by prepareBlitMatrix, so the directions are reversed. For angle 90
        // and a stored frame at (100, 50) of 20x10, found (2, 3, 4, 5) has corners (2, 3) and (6,
        // 8), which become (3, 8) and (8, 4), giving the stored rectangle (103, 54, 5, 4).
        if (angle == -90) {
            matrix->rotateByPositive90();
            matrix->translate(frame->width, 0);
        } else if (angle == 90) {
            matrix->rotateByNegative90();
            matrix->translate(0, frame->height);
        }
        double ax = matrix->transformX(x1, y1);
        double ay = matrix->transformY(x1, y1);
        double bx = matrix->transformX(x2, y2);
        double by = matrix->transformY(x2, y2);
        x1 = ax;
        y1 = ay;
        x2 = bx;
        y2 = by;
    }
    found.set(std::min(x1, x2) + frame->x, std::min(y1, y2) + frame->y, std::abs(x2 - x1), std::abs(y2 - y1));
    result.set_frame(foundRef);
    result.cacheFrameMatrix();
}

namespace {

// The trimmed region in upright, trimmed coordinates.
qdr::Ref<QdrRect> trimmedBox(const QdrRect& frame, std::int32_t angle) {
    return angle != 0 ? QdrRect::get(0, 0, frame.height, frame.width)
                      : QdrRect::get(0, 0, frame.width, frame.height);
}

// Reuses found as the zero rectangle when there is one, so it passes to result instead of being
// put. sourceSize is kept, so an empty frame still takes up its space when painted.
void makeEmpty(QdrFrame& result, qdr::Ref<QdrRect> found) {
    result.type = QdrFrameType::EMPTY;
    if (found) {
        found->set(0, 0, 0, 0);
    } else {
        found = QdrRect::get(0, 0, 0, 0);
    }
    result.set_frame(found);
    result.offset->set(0, 0);
}

} // namespace

// Cuts rect_, given in untrimmed picture coordinates, into a frame whose source size is that of
// rect_. rect_ is moved during the work and moved back before returning.
qdr::Ref<QdrFrame> QdrFrame::subFrameTo(QdrRect& rect_, qdr::Ref<QdrFrame> frameToFill) {
    if (frameToFill.get() == this) {
        // Filling ourselves: derive from a copy, since our own rectangle is given up first.
        qdr::Ref<QdrFrame> source = copyTo();
        qdr::Ref<QdrFrame> result = source->subFrameTo(rect_, frameToFill);
        source->destroy();
        return result;
    }
    qdr::Ref<QdrFrame> result = prepareFrameToFill(std::move(frameToFill));
    result->sourceSize->set(rect_.width, rect_.height);
    if (type == QdrFrameType::EMPTY || !frame || !offset) {
        makeEmpty(*result, nullptr);
        return result;
    }
    qdr::Ref<QdrRect> trimmed = trimmedBox(*frame, angle);
    double ox = offset->get_x() > 0 ? offset->get_x() : 0;
    double oy = offset->get_y() > 0 ? offset->get_y() : 0;
    rect_.offset(-ox, -oy);
    qdr::Ref<QdrRect> found = trimmed->intersection(rect_);
    trimmed->put();
    // rect_ must be back in picture coordinates here, because the new offset below is computed
    // from its original position.
    rect_.offset(ox, oy);
    if (found->width == 0 || found->height == 0) {
        makeEmpty(*result, found);
        return result;
    }
    result->type = QdrFrameType::REGULAR;
    // Measures the visible part from the corner of rect_. With offset (4, 2), a 10x10 trimmed box
    // and rect_ (6, 5, 8, 8), the shifted rectangle is (2, 3, 8, 8), found is (2, 3, 8, 7) and the
    // new offset is (0, 0).
    result->offset->set(found->x - rect_.x + offset->get_x(), found->y - rect_.y + offset->get_y());
    finishDerived(*result, found);
    return result;
}

// Shrinks the picture by the border on each side, so a 32x32 source with border (1, 1) gives the
// region (1, 1, 30, 30). The name is set here because subFrameTo does not carry it over.
qdr::Ref<QdrFrame> QdrFrame::setBorderTo(QdrPoint& border, qdr::Ref<QdrFrame> frameToFill) {
    double sx = sourceSize ? sourceSize->get_x() : 0;
    double sy = sourceSize ? sourceSize->get_y() : 0;
    qdr::Ref<QdrRect> r =
        QdrRect::get(border.get_x(), border.get_y(), sx - 2 * border.get_x(), sy - 2 * border.get_y());
    std::optional<std::string> ownName = name;
    qdr::Ref<QdrFrame> result = subFrameTo(*r, std::move(frameToFill));
    result->name = ownName;
    r->put();
    return result;
}

// Hides what lies outside rect_ but keeps the full source size and position, unlike subFrameTo.
// With offset (4, 2), a 10x10 trimmed box and rect_ (0, 0, 8, 8), the visible part is 4x6 and
// stays at offset (4, 2).
qdr::Ref<QdrFrame> QdrFrame::clipTo(QdrRect& rect_, qdr::Ref<QdrFrame> frameToFill) {
    if (frameToFill.get() == this) {
        qdr::Ref<QdrFrame> source = copyTo();
        qdr::Ref<QdrFrame> result = source->clipTo(rect_, frameToFill);
        source->destroy();
        return result;
    }
    qdr::Ref<QdrFrame> result = prepareFrameToFill(std::move(frameToFill));
    if (sourceSize) {
        result->sourceSize->set(sourceSize->get_x(), sourceSize->get_y());
    }
    result->name = name;
    if (type == QdrFrameType::EMPTY || !frame || !offset) {
        makeEmpty(*result, nullptr);
        return result;
    }
    qdr::Ref<QdrRect> trimmed = trimmedBox(*frame, angle);
    double ox = offset->get_x();
    double oy = offset->get_y();
    rect_.offset(-ox, -oy);
    qdr::Ref<QdrRect> found = trimmed->intersection(rect_);
    trimmed->put();
    if (found->width == 0 || found->height == 0) {
        makeEmpty(*result, found);
    } else {
        result->type = QdrFrameType::REGULAR;
        result->offset->set(found->x + ox, found->y + oy);
        finishDerived(*result, found);
    }
    rect_.offset(ox, oy);
    return result;
}

qdr::Ref<QdrFrame> QdrFrame::copyTo(qdr::Ref<QdrFrame> frameToFill) {
    if (frameToFill.get() == this) {
        return frameToFill;
    }
    qdr::Ref<QdrFrame> result = prepareFrameToFill(std::move(frameToFill));
    if (offset) {
        result->offset->set(offset->get_x(), offset->get_y());
    }
    if (sourceSize) {
        result->sourceSize->set(sourceSize->get_x(), sourceSize->get_y());
    }
    result->flipX = flipX;
    result->flipY = flipY;
    if (frame) {
        // The copy gets its own rectangle, since each frame puts its rectangle back on destroy and
        // a shared one would be put twice.
        result->set_frame(QdrRect::get(frame->x, frame->y, frame->width, frame->height));
    }
    result->type = type;
    result->name = name;
    result->cacheFrameMatrix();
    return result;
}

void QdrFrame::destroy() {
    name.reset();
    parent = nullptr;
    sourceSize = QdrDestroyUtil::put(sourceSize);
    offset = QdrDestroyUtil::put(offset);
    // The rectangle goes back before set_frame(nullptr) drops the reference, as set_frame does not
    // put it.
    if (frame) {
        frame->put();
    }
    set_frame(nullptr);
    uv = QdrDestroyUtil::put(uv);
    blitMatrix.reset();
    tileMatrix.reset();
}

std::string QdrFrame::toString() const {
    qdr::LabelValuePair::Value v;
    if (name) {
        v = *name;
    }
    return QdrStringUtil::getDebugString({qdr::LabelValuePair::weak("name", v)});
}

namespace {

// Reads the number left after cutting both lengths, counted in bytes, off the name: "run12.png"
// with 3 and 4 gives 12. A frame without a name counts as 0.
std::int32_t numberInName(const std::optional<std::string>& name, std::int32_t prefixLength,
                          std::int32_t postfixLength) {
    if (!name) {
        return 0;
    }
    auto len = static_cast<std::int64_t>(name->size());
    // Lengths beyond the name are clamped, and crossed ends are swapped rather than rejected: "a7"
    // with prefix 2 and postfix 1 gives ends 2 and 1, so the text read is "7".
    std::int64_t start = std::clamp<std::int64_t>(prefixLength, 0, len);
    std::int64_t end = std::clamp<std::int64_t>(len - postfixLength, 0, len);
    if (start > end) {
        std::swap(start, end);
    }
    return QdrStringUtil::parseInt(std::string_view(*name).substr(static_cast<std::size_t>(start),
                                                                  static_cast<std::size_t>(end - start)));
}

} // namespace

// The sign gives the order, as in 2 - 10 = -8 for "run2" before "run10". The subtraction wraps for
// numbers very far apart, so sort does not use it.
std::int32_t QdrFrame::sortByName(const QdrFrame& frame1, const QdrFrame& frame2, std::int32_t prefixLength,
                                  std::int32_t postfixLength) {
    return qdr::wrapSub(numberInName(frame1.name, prefixLength, postfixLength),
                        numberInName(frame2.name, prefixLength, postfixLength));
}

// Orders by number, so "run2" comes before "run10". Frames with equal numbers keep their relative
// order, and null entries sort as 0.
void QdrFrame::sort(std::vector<qdr::Ref<QdrFrame>>& frames, std::int32_t prefixLength,
                    std::int32_t postfixLength) {
    // Compared by the numbers themselves: a difference could wrap and break the ordering.
    std::stable_sort(frames.begin(), frames.end(),
                     [&](const qdr::Ref<QdrFrame>& a, const qdr::Ref<QdrFrame>& b) {
                         std::int32_t na = a ? numberInName(a->name, prefixLength, postfixLength) : 0;
                         std::int32_t nb = b ? numberInName(b->name, prefixLength, postfixLength) : 0;
                         return na < nb;
                     });
}
