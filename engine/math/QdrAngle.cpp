/*
 * Converts between degrees and radians, between Cartesian and polar coordinates, and from facing
 * flags or pairs of positions to angles. The functions share no state; those that take a point may
 * write to it or hand it back to its pool.
 */
#include "engine/math/QdrAngle.h"

#include "engine/QdrSprite.h"
#include "engine/math/QdrMath.h"
#include "engine/math/QdrPoint.h"

#include <cmath>
#include <limits>
#include <numbers>

double QdrAngle::wrapAngle(double angle) {
    // A loop of 360 steps never ends on an infinity and would take ages on huge values: take whole turns
    // off first there. For the angles a loop finishes quickly on, nothing changes.
    if (!std::isfinite(angle)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (std::fabs(angle) > 360.0 * 1e6) {
        // fmod keeps the sign and leaves less than one turn, so the loops below run at most once:
        // 360000270 becomes 270, then -90.
        angle = std::fmod(angle, 360.0);
    }
    // The strict comparisons keep both ends: 540 ends at 180 and -540 at -180.
    while (angle > 180) {
        angle -= 360;
    }
    while (angle < -180) {
        angle += 360;
    }
    return angle;
}

double QdrAngle::asDegrees(double radians) {
    return radians * (180 / std::numbers::pi);
}

double QdrAngle::asRadians(double degrees) {
    return degrees * (std::numbers::pi / 180);
}

double QdrAngle::angleFromFacing(std::int32_t facing, bool asDegrees) {
    constexpr std::int32_t left = 0x0001;
    constexpr std::int32_t right = 0x0010;
    constexpr std::int32_t up = 0x0100;
    constexpr std::int32_t down = 0x1000;
    double degrees = 0;
    // The flags are matched as a whole, so up | left (0x0101) gives -135, while left | right
    // (0x0011) matches no case and gives 0.
    switch (facing) {
    case left:
        degrees = 180;
        break;
    case right:
        degrees = 0;
        break;
    case up:
        degrees = -90;
        break;
    case up | left:
        degrees = -135;
        break;
    case up | right:
        degrees = -45;
        break;
    case down:
        degrees = 90;
        break;
    case down | left:
        degrees = 135;
        break;
    case down | right:
        degrees = 45;
        break;
    default:
        degrees = 0;
        break;
    }
    return asDegrees ? degrees : (std::numbers::pi / 180) * degrees;
}

qdr::Ref<QdrPoint> QdrAngle::getCartesianCoords(double radius, double angle, qdr::Ref<QdrPoint> point) {
    if (!point) {
        point = QdrPoint::get(0, 0);
    }
    // Radius 10 at angle 90 gives y = 10 and an x that is only nearly 0, because of rounding.
    point->set_x(std::cos((std::numbers::pi / 180) * angle) * radius);
    point->set_y(std::sin((std::numbers::pi / 180) * angle) * radius);
    return point;
}

qdr::Ref<QdrPoint> QdrAngle::getPolarCoords(double x, double y, qdr::Ref<QdrPoint> point) {
    if (!point) {
        point = QdrPoint::get(0, 0);
    }
    // x and y are copies, so passing the point's own coordinates works even though x is
    // overwritten first. For (3, 4) the result is length 5 and about 53.13 degrees.
    point->set_x(std::sqrt(x * x + y * y));
    point->set_y(std::atan2(y, x) * (180 / std::numbers::pi));
    return point;
}

double QdrAngle::get_TO_DEG() {
    return 180 / std::numbers::pi;
}

double QdrAngle::get_TO_RAD() {
    return std::numbers::pi / 180;
}

namespace {

double inUnit(double radians, bool asDegrees) {
    return asDegrees ? radians * (180 / std::numbers::pi) : radians;
}

} // namespace

double QdrAngle::angleBetween(const QdrSprite& spriteA, const QdrSprite& spriteB, bool asDegrees) {
    // The difference runs from A to B, so swapping the sprites turns the result by half a turn. A
    // sprite B straight below A gives 90 degrees.
    const double dx = QdrMath::pivotX(spriteB) - QdrMath::pivotX(spriteA);
    const double dy = QdrMath::pivotY(spriteB) - QdrMath::pivotY(spriteA);
    return inUnit(std::atan2(dy, dx), asDegrees);
}

double QdrAngle::angleBetweenPoint(const QdrSprite& sprite, QdrPoint& point, bool asDegrees) {
    const double dx = point.get_x() - QdrMath::pivotX(sprite);
    const double dy = point.get_y() - QdrMath::pivotY(sprite);
    // Both coordinates are read before this call, since a weak point may be reused once it is back
    // in its pool. Callers must not use a weak point afterwards.
    point.putWeak();
    return inUnit(std::atan2(dy, dx), asDegrees);
}
