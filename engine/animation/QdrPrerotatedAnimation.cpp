/*
 * Turns an angle into the index of the nearest baked step and hands it to the controller.
 * `construct` fixes how many steps make a full turn and keeps that count at 1 or more, because
 * `set_angle` takes a modulo by it.
 */
#include "engine/animation/QdrPrerotatedAnimation.h"

#include "core/QdrClass.h"
#include "engine/animation/QdrAnimationController.h"

#include <algorithm>
#include <cmath>

void QdrPrerotatedAnimation::construct(QdrAnimationController* parent_, double baked_) {
    QdrBaseAnimation::construct(parent_, PREROTATED);
    baked = baked_;
    // A step of 0, a negative one or one over 720 degrees would leave no rotation to take a modulo by.
    const double count = baked_ > 0 ? std::floor(360.0 / baked_ + 0.5) : 1;
    rotations = std::isfinite(count) ? static_cast<std::int32_t>(std::clamp(count, 1.0, 1.0e6)) : 1;
}

const QdrClass* QdrPrerotatedAnimation::get_qdrClass() const {
    return QdrClass::of<QdrPrerotatedAnimation>();
}

std::int32_t QdrPrerotatedAnimation::set_curIndex(std::int32_t index) {
    curIndex = index;
    if (parent) {
        parent->set_frameIndex(index);
    }
    return index;
}

qdr::Ref<QdrBaseAnimation> QdrPrerotatedAnimation::clone(QdrAnimationController* parent_) {
    return qdr::make<QdrPrerotatedAnimation>(parent_, baked);
}

double QdrPrerotatedAnimation::set_angle(double value) {
    const std::int32_t oldIndex = curIndex;
    double h = std::isfinite(value) ? std::floor(std::fmod(value, 360.0)) : 0;
    // `fmod` keeps the sign of its input, so -10 arrives here as -10 and becomes 350.
    while (h < 0) {
        h += 360;
    }
    std::int32_t index = 0;
    if (baked > 0) {
        // With `baked` 22.5 there are 16 rotations: 350 / 22.5 + 0.5 is about 16.06, floored to
        // 16, and the modulo wraps it to step 0.
        index = static_cast<std::int32_t>(std::floor(h / baked + 0.5)) % rotations;
    }
    if (index != oldIndex) {
        set_curIndex(index);
    }
    angle = value;
    return value;
}
