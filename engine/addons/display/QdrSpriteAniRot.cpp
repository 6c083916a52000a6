/*
 * Replaces rotation at draw time with a lookup in pictures turned beforehand. construct bakes a
 * collection of turned copies for each frame of the sheet, update converts the angle into a step
 * index, and calcFrame picks first by animation frame and then by that index. framesCache must
 * therefore keep one entry per sheet frame, in sheet order.
 */
#include "engine/addons/display/QdrSpriteAniRot.h"

#include "core/QdrClass.h"
#include "core/QdrNum.h"
#include "engine/animation/QdrAnimationController.h"
#include "engine/graphics/QdrGraphic.h"
#include "engine/graphics/frames/QdrFrame.h"
#include "engine/graphics/frames/QdrFramesCollection.h"
#include "engine/system/QdrEngineState.h"

#include <cmath>

void QdrSpriteAniRot::construct(const QdrGraphicAsset& graphic_, std::int32_t rotations_, bool autoBuffer,
                                bool antialiasing_, std::int32_t frameWidth_, std::int32_t frameHeight_,
                                double x_, double y_) {
    rotations = 0;
    angleIndex = -1;
    QdrSprite::construct(x_, y_);
    loadGraphic(graphic_, true, frameWidth_, frameHeight_);
    if (graphic) {
        graphic->set_destroyOnNoUse(false);
    }
    // No rotation at all would leave nothing to pick from (and a modulo by zero).
    const std::int32_t count = rotations_ < 1 ? 1 : rotations_;
    rotations = count;
    framesCache.clear();

    // One scratch sprite does all the baking. Each load gives it a new collection, and the
    // references in framesCache keep the earlier ones alive, also after the scratch sprite is
    // destroyed.
    qdr::Ref<QdrSprite> scratch = qdr::make<QdrSprite>();
    const std::int32_t total = numFrames;
    for (std::int32_t i = 0; i < total; ++i) {
        qdr::Ref<QdrFrame> source = frames ? frames->getByIndex(i) : nullptr;
        // loadRotatedFrame returns the sprite and not a success flag, so a collection that has not
        // changed is the sign that nothing was baked.
        const qdr::Ref<QdrFramesCollection> before = scratch->get_frames();
        scratch->loadRotatedFrame(source, count, antialiasing_, autoBuffer);
        const qdr::Ref<QdrFramesCollection>& baked = scratch->get_frames();
        if (baked == before) {
            // Nothing was baked for this frame: it shows the unrotated sheet.
            framesCache.push_back(nullptr);
            continue;
        }
        if (scratch->get_graphic()) {
            scratch->get_graphic()->set_destroyOnNoUse(false);
        }
        framesCache.push_back(baked);
    }
    scratch->destroy();

    // A sheet without frames has no first or last frame to size the buffer by.
    if (autoBuffer && frames && numFrames > 0 && !framesCache.empty() && framesCache.front()) {
        qdr::Ref<QdrFrame> lastFrame = frames->getByIndex(numFrames - 1);
        qdr::Ref<QdrFrame> firstBaked = framesCache.front()->getByIndex(0);
        if (lastFrame && lastFrame->sourceSize && firstBaked && firstBaked->sourceSize) {
            // The hitbox takes the size of the unturned picture while the frame takes the size of
            // the baked one, which can be larger to give the corners room; centerOffsets then
            // lines the two up.
            set_width(lastFrame->sourceSize->get_x());
            set_height(lastFrame->sourceSize->get_y());
            frameWidth = qdr::toInt32(std::trunc(firstBaked->sourceSize->get_x()));
            frameHeight = qdr::toInt32(std::trunc(firstBaked->sourceSize->get_y()));
            centerOffsets();
        }
    }
    if (animation) {
        animation->destroyAnimations();
    }
    // Degrees per step: 16 rotations give 22.5.
    bakedRotationAngle = 360.0 / rotations;
}

const QdrClass* QdrSpriteAniRot::get_qdrClass() const {
    return QdrClass::of<QdrSpriteAniRot>();
}

void QdrSpriteAniRot::destroy() {
    framesCache.clear();
    QdrSprite::destroy();
}

void QdrSpriteAniRot::update(double elapsed) {
    QdrSprite::update(elapsed);
    if (bakedRotationAngle <= 0 || rotations < 1) {
        return;
    }
    const std::int32_t oldIndex = angleIndex;
    // An infinite or NaN angle counts as 0. fmod keeps the sign, so -30 stays -30 and the loop
    // lifts it to 330.
    double h = std::isfinite(angle) ? std::floor(std::fmod(angle, 360.0)) : 0;
    while (h < 0) {
        h += 360;
    }
    // Rounds to the nearest step, and the modulo wraps the last half step back to the first
    // picture. With 16 steps, 330 gives 14.67 and so index 15, while 350 gives 15.56, rounds to 16
    // and wraps to 0.
    angleIndex = qdr::toInt32(std::trunc(std::fmod(std::floor(h / bakedRotationAngle + 0.5), rotations)));
    if (angleIndex != oldIndex) {
        dirty = true;
    }
}

void QdrSpriteAniRot::calcFrame(bool runOnCpp) {
    if (bakedRotationAngle != 0) {
        // Without a controller, or with a negative index, the first sheet frame is used.
        std::int32_t f = animation ? animation->frameIndex : 0;
        if (f < 0) {
            f = 0;
        }
        qdr::Ref<QdrFramesCollection> turned = static_cast<std::size_t>(f) < framesCache.size()
                                                   ? framesCache[static_cast<std::size_t>(f)]
                                                   : nullptr;
        set_frame(turned ? turned->getByIndex(angleIndex) : nullptr);
    }
    if (!QdrEngineState::renderTile || runOnCpp) {
        QdrSprite::calcFrame();
    }
}
