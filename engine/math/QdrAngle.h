#pragma once

#include "core/Ref.h"

#include <cstdint>

class QdrPoint;
class QdrSprite;

/// Angle conversions with explicit units: what computes an angle returns radians unless asked for degrees.
class QdrAngle {
public:
    QdrAngle() = delete;

    // Into [-180, 180]; 180 and -180 themselves stay. NaN and the infinities give NaN.
    static double wrapAngle(double angle);
    static double asDegrees(double radians);
    static double asRadians(double degrees);
    // From a's pivot to b's (position + origin): 0 along +x, positive downward.
    static double angleBetween(const QdrSprite& spriteA, const QdrSprite& spriteB, bool asDegrees = false);
    // From the sprite's pivot to the point; a weak point goes back to its pool.
    static double angleBetweenPoint(const QdrSprite& sprite, QdrPoint& point, bool asDegrees = false);
    // The direction of a facing bit set (LEFT 0x0001, RIGHT 0x0010, UP 0x0100, DOWN 0x1000); 0 for any
    // combination that names no direction.
    static double angleFromFacing(std::int32_t facing, bool asDegrees = false);
    // (radius, angle in degrees) to (x, y), written through the point's setters; a new pooled point when
    // none is given.
    static qdr::Ref<QdrPoint> getCartesianCoords(double radius, double angle,
                                                 qdr::Ref<QdrPoint> point = nullptr);
    // (x, y) to (length, angle in degrees) in the point's x and y.
    static qdr::Ref<QdrPoint> getPolarCoords(double x, double y, qdr::Ref<QdrPoint> point = nullptr);

    static double get_TO_DEG();
    static double get_TO_RAD();
};
