#pragma once

#include <cstdint>
#include <optional>

class QdrPoint;
class QdrRect;
class QdrSprite;
namespace platform {
class Rectangle;
}

/// Numeric constants and pure helpers used across the engine. All arithmetic is double precision; a
/// conversion to an integer goes through the engine's toInt32 rule.
class QdrMath {
public:
    QdrMath() = delete;

    // The smallest positive subnormal double.
    static constexpr double MIN_VALUE_FLOAT = 4.9406564584124654e-324;
    static constexpr double MAX_VALUE_FLOAT = 1.79e+308;
    // Not INT32_MIN on purpose: negating it stays in range.
    static constexpr std::int32_t MIN_VALUE_INT = -2147483647;
    static constexpr std::int32_t MAX_VALUE_INT = 2147483647;
    static constexpr double SQUARE_ROOT_OF_TWO = 1.41421356237;
    static constexpr double EPSILON = 0.0000001;

    // floor(value * 10^precision + 0.5) / 10^precision.
    static double roundDecimal(double value, std::int32_t precision);
    // Clamps to the bounds given; the upper bound wins when min > max.
    static double bound(double value, std::optional<double> min = std::nullopt,
                        std::optional<double> max = std::nullopt);
    static double lerp(double a, double b, double ratio) { return a + (b - a) * ratio; }
    // Both ends included.
    static bool inBounds(double value, std::optional<double> min = std::nullopt,
                         std::optional<double> max = std::nullopt);
    // Parity of the value truncated toward zero: -3.7 is odd, 2.9 is even.
    static bool isOdd(double n);
    static bool isEven(double n);
    // -1, 0 or 1; 0 also when either is NaN.
    static std::int32_t numericComparison(double a, double b) {
        if (a < b) {
            return -1;
        }
        if (a > b) {
            return 1;
        }
        return 0;
    }
    // Every edge counts as inside.
    static bool pointInCoordinates(double pointX, double pointY, double rectX, double rectY, double rectWidth,
                                   double rectHeight) {
        return pointX >= rectX && pointX <= rectX + rectWidth && pointY >= rectY &&
               pointY <= rectY + rectHeight;
    }
    // Leaves the rectangle alone: a weak rectangle is not put back.
    static bool pointInQdrRect(double pointX, double pointY, const QdrRect& rect);
    static bool pointInRectangle(double pointX, double pointY, const platform::Rectangle& rect);
    // value + amount (32-bit wrapping), held within [min, max].
    static std::int32_t maxAdd(std::int32_t value, std::int32_t amount, std::int32_t max,
                               std::int32_t min = 0);
    // Wraps value into [min, max].
    static std::int32_t wrap(std::int32_t value, std::int32_t min, std::int32_t max);
    static double remapToRange(double value, double start1, double stop1, double start2, double stop2) {
        return start2 + ((stop2 - start2) / (stop1 - start1)) * (value - start1);
    }
    static double dotProduct(double ax, double ay, double bx, double by) { return ax * bx + ay * by; }
    static double vectorLength(double dx, double dy);
    // Distances between sprite pivots (position + origin), truncated; the "within" tests compare squares.
    // A sprite's pivot, which distances and angles between sprites are measured from: its position plus
    // its origin.
    static double pivotX(const QdrSprite& sprite);
    static double pivotY(const QdrSprite& sprite);
    static std::int32_t distanceBetween(const QdrSprite& spriteA, const QdrSprite& spriteB);
    static bool isDistanceWithin(const QdrSprite& spriteA, const QdrSprite& spriteB, double distance,
                                 bool includeEqual = false);
    // A weak point goes back to its pool.
    static std::int32_t distanceToPoint(const QdrSprite& sprite, QdrPoint& point);
    static bool isDistanceToPointWithin(const QdrSprite& sprite, QdrPoint& point, double distance,
                                        bool includeEqual = false);
    // Decimal places of the number's "%.15g" text: 0.125 -> 3, 2.0 -> 0, 1e-07 -> 0.
    static std::int32_t getDecimals(double n);
    static bool equal(double a, double b, double tolerance = EPSILON);
    // -1 for negatives, else 1 (0 counts as positive).
    static std::int32_t signOf(double n) { return n < 0 ? -1 : 1; }
    static bool sameSign(double a, double b) { return signOf(a) == signOf(b); }
    // Polynomial approximations (errors around 0.001), exact at the quarter turns.
    static double fastSin(double n);
    static double fastCos(double n);
    static double sinh(double n);
    static std::int32_t maxInt(std::int32_t a, std::int32_t b) { return b < a ? a : b; }
    static std::int32_t minInt(std::int32_t a, std::int32_t b) { return b < a ? b : a; }
    static std::int32_t absInt(std::int32_t n);
};
