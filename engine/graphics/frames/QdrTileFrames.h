#pragma once

#include "engine/graphics/QdrGraphicAsset.h"
#include "engine/graphics/frames/QdrFramesCollection.h"

#include <vector>

class QdrAtlasFrames;

// A grid of equal tiles cut from a graphic, a region of it or one frame, row by row from the top: the
// tile in column c and row r is frame r * numCols + c. Equal cuts return the collection already
// registered on the graphic. The tile size, spacing and region handed to a builder become the
// collection's own.
class QdrTileFrames : public QdrFramesCollection {
public:
    QdrTileFrames() = default;
    void construct(QdrGraphic* parent_, Ref<QdrPoint> border_ = nullptr);

    const QdrClass* get_qdrClass() const override;

    Ref<QdrFrame> atlasFrame;
    Ref<QdrRect> region;
    Ref<QdrPoint> tileSize;
    Ref<QdrPoint> tileSpacing;
    std::int32_t numRows = 0;
    std::int32_t numCols = 0;

    virtual Ref<QdrFrame> getByTilePosition(std::int32_t column, std::int32_t row);
    virtual bool equals(QdrPoint& tileSize_, QdrRect* region_ = nullptr,
                        const QdrFrame* atlasFrame_ = nullptr, QdrPoint* tileSpacing_ = nullptr,
                        QdrPoint* border_ = nullptr);
    Ref<QdrFramesCollection> addBorder(QdrPoint& border_) override;
    void destroy() override;

    static Ref<QdrTileFrames> findFrame(QdrGraphic& graphic, QdrPoint& tileSize_, QdrRect* region_ = nullptr,
                                        const QdrFrame* atlasFrame_ = nullptr,
                                        QdrPoint* tileSpacing_ = nullptr, QdrPoint* border_ = nullptr);
    // Null for a null graphic or a stride (tile size + spacing) that is not positive on a side whose tile
    // size is not 0.
    static Ref<QdrTileFrames> fromGraphic(const Ref<QdrGraphic>& graphic, Ref<QdrPoint> tileSize_,
                                          Ref<QdrRect> region_ = nullptr,
                                          Ref<QdrPoint> tileSpacing_ = nullptr);
    static Ref<QdrTileFrames> fromRectangle(const QdrGraphicAsset& source, Ref<QdrPoint> tileSize_,
                                            Ref<QdrRect> region_ = nullptr,
                                            Ref<QdrPoint> tileSpacing_ = nullptr);
    static Ref<QdrTileFrames> fromFrame(const Ref<QdrFrame>& frame, Ref<QdrPoint> tileSize_,
                                        Ref<QdrPoint> tileSpacing_ = nullptr);
    // The frames themselves (not copies), which stay owned by their own collection. Null when empty or
    // when the frames do not share their graphic and source size.
    static Ref<QdrTileFrames> fromFrames(const std::vector<Ref<QdrFrame>>& frames_);
    static Ref<QdrTileFrames> fromAtlasByPrefix(const Ref<QdrAtlasFrames>& frames_,
                                                const std::string& prefix);
    static Ref<QdrTileFrames> combineTileFrames(const std::vector<Ref<QdrTileFrames>>& tileframes,
                                                const QdrPoint* spacing = nullptr,
                                                const QdrPoint* border_ = nullptr);
    static Ref<QdrTileFrames> combineTileSets(const std::vector<QdrGraphicAsset>& bitmaps,
                                              QdrPoint& tileSize_, const QdrPoint* spacing = nullptr,
                                              const QdrPoint* border_ = nullptr);
    static Ref<QdrTileFrames> fromBitmapAddSpacesAndBorders(const QdrGraphicAsset& source,
                                                            QdrPoint& tileSize_, QdrPoint* tileSpacing_,
                                                            QdrPoint* tileBorder = nullptr,
                                                            QdrRect* region_ = nullptr);
    static Ref<QdrTileFrames> fromFrameAddSpacesAndBorders(const Ref<QdrFrame>& frame, QdrPoint& tileSize_,
                                                           QdrPoint* tileSpacing_,
                                                           QdrPoint* tileBorder = nullptr);
};
