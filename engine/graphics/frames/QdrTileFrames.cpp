/*
 * Cuts a graphic, a region of it or a single frame into equal tiles, and packs tiles from several
 * sources into one new bitmap. The builders that cut first ask findFrame for a registered
 * collection with the same cut, then floor their arguments, count rows and columns with tileCount
 * and add the tiles row by row. That order matters, because getByTilePosition turns a column and
 * row into an index by multiplying with numCols. Borders are handled by cutting larger tiles and
 * trimming them through addBorder, while fromFrames wraps existing frames in a single row without
 * cutting anything.
 */
#include "engine/graphics/frames/QdrTileFrames.h"

#include "core/QdrClass.h"
#include "core/QdrNum.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/graphics/frames/QdrAtlasFrames.h"
#include "engine/math/QdrPoint.h"
#include "engine/math/QdrRect.h"
#include "engine/system/QdrEngineState.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/util/QdrBitmapDataUtil.h"
#include "engine/util/QdrDestroyUtil.h"
#include "platform/display/BitmapData.h"
#include "platform/geom/Point.h"

#include <cmath>

const QdrClass* QdrTileFrames::get_qdrClass() const {
    return QdrClass::of<QdrTileFrames>();
}

// The TILES kind given here is the one findFrame asks the graphic for. Both counts stay 0 until
// the builder that made the collection writes them.
void QdrTileFrames::construct(QdrGraphic* parent_, qdr::Ref<QdrPoint> border_) {
    QdrFramesCollection::construct(parent_, QdrFrameCollectionType::TILES, std::move(border_));
    numRows = 0;
    numCols = 0;
}

namespace {

// Changes the caller's object, not a copy, and rounds towards negative infinity: 16.7 becomes 16
// and -0.5 becomes -1.
void floorInPlace(QdrPoint& p) {
    p.set(std::floor(p.get_x()), std::floor(p.get_y()));
}

// More tiles than a bitmap can have pixels is a mistaken region or tile size, not a sheet.
constexpr double kMaxTiles = static_cast<double>(platform::BitmapData::kMaxPixels);

// Rows or columns of a cut: 1 for a zero tile side, else how many strides fit (with the trailing gap
// added back); nullopt for a stride that does not advance.
std::optional<std::int32_t> tileCount(double tile, double spacing, double extent) {
    // Tested before the stride, so a zero side gives one row or column whatever the spacing is.
    if (tile == 0) {
        return 1;
    }
    double stride = tile + spacing;
    // Written as a negation so that a NaN tile size or spacing is refused too, as well as a
    // spacing that cancels the tile, such as 16 with -16.
    if (!(stride > 0)) {
        return std::nullopt;
    }
    // The last tile needs no gap after it, so one spacing is added to the extent. Tiles of 16 with
    // spacing 2 in 70 pixels give (70 + 2) / 18 = 4, and 4 * 16 + 3 * 2 is exactly 70.
    double n = std::floor((extent + spacing) / stride);
    // A negative or NaN extent ends here with no tiles: a region starting at 200 on a graphic 128
    // wide is filled out to a width of -72.
    if (!(n >= 0)) {
        return 0;
    }
    // Has to come before the cast, since converting a double outside the range of int32 is
    // undefined.
    if (n > kMaxTiles) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(n);
}

} // namespace

qdr::Ref<QdrFrame> QdrTileFrames::getByTilePosition(std::int32_t column, std::int32_t row) {
    // Computed in 64 bits so that a large row cannot overflow. With four columns, column 2 of row
    // 1 is index 6. The range check applies to this flat index, not to the column by itself.
    std::int64_t index = std::int64_t{row} * numCols + column;
    if (index < 0 || index >= static_cast<std::int64_t>(frames.size())) {
        return nullptr;
    }
    return frames[static_cast<std::size_t>(index)];
}

