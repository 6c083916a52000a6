#pragma once

#include "engine/animation/QdrBaseAnimation.h"

#include <cstdint>

/// Picks, from frames that hold one picture turned in steps of `baked` degrees, the step nearest to an
/// angle. It is never the controller's current animation, so it shows its frame unconditionally.
class QdrPrerotatedAnimation : public QdrBaseAnimation {
public:
    static inline const std::string PREROTATED = "prerotated_animation";

    QdrPrerotatedAnimation() = default;
    void construct(QdrAnimationController* parent_, double baked_);

    const QdrClass* get_qdrClass() const override;

    std::int32_t rotations = 1;
    double baked = 0;

    std::int32_t set_curIndex(std::int32_t index) override;
    qdr::Ref<QdrBaseAnimation> clone(QdrAnimationController* parent_) override;
    double get_angle() const { return angle; }
    virtual double set_angle(double value);

protected:
    double angle = 0;
};
