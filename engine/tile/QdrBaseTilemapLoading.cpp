// Loading a tile map: CSV text, arrays and graphics, then auto-tiling and the custom remaps.
#include "engine/tile/QdrBaseTilemap.h"

#include "core/QdrNum.h"
#include "engine/math/QdrRandom.h"
#include "engine/system/QdrEngineState.h"
#include "engine/util/QdrArrayUtil.h"
#include "engine/util/QdrError.h"
#include "engine/util/QdrStringUtil.h"
#include "platform/assets/Assets.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace {

// Clamps instead of letting the narrowing wrap, so 4294967295 becomes 2147483647 and not -1.
std::int32_t saturate(std::int64_t v) {
    if (v > std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (v < std::numeric_limits<std::int32_t>::min()) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(v);
}

// A CSV cell as an integer: "0x" hexadecimal, or white space, a sign and decimal digits up to the first
// character that does not fit. Nothing when no digit can be read. Values beyond 32 bits saturate.
std::optional<std::int32_t> parseCell(std::string_view text) {
    // 2^40 lies well outside 32 bits, so a capped value still saturates in the right direction. It
    // is also small enough that one more round of times 16 or times 10 fits in 64 bits, so a run
    // of digits of any length cannot overflow.
    constexpr std::int64_t kCap = std::int64_t{1} << 40;
    // "0x1F" gives 31. The prefix counts only as the very first two characters: "-0x1F" or " 0x1F"
    // takes the decimal way below, stops at the x and gives 0.
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        std::int64_t v = 0;
        for (std::size_t i = 2; i < text.size() && qdr::hexDigit(text[i]) >= 0; ++i) {
            v = std::min(v * 16 + qdr::hexDigit(text[i]), kCap);
        }
        return saturate(v);
    }
    std::size_t i = 0;
    while (i < text.size() && qdr::isSpace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Digits are counted apart from the value, because 0 is a proper cell while an empty one is
    // not: "12abc" gives 12 and "0" gives 0, but "abc", "-" and "" give nothing.
    std::size_t digits = 0;
    std::int64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        v = std::min(v * 10 + (text[i] - '0'), kCap);
    }
    if (digits == 0) {
        return std::nullopt;
    }
    return saturate(negative ? -v : v);
}

// Rows of CSV text: split at every line break (CR LF, CR or LF) together with the spaces and tabs on both
// sides of it; empty rows dropped.
std::vector<std::string_view> splitRows(std::string_view text) {
    // The rows are views into the caller's text, so that text must outlive them.
    std::vector<std::string_view> rows;
    std::size_t start = 0;
    bool afterBreak = false;
    // Blanks go only on a side that touches a line break. The spaces before the first row and
    // those after a last row with no break stay in the view, where parseCell skips the leading
    // ones and stops at the trailing ones.
    auto push = [&](std::size_t begin, std::size_t end, bool trimRight) {
        if (afterBreak) {
            while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) {
                ++begin;
            }
        }
        if (trimRight) {
            while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) {
                --end;
            }
        }
        if (end > begin) {
            rows.push_back(text.substr(begin, end - begin));
        }
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\r' && c != '\n') {
            continue;
        }
        push(start, i, true);
        // CR LF is stepped over as one break; the LF would otherwise end a row of its own, which
        // the empty test would then have to drop.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
        }
        start = i + 1;
        afterBreak = true;
    }
    // What follows the last break is a row too. Text that ends in a line break leaves nothing
    // here, so no extra row appears.
    push(start, text.size(), false);
    return rows;
}

// Gives at least one cell, even for an empty row, and keeps empty cells: "1,,2" is three cells
// with an empty one in the middle. A trailing comma gives an empty last cell, which is why
// loadMapFromCSV takes one off before the call.
std::vector<std::string_view> splitCells(std::string_view row) {
    std::vector<std::string_view> cells;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = row.find(',', start);
        if (comma == std::string_view::npos) {
            cells.push_back(row.substr(start));
            return cells;
        }
        cells.push_back(row.substr(start, comma - start));
        start = comma + 1;
    }
}

} // namespace