// Compares a requested cut with this one, using the same defaults as the builders: no region means
// the whole graphic, and no spacing or border means zero. The arguments are only read, so the
// caller keeps them.
bool QdrTileFrames::equals(QdrPoint& tileSize_, QdrRect* region_, const QdrFrame* atlasFrame_,
                           QdrPoint* tileSpacing_, QdrPoint* border_) {
    // A collection from fromFrames has neither region nor atlas frame, so it fails here and
    // findFrame does not hand it out as a cut of the graphic.
    if ((!region && !atlasFrame) || !tileSize || !tileSpacing || !border) {
        return false;
    }
    qdr::Ref<QdrRect> whole;
    // The frame's own rectangle replaces any region passed in, matching fromFrame, which stores a
    // copy of that rectangle as the collection's region.
    if (atlasFrame_ != nullptr && atlasFrame_->frame) {
        region_ = atlasFrame_->frame.get();
    }
    if (region_ == nullptr) {
        whole = QdrRect::get(0, 0, parent ? parent->width : 0, parent ? parent->height : 0);
        region_ = whole.get();
    }
    // Atlas frames are compared by identity. A cut of the plain graphic and a cut of a frame
    // covering the same pixels therefore stay separate collections.
    bool same = atlasFrame_ == atlasFrame.get();
    if (same) {
        same = region && sameRect(*region, *region_) && samePoint(*tileSize, tileSize_);
    }
    if (same) {
        same = tileSpacing_ ? samePoint(*tileSpacing, *tileSpacing_) : samePoint(*tileSpacing, 0, 0);
    }
    if (same) {
        same = border_ ? samePoint(*border, *border_) : samePoint(*border, 0, 0);
    }
    // Set only when the default rectangle was taken from the pool above; a region belonging to the
    // caller or to the frame must not be put back.
    if (whole) {
        whole->put();
    }
    return same;
}

// Derives a collection whose tiles are trimmed by border_ on each side, reusing a registered one
// if it exists. Tiles of 18 by 18 with a border of 1 become 16 by 16, and the new border adds to
// the one this collection already has.
qdr::Ref<QdrFramesCollection> QdrTileFrames::addBorder(QdrPoint& border_) {
    if (!parent || !tileSize || !border) {
        return nullptr;
    }
    qdr::Ref<QdrPoint> resultBorder = QdrPoint::get(0, 0);
    resultBorder->add(border->get_x(), border->get_y()).add(border_.get_x(), border_.get_y());
    qdr::Ref<QdrPoint> resultTileSize =
        QdrPoint::get(tileSize->get_x() - 2 * border_.get_x(), tileSize->get_y() - 2 * border_.get_y());
    if (qdr::Ref<QdrTileFrames> found = findFrame(*parent, *resultTileSize, region.get(), atlasFrame.get(),
                                                  tileSpacing.get(), resultBorder.get())) {
        // Nothing took over these two points, so they go back to the pool. On the path below the
        // new collection keeps them instead.
        resultTileSize->put();
        resultBorder->put();
        return found;
    }
    qdr::Ref<QdrTileFrames> result = qdr::make<QdrTileFrames>(parent, resultBorder);
    // Region and spacing are copied because destroy puts them back into the pool; sharing them
    // would let one collection release what the other still uses.
    result->region = region ? QdrRect::get(region->x, region->y, region->width, region->height) : nullptr;
    result->atlasFrame = atlasFrame;
    result->tileSize = resultTileSize;
    result->tileSpacing =
        tileSpacing ? QdrPoint::get(tileSpacing->get_x(), tileSpacing->get_y()) : QdrPoint::get(0, 0);
    // Kept from the source, so tile positions still work on the bordered set.
    result->numRows = numRows;
    result->numCols = numCols;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (frames[i]) {
            result->pushFrame(frames[i]->setBorderTo(border_));
        }
    }
    return result;
}

