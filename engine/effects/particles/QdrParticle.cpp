/*
 * Ages a particle and moves its properties along their active ranges. `update` advances the age,
 * then either kills the particle or applies the ranges, and last runs the sprite's own update,
 * which therefore sees the new values. Numeric properties grow by a share of the range, so they
 * must begin at the range's start, where the emitter puts them. The colour is instead computed
 * afresh from `percent`, whatever its present value.
 */
#include "engine/effects/particles/QdrParticle.h"

#include "core/QdrClass.h"
#include "core/QdrNum.h"
#include "engine/util/QdrDestroyUtil.h"

#include <cstdint>

namespace {

qdr::Ref<QdrRange<qdr::Ref<QdrPoint>>> pointRange(double x, double y) {
    // Two separate points, so that moving one end leaves the other alone and each can go back to
    // the pool on its own.
    return qdr::make<QdrRange<qdr::Ref<QdrPoint>>>(QdrPoint::get(x, y), QdrPoint::get(x, y));
}

// Each coordinate of the point grows by the range's share of this step, x first.
void step(const QdrRange<qdr::Ref<QdrPoint>>& range, QdrPoint* point, double delta) {
    if (!point || !range.start || !range.end) {
        return;
    }
    // For a range from 1 to 3 and a `delta` of 0.25, x grows by 0.5.
    point->set_x(point->get_x() + (range.end->get_x() - range.start->get_x()) * delta);
    point->set_y(point->get_y() + (range.end->get_y() - range.start->get_y()) * delta);
}

double step(const QdrRange<double>& range, double value, double delta) {
    return value + (range.end.value_or(0) - range.start.value_or(0)) * delta;
}

// A channel of the colour at `percent`, held in 0..255 before the fraction is dropped (a NaN gives 0).
std::int32_t channel(QdrColor from, QdrColor to, int shift, double percent) {
    const double a = static_cast<double>((static_cast<std::uint32_t>(from.get_value()) >> shift) & 0xFF);
    const double b = static_cast<double>((static_cast<std::uint32_t>(to.get_value()) >> shift) & 0xFF);
    // From 255 to 0 at 0.25 this is 191.25, which gives 191.
    return qdr::clampedInt((b - a) * percent + a, 0, 255);
}

} // namespace

void QdrParticle::construct() {
    QdrSprite::construct();
    velocityRange = pointRange(0, 0);
    angularVelocityRange = qdr::make<QdrRange<double>>(0.0);
    scaleRange = pointRange(1, 1);
    alphaRange = qdr::make<QdrRange<double>>(1.0);
    colorRange = qdr::make<QdrRange<QdrColor>>(QdrColor::WHITE);
    dragRange = pointRange(0, 0);
    accelerationRange = pointRange(0, 0);
    elasticityRange = qdr::make<QdrRange<double>>(0.0);
    set_exists(false);
}

const QdrClass* QdrParticle::get_qdrClass() const {
    return QdrClass::of<QdrParticle>();
}

void QdrParticle::destroy() {
    for (qdr::Ref<QdrRange<qdr::Ref<QdrPoint>>>* r :
         {&velocityRange, &scaleRange, &dragRange, &accelerationRange}) {
        if (*r) {
            (*r)->start = QdrDestroyUtil::put((*r)->start);
            (*r)->end = QdrDestroyUtil::put((*r)->end);
        }
    }
    // The emitter reads a null `velocityRange` as a particle that can no longer be launched.
    velocityRange = nullptr;
    angularVelocityRange = nullptr;
    scaleRange = nullptr;
    alphaRange = nullptr;
    colorRange = nullptr;
    dragRange = nullptr;
    accelerationRange = nullptr;
    elasticityRange = nullptr;
    QdrSprite::destroy();
}

void QdrParticle::update(double elapsed) {
    // With a lifespan of 0 the age stays where it is, and the test below skips the kill.
    if (lifespan > age) {
        age += elapsed;
    }
    // The step that reaches the lifespan kills without applying the ranges, so `percent` stays
    // below 1 in `applyRanges`. A negative lifespan kills at the first update.
    if (age >= lifespan && lifespan != 0) {
        kill();
    } else if (lifespan > 0) {
        // A lifespan of 0 (or below) has no share to give: its ranges would move by infinite or undefined
        // amounts, so they stay put.
        applyRanges(elapsed);
    }
    QdrSprite::update(elapsed);
}

void QdrParticle::applyRanges(double elapsed) {
    // Needs a lifespan above 0, which `update` checks. With a lifespan of 2, a step of 0.1 that
    // brings the age to 0.5 gives a `_delta` of 0.05 and a `percent` of 0.25.
    _delta = elapsed / lifespan;
    percent = age / lifespan;
    if (velocityRange && velocityRange->active) {
        step(*velocityRange, velocity.get(), _delta);
    }
    if (angularVelocityRange && angularVelocityRange->active) {
        angularVelocity = step(*angularVelocityRange, angularVelocity, _delta);
    }
    if (scaleRange && scaleRange->active) {
        step(*scaleRange, scale.get(), _delta);
        if (autoUpdateHitbox) {
            updateHitbox();
        }
    }
    if (alphaRange && alphaRange->active) {
        set_alpha(step(*alphaRange, alpha, _delta));
    }
    if (colorRange && colorRange->active) {
        const QdrColor from = colorRange->start.value_or(QdrColor::WHITE);
        const QdrColor to = colorRange->end.value_or(QdrColor::WHITE);
        const std::int32_t r = channel(from, to, 16, percent);
        const std::int32_t g = channel(from, to, 8, percent);
        const std::int32_t b = channel(from, to, 0, percent);
        const std::int32_t a = channel(from, to, 24, percent);
        // The channels are shifted as unsigned because an alpha of 128 or more reaches the sign
        // bit of a 32-bit integer.
        set_color(static_cast<std::int32_t>(
            (static_cast<std::uint32_t>(a) << 24) | (static_cast<std::uint32_t>(r) << 16) |
            (static_cast<std::uint32_t>(g) << 8) | static_cast<std::uint32_t>(b)));
    }
    if (dragRange && dragRange->active) {
        step(*dragRange, drag.get(), _delta);
    }
    if (accelerationRange && accelerationRange->active) {
        step(*accelerationRange, acceleration.get(), _delta);
    }
    if (elasticityRange && elasticityRange->active) {
        elasticity = step(*elasticityRange, elasticity, _delta);
    }
}

void QdrParticle::reset(double x_, double y_) {
    QdrSprite::reset(x_, y_);
    // A relaunched particle still carries the age it died at, and without this its next update
    // could kill it again. The lifespan and ranges are left for the emitter, which writes them
    // after this call.
    age = 0;
    set_visible(true);
}