// --- Loading ---

QdrBaseTilemap& QdrBaseTilemap::loadMapFromCSV(const std::string& mapData, const QdrTileGraphic& tileGraphic,
                                               std::int32_t tileWidth, std::int32_t tileHeight,
                                               std::optional<QdrTilemapAutoTiling> autoTile_,
                                               std::int32_t startingIndex, std::int32_t drawIndex,
                                               std::int32_t collideIndex) {
    // The argument is either the name of an asset or the CSV text itself. The copy must live to
    // the end of the parse, since all rows and cells are views into it. An asset that yields no
    // text counts as empty text and so gives a 0 x 0 map.
    std::string text = mapData;
    if (platform::Assets::exists(mapData)) {
        text = platform::Assets::getText(mapData).value_or(std::string());
    }
    // Parsed aside and taken over only when every cell reads, so a bad file leaves the map as it was.
    std::vector<std::int32_t> data;
    std::vector<std::string_view> rows = splitRows(text);
    std::int32_t width_ = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::string_view row = rows[r];
        if (!row.empty() && row.back() == ',') {
            row.remove_suffix(1);
        }
        std::vector<std::string_view> cells = splitCells(row);
        // The first row sets the width for the whole map, and 0 can mean "not set yet" because
        // splitCells returns one cell or more. With a first row of 3 cells, the fourth cell of a
        // later row is ignored, while a later row of 2 cells fails at column 2 with the null text
        // in the message.
        if (width_ == 0) {
            width_ = static_cast<std::int32_t>(std::min<std::size_t>(cells.size(), 1u << 30));
        }
        for (std::int32_t c = 0; c < width_; ++c) {
            auto column = static_cast<std::size_t>(c);
            std::optional<std::int32_t> value;
            if (column < cells.size()) {
                value = parseCell(cells[column]);
            }
            if (!value) {
                std::string cell =
                    column < cells.size() ? std::string(cells[column]) : std::string(qdr::kNullText);
                throw QdrError("String in row " + std::to_string(r) + ", column " + std::to_string(c) +
                               " is not a valid integer: \"" + cell + "\"");
            }
            // Negative cells are stored as 0, the value autoTile treats as empty.
            data.push_back(*value < 0 ? 0 : *value);
        }
    }
    // Has to run before the first member is written. loadMapHelper makes the same check, but by
    // then the previous cells and sizes would already be replaced.
    checkStartingIndex(data.size(), startingIndex, autoTile_);
    _data = std::move(data);
    heightInTiles = static_cast<std::int32_t>(std::min<std::size_t>(rows.size(), 1u << 30));
    widthInTiles = width_;
    loadMapHelper(tileGraphic, tileWidth, tileHeight, autoTile_, startingIndex, drawIndex, collideIndex);
    return *this;
}

// The sizes are stored as given and not compared with the array, so the caller must pass a width
// and height whose product is the array's length, such as 3 and 2 for 6 cells. The cell count used
// by the later steps comes from the array alone.
QdrBaseTilemap& QdrBaseTilemap::loadMapFromArray(const std::vector<std::int32_t>& mapData,
                                                 std::int32_t widthInTiles_, std::int32_t heightInTiles_,
                                                 const QdrTileGraphic& tileGraphic, std::int32_t tileWidth,
                                                 std::int32_t tileHeight,
                                                 std::optional<QdrTilemapAutoTiling> autoTile_,
                                                 std::int32_t startingIndex, std::int32_t drawIndex,
                                                 std::int32_t collideIndex) {
    checkStartingIndex(mapData.size(), startingIndex, autoTile_);
    widthInTiles = widthInTiles_;
    heightInTiles = heightInTiles_;
    // A copy, because auto-tiling and the remaps rewrite the cells in place and the caller's array
    // must not change.
    _data = mapData;
    loadMapHelper(tileGraphic, tileWidth, tileHeight, autoTile_, startingIndex, drawIndex, collideIndex);
    return *this;
}