// Region, tile size and spacing belong to this collection and return to the pool. The atlas frame
// comes from elsewhere, so only the reference is dropped.
void QdrTileFrames::destroy() {
    QdrFramesCollection::destroy();
    atlasFrame = nullptr;
    region = QdrDestroyUtil::put(region);
    tileSize = QdrDestroyUtil::put(tileSize);
    tileSpacing = QdrDestroyUtil::put(tileSpacing);
}

// Returns the first TILES collection of the graphic that matches, or null. The cast skips an entry
// of that kind that is not a QdrTileFrames.
qdr::Ref<QdrTileFrames> QdrTileFrames::findFrame(QdrGraphic& graphic, QdrPoint& tileSize_, QdrRect* region_,
                                                 const QdrFrame* atlasFrame_, QdrPoint* tileSpacing_,
                                                 QdrPoint* border_) {
    for (const qdr::Ref<QdrFramesCollection>& c :
         graphic.getFramesCollections(QdrFrameCollectionType::TILES)) {
        auto tiles = qdr::refCast<QdrTileFrames>(c);
        if (tiles && tiles->equals(tileSize_, region_, atlasFrame_, tileSpacing_, border_)) {
            return tiles;
        }
    }
    return nullptr;
}

// Takes over the point and rectangle arguments: they are floored in place and stored in the
// result, so a caller that needs its values afterwards must pass copies. A region too small for
// one tile gives an empty collection, not null.
qdr::Ref<QdrTileFrames> QdrTileFrames::fromGraphic(const qdr::Ref<QdrGraphic>& graphic,
                                                   qdr::Ref<QdrPoint> tileSize_, qdr::Ref<QdrRect> region_,
                                                   qdr::Ref<QdrPoint> tileSpacing_) {
    if (!graphic || !tileSize_) {
        return nullptr;
    }
    if (qdr::Ref<QdrTileFrames> found =
            findFrame(*graphic, *tileSize_, region_.get(), nullptr, tileSpacing_.get(), nullptr)) {
        return found;
    }
    if (region_) {
        // A zero side means the rest of the graphic: x = 32 on a graphic 128 wide gives a width of
        // 96. This has to happen before flooring and counting.
        if (region_->width == 0) {
            region_->width = graphic->width - region_->x;
        }
        if (region_->height == 0) {
            region_->height = graphic->height - region_->y;
        }
    } else {
        region_ = QdrRect::get(0, 0, graphic->width, graphic->height);
    }
    if (!tileSpacing_) {
        tileSpacing_ = QdrPoint::get(0, 0);
    }
    region_->set(std::floor(region_->x), std::floor(region_->y), std::floor(region_->width),
                 std::floor(region_->height));
    floorInPlace(*tileSpacing_);
    floorInPlace(*tileSize_);
    std::optional<std::int32_t> rows = tileCount(tileSize_->get_y(), tileSpacing_->get_y(), region_->height);
    std::optional<std::int32_t> columns =
        tileCount(tileSize_->get_x(), tileSpacing_->get_x(), region_->width);
    // Each count can pass on its own while the product is far too large, so the product is checked
    // as well, in double because int32 could overflow.
    if (!rows || !columns || static_cast<double>(*rows) * *columns > kMaxTiles) {
        return nullptr;
    }
    qdr::Ref<QdrTileFrames> result = qdr::make<QdrTileFrames>(graphic.get());
    result->region = region_;
    result->tileSize = tileSize_;
    result->tileSpacing = tileSpacing_;
    result->atlasFrame = nullptr;
    // Distance from one tile's left or top edge to the next. With tiles of 16 and spacing 2,
    // column 2 starts 36 pixels into the region.
    double sw = tileSize_->get_x() + tileSpacing_->get_x();
    double sh = tileSize_->get_y() + tileSpacing_->get_y();
    result->frames.reserve(static_cast<std::size_t>(*rows) * static_cast<std::size_t>(*columns));
    for (std::int32_t r = 0; r < *rows; ++r) {
        for (std::int32_t c = 0; c < *columns; ++c) {
            result->addSpriteSheetFrame(QdrRect::get(region_->x + c * sw, region_->y + r * sh,
                                                     tileSize_->get_x(), tileSize_->get_y()));
        }
    }
    result->numRows = *rows;
    result->numCols = *columns;
    return result;
}

