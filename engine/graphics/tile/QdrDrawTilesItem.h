#pragma once

#include "core/QdrRefCounted.h"
#include "engine/graphics/frames/QdrFrame.h"
#include "engine/graphics/tile/QdrDrawBaseItem.h"
#include "engine/math/QdrMatrix.h"
#include "engine/math/QdrRect.h"
#include "platform/geom/ColorTransform.h"

#include <cstddef>
#include <cstdint>
#include <vector>

/// A batch of quads of one graphic, drawn with one Graphics.drawTiles call. Each quad is one record in
/// `drawData`: tx, ty, frame x, y, width, height, a, b, c, d, then (colored) red, green, blue multipliers,
/// then alpha: 11 floats, 14 when colored. The floats are 32-bit, as the renderer streams them to the GPU,
/// so the records go to the canvas without a conversion. `drawData` never shrinks; `position` counts the
/// valid floats.
class QdrDrawTilesItem : public QdrDrawBaseItem {
public:
    static constexpr std::int32_t RECORD = 11;
    static constexpr std::int32_t RECORD_COLORED = 14;

    QdrDrawTilesItem();

    const QdrClass* get_qdrClass() const override;

    std::vector<float> drawData;
    std::int32_t position = 0;
    // Part of the batching rule only; never handed to the platform.
    qdr::Ref<QdrRefCounted> shader;
    // The next free item of the shared list, or this camera's previous tile item.
    qdr::Ref<QdrDrawTilesItem> nextTyped;

    void reset() override;
    void dispose() override;
    void render(QdrCamera& camera) override;
    // Final and inline: the camera's batching writes each record straight into `drawData`.
    void addQuad(QdrFrame& frame, const QdrMatrix& matrix, const platform::ColorTransform* transform) final {
        const bool rgb = colored && transform;
        float* out = grow(rgb ? RECORD_COLORED : RECORD);
        const QdrRect& rect = *frame.frame;
        auto f = [](double v) { return static_cast<float>(v); };
        out[0] = f(matrix.tx);
        out[1] = f(matrix.ty);
        out[2] = f(rect.x);
        out[3] = f(rect.y);
        out[4] = f(rect.width);
        out[5] = f(rect.height);
        out[6] = f(matrix.a);
        out[7] = f(matrix.b);
        out[8] = f(matrix.c);
        out[9] = f(matrix.d);
        if (rgb) {
            out[10] = f(transform->redMultiplier);
            out[11] = f(transform->greenMultiplier);
            out[12] = f(transform->blueMultiplier);
            out[13] = f(transform->alphaMultiplier);
        } else {
            out[10] = transform ? f(transform->alphaMultiplier) : 1.0f;
        }
    }
    std::int32_t get_numVertices() const override { return 4 * get_numTiles(); }
    std::int32_t get_numTriangles() const override { return 2 * get_numTiles(); }
    virtual void setNext(double value);
    virtual std::int32_t get_numTiles() const { return position / (colored ? RECORD_COLORED : RECORD); }

private:
    float* grow(std::int32_t count) {
        const std::size_t end = static_cast<std::size_t>(position) + static_cast<std::size_t>(count);
        if (drawData.size() < end) {
            growTo(end);
        }
        float* out = drawData.data() + position;
        position += count;
        return out;
    }
    void growTo(std::size_t end);
};
