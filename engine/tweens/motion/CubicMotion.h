/*
 * Declares a motion along a cubic curve whose points are set in one call and then read by each
 * update.
 */
#pragma once

#include "engine/tweens/motion/Motion.h"

namespace qdr {

/// A cubic Bezier curve through two control points, timed by a duration.
class CubicMotion : public Motion {
public:
    CubicMotion() = default;
    void construct(const TweenOptions& options = {}, Ref<QdrTweenManager> manager_ = nullptr) {
        Motion::construct(options, std::move(manager_));
    }

    const QdrClass* get_qdrClass() const override;

    void update(double elapsed) override;
    // The curve leaves the start towards (aX, aY) and arrives from the direction of (bX, bY),
    // generally without passing through either.
    virtual CubicMotion& setMotion(double fromX, double fromY, double aX, double aY, double bX, double bY,
                                   double toX, double toY, double duration_);

private:
    double _fromX = 0;
    double _fromY = 0;
    double _toX = 0;
    double _toY = 0;
    double _aX = 0;
    double _aY = 0;
    double _bX = 0;
    double _bY = 0;
};

} // namespace qdr