// Registers the source with the bitmap front end, then cuts the resulting graphic. Null without a
// front end or when the source cannot be added.
qdr::Ref<QdrTileFrames> QdrTileFrames::fromRectangle(const QdrGraphicAsset& source,
                                                     qdr::Ref<QdrPoint> tileSize_, qdr::Ref<QdrRect> region_,
                                                     qdr::Ref<QdrPoint> tileSpacing_) {
    if (!QdrEngineState::bitmap()) {
        return nullptr;
    }
    qdr::Ref<QdrGraphic> graphic = QdrEngineState::bitmap()->add(source);
    if (!graphic) {
        return nullptr;
    }
    return fromGraphic(graphic, std::move(tileSize_), std::move(region_), std::move(tileSpacing_));
}

// Cuts tiles inside one frame. The grid is counted over the frame's sourceSize and its positions
// are relative to the frame, so subFrameTo has to map each tile to the graphic.
qdr::Ref<QdrTileFrames> QdrTileFrames::fromFrame(const qdr::Ref<QdrFrame>& frame,
                                                 qdr::Ref<QdrPoint> tileSize_,
                                                 qdr::Ref<QdrPoint> tileSpacing_) {
    if (!frame || !frame->parent || !frame->frame || !frame->sourceSize || !tileSize_) {
        return nullptr;
    }
    QdrGraphic& graphic = *frame->parent;
    if (qdr::Ref<QdrTileFrames> found =
            findFrame(graphic, *tileSize_, nullptr, frame.get(), tileSpacing_.get(), nullptr)) {
        return found;
    }
    if (!tileSpacing_) {
        tileSpacing_ = QdrPoint::get(0, 0);
    }
    floorInPlace(*tileSize_);
    floorInPlace(*tileSpacing_);
    std::optional<std::int32_t> rows =
        tileCount(tileSize_->get_y(), tileSpacing_->get_y(), frame->sourceSize->get_y());
    std::optional<std::int32_t> columns =
        tileCount(tileSize_->get_x(), tileSpacing_->get_x(), frame->sourceSize->get_x());
    if (!rows || !columns || static_cast<double>(*rows) * *columns > kMaxTiles) {
        return nullptr;
    }
    qdr::Ref<QdrTileFrames> result = qdr::make<QdrTileFrames>(&graphic);
    result->atlasFrame = frame;
    const QdrRect& fr = *frame->frame;
    // A copy, since the collection puts its region back into the pool on destroy while the frame
    // goes on using its own rectangle.
    result->region = QdrRect::get(fr.x, fr.y, fr.width, fr.height);
    result->tileSize = tileSize_;
    result->tileSpacing = tileSpacing_;
    double sw = tileSize_->get_x() + tileSpacing_->get_x();
    double sh = tileSize_->get_y() + tileSpacing_->get_y();
    // One pooled rectangle serves all tiles and is put back after the loops, so subFrameTo must
    // not hold on to it.
    qdr::Ref<QdrRect> tile = QdrRect::get(0, 0, 0, 0);
    for (std::int32_t r = 0; r < *rows; ++r) {
        for (std::int32_t c = 0; c < *columns; ++c) {
            tile->set(c * sw, r * sh, tileSize_->get_x(), tileSize_->get_y());
            result->pushFrame(frame->subFrameTo(*tile));
        }
    }
    tile->put();
    result->numRows = *rows;
    result->numCols = *columns;
    return result;
}