// The first row alone decides the width, so the other rows must be just as long; a shorter one
// would shift the cells after it, since a cell is found by row * width + column.
QdrBaseTilemap& QdrBaseTilemap::loadMapFrom2DArray(const std::vector<std::vector<std::int32_t>>& mapData,
                                                   const QdrTileGraphic& tileGraphic, std::int32_t tileWidth,
                                                   std::int32_t tileHeight,
                                                   std::optional<QdrTilemapAutoTiling> autoTile_,
                                                   std::int32_t startingIndex, std::int32_t drawIndex,
                                                   std::int32_t collideIndex) {
    std::vector<std::int32_t> data = QdrArrayUtil::flatten2DArray(mapData);
    checkStartingIndex(data.size(), startingIndex, autoTile_);
    // No rows at all: an empty 0 x 0 map.
    widthInTiles = mapData.empty() ? 0 : static_cast<std::int32_t>(mapData.front().size());
    heightInTiles = static_cast<std::int32_t>(mapData.size());
    _data = std::move(data);
    loadMapHelper(tileGraphic, tileWidth, tileHeight, autoTile_, startingIndex, drawIndex, collideIndex);
    return *this;
}

// The picture is turned into CSV text and loaded as such, so the rules of loadMapFromCSV hold here
// too, including that a failure to read leaves the old map in place.
QdrBaseTilemap& QdrBaseTilemap::loadMapFromGraphic(const QdrBitmapSource& mapGraphic, bool invert,
                                                   std::int32_t scale_, std::vector<std::int32_t>* colorMap,
                                                   const QdrTileGraphic& tileGraphic, std::int32_t tileWidth,
                                                   std::int32_t tileHeight,
                                                   std::optional<QdrTilemapAutoTiling> autoTile_,
                                                   std::int32_t startingIndex, std::int32_t drawIndex,
                                                   std::int32_t collideIndex) {
    qdr::Ref<platform::BitmapData> bitmap = QdrAssets::resolveBitmapData(mapGraphic);
    std::string csv = QdrStringUtil::bitmapToCSV(bitmap, invert, scale_, colorMap);
    return loadMapFromCSV(csv, tileGraphic, tileWidth, tileHeight, autoTile_, startingIndex, drawIndex,
                          collideIndex);
}

// The common end of the loaders, which must have set _data, widthInTiles and heightInTiles before
// the call. It settles the index settings, rewrites the cells to their final tile indexes and only
// then builds graphics and tile objects.
void QdrBaseTilemap::loadMapHelper(const QdrTileGraphic& tileGraphic, std::int32_t tileWidth,
                                   std::int32_t tileHeight, std::optional<QdrTilemapAutoTiling> autoTile_,
                                   std::int32_t startingIndex, std::int32_t drawIndex,
                                   std::int32_t collideIndex) {
    checkStartingIndex(_data.size(), startingIndex, autoTile_);
    // The count follows the data and not width times height; the cap keeps the cast within 32
    // bits.
    totalTiles = static_cast<std::int32_t>(std::min<std::size_t>(_data.size(), 1u << 30));
    autoTiling = autoTile_.value_or(QdrTilemapAutoTiling::OFF);
    _startingIndex = startingIndex > 0 ? startingIndex : 0;
    // autoTile writes 1 to 16 into filled cells and leaves 0 for empty ones, so the starting,
    // drawing and colliding indexes are all forced to 1 and the passed values are ignored.
    if (autoTiling != QdrTilemapAutoTiling::OFF) {
        _startingIndex = 1;
        drawIndex = 1;
        collideIndex = 1;
    }
    _drawIndex = drawIndex;
    _collideIndex = collideIndex;
    // The order matters. Auto-tiling reads which cells are filled, so it needs the raw data; the
    // custom table is then looked up with the auto-tiled values, and the random choice matches the
    // values that come out of that table.
    applyAutoTile();
    applyCustomRemap();
    randomizeIndices();
    cacheGraphics(tileWidth, tileHeight, tileGraphic);
    postGraphicLoad();
}

