/*
 * Hands out single-frame collections for a graphic, reusing a registered one when the request
 * matches. Requests end in the same pattern: search the graphic's IMAGE collections, return a hit,
 * or else make a collection, which registers itself during construct, and give it its one frame.
 * Ordinary frames match on rectangle and total border within a small tolerance, empty ones on
 * exact source size. Requests that start from a bitmap asset go through the bitmap front end first
 * and give null when there is none.
 */
#include "engine/graphics/frames/QdrImageFrame.h"

#include "core/QdrClass.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/math/QdrPoint.h"
#include "engine/math/QdrRect.h"
#include "engine/system/QdrEngineState.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/util/QdrBitmapDataUtil.h"
#include "platform/display/BitmapData.h"

const QdrClass* QdrImageFrame::get_qdrClass() const {
    return QdrClass::of<QdrImageFrame>();
}

void QdrImageFrame::construct(QdrGraphic* parent_, qdr::Ref<QdrPoint> border_) {
    QdrFramesCollection::construct(parent_, QdrFrameCollectionType::IMAGE, std::move(border_));
}

bool QdrImageFrame::equals(QdrRect& rect_, QdrPoint& border_) {
    qdr::Ref<QdrFrame> f = get_frame();
    return f && f->frame && border && sameRect(*f->frame, rect_) && samePoint(*border, border_);
}

qdr::Ref<QdrFramesCollection> QdrImageFrame::addBorder(QdrPoint& border_) {
    qdr::Ref<QdrFrame> f = get_frame();
    if (!parent || !f || !f->frame) {
        return nullptr;
    }
    qdr::Ref<QdrPoint> resultBorder = QdrPoint::get(0, 0);
    // Borders add up: a collection with border 1,1 asked for 2,2 more is registered under 3,3,
    // while setBorderTo gets only the extra 2,2 because this frame is already trimmed.
    resultBorder->add(border->get_x(), border->get_y()).add(border_.get_x(), border_.get_y());
    // Looked up by the bordered frame's own rectangle, so an equal request finds the collection it made.
    qdr::Ref<QdrFrame> bordered = f->setBorderTo(border_);
    if (bordered->frame) {
        if (qdr::Ref<QdrImageFrame> found = findFrame(*parent, *bordered->frame, resultBorder.get())) {
            // Nothing has taken these two temporaries yet, so they are released here; on the path
            // below the new collection takes both.
            resultBorder->put();
            bordered->destroy();
            return found;
        }
    }
    qdr::Ref<QdrImageFrame> result = qdr::make<QdrImageFrame>(parent, resultBorder);
    // Pushed as it is, because addSpriteSheetFrame would build another frame with the offset at 0
    // and the source size cut down to the rectangle.
    result->pushFrame(bordered);
    return result;
}

void QdrImageFrame::destroy() {
    QdrFramesCollection::destroy();
}

qdr::Ref<QdrImageFrame> QdrImageFrame::findFrame(QdrGraphic& graphic, QdrRect& frameRect,
                                                 QdrPoint* frameBorder) {
    qdr::Ref<QdrPoint> zero;
    // No border means 0,0, so a bordered collection with the same rectangle is not mistaken for a
    // plain one.
    if (frameBorder == nullptr) {
        zero = QdrPoint::get(0, 0);
        frameBorder = zero.get();
    }
    qdr::Ref<QdrImageFrame> result;
    for (const qdr::Ref<QdrFramesCollection>& c :
         graphic.getFramesCollections(QdrFrameCollectionType::IMAGE)) {
        auto image = qdr::refCast<QdrImageFrame>(c);
        if (!image) {
            continue;
        }
        qdr::Ref<QdrFrame> f = image->get_frame();
        // An empty frame's rectangle is all zeros, so without the type test it could answer a
        // request for a zero-sized rectangle.
        if (f && f->type != QdrFrameType::EMPTY && image->equals(frameRect, *frameBorder)) {
            result = image;
            break;
        }
    }
    // The loop breaks instead of returning so that this point gets back to its pool; a border
    // passed in stays with the caller.
    if (zero) {
        zero->put();
    }
    return result;
}

// Compares source sizes because empty frames all have the same zero rectangle; the position in
// frameRect plays no part.
qdr::Ref<QdrImageFrame> QdrImageFrame::findEmptyFrame(QdrGraphic& graphic, const QdrRect& frameRect) {
    for (const qdr::Ref<QdrFramesCollection>& c :
         graphic.getFramesCollections(QdrFrameCollectionType::IMAGE)) {
        auto image = qdr::refCast<QdrImageFrame>(c);
        qdr::Ref<QdrFrame> f = image ? image->get_frame() : nullptr;
        if (f && f->type == QdrFrameType::EMPTY && f->sourceSize &&
            f->sourceSize->get_x() == frameRect.width && f->sourceSize->get_y() == frameRect.height) {
            return image;
        }
    }
    return nullptr;
}

