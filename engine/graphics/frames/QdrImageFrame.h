#pragma once

#include "engine/graphics/QdrGraphicAsset.h"
#include "engine/graphics/frames/QdrFramesCollection.h"

/// A collection of exactly one frame: a rectangle of a graphic (by default the whole bitmap), an empty
/// frame of a given size, or a copy of another frame's rectangle. Equal requests return the collection
/// already registered on the graphic.
class QdrImageFrame : public QdrFramesCollection {
public:
    QdrImageFrame() = default;
    void construct(QdrGraphic* parent_, qdr::Ref<QdrPoint> border_ = nullptr);

    const QdrClass* get_qdrClass() const override;

    // The one frame, or null.
    qdr::Ref<QdrFrame> get_frame() const { return frames.empty() ? nullptr : frames.front(); }
    bool equals(QdrRect& rect_, QdrPoint& border_);
    qdr::Ref<QdrFramesCollection> addBorder(QdrPoint& border_) override;
    void destroy() override;

    static qdr::Ref<QdrImageFrame> findFrame(QdrGraphic& graphic, QdrRect& frameRect,
                                             QdrPoint* frameBorder = nullptr);
    static qdr::Ref<QdrImageFrame> findEmptyFrame(QdrGraphic& graphic, const QdrRect& frameRect);
    // The region (taken over, completed in place when its width or height is 0), or the whole bitmap.
    static qdr::Ref<QdrImageFrame> fromGraphic(const qdr::Ref<QdrGraphic>& graphic,
                                               qdr::Ref<QdrRect> region = nullptr);
    static qdr::Ref<QdrImageFrame> fromRectangle(const QdrGraphicAsset& source,
                                                 qdr::Ref<QdrRect> region = nullptr);
    static qdr::Ref<QdrImageFrame> fromImage(const QdrGraphicAsset& source);
    static qdr::Ref<QdrImageFrame> fromFrame(const qdr::Ref<QdrFrame>& source);
    static qdr::Ref<QdrImageFrame> fromEmptyFrame(const qdr::Ref<QdrGraphic>& graphic,
                                                  const QdrRect* frameRect);
    static qdr::Ref<QdrImageFrame> fromBitmapAddSpacesAndBorders(const QdrGraphicAsset& source,
                                                                 QdrPoint& frameBorder,
                                                                 qdr::Ref<QdrRect> region = nullptr);
    static qdr::Ref<QdrImageFrame> fromFrameAddSpacesAndBorders(const qdr::Ref<QdrFrame>& frame,
                                                                QdrPoint& frameBorder);
};
