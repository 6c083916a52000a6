#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"
#include "engine/graphics/tile/QdrDrawItemType.h"
#include "platform/display/BlendMode.h"

#include <cstdint>
#include <optional>

class QdrCamera;
class QdrFrame;
class QdrGraphic;
class QdrMatrix;
namespace platform {
class ColorTransform;
}

/// One batch of textured geometry that a camera hands to the platform in a single call. Holds what decides
/// whether two draws may share a batch (graphic, smoothing, colouring, offsets flag, blend) and the two links
/// that chain items into a camera's draw stack (`next`) and into a per-kind list (`nextTyped`: the camera's
/// items of this frame, or the shared free list).
class QdrDrawBaseItem : public QdrRefCounted {
public:
    QdrDrawBaseItem();
    ~QdrDrawBaseItem() override;

    const QdrClass* get_qdrClass() const override;

    // The platform's tile blend bits: ADD, MULTIPLY, SCREEN and SUBTRACT; 0 for null and every other mode.
    static std::int32_t blendToInt(std::optional<platform::BlendMode> blend);

    qdr::Ref<QdrDrawBaseItem> next;
    // Referenced, not owned: a graphic's use count is its holders' business.
    qdr::Ref<QdrGraphic> graphics;
    bool antialiasing = false;
    bool colored = false;
    bool hasColorOffsets = false;
    std::int32_t blending = 0;
    std::optional<QdrDrawItemType> type;

    // Keeps colored, hasColorOffsets, blending and type: whoever reuses the item sets them again.
    virtual void reset();
    virtual void dispose();
    virtual void render(QdrCamera& camera);
    virtual void addQuad(QdrFrame& frame, const QdrMatrix& matrix, const platform::ColorTransform* transform);
    virtual std::int32_t get_numVertices() const { return 0; }
    virtual std::int32_t get_numTriangles() const { return 0; }
};
