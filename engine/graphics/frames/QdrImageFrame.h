#pragma once

#include "engine/graphics/QdrGraphicAsset.h"
#include "engine/graphics/frames/QdrFramesCollection.h"

// A collection of exactly one frame: a rectangle of a graphic (by default the whole bitmap), an empty
// frame of a given size, or a copy of another frame's rectangle. Equal requests return the collection
// already registered on the graphic.
class QdrImageFrame : public QdrFramesCollection {
public:
    QdrImageFrame() = default;
    void construct(QdrGraphic* parent_, Ref<QdrPoint> border_ = nullptr);

    const QdrClass* get_qdrClass() const override;

    // The one frame, or null.
    Ref<QdrFrame> get_frame() const { return frames.empty() ? nullptr : frames.front(); }
    bool equals(QdrRect& rect_, QdrPoint& border_);
    Ref<QdrFramesCollection> addBorder(QdrPoint& border_) override;
    void destroy() override;

    static Ref<QdrImageFrame> findFrame(QdrGraphic& graphic, QdrRect& frameRect,
                                        QdrPoint* frameBorder = nullptr);
    static Ref<QdrImageFrame> findEmptyFrame(QdrGraphic& graphic, const QdrRect& frameRect);
    // The region (taken over, completed in place when its width or height is 0), or the whole bitmap.
    static Ref<QdrImageFrame> fromGraphic(const Ref<QdrGraphic>& graphic, Ref<QdrRect> region = nullptr);
    static Ref<QdrImageFrame> fromRectangle(const QdrGraphicAsset& source, Ref<QdrRect> region = nullptr);
    static Ref<QdrImageFrame> fromImage(const QdrGraphicAsset& source);
    static Ref<QdrImageFrame> fromFrame(const Ref<QdrFrame>& source);
    static Ref<QdrImageFrame> fromEmptyFrame(const Ref<QdrGraphic>& graphic, const QdrRect* frameRect);
    static Ref<QdrImageFrame> fromBitmapAddSpacesAndBorders(const QdrGraphicAsset& source,
                                                            QdrPoint& frameBorder,
                                                            Ref<QdrRect> region = nullptr);
    static Ref<QdrImageFrame> fromFrameAddSpacesAndBorders(const Ref<QdrFrame>& frame, QdrPoint& frameBorder);
};