qdr::Ref<QdrImageFrame> QdrImageFrame::fromGraphic(const qdr::Ref<QdrGraphic>& graphic,
                                                   qdr::Ref<QdrRect> region) {
    if (!graphic) {
        return nullptr;
    }
    qdr::Ref<QdrRect> lookup = region ? region : QdrRect::get(0, 0, graphic->width, graphic->height);
    qdr::Ref<QdrImageFrame> found = findFrame(*graphic, *lookup);
    if (!region) {
        lookup->put();
    }
    if (found) {
        return found;
    }
    qdr::Ref<QdrImageFrame> result = qdr::make<QdrImageFrame>(graphic.get());
    if (region) {
        // A width of 0 means up to the right edge: in a bitmap 256 wide, x 200 gives width 56.
        // Height works the same way towards the bottom.
        if (region->width == 0) {
            region->width = graphic->width - region->x;
        }
        if (region->height == 0) {
            region->height = graphic->height - region->y;
        }
    } else {
        // The lookup rectangle is already back in its pool, and the frame keeps the rectangle it
        // is given, so it needs a fresh one.
        region = QdrRect::get(0, 0, graphic->width, graphic->height);
    }
    result->addSpriteSheetFrame(region);
    return result;
}

qdr::Ref<QdrImageFrame> QdrImageFrame::fromRectangle(const QdrGraphicAsset& source,
                                                     qdr::Ref<QdrRect> region) {
    if (!QdrEngineState::bitmap()) {
        return nullptr;
    }
    // If add yields no graphic, fromGraphic turns that into a null result.
    return fromGraphic(QdrEngineState::bitmap()->add(source), std::move(region));
}

qdr::Ref<QdrImageFrame> QdrImageFrame::fromImage(const QdrGraphicAsset& source) {
    return fromRectangle(source, nullptr);
}

qdr::Ref<QdrImageFrame> QdrImageFrame::fromFrame(const qdr::Ref<QdrFrame>& source) {
    if (!source || !source->parent || !source->frame) {
        return nullptr;
    }
    if (qdr::Ref<QdrImageFrame> found = findFrame(*source->parent, *source->frame)) {
        return found;
    }
    qdr::Ref<QdrImageFrame> result = qdr::make<QdrImageFrame>(source->parent);
    const QdrRect& r = *source->frame;
    // A copy, because addSpriteSheetFrame clamps and keeps the rectangle it gets, which would
    // otherwise be shared with the source frame. Only the rectangle carries over, not the name,
    // rotation, mirroring or trim offset.
    result->addSpriteSheetFrame(QdrRect::get(r.x, r.y, r.width, r.height));
    return result;
}

qdr::Ref<QdrImageFrame> QdrImageFrame::fromEmptyFrame(const qdr::Ref<QdrGraphic>& graphic,
                                                      const QdrRect* frameRect) {
    if (!graphic || frameRect == nullptr) {
        return nullptr;
    }
    if (qdr::Ref<QdrImageFrame> found = findEmptyFrame(*graphic, *frameRect)) {
        return found;
    }
    qdr::Ref<QdrImageFrame> result = qdr::make<QdrImageFrame>(graphic.get());
    result->addEmptyFrame(*frameRect);
    return result;
}

qdr::Ref<QdrImageFrame> QdrImageFrame::fromBitmapAddSpacesAndBorders(const QdrGraphicAsset& source,
                                                                     QdrPoint& frameBorder,
                                                                     qdr::Ref<QdrRect> region) {
    if (!QdrEngineState::bitmap()) {
        return nullptr;
    }
    qdr::Ref<QdrGraphic> graphic = QdrEngineState::bitmap()->add(source);
    if (!graphic) {
        return nullptr;
    }
    std::string k = QdrEngineState::bitmap()->getKeyWithSpacesAndBorders(graphic->key.value_or(""), nullptr,
                                                                         nullptr, &frameBorder, region.get());
    qdr::Ref<QdrGraphic> bordered = QdrEngineState::bitmap()->get(k);
    if (!bordered) {
        qdr::Ref<platform::BitmapData> padded = QdrBitmapDataUtil::addSpacesAndBorders(
            graphic->bitmap, nullptr, nullptr, &frameBorder, region.get());
        if (!padded) {
            return nullptr;
        }
        // Stored under the key looked up above, so a repeated request can skip building the
        // bitmap.
        bordered = QdrEngineState::bitmap()->add(padded, false, k);
    }
    qdr::Ref<QdrImageFrame> whole = fromGraphic(bordered);
    if (!whole) {
        return nullptr;
    }
    // The frame first covers the whole generated bitmap, then loses the border on each side: with
    // border 1,1 a 34 by 34 bitmap gives a 32 by 32 frame.
    return qdr::refCast<QdrImageFrame>(whole->addBorder(frameBorder));
}

qdr::Ref<QdrImageFrame> QdrImageFrame::fromFrameAddSpacesAndBorders(const qdr::Ref<QdrFrame>& frame,
                                                                    QdrPoint& frameBorder) {
    if (!frame) {
        return nullptr;
    }
    // Painting first gives an upright bitmap of the full source size, so for a rotated or trimmed
    // frame the border goes around the whole picture, not the packed rectangle.
    return fromBitmapAddSpacesAndBorders(frame->paint(), frameBorder);
}
