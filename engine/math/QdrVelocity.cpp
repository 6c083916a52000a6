/*
 * Turns angles and targets into velocities, or into an acceleration with a speed cap for each
 * axis. The toward-object and toward-point operations first find an angle in radians, then hand it
 * to aim or accelerate, which write to the sprite's own points. Angles in degrees enter only
 * through velocityFromAngle, which returns a new point instead of changing an object.
 */
#include "engine/math/QdrVelocity.h"

#include "core/QdrNum.h"
#include "engine/QdrObject.h"
#include "engine/QdrSprite.h"
#include "engine/math/QdrAngle.h"
#include "engine/math/QdrMath.h"
#include "engine/math/QdrPoint.h"

#include <cmath>
#include <numbers>

qdr::Ref<QdrPoint> QdrVelocity::velocityFromAngle(double angle, double speed) {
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
    // The caps are sizes, compared by computeVelocity with both v and -v, so the sign of the
    // direction is dropped: heading along pi with maxSpeed 200 caps x at 200.
    source.maxVelocity->set(std::abs(maxSpeed * cosA), std::abs(maxSpeed * sinA));
}

namespace {

void aim(QdrSprite& source, double a, double speed) {
    if (source.velocity) {
        source.velocity->set_x(std::cos(a) * speed);
        source.velocity->set_y(std::sin(a) * speed);
    }
}

void accelerate(QdrSprite& source, double a, double acceleration, double maxSpeed) {
    // All three points are checked before any is written, so a sprite is never left half changed.
    if (!source.velocity || !source.acceleration || !source.maxVelocity) {
        return; // destroyed
    }
    source.velocity->set(0, 0);
    source.acceleration->set(std::cos(a) * acceleration, std::sin(a) * acceleration);
    source.maxVelocity->set(std::abs(maxSpeed * std::cos(a)), std::abs(maxSpeed * std::sin(a)));
}

double timedSpeed(std::int32_t distance, std::int32_t maxTime) {
    // Pixels per second from a distance and milliseconds: 300 over 2000 gives 150. Dividing by
    // 1000.0 keeps fractions of a second, and callers pass only a maxTime above 0.
    return qdr::toInt32(distance / (maxTime / 1000.0));
}

} // namespace

void QdrVelocity::moveTowardsObject(QdrSprite& source, const QdrSprite& dest, double speed,
                                    std::int32_t maxTime) {
    const double a = QdrAngle::angleBetween(source, dest);
    // A positive maxTime replaces the given speed.
    if (maxTime > 0) {
        speed = timedSpeed(QdrMath::distanceBetween(source, dest), maxTime);
    }
    aim(source, a, speed);
}

void QdrVelocity::accelerateTowardsObject(QdrSprite& source, const QdrSprite& dest, double acceleration,
                                          double maxSpeed) {
    accelerate(source, QdrAngle::angleBetween(source, dest), acceleration, maxSpeed);
}

void QdrVelocity::moveTowardsPoint(QdrSprite& source, QdrPoint& target, double speed, std::int32_t maxTime) {
    // Both reads before the weak point goes back.
    const double tx = target.get_x();
    const double ty = target.get_y();
    // Measured from the source's pivot; a missing origin counts as (0, 0).
    const double dx = tx - (source.get_x() + (source.origin ? source.origin->get_x() : 0));
    const double dy = ty - (source.get_y() + (source.origin ? source.origin->get_y() : 0));
    const double a = std::atan2(dy, dx);
    target.putWeak();
    if (maxTime > 0) {
        speed = timedSpeed(qdr::toInt32(std::sqrt(dx * dx + dy * dy)), maxTime);
    }
    aim(source, a, speed);
}

void QdrVelocity::accelerateTowardsPoint(QdrSprite& source, QdrPoint& target, double acceleration,
                                         double maxSpeed) {
    accelerate(source, QdrAngle::angleBetweenPoint(source, target), acceleration, maxSpeed);
}

qdr::Ref<QdrPoint> QdrVelocity::velocityFromFacing(const QdrSprite& sprite, double speed) {
    // velocityFromAngle expects degrees, hence the flag.
    return velocityFromAngle(QdrAngle::angleFromFacing(sprite.get_facing(), true), speed);
}
