#pragma once

#include "core/Ref.h"
#include "engine/graphics/tile/QdrDrawBaseItem.h"
#include "engine/math/QdrRect.h"

#include <cstdint>
#include <span>
#include <vector>

class QdrPoint;

/// A batch of textured triangles of one graphic (positions, indices, texture coordinates, optional
/// per-vertex colours), drawn with a bitmap fill and one Graphics.drawTriangles call.
class QdrDrawTrianglesItem : public QdrDrawBaseItem {
public:
    QdrDrawTrianglesItem();
    ~QdrDrawTrianglesItem() override;

    const QdrClass* get_qdrClass() const override;

    // Grows bounds to contain (x, y); returns it.
    static QdrRect& inflateBounds(QdrRect& bounds, double x, double y);

    std::vector<double> vertices;
    std::vector<std::int32_t> indices;
    std::vector<double> uvtData;
    std::vector<std::int32_t> colors;
    std::int32_t verticesPosition = 0;
    std::int32_t indicesPosition = 0;
    std::int32_t colorsPosition = 0;
    // Box of the most recently added triangle list.
    qdr::Ref<QdrRect> bounds;
    qdr::Ref<QdrDrawTrianglesItem> nextTyped;

    void reset() override;
    void dispose() override;
    void render(QdrCamera& camera) override;
    void addQuad(QdrFrame& frame, const QdrMatrix& matrix,
                 const platform::ColorTransform* transform) override;
    std::int32_t get_numVertices() const override { return static_cast<std::int32_t>(vertices.size() / 2); }
    std::int32_t get_numTriangles() const override { return static_cast<std::int32_t>(indices.size() / 3); }
    // Appends one triangle list offset by position (0, 0 when null); a list whose box does not overlap the
    // camera bounds (the game screen when null) is dropped again. Weak position and bounds go back.
    virtual void addTriangles(std::span<const double> vertices_, std::span<const std::int32_t> indices_,
                              std::span<const double> uvtData_, std::span<const std::int32_t> colors_,
                              QdrPoint* position = nullptr, QdrRect* cameraBounds = nullptr);
};
