#pragma once

#include "core/QdrRefCounted.h"
#include "engine/graphics/tile/QdrDrawBaseItem.h"

#include <cstdint>
#include <vector>

// A batch of quads of one graphic, drawn with one Graphics.drawTiles call. Each quad is one record in
// `drawData`: tx, ty, frame x, y, width, height, a, b, c, d, then (colored) red, green, blue multipliers,
// then alpha: 11 floats, 14 when colored. The floats are 32-bit, as the renderer streams them to the GPU,
// so the records go to the canvas without a conversion. `drawData` never shrinks; `position` counts the
// valid floats.
class QdrDrawTilesItem : public QdrDrawBaseItem {
public:
    static constexpr std::int32_t RECORD = 11;
    static constexpr std::int32_t RECORD_COLORED = 14;

    QdrDrawTilesItem();

    const QdrClass* get_qdrClass() const override;

    std::vector<float> drawData;
    std::int32_t position = 0;
    // Part of the batching rule only; never handed to the platform.
    Ref<QdrRefCounted> shader;
    // The next free item of the shared list, or this camera's previous tile item.
    Ref<QdrDrawTilesItem> nextTyped;

    void reset() override;
    void dispose() override;
    void render(QdrCamera& camera) override;
    // Final: the camera's batching appends through it without a virtual call.
    void addQuad(QdrFrame& frame, const QdrMatrix& matrix, const platform::ColorTransform* transform) final;
    std::int32_t get_numVertices() const override { return 4 * get_numTiles(); }
    std::int32_t get_numTriangles() const override { return 2 * get_numTiles(); }
    virtual void setNext(double value);
    virtual std::int32_t get_numTiles() const { return position / (colored ? RECORD_COLORED : RECORD); }

private:
    float* grow(std::int32_t count);
};