// Takes the cell count as an argument rather than reading _data, so that the loaders can ask
// before they hand their data over. An index up to kFreeStartingIndex passes for a map of any
// size; a higher one passes only up to the number of cells.
void QdrBaseTilemap::checkStartingIndex(std::size_t cells, std::int32_t startingIndex,
                                        std::optional<QdrTilemapAutoTiling> autoTile_) {
    // Auto-tiling starts at 1 whatever was passed.
    if (autoTile_.value_or(QdrTilemapAutoTiling::OFF) != QdrTilemapAutoTiling::OFF ||
        startingIndex <= kFreeStartingIndex || static_cast<std::uint64_t>(startingIndex) <= cells) {
        return;
    }
    throw QdrError("Starting index " + std::to_string(startingIndex) + " is more than a map of " +
                   std::to_string(cells) + " cells can use (at most " +
                   std::to_string(std::max<std::size_t>(cells, kFreeStartingIndex)) +
                   "): the map was not loaded.");
}

void QdrBaseTilemap::postGraphicLoad() {
    initTileObjects();
    computeDimensions();
    updateMap();
}

// --- Auto-tiling and remapping ---

void QdrBaseTilemap::applyAutoTile() {
    if (autoTiling == QdrTilemapAutoTiling::OFF) {
        return;
    }
    // Cells are rewritten while later ones still read them as neighbours. That works for data of 0
    // and above because a filled cell stays above 0 and an empty one stays 0, so the "> 0" tests
    // answer the same before and after.
    for (std::int32_t i = 0; i < totalTiles; ++i) {
        autoTile(i);
    }
}

// Replaces a filled cell with a number that tells which of its four sides are filled: up adds 1,
// right 2, down 4, left 8, and 1 is added at the end. With only up and left filled that is 1 + 8 +
// 1 = 10; a lone cell gets 1 and an enclosed one 16.
void QdrBaseTilemap::autoTile(std::int32_t index) {
    // A grid without columns has no neighbours to read.
    const std::int64_t w = widthInTiles;
    if (dataAt(index) == 0 || w <= 0 || index < 0 || static_cast<std::size_t>(index) >= _data.size()) {
        return;
    }
    const std::int64_t i = index;
    const std::int64_t column = i % w;
    std::int32_t value = 0;
    // A side beyond the edge of the map counts as filled, so walls look as if they went on past
    // the border.
    if (i - w < 0 || dataAt(i - w) > 0) {
        value += 1;
    }
    // The column test must come first: in a map 5 wide, the cell after index 4 is index 5, which
    // starts the next row and is no neighbour. The left side is guarded in the same way.
    if (column >= w - 1 || dataAt(i + 1) > 0) {
        value += 2;
    }
    if (i + w >= totalTiles || dataAt(i + w) > 0) {
        value += 4;
    }
    if (column <= 0 || dataAt(i - 1) > 0) {
        value += 8;
    }
    // With all four sides filled, ALT also looks at the diagonals and marks an open one: down-left
    // stores 2, up-left 3, up-right 5 and down-right 9 after the final + 1. Each test overwrites
    // the one before, so with down-left and up-right both open the result is 5. Diagonals off the
    // map are not looked at.
    if (autoTiling == QdrTilemapAutoTiling::ALT && value == 15) {
        if (column > 0 && i + w < totalTiles && dataAt(i + w - 1) <= 0) {
            value = 1;
        }
        if (column > 0 && i - w >= 0 && dataAt(i - w - 1) <= 0) {
            value = 2;
        }
        if (column < w - 1 && i - w >= 0 && dataAt(i - w + 1) <= 0) {
            value = 4;
        }
        if (column < w - 1 && i + w < totalTiles && dataAt(i + w + 1) <= 0) {
            value = 8;
        }
    }
    // The + 1 keeps a filled cell with no filled sides apart from an empty cell, which is 0.
    _data[static_cast<std::size_t>(index)] = value + 1;
}

