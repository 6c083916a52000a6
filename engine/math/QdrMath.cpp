#include "engine/math/QdrMath.h"

#include "core/QdrNum.h"
#include "engine/QdrSprite.h"
#include "engine/math/QdrPoint.h"
#include "engine/math/QdrRect.h"
#include "platform/geom/Rectangle.h"

#include <algorithm>
#include <cmath>
#include <string>

double QdrMath::roundDecimal(double value, std::int32_t precision) {
    // 10^308 is the largest power of ten a double holds; past it the factor is infinite.
    const std::int32_t digits = std::min<std::int32_t>(precision, 308);
    double mult = 1.0;
    for (std::int32_t i = 0; i < digits; ++i) {
        mult *= 10.0;
    }
    const double scaled = value * mult;
    // At 2^53 and beyond a double has no fraction left at this precision: nothing to round.
    if (std::isfinite(value) && !(std::abs(scaled) < 9007199254740992.0)) {
        return value;
    }
    double k = std::floor(scaled + 0.5);
    // Within the 32-bit range this is the integer rounding; beyond it (or for NaN and infinities) the
    // integer step would wrap and print garbage, so the whole number stays a double.
    if (k >= -2147483648.0 && k <= 2147483647.0) {
        return static_cast<double>(qdr::toInt32(k)) / mult;
    }
    return k / mult;
}

double QdrMath::bound(double value, std::optional<double> min, std::optional<double> max) {
    double lower = (min && value < *min) ? *min : value;
    return (max && lower > *max) ? *max : lower;
}

bool QdrMath::inBounds(double value, std::optional<double> min, std::optional<double> max) {
    if (min && value < *min) {
        return false;
    }
    if (max && value > *max) {
        return false;
    }
    return true;
}

bool QdrMath::isOdd(double n) {
    return (qdr::toInt32(n) & 1) != 0;
}

bool QdrMath::isEven(double n) {
    return (qdr::toInt32(n) & 1) == 0;
}

bool QdrMath::pointInQdrRect(double pointX, double pointY, const QdrRect& rect) {
    return pointInCoordinates(pointX, pointY, rect.x, rect.y, rect.width, rect.height);
}

bool QdrMath::pointInRectangle(double pointX, double pointY, const platform::Rectangle& rect) {
    return pointX >= rect.x && pointX <= rect.get_right() && pointY >= rect.y && pointY <= rect.get_bottom();
}

std::int32_t QdrMath::maxAdd(std::int32_t value, std::int32_t amount, std::int32_t max, std::int32_t min) {
    std::int32_t s = qdr::wrapAdd(value, amount);
    if (s > max) {
        return max;
    }
    return s > min ? s : min;
}

std::int32_t QdrMath::wrap(std::int32_t value, std::int32_t min, std::int32_t max) {
    // In 64 bits: the span of two 32-bit ends does not fit 32 bits. A reversed range has no value to wrap
    // into; min is the conservative answer there.
    std::int64_t range = static_cast<std::int64_t>(max) - min + 1;
    if (range <= 0) {
        return min;
    }
    std::int64_t v = value;
    if (v < min) {
        double q = static_cast<double>(static_cast<std::int64_t>(min) - v) / static_cast<double>(range) + 1;
        v += range * static_cast<std::int64_t>(std::trunc(q));
    }
    return static_cast<std::int32_t>(min + (v - min) % range);
}

double QdrMath::vectorLength(double dx, double dy) {
    return std::sqrt(dx * dx + dy * dy);
}

std::int32_t QdrMath::getDecimals(double n) {
    std::string text = qdr::floatToText(n);
    auto dot = text.find('.');
    if (dot == std::string::npos) {
        return 0;
    }
    // Only the piece between the point and a following point (there is none in "%.15g" text).
    return static_cast<std::int32_t>(text.size() - dot - 1);
}

bool QdrMath::equal(double a, double b, double tolerance) {
    return std::fabs(a - b) <= tolerance;
}

namespace {

// t - (ceil(|t|) with its lowest bit cleared), brought into [-1, 1]. The evening is done in double so that
// huge angles cannot wrap through a 32-bit integer; for every angle within that range it is the same.
double reduceHalfTurns(double t) {
    if (t > 1) {
        double c = std::ceil(t);
        t -= c - std::fmod(c, 2.0);
    } else if (t < -1) {
        double c = std::ceil(-t);
        t += c - std::fmod(c, 2.0);
    }
    return t;
}

double sinPolynomial(double t) {
    if (t > 0) {
        return t * (3.1 + t * (0.5 + t * (3.6 * t - 7.2)));
    }
    return t * (3.1 - t * (0.5 + t * (3.6 * t + 7.2)));
}

} // namespace

double QdrMath::fastSin(double n) {
    return sinPolynomial(reduceHalfTurns(n * 0.3183098862));
}

double QdrMath::fastCos(double n) {
    return sinPolynomial(reduceHalfTurns((n + 1.570796327) * 0.3183098862));
}

double QdrMath::sinh(double n) {
    return (std::exp(n) - std::exp(-n)) * 0.5;
}

std::int32_t QdrMath::absInt(std::int32_t n) {
    // -INT32_MIN overflows; it wraps to itself, as 32-bit arithmetic does.
    return n > 0 ? n : qdr::wrapSub(0, n);
}

double QdrMath::pivotX(const QdrSprite& sprite) {
    return sprite.get_x() + (sprite.origin ? sprite.origin->get_x() : 0);
}

double QdrMath::pivotY(const QdrSprite& sprite) {
    return sprite.get_y() + (sprite.origin ? sprite.origin->get_y() : 0);
}

namespace {

bool within(double dx, double dy, double distance, bool includeEqual) {
    const double squared = dx * dx + dy * dy;
    return includeEqual ? distance * distance >= squared : distance * distance > squared;
}

} // namespace

std::int32_t QdrMath::distanceBetween(const QdrSprite& spriteA, const QdrSprite& spriteB) {
    const double dx = pivotX(spriteA) - pivotX(spriteB);
    const double dy = pivotY(spriteA) - pivotY(spriteB);
    return qdr::toInt32(std::sqrt(dx * dx + dy * dy));
}

bool QdrMath::isDistanceWithin(const QdrSprite& spriteA, const QdrSprite& spriteB, double distance,
                               bool includeEqual) {
    return within(pivotX(spriteA) - pivotX(spriteB), pivotY(spriteA) - pivotY(spriteB), distance,
                  includeEqual);
}

std::int32_t QdrMath::distanceToPoint(const QdrSprite& sprite, QdrPoint& point) {
    const double dx = pivotX(sprite) - point.get_x();
    const double dy = pivotY(sprite) - point.get_y();
    point.putWeak();
    return qdr::toInt32(std::sqrt(dx * dx + dy * dy));
}

bool QdrMath::isDistanceToPointWithin(const QdrSprite& sprite, QdrPoint& point, double distance,
                                      bool includeEqual) {
    const double dx = pivotX(sprite) - point.get_x();
    const double dy = pivotY(sprite) - point.get_y();
    point.putWeak();
    return within(dx, dy, distance, includeEqual);
}
