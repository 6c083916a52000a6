#pragma once

#include "core/Ref.h"

#include <cstdint>

class QdrPoint;

// Angle conversions with explicit units: what computes an angle returns radians unless asked for degrees.
// The sprite-to-sprite and sprite-to-point angles live with the object model.
class QdrAngle {
public:
    QdrAngle() = delete;

    // Into [-180, 180]; 180 and -180 themselves stay. NaN and the infinities give NaN.
    static double wrapAngle(double angle);
    static double asDegrees(double radians);
    static double asRadians(double degrees);
    // The direction of a facing bit set (LEFT 0x0001, RIGHT 0x0010, UP 0x0100, DOWN 0x1000); 0 for any
    // combination that names no direction.
    static double angleFromFacing(std::int32_t facing, bool asDegrees = false);
    // (radius, angle in degrees) to (x, y), written through the point's setters; a new pooled point when
    // none is given.
    static Ref<QdrPoint> getCartesianCoords(double radius, double angle, Ref<QdrPoint> point = nullptr);
    // (x, y) to (length, angle in degrees) in the point's x and y.
    static Ref<QdrPoint> getPolarCoords(double x, double y, Ref<QdrPoint> point = nullptr);

    static double get_TO_DEG();
    static double get_TO_RAD();
};
