#pragma once

#include "core/Ref.h"
#include "engine/QdrSprite.h"
#include "engine/graphics/QdrGraphicAsset.h"

#include <cstdint>
#include <vector>

class QdrFramesCollection;

/// A sprite over an animated sheet that shows, instead of rotating its picture while drawing, a copy of
/// the current animation frame baked at the nearest of `rotations` steps of a full turn. The baked sheets
/// are made once at construction and stay in the graphics cache after the sprite goes.
class QdrSpriteAniRot : public QdrSprite {
public:
    QdrSpriteAniRot() = default;
    // A rotation count below 1 bakes a single step (the picture as it is).
    void construct(const QdrGraphicAsset& graphic_, std::int32_t rotations_ = 16, bool autoBuffer = false,
                   bool antialiasing_ = false, std::int32_t frameWidth_ = 0, std::int32_t frameHeight_ = 0,
                   double x_ = 0, double y_ = 0);

    const QdrClass* get_qdrClass() const override;

    // Per frame of the sheet, the collection of its turned copies in rotation order.
    std::vector<qdr::Ref<QdrFramesCollection>> framesCache;
    double rotations = 0;
    std::int32_t angleIndex = -1;

    void destroy() override;
    void update(double elapsed) override;
    void calcFrame(bool runOnCpp = false) override;
};
