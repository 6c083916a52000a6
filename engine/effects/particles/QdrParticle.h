#pragma once

#include "core/Ref.h"
#include "engine/QdrSprite.h"
#include "engine/math/QdrPoint.h"
#include "engine/util/QdrColor.h"
#include "engine/util/helpers/QdrRange.h"

/// A sprite that an emitter launches: it lives for `lifespan` seconds (0: until something else kills it)
/// and, while it lives, moves velocity, angular velocity, scale, alpha, drag, acceleration and elasticity
/// along its active ranges in proportion to the time that passes, and sets its colour from its colour range
/// at its age. The emitter writes the ranges, their flags and the lifespan at every launch; particle classes
/// of their own derive from this one (the emitter drives any of them) and may override `onEmit`.
class QdrParticle : public QdrSprite {
public:
    QdrParticle() = default;
    void construct();

    const QdrClass* get_qdrClass() const override;

    double lifespan = 0;
    double age = 0;
    double percent = 0;
    bool autoUpdateHitbox = false;
    // Owned records; their points come from the point pool and go back in `destroy` (then all are null).
    qdr::Ref<QdrRange<qdr::Ref<QdrPoint>>> velocityRange;
    qdr::Ref<QdrRange<double>> angularVelocityRange;
    qdr::Ref<QdrRange<qdr::Ref<QdrPoint>>> scaleRange;
    qdr::Ref<QdrRange<double>> alphaRange;
    qdr::Ref<QdrRange<QdrColor>> colorRange;
    qdr::Ref<QdrRange<qdr::Ref<QdrPoint>>> dragRange;
    qdr::Ref<QdrRange<qdr::Ref<QdrPoint>>> accelerationRange;
    qdr::Ref<QdrRange<double>> elasticityRange;

    void destroy() override;
    void update(double elapsed) override;
    void reset(double x_, double y_) override;
    // The last step of every launch; nothing here.
    virtual void onEmit() {}

    // The share of the lifespan the last living step covered.
    double get_delta() const noexcept { return _delta; }

protected:
    double _delta = 0;

private:
    void applyRanges(double elapsed);
};
