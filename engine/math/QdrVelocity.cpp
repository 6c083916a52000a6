#include "engine/math/QdrVelocity.h"

#include "engine/math/QdrPoint.h"

#include <cmath>
#include <numbers>

double QdrVelocity::computeVelocity(double velocity, double acceleration, double drag, double max,
                                    double elapsed) {
    double v = velocity;
    if (acceleration != 0) {
        v = velocity + acceleration * elapsed;
    } else if (drag != 0) {
        double g = drag * elapsed;
        if (velocity - g > 0) {
            v = velocity - g;
        } else if (velocity + g < 0) {
            v = velocity + g;
        } else {
            return 0;
        }
    }
    if (v != 0 && max != 0) {
        if (v > max) {
            v = max;
        } else if (v < -max) {
            v = -max;
        }
    }
    return v;
}

Ref<QdrPoint> QdrVelocity::velocityFromAngle(double angle, double speed) {
    double r = (std::numbers::pi / 180) * angle;
    return QdrPoint::get(std::cos(r) * speed, std::sin(r) * speed);
}
