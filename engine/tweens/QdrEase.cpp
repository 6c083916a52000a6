/*
 * Computes eased progress from linear progress with closed formulas that keep no state between
 * calls. In the InOut curves two scaled halves meet at t = 0.5 with the value 0.5. The sine,
 * bounce and elastic families also read tunable class variables, whose start-up values stand both
 * in the slot initialisers and in resetVariables, so a change to one needs the same change in the
 * other.
 */
#include "engine/tweens/QdrEase.h"

#include <cmath>

namespace {

constexpr double PI = 3.141592653589793;

} // namespace

QDR_STATE_SLOT QdrStaticSlot<double> QdrEase::PI2Slot{"QdrEase::PI2", [] { return PI * 0.5; }};
QDR_STATE_SLOT QdrStaticSlot<double> QdrEase::ELSlot{"QdrEase::EL", [] { return (PI + PI) / 0.45; }};
QDR_STATE_SLOT QdrStaticSlot<double> QdrEase::B1Slot{"QdrEase::B1", [] { return 1 / 2.75; }};
QDR_STATE_SLOT QdrStaticSlot<double> QdrEase::B2Slot{"QdrEase::B2", [] { return 2 / 2.75; }};
QDR_STATE_SLOT QdrStaticSlot<double> QdrEase::B3Slot{"QdrEase::B3", [] { return 1.5 / 2.75; }};
QDR_STATE_SLOT QdrStaticSlot<double> QdrEase::B4Slot{"QdrEase::B4", [] { return 2.5 / 2.75; }};
QDR_STATE_SLOT QdrStaticSlot<double> QdrEase::B5Slot{"QdrEase::B5", [] { return 2.25 / 2.75; }};
QDR_STATE_SLOT QdrStaticSlot<double> QdrEase::B6Slot{"QdrEase::B6", [] { return 2.625 / 2.75; }};
QDR_STATE_SLOT QdrStaticSlot<double> QdrEase::ELASTIC_AMPLITUDESlot{"QdrEase::ELASTIC_AMPLITUDE",
                                                                    [] { return 1.0; }};
QDR_STATE_SLOT QdrStaticSlot<double> QdrEase::ELASTIC_PERIODSlot{"QdrEase::ELASTIC_PERIOD",
                                                                 [] { return 0.4; }};

void QdrEase::resetVariables() {
    PI2 = PI * 0.5;
    EL = (PI + PI) / 0.45;
    B1 = 1 / 2.75;
    B2 = 2 / 2.75;
    B3 = 1.5 / 2.75;
    B4 = 2.5 / 2.75;
    B5 = 2.25 / 2.75;
    B6 = 2.625 / 2.75;
    ELASTIC_AMPLITUDE = 1;
    ELASTIC_PERIOD = 0.4;
}

double QdrEase::quadIn(double t) {
    return t * t;
}

double QdrEase::quadOut(double t) {
    // Equals 1 - (1 - t)^2 with one multiplication fewer: t = 0.5 gives -0.5 * -1.5 = 0.75.
    return -t * (t - 2);
}

double QdrEase::quadInOut(double t) {
    if (t <= 0.5) {
        return t * t * 2;
    }
    const double u = t - 1;
    return 1 - u * u * 2;
}

double QdrEase::cubeIn(double t) {
    return t * (t * t);
}

double QdrEase::cubeOut(double t) {
    const double u = t - 1;
    return u * u * u + 1;
}

double QdrEase::cubeInOut(double t) {
    if (t <= 0.5) {
        return t * t * t * 4;
    }
    const double u = t - 1;
    return u * u * u * 4 + 1;
}

double QdrEase::quartIn(double t) {
    return t * t * t * t;
}

double QdrEase::quartOut(double t) {
    const double u = t - 1;
    return 1 - u * u * u * u;
}

double QdrEase::quartInOut(double t) {
    if (t <= 0.5) {
        return t * t * t * t * 8;
    }
    // v runs from -1 to 0 over the second half, so t = 0.75 gives v = -0.5 and (1 - 0.0625) * 0.5
    // + 0.5 = 0.96875.
    const double v = t * 2 - 2;
    return (1 - v * v * v * v) * 0.5 + 0.5;
}

double QdrEase::quintIn(double t) {
    return t * t * t * t * t;
}

double QdrEase::quintOut(double t) {
    const double u = t - 1;
    return u * u * u * u * u + 1;
}

double QdrEase::quintInOut(double t) {
    const double s = t * 2;
    // t = 0.5 falls to the second branch, where w = -1 gives (-1 + 2) * 0.5 = 0.5, the limit of
    // the first.
    if (s < 1) {
        return s * s * s * s * s * 0.5;
    }
    const double w = s - 2;
    return (w * w * w * w * w + 2) * 0.5;
}

double QdrEase::sineIn(double t) {
    return 1 - std::cos(t * PI2);
}

