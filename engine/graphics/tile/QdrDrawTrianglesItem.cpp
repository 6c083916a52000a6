/*
 * Collects triangle geometry in vertex, index, UV and colour arrays and draws it in one call.
 * Meshes come in through addTriangles, which drops those outside the camera, and frames through
 * addQuad, which does no such test. One appends at the end of the arrays and the other writes at
 * the position counters, so array sizes and counters have to stay in step.
 */
#include "engine/graphics/tile/QdrDrawTrianglesItem.h"

#include "core/QdrClass.h"
#include "engine/QdrCamera.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/graphics/frames/QdrFrame.h"
#include "engine/graphics/tile/QdrTilesheet.h"
#include "engine/math/QdrMatrix.h"
#include "engine/math/QdrPoint.h"
#include "engine/system/QdrEngineState.h"
#include "engine/system/QdrStaticSlot.h"
#include "engine/util/QdrDestroyUtil.h"
#include "platform/display/Graphics.h"

#include <algorithm>
#include <cmath>

namespace {

// Stand in for a position or camera rectangle the caller leaves out. They are overwritten on each
// such use, so no reference to them may be kept.
QDR_STATE_SLOT QdrStaticSlot<qdr::Ref<QdrPoint>> trianglesScratchPoint{"QdrDrawTrianglesItem::scratchPoint",
                                                                       [] { return QdrPoint::get(0, 0); }};
QDR_STATE_SLOT QdrStaticSlot<qdr::Ref<QdrRect>> trianglesScratchRect{"QdrDrawTrianglesItem::scratchRect",
                                                                     [] { return QdrRect::get(0, 0, 0, 0); }};

QdrPoint& scratchPoint() {
    return *trianglesScratchPoint.value;
}

QdrRect& scratchRect() {
    return *trianglesScratchRect.value;
}

// Turns a multiplier into a byte, rounding halves up: 0.5 gives 128 and 2.0 is held at 255. NaN
// becomes 0 first, because clamp would let it through to an undefined cast.
std::int32_t channel(double value) {
    const double v = std::floor(value * 255 + 0.5);
    return static_cast<std::int32_t>(std::clamp(std::isnan(v) ? 0.0 : v, 0.0, 255.0));
}

// Grows the array just far enough to hold index, which must not be negative.
template <class T> void writeAt(std::vector<T>& array, std::int32_t index, T value) {
    const auto i = static_cast<std::size_t>(index);
    if (array.size() <= i) {
        array.resize(i + 1);
    }
    array[i] = value;
}

} // namespace

QdrDrawTrianglesItem::QdrDrawTrianglesItem() {
    bounds = QdrRect::get(0, 0, 0, 0);
    type = QdrDrawItemType::TRIANGLES;
}

QdrDrawTrianglesItem::~QdrDrawTrianglesItem() {
    bounds = QdrDestroyUtil::put(bounds);
}

const QdrClass* QdrDrawTrianglesItem::get_qdrClass() const {
    return QdrClass::of<QdrDrawTrianglesItem>();
}

// Widens rect until it contains the point. Moving the left or top edge also adds to the size, so
// the opposite edge stays put: x 10 and width 5 with px 4 give x 4 and width 11, still ending at
// 15.
QdrRect& QdrDrawTrianglesItem::inflateBounds(QdrRect& rect, double px, double py) {
    if (px < rect.x) {
        rect.width += rect.x - px;
        rect.x = px;
    }
    if (py < rect.y) {
        rect.height += rect.y - py;
        rect.y = py;
    }
    if (px > rect.x + rect.width) {
        rect.width = px - rect.x;
    }
    if (py > rect.y + rect.height) {
        rect.height = py - rect.y;
    }
    return rect;
}

// Arrays and counters are cleared together; a counter left behind would make addQuad write past
// the end and leave a gap.
void QdrDrawTrianglesItem::reset() {
    QdrDrawBaseItem::reset();
    nextTyped = nullptr;
    vertices.clear();
    indices.clear();
    uvtData.clear();
    colors.clear();
    verticesPosition = 0;
    indicesPosition = 0;
    colorsPosition = 0;
}

void QdrDrawTrianglesItem::dispose() {
    QdrDrawBaseItem::dispose();
    nextTyped = nullptr;
    reset();
    // Returned rather than dropped: the pool keeps the rectangle for the next user.
    bounds = QdrDestroyUtil::put(bounds);
}