qdr::Ref<QdrTileFrames> QdrTileFrames::fromFrames(const std::vector<qdr::Ref<QdrFrame>>& frames_) {
    if (frames_.empty() || !frames_.front() || !frames_.front()->parent || !frames_.front()->sourceSize) {
        return nullptr;
    }
    const QdrFrame& first = *frames_.front();
    // Checks the whole list before creating anything, so a mixed list leaves no half-filled
    // collection on the graphic.
    for (const qdr::Ref<QdrFrame>& f : frames_) {
        if (!f || f->parent != first.parent || !f->sourceSize ||
            !samePoint(*f->sourceSize, *first.sourceSize)) {
            return nullptr;
        }
    }
    qdr::Ref<QdrTileFrames> result = qdr::make<QdrTileFrames>(first.parent);
    // The frames stay owned by the collection they came from.
    result->ownsFrames = false;
    result->region = nullptr;
    result->atlasFrame = nullptr;
    result->tileSize = QdrPoint::get(first.sourceSize->get_x(), first.sourceSize->get_y());
    result->tileSpacing = QdrPoint::get(0, 0);
    // A single row makes column c the frame at index c of the list.
    result->numCols = static_cast<std::int32_t>(frames_.size());
    result->numRows = 1;
    for (const qdr::Ref<QdrFrame>& f : frames_) {
        result->frames.push_back(f);
        if (f->name) {
            result->framesHash.emplace(*f->name, f);
        }
    }
    return result;
}

// Collects the atlas frames whose name starts with prefix, sorts them by the part between prefix
// and extension, and wraps them with fromFrames. Null when no name matches or when fromFrames
// refuses the matches, for example because their sizes differ.
qdr::Ref<QdrTileFrames> QdrTileFrames::fromAtlasByPrefix(const qdr::Ref<QdrAtlasFrames>& frames_,
                                                         const std::string& prefix) {
    if (!frames_) {
        return nullptr;
    }
    std::vector<qdr::Ref<QdrFrame>> found;
    for (const qdr::Ref<QdrFrame>& f : frames_->frames) {
        if (f && f->name && f->name->starts_with(prefix)) {
            found.push_back(f);
        }
    }
    if (found.empty()) {
        return nullptr;
    }
    const std::string& name = *found.front()->name;
    // The search starts behind the prefix, so a dot inside the prefix is not taken for the
    // extension. For prefix "walk" and name "walk01.png" the dot is at 6 and the postfix is 4
    // characters long, leaving "01" to sort by. The first match supplies the postfix length for
    // the whole list.
    std::size_t dot = name.find('.', prefix.size());
    std::size_t postfixStart = dot == std::string::npos ? name.size() : dot;
    QdrFrame::sort(found, static_cast<std::int32_t>(prefix.size()),
                   static_cast<std::int32_t>(name.size() - postfixStart));
    return fromFrames(found);
}

