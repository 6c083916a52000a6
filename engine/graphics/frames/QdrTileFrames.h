#pragma once

#include "engine/graphics/QdrGraphicAsset.h"
#include "engine/graphics/frames/QdrFramesCollection.h"

#include <vector>

class QdrAtlasFrames;

/// A grid of equal tiles cut from a graphic, a region of it or one frame, row by row from the top: the
/// tile in column c and row r is frame r * numCols + c. Equal cuts return the collection already
/// registered on the graphic. The tile size, spacing and region handed to a builder become the
/// collection's own.
class QdrTileFrames : public QdrFramesCollection {
public:
    QdrTileFrames() = default;
    void construct(QdrGraphic* parent_, qdr::Ref<QdrPoint> border_ = nullptr);

    const QdrClass* get_qdrClass() const override;

    qdr::Ref<QdrFrame> atlasFrame;
    qdr::Ref<QdrRect> region;
    qdr::Ref<QdrPoint> tileSize;
    qdr::Ref<QdrPoint> tileSpacing;
    std::int32_t numRows = 0;
    std::int32_t numCols = 0;

    virtual qdr::Ref<QdrFrame> getByTilePosition(std::int32_t column, std::int32_t row);
    virtual bool equals(QdrPoint& tileSize_, QdrRect* region_ = nullptr,
                        const QdrFrame* atlasFrame_ = nullptr, QdrPoint* tileSpacing_ = nullptr,
                        QdrPoint* border_ = nullptr);
    qdr::Ref<QdrFramesCollection> addBorder(QdrPoint& border_) override;
    void destroy() override;

    static qdr::Ref<QdrTileFrames> findFrame(QdrGraphic& graphic, QdrPoint& tileSize_,
                                             QdrRect* region_ = nullptr,
                                             const QdrFrame* atlasFrame_ = nullptr,
                                             QdrPoint* tileSpacing_ = nullptr, QdrPoint* border_ = nullptr);
    // Null for a null graphic or a stride (tile size + spacing) that is not positive on a side whose tile
    // size is not 0.
    static qdr::Ref<QdrTileFrames> fromGraphic(const qdr::Ref<QdrGraphic>& graphic,
                                               qdr::Ref<QdrPoint> tileSize_,
                                               qdr::Ref<QdrRect> region_ = nullptr,
                                               qdr::Ref<QdrPoint> tileSpacing_ = nullptr);
    static qdr::Ref<QdrTileFrames> fromRectangle(const QdrGraphicAsset& source, qdr::Ref<QdrPoint> tileSize_,
                                                 qdr::Ref<QdrRect> region_ = nullptr,
                                                 qdr::Ref<QdrPoint> tileSpacing_ = nullptr);
    static qdr::Ref<QdrTileFrames> fromFrame(const qdr::Ref<QdrFrame>& frame, qdr::Ref<QdrPoint> tileSize_,
                                             qdr::Ref<QdrPoint> tileSpacing_ = nullptr);
    // The frames themselves (not copies), which stay owned by their own collection. Null when empty or
    // when the frames do not share their graphic and source size.
    static qdr::Ref<QdrTileFrames> fromFrames(const std::vector<qdr::Ref<QdrFrame>>& frames_);
    static qdr::Ref<QdrTileFrames> fromAtlasByPrefix(const qdr::Ref<QdrAtlasFrames>& frames_,
                                                     const std::string& prefix);
    static qdr::Ref<QdrTileFrames> combineTileFrames(const std::vector<qdr::Ref<QdrTileFrames>>& tileframes,
                                                     const QdrPoint* spacing = nullptr,
                                                     const QdrPoint* border_ = nullptr);
    static qdr::Ref<QdrTileFrames> combineTileSets(const std::vector<QdrGraphicAsset>& bitmaps,
                                                   QdrPoint& tileSize_, const QdrPoint* spacing = nullptr,
                                                   const QdrPoint* border_ = nullptr);
    static qdr::Ref<QdrTileFrames> fromBitmapAddSpacesAndBorders(const QdrGraphicAsset& source,
                                                                 QdrPoint& tileSize_, QdrPoint* tileSpacing_,
                                                                 QdrPoint* tileBorder = nullptr,
                                                                 QdrRect* region_ = nullptr);
    static qdr::Ref<QdrTileFrames> fromFrameAddSpacesAndBorders(const qdr::Ref<QdrFrame>& frame,
                                                                QdrPoint& tileSize_, QdrPoint* tileSpacing_,
                                                                QdrPoint* tileBorder = nullptr);
};