double QdrEase::sineOut(double t) {
    return std::sin(t * PI2);
}

double QdrEase::sineInOut(double t) {
    // Uses the constant PI, so tuning PI2 changes sineIn and sineOut but not this curve.
    return 0.5 - std::cos(t * PI) * 0.5;
}

double QdrEase::bounceIn(double t) {
    // Mirrors bounceOut in time and value, so tuned B variables shape this curve too.
    return 1 - bounceOut(1 - t);
}

// Four parabolas of equal steepness, split at B1, B2 and B4 and centred on 0, B3, B5 and B6. They
// meet at height 1 because 7.5625 is 2.75 squared: at B2 the second arc is 0.5 / 2.75 from its
// centre, which gives 0.25 + 0.75 = 1. The factors and offsets are literals, so moving a B
// variable alone opens a jump between arcs.
double QdrEase::bounceOut(double t) {
    if (t < B1) {
        return t * (7.5625 * t);
    }
    if (t < B2) {
        const double a = t - B3;
        return a * (7.5625 * a) + 0.75;
    }
    if (t < B4) {
        const double a = t - B5;
        return a * (7.5625 * a) + 0.9375;
    }
    const double a = t - B6;
    return a * (7.5625 * a) + 0.984375;
}

double QdrEase::bounceInOut(double t) {
    if (t < 0.5) {
        return (1 - bounceOut(1 - t * 2)) * 0.5;
    }
    return bounceOut(t * 2 - 1) * 0.5 + 0.5;
}

double QdrEase::circIn(double t) {
    // The root is real only for t from -1 to 1; outside that range the result is NaN.
    return -(std::sqrt(1 - t * t) - 1);
}

double QdrEase::circOut(double t) {
    const double u = t - 1;
    return std::sqrt(1 - u * u);
}

double QdrEase::circInOut(double t) {
    if (t <= 0.5) {
        return (std::sqrt(1 - t * t * 4) - 1) * -0.5;
    }
    const double v = t * 2 - 2;
    return (std::sqrt(1 - v * v) + 1) * 0.5;
}

double QdrEase::expoIn(double t) {
    // Starts at 2^-10, about 0.001, instead of 0, and reaches exactly 1 at t = 1.
    return std::pow(2.0, (t - 1) * 10);
}

double QdrEase::expoOut(double t) {
    return 1 - std::pow(2.0, t * -10);
}

double QdrEase::expoInOut(double t) {
    if (t < 0.5) {
        return std::pow(2.0, (t * 2 - 1) * 10) * 0.5;
    }
    return (2 - std::pow(2.0, (t * 2 - 1) * -10)) * 0.5;
}

double QdrEase::backIn(double t) {
    // Negative until t passes 1.70158 / 2.70158, about 0.63; t = 0.5 gives about -0.088. Callers
    // must accept values outside 0 to 1.
    return (2.70158 * t - 1.70158) * (t * t);
}

double QdrEase::backOut(double t) {
    const double u = t - 1;
    return 1 - u * u * (-2.70158 * u - 1.70158);
}

double QdrEase::backInOut(double t) {
    const double s = t * 2;
    if (s < 1) {
        return (2.70158 * s - 1.70158) * (s * s) * 0.5;
    }
    const double w = s - 2;
    return (1 - w * w * (-2.70158 * w - 1.70158)) * 0.5 + 0.5;
}

double QdrEase::elasticIn(double t) {
    const double a = ELASTIC_AMPLITUDE;
    const double p = ELASTIC_PERIOD;
    // This phase shift makes the curve end at exactly 1, up to rounding, since at t = 1 the sine
    // cancels the amplitude. Amplitude 1 and period 0.4 give s = 0.1. An amplitude between -1 and
    // 1 puts asin out of its domain and yields NaN.
    const double s = p / (PI + PI) * std::asin(1 / a);
    const double d = t - 1;
    return -(std::pow(2.0, d * 10) * a * std::sin((d - s) * (PI + PI) / p));
}

double QdrEase::elasticOut(double t) {
    const double a = ELASTIC_AMPLITUDE;
    const double p = ELASTIC_PERIOD;
    const double s = p / (PI + PI) * std::asin(1 / a);
    return std::pow(2.0, t * -10) * a * std::sin((t - s) * (PI + PI) / p) + 1;
}

double QdrEase::elasticInOut(double t) {
    // Only the period is read here; ELASTIC_AMPLITUDE has no effect on this curve.
    const double p = ELASTIC_PERIOD;
    const double v = t - 0.5;
    const double x = (v - p * 0.25) * (PI + PI) / p;
    if (t < 0.5) {
        return std::pow(2.0, v * 10) * std::sin(x) * -0.5;
    }
    return std::pow(2.0, v * -10) * std::sin(x) * 0.5 + 1;
}
