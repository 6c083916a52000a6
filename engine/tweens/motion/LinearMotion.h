#pragma once

#include "engine/tweens/motion/Motion.h"

namespace qdr {

/// A straight line from a start to an end point, timed by a duration or by a speed.
class LinearMotion : public Motion {
public:
    LinearMotion() = default;
    void construct(const TweenOptions& options = {}, Ref<QdrTweenManager> manager_ = nullptr) {
        Motion::construct(options, std::move(manager_));
    }

    const QdrClass* get_qdrClass() const override;

    void update(double elapsed) override;
    virtual LinearMotion& setMotion(double fromX, double fromY, double toX, double toY,
                                    double durationOrSpeed, bool useDuration = true);
    virtual double get_distance();

private:
    double _fromX = 0;
    double _fromY = 0;
    double _moveX = 0;
    double _moveY = 0;
    double _distance = -1;
};

} // namespace qdr
