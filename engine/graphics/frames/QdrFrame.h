#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"
#include "engine/math/QdrMatrix.h"
#include "engine/math/QdrPoint.h"
#include "engine/math/QdrRect.h"
#include "engine/util/IQdrDestroyable.h"
#include "platform/display/BitmapData.h"
#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QdrGraphic;

/// The values of QdrFrame::type.
struct QdrFrameType {
    static constexpr std::int32_t REGULAR = 0;
    // Has a source size but nothing to draw.
    static constexpr std::int32_t EMPTY = 2;
};

/// One region of a cached graphic, with what it takes to put it back upright in the picture it was cut
/// from: the rectangle in the bitmap (in its stored orientation), the texture coordinates, the stored
/// rotation (0, 90 or -90) and mirroring, the untrimmed source size and the trimmed region's offset in it.
///
/// `cacheFrameMatrix` prepares the blit matrix (parent bitmap pixels to source picture) and, in tile
/// rendering, the tile matrix (frame-local quad to source picture) once; drawing only copies them.
///
/// `parent` is an observer: the graphic owns the collections that own their frames, and clears the
/// back-link when it goes.
class QdrFrame : public QdrRefCounted, public IQdrDestroyable {
public:
    using Matrix6 = std::array<double, 6>;

    QdrFrame() = default;
    void construct(QdrGraphic* parent_ = nullptr, std::int32_t angle_ = 0, bool flipX_ = false,
                   bool flipY_ = false);

    const QdrClass* get_qdrClass() const override;

    // Scratch objects, owned by the frame.
    platform::Point point1;
    platform::Point point2;
    platform::Rectangle rect;
    qdr::Ref<QdrMatrix> matrix;

    std::optional<std::string> name;
    // The region in the parent bitmap; written through set_frame (which keeps `uv` in step).
    qdr::Ref<QdrRect> frame;
    // x, y: top-left; width, height: the right and bottom edges (not a size), as fractions of the bitmap.
    qdr::Ref<QdrRect> uv;
    QdrGraphic* parent = nullptr;
    std::int32_t angle = 0;
    bool flipX = false;
    bool flipY = false;
    qdr::Ref<QdrPoint> sourceSize;
    qdr::Ref<QdrPoint> offset;
    std::int32_t type = QdrFrameType::REGULAR;
    // Present only when the frame was built in tile rendering (and until destroy).
    std::optional<Matrix6> tileMatrix;
    std::optional<Matrix6> blitMatrix;

    // Takes the rectangle itself (no copy); null leaves `uv` as it was.
    virtual const qdr::Ref<QdrRect>& set_frame(const qdr::Ref<QdrRect>& value);

    virtual void cacheFrameMatrix();
    virtual QdrMatrix& prepareBlitMatrix(QdrMatrix& mat, bool blit = true);
    virtual QdrMatrix& rotateAndFlip(QdrMatrix& mat, std::int32_t rotation = 0, bool flipX_ = false,
                                     bool flipY_ = false);
    virtual QdrMatrix& prepareTransformedBlitMatrix(QdrMatrix& mat, std::int32_t rotation = 0,
                                                    bool flipX_ = false, bool flipY_ = false);
    // The matrix a sprite draws the frame with: the tile matrix, then a requested rotation and the flips
    // that differ from the stored ones. The identity in blit rendering.
    virtual QdrMatrix& prepareMatrix(QdrMatrix& mat, std::int32_t rotation = 0, bool flipX_ = false,
                                     bool flipY_ = false);
    virtual QdrMatrix& fillBlitMatrix(QdrMatrix& mat);

    // The bitmap to paint into: `bitmap` (disposed and replaced when of another size and asked to), its
    // area at point cleared unless merging, or a new transparent bitmap of the (turned) source size.
    virtual qdr::Ref<platform::BitmapData>
    checkInputBitmap(qdr::Ref<platform::BitmapData> bitmap, const platform::Point& point,
                     std::int32_t rotation = 0, bool mergeAlpha = false, bool disposeIfNotEqual = false);
    // The bounding box of the frame's rectangle mapped through mat, in the scratch `rect`.
    virtual platform::Rectangle& getDrawFrameRect(const platform::Matrix& mat);
    // Copies the frame upright, placed in its source picture, into bitmap at point.
    virtual qdr::Ref<platform::BitmapData> paint(qdr::Ref<platform::BitmapData> bitmap = nullptr,
                                                 const platform::Point* point = nullptr,
                                                 bool mergeAlpha = false, bool disposeIfNotEqual = false);
    virtual qdr::Ref<platform::BitmapData>
    paintRotatedAndFlipped(qdr::Ref<platform::BitmapData> bitmap = nullptr,
                           const platform::Point* point = nullptr, std::int32_t rotation = 0,
                           bool flipX_ = false, bool flipY_ = false, bool mergeAlpha = false,
                           bool disposeIfNotEqual = false);

    // The part rect (source-picture coordinates) of the source picture as a picture of its own. rect is
    // unchanged on return.
    virtual qdr::Ref<QdrFrame> subFrameTo(QdrRect& rect_, qdr::Ref<QdrFrame> frameToFill = nullptr);
    // The same picture with border cut off on every side; keeps the name.
    virtual qdr::Ref<QdrFrame> setBorderTo(QdrPoint& border, qdr::Ref<QdrFrame> frameToFill = nullptr);
    // Only the part inside rect, with the source size kept so it still lines up.
    virtual qdr::Ref<QdrFrame> clipTo(QdrRect& rect_, qdr::Ref<QdrFrame> frameToFill = nullptr);
    // A copy that shares only the parent.
    virtual qdr::Ref<QdrFrame> copyTo(qdr::Ref<QdrFrame> frameToFill = nullptr);

    // Returns the pooled values; the scratch objects stay. Idempotent.
    void destroy() override;
    std::string toString() const;

    // Stable sort by the number inside the names, between prefixLength characters and postfixLength
    // characters before the end.
    static void sort(std::vector<qdr::Ref<QdrFrame>>& frames, std::int32_t prefixLength,
                     std::int32_t postfixLength);
    static std::int32_t sortByName(const QdrFrame& frame1, const QdrFrame& frame2, std::int32_t prefixLength,
                                   std::int32_t postfixLength);

private:
    qdr::Ref<QdrFrame> prepareFrameToFill(qdr::Ref<QdrFrame> frameToFill);
    // Steps shared by subFrameTo and clipTo: `found` (upright, trimmed coordinates) turned back into the
    // stored orientation and moved into bitmap coordinates.
    void finishDerived(QdrFrame& result, const qdr::Ref<QdrRect>& found);
};
