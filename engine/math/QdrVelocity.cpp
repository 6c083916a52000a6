#include "engine/math/QdrVelocity.h"

#include "engine/QdrObject.h"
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

void QdrVelocity::accelerateFromAngle(QdrObject& source, double radians, double acceleration, double maxSpeed,
                                      bool resetVelocity) {
    if (!source.velocity || !source.acceleration || !source.maxVelocity) {
        return; // destroyed
    }
    double sinA = std::sin(radians);
    double cosA = std::cos(radians);
    if (resetVelocity) {
        source.velocity->set(0, 0);
    }
    source.acceleration->set(cosA * acceleration, sinA * acceleration);
    source.maxVelocity->set(std::abs(maxSpeed * cosA), std::abs(maxSpeed * sinA));
}