// Paints the frames of all sets into one new, roughly square bitmap and returns a collection over
// it. The first frame of the first set decides the tile size for every cell, so that set must not
// be empty; later null sets are skipped.
qdr::Ref<QdrTileFrames>
QdrTileFrames::combineTileFrames(const std::vector<qdr::Ref<QdrTileFrames>>& tileframes,
                                 const QdrPoint* spacing, const QdrPoint* border_) {
    if (tileframes.empty() || !tileframes.front() || tileframes.front()->frames.empty() ||
        !QdrEngineState::bitmap()) {
        return nullptr;
    }
    const qdr::Ref<QdrFrame>& firstFrame = tileframes.front()->frames.front();
    if (!firstFrame || !firstFrame->sourceSize) {
        return nullptr;
    }
    std::int32_t w = qdr::toInt32(firstFrame->sourceSize->get_x());
    std::int32_t h = qdr::toInt32(firstFrame->sourceSize->get_y());
    std::int32_t sx = spacing ? qdr::toInt32(spacing->get_x()) : 0;
    std::int32_t sy = spacing ? qdr::toInt32(spacing->get_y()) : 0;
    std::int32_t bx = border_ ? qdr::toInt32(border_->get_x()) : 0;
    std::int32_t by = border_ ? qdr::toInt32(border_->get_y()) : 0;
    // A cell is the tile plus its border on both sides. Requiring a positive cell also keeps the
    // divisions below from dividing by zero.
    std::int64_t cw = std::int64_t{w} + 2 * std::int64_t{bx};
    std::int64_t ch = std::int64_t{h} + 2 * std::int64_t{by};
    if (cw <= 0 || ch <= 0 || sx < 0 || sy < 0) {
        return nullptr;
    }
    // Counted by the frames actually placed (a bordered set keeps no grid size of its own).
    std::int64_t area = 0;
    for (const qdr::Ref<QdrTileFrames>& set : tileframes) {
        if (set) {
            area += ch * cw * static_cast<std::int64_t>(set->frames.size());
        }
    }
    // A square of the total area gives the column count. Ten tiles of 16 by 16 have an area of
    // 2560, whose root of about 50.6 divided by 16 gives 3 columns.
    auto columns = static_cast<std::int64_t>(std::sqrt(static_cast<double>(area)) / static_cast<double>(cw));
    if (columns < 1) {
        columns = 1; // a single tile wider than tall
    }
    // Division rounded up, so a partly filled last row still gets its space: ten tiles in 3
    // columns need 4 rows. With spacing 2 the bitmap is then 52 by 70.
    std::int64_t rows = (area + ch * cw * columns - 1) / (ch * cw * columns);
    std::int64_t width = cw * columns + (columns - 1) * sx;
    std::int64_t height = ch * rows + (rows - 1) * sy;
    // The sides stay in 64 bits until this check, so the casts to int below lose nothing.
    if (width > platform::BitmapData::kMaxSide || height > platform::BitmapData::kMaxSide || height < 0) {
        return nullptr;
    }
    auto bitmap = qdr::make<platform::BitmapData>(static_cast<int>(width), static_cast<int>(height), true, 0);
    qdr::Ref<QdrGraphic> graphic = QdrEngineState::bitmap()->add(bitmap);
    if (!graphic) {
        return nullptr;
    }
    qdr::Ref<QdrTileFrames> result = qdr::make<QdrTileFrames>(graphic.get());
    result->region = QdrRect::get(0, 0, static_cast<double>(width), static_cast<double>(height));
    result->atlasFrame = nullptr;
    result->tileSize = QdrPoint::get(w, h);
    result->tileSpacing = QdrPoint::get(sx, sy);
    result->numCols = static_cast<std::int32_t>(columns);
    result->numRows = static_cast<std::int32_t>(rows);
    // Starts inside the first cell's border. The cursor marks the tile itself, and the frames
    // added below leave the border out.
    platform::Point cursor(bx, by);
    for (const qdr::Ref<QdrTileFrames>& set : tileframes) {
        if (!set) {
            continue;
        }
        for (std::size_t i = 0; i < set->frames.size(); ++i) {
            const qdr::Ref<QdrFrame>& f = set->frames[i];
            if (!f) {
                continue;
            }
            f->paint(graphic->bitmap, &cursor, true);
            result->addAtlasFrame(QdrRect::get(cursor.x, cursor.y, w, h), QdrPoint::get(w, h),
                                  QdrPoint::get(0, 0));
            cursor.x += static_cast<double>(cw + sx);
            // After the last column the cursor has passed the bitmap's width: with three tiles of
            // 16 and spacing 2 it goes 0, 18, 36, then 54, which is beyond 52 and starts the next
            // row.
            if (cursor.x >= static_cast<double>(width)) {
                cursor.x = bx;
                cursor.y += static_cast<double>(ch + sy);
            }
        }
    }
    // Runs after the loop because it works on the bitmap with the tiles already painted.
    QdrBitmapDataUtil::copyBorderPixels(*graphic->bitmap, w, h, sx, sy, bx, by,
                                        static_cast<std::int32_t>(columns), static_cast<std::int32_t>(rows));
    return result;
}