// Appends a mesh shifted by position, or nothing if its bounds miss the camera. UVs need two
// values per vertex, since addQuad places its own at verticesPosition.
void QdrDrawTrianglesItem::addTriangles(std::span<const double> vertices_,
                                        std::span<const std::int32_t> indices_,
                                        std::span<const double> uvtData_,
                                        std::span<const std::int32_t> colors_, QdrPoint* position,
                                        QdrRect* cameraBounds) {
    QdrPoint& pos = position ? *position : scratchPoint().set(0, 0);
    QdrRect* camBounds = cameraBounds;
    if (!camBounds) {
        camBounds = &scratchRect().set(0, 0, QdrEngineState::width(), QdrEngineState::height());
    }
    // Missing after dispose, which hands the rectangle back to the pool.
    if (!bounds) {
        bounds = QdrRect::get(0, 0, 0, 0);
    }
    // Clears the lowest bit, so an unpaired last coordinate is ignored: 7 values count as 6.
    const std::size_t n = vertices_.size() & ~std::size_t{1};
    const std::size_t prevVertices = vertices.size();
    const std::int32_t numVertices = static_cast<std::int32_t>(n / 2);
    // Mesh indices start at 0, so they are moved past the vertices already in the batch: after 4
    // vertices, index 2 becomes 6.
    const std::int32_t indexOffset = get_numVertices();
    for (std::size_t i = 0; i < n; i += 2) {
        const double vx = pos.get_x() + vertices_[i];
        const double vy = pos.get_y() + vertices_[i + 1];
        vertices.push_back(vx);
        vertices.push_back(vy);
        if (i == 0) {
            // Restarts the bounds at the first vertex, so they describe this mesh and not the
            // whole batch.
            bounds->set(vx, vy, 0, 0);
        } else {
            inflateBounds(*bounds, vx, vy);
        }
    }
    // The comparisons are strict: a mesh that merely touches the camera's edge is not drawn.
    const bool visible =
        bounds->x + bounds->width > camBounds->x && bounds->x < camBounds->x + camBounds->width &&
        bounds->y + bounds->height > camBounds->y && bounds->y < camBounds->y + camBounds->height;
    if (!visible) {
        // Only vertices were appended before the test, so cutting them back undoes the whole mesh.
        vertices.resize(prevVertices);
    } else {
        uvtData.insert(uvtData.end(), uvtData_.begin(), uvtData_.end());
        for (std::int32_t index : indices_) {
            indices.push_back(index + indexOffset);
        }
        if (colored) {
            for (std::int32_t k = 0; k < numVertices; ++k) {
                const auto i = static_cast<std::size_t>(k);
                // Pads a short colour list with 0 to keep one colour per vertex.
                colors.push_back(i < colors_.size() ? colors_[i] : 0);
            }
            colorsPosition += numVertices;
        }
        verticesPosition += static_cast<std::int32_t>(n);
        indicesPosition += static_cast<std::int32_t>(indices_.size());
    }
    // Releases only what the caller passed in; the scratch objects stay in their slots.
    if (position) {
        position->putWeak();
    }
    if (cameraBounds) {
        cameraBounds->putWeak();
    }
}

void QdrDrawTrianglesItem::addQuad(QdrFrame& frame, const QdrMatrix& matrix,
                                   const platform::ColorTransform* transform) {
    const QdrRect& rect = *frame.frame;
    const QdrRect& uv = *frame.uv;
    const std::int32_t first = get_numVertices();
    // Corners run top left, top right, bottom right, bottom left, and the UVs below follow the
    // same order.
    const double cx[4] = {0, rect.width, rect.width, 0};
    const double cy[4] = {0, 0, rect.height, rect.height};
    for (int k = 0; k < 4; ++k) {
        writeAt(vertices, verticesPosition + 2 * k, matrix.transformX(cx[k], cy[k]));
        writeAt(vertices, verticesPosition + 2 * k + 1, matrix.transformY(cx[k], cy[k]));
    }
    // Here uv.width and uv.height hold the right and bottom coordinates, not sizes, so nothing is
    // added to x or y.
    const double us[4] = {uv.x, uv.width, uv.width, uv.x};
    const double vs[4] = {uv.y, uv.y, uv.height, uv.height};
    for (int k = 0; k < 4; ++k) {
        writeAt(uvtData, verticesPosition + 2 * k, us[k]);
        writeAt(uvtData, verticesPosition + 2 * k + 1, vs[k]);
    }
    // Two triangles sharing a diagonal: with first = 4 they are 4, 5, 6 and 6, 7, 4.
    const std::int32_t quad[6] = {first, first + 1, first + 2, first + 2, first + 3, first};
    for (int k = 0; k < 6; ++k) {
        writeAt(indices, indicesPosition + k, quad[k]);
    }
    if (colored) {
        // Without a transform the quad still needs colours, and gets opaque white.
        double r = 1, g = 1, b = 1, a = 1;
        if (transform) {
            r = transform->redMultiplier;
            g = transform->greenMultiplier;
            b = transform->blueMultiplier;
            a = transform->alphaMultiplier;
        }
        // Packed as unsigned so that a high alpha can be shifted into the top bit. Full alpha with
        // red 0.5 and no green or blue gives 0xFF800000.
        const auto argb = static_cast<std::int32_t>(
            static_cast<std::uint32_t>(channel(a)) << 24 | static_cast<std::uint32_t>(channel(r)) << 16 |
            static_cast<std::uint32_t>(channel(g)) << 8 | static_cast<std::uint32_t>(channel(b)));
        for (int k = 0; k < 4; ++k) {
            writeAt(colors, colorsPosition + k, argb);
        }
        colorsPosition += 4;
    }
    // Moved last, as all the writes above count from the old positions.
    verticesPosition += 8;
    indicesPosition += 6;
}

void QdrDrawTrianglesItem::render(QdrCamera& camera) {
    if (!QdrEngineState::renderTile || get_numTriangles() <= 0 || !graphics || !camera.canvas) {
        return;
    }
    platform::Graphics& g = *camera.canvas->get_graphics();
    g.beginBitmapFill(graphics->bitmap, nullptr, true, camera.antialiasing || antialiasing);
    // Stays empty for an uncoloured batch; otherwise the signed colours are converted to the
    // unsigned type passed to drawTriangles.
    std::vector<std::uint32_t> argb;
    if (colored) {
        argb.reserve(colors.size());
        for (std::int32_t c : colors) {
            argb.push_back(static_cast<std::uint32_t>(c));
        }
    }
    // The arrays are passed whole, without a count, so they must hold no leftovers from an earlier
    // batch.
    g.drawTriangles(vertices, indices, uvtData, platform::TriangleCulling::NONE, argb, blending);
    g.endFill();
    ++QdrTilesheet::_DRAWCALLS;
}