// Uses each cell's value as a position in the table and stores what is found there, once, without
// looking the result up again. With the table {0, 5, 9}, a 1 becomes 5 and a 2 becomes 9, while a
// 7 lies past the end and stays 7.
void QdrBaseTilemap::applyCustomRemap() {
    if (!customTileRemap) {
        return;
    }
    const std::vector<std::int32_t>& table = *customTileRemap;
    for (std::int32_t i = 0; i < totalTiles && static_cast<std::size_t>(i) < _data.size(); ++i) {
        std::int32_t v = _data[static_cast<std::size_t>(i)];
        // Compared as signed numbers, so a negative value passes the test and is set to 0; an
        // unsigned comparison would see it as huge and leave it in the map.
        if (v < static_cast<std::int64_t>(table.size())) {
            _data[static_cast<std::size_t>(i)] = v < 0 ? 0 : table[static_cast<std::size_t>(v)];
        }
    }
}

// Entry j of _randomIndices names a tile index, and entry j of _randomChoices lists what may
// replace it. Cells whose index is not named keep their value.
void QdrBaseTilemap::randomizeIndices() {
    if (!_randomIndices) {
        return;
    }
    RandomLambda random = _randomLambda;
    // Without a function of its own the map draws from the engine's generator. If there is none
    // either, each draw is 0.0, which picks the first choice.
    if (!random) {
        random = [] { return QdrEngineState::random() ? QdrEngineState::random()->float_() : 0.0; };
    }
    const std::vector<std::int32_t>& indices = *_randomIndices;
    for (std::int32_t i = 0; i < totalTiles && static_cast<std::size_t>(i) < _data.size(); ++i) {
        const std::int32_t old = _data[static_cast<std::size_t>(i)];
        std::int32_t value = old;
        // The search compares with the old value and runs on after a match. A replacement is
        // therefore never replaced again, but an index named twice draws twice and the later entry
        // wins.
        for (std::size_t j = 0; j < indices.size(); ++j) {
            if (old != indices[j]) {
                continue;
            }
            double r = random();
            // A missing choice list, or a draw outside it, gives 0.
            const std::vector<std::int32_t>* choices =
                _randomChoices && j < _randomChoices->size() ? &(*_randomChoices)[j] : nullptr;
            value = 0;
            // With 4 choices a draw of 0.6 gives 2.4 and so position 2, while a draw of exactly 1
            // gives 4, which is outside. The range is tested on the double, because casting a
            // value that does not fit the integer type is undefined.
            if (choices && std::isfinite(r)) {
                double k = std::trunc(r * static_cast<double>(choices->size()));
                if (k >= 0 && k < static_cast<double>(choices->size())) {
                    value = (*choices)[static_cast<std::size_t>(k)];
                }
            }
        }
        _data[static_cast<std::size_t>(i)] = value;
    }
}

// Only stores the settings; they take effect in loadMapHelper, so they must be set before the map
// is loaded. Passing no table or no random indices switches that step off.
void QdrBaseTilemap::setCustomTileMappings(
    std::optional<std::vector<std::int32_t>> mappings, std::optional<std::vector<std::int32_t>> randomIndices,
    std::optional<std::vector<std::vector<std::int32_t>>> randomChoices, RandomLambda randomLambda) {
    customTileRemap = std::move(mappings);
    _randomIndices = std::move(randomIndices);
    _randomChoices = std::move(randomChoices);
    _randomLambda = std::move(randomLambda);
    if (_randomIndices && (!_randomChoices || _randomChoices->empty())) {
        throw QdrError(
            "You must provide valid 'randomChoices' if you wish to randomize tilemap indicies, please "
            "read documentation of 'setCustomTileMappings' function.");
    }
}