// Cuts each source whole, without spacing, and packs the results in the given order. Sources that
// cannot be cut are left out; if none remain, combineTileFrames returns null.
qdr::Ref<QdrTileFrames> QdrTileFrames::combineTileSets(const std::vector<QdrGraphicAsset>& bitmaps,
                                                       QdrPoint& tileSize_, const QdrPoint* spacing,
                                                       const QdrPoint* border_) {
    std::vector<qdr::Ref<QdrTileFrames>> sets;
    for (const QdrGraphicAsset& source : bitmaps) {
        // Each collection owns its tile size, so each gets its own copy.
        if (qdr::Ref<QdrTileFrames> set =
                fromRectangle(source, QdrPoint::get(tileSize_.get_x(), tileSize_.get_y()))) {
            sets.push_back(set);
        }
    }
    return combineTileFrames(sets, spacing, border_);
}

qdr::Ref<QdrTileFrames> QdrTileFrames::fromBitmapAddSpacesAndBorders(const QdrGraphicAsset& source,
                                                                     QdrPoint& tileSize_,
                                                                     QdrPoint* tileSpacing_,
                                                                     QdrPoint* tileBorder, QdrRect* region_) {
    if (!QdrEngineState::bitmap()) {
        return nullptr;
    }
    qdr::Ref<QdrGraphic> graphic = QdrEngineState::bitmap()->add(source);
    if (!graphic) {
        return nullptr;
    }
    // The key is built from the source's key and all padding arguments, so a repeated call finds
    // the padded bitmap made earlier and does not build it again.
    std::string k = QdrEngineState::bitmap()->getKeyWithSpacesAndBorders(
        graphic->key.value_or(""), &tileSize_, tileSpacing_, tileBorder, region_);
    qdr::Ref<QdrGraphic> bordered = QdrEngineState::bitmap()->get(k);
    if (!bordered) {
        qdr::Ref<platform::BitmapData> padded = QdrBitmapDataUtil::addSpacesAndBorders(
            graphic->bitmap, &tileSize_, tileSpacing_, tileBorder, region_);
        if (!padded) {
            return nullptr;
        }
        bordered = QdrEngineState::bitmap()->add(padded, false, k);
    }
    double bx = tileBorder ? qdr::toInt32(tileBorder->get_x()) : 0;
    double by = tileBorder ? qdr::toInt32(tileBorder->get_y()) : 0;
    // Cuts tiles with their border included, 18 for a tile of 16 with border 1; addBorder then
    // trims them back to 16. No region is passed, as it was already used for the padding. Size and
    // spacing are fresh points because fromGraphic keeps what it gets.
    qdr::Ref<QdrTileFrames> tiles =
        fromGraphic(bordered, QdrPoint::get(tileSize_.get_x() + 2 * bx, tileSize_.get_y() + 2 * by), nullptr,
                    tileSpacing_ ? QdrPoint::get(tileSpacing_->get_x(), tileSpacing_->get_y()) : nullptr);
    if (!tiles || tileBorder == nullptr) {
        return tiles;
    }
    return qdr::refCast<QdrTileFrames>(tiles->addBorder(*tileBorder));
}

// Paints the frame into a bitmap of its own first, so the tiles belong to a new graphic and not to
// the frame's.
qdr::Ref<QdrTileFrames> QdrTileFrames::fromFrameAddSpacesAndBorders(const qdr::Ref<QdrFrame>& frame,
                                                                    QdrPoint& tileSize_,
                                                                    QdrPoint* tileSpacing_,
                                                                    QdrPoint* tileBorder) {
    if (!frame) {
        return nullptr;
    }
    return fromBitmapAddSpacesAndBorders(frame->paint(), tileSize_, tileSpacing_, tileBorder);
}
