/*
 * Measures the length of a quadratic Bezier curve by integrating its speed |2at + b| over t from 0
 * to 1. A closed form is tried first; when it yields no finite number, two degenerate shapes have
 * short exact answers and the rest go to a 16-node quadrature whose table is built on first use.
 */
#include "engine/tweens/motion/QuadCurve.h"

#include "engine/math/QdrPoint.h"

#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr int kNodes = 16;

// Gauss-Legendre nodes and weights on [-1, 1], found once by Newton's method on the Legendre polynomial.
struct GaussLegendre {
    std::array<double, kNodes> node{};
    std::array<double, kNodes> weight{};
    GaussLegendre() {
        for (int i = 0; i < kNodes; ++i) {
            // A cosine estimate close to the i-th root, so Newton's method settles on a different
            // root for each i.
            double z = std::cos(std::numbers::pi * (i + 0.75) / (kNodes + 0.5));
            double dp = 0;
            for (int iter = 0; iter < 100; ++iter) {
                double p0 = 1;
                double p1 = z;
                for (int k = 2; k <= kNodes; ++k) {
                    // Three-term recurrence: after the loop p1 holds the polynomial of degree
                    // kNodes and p0 the one below it, both needed for the derivative.
                    const double pk = ((2.0 * k - 1) * z * p1 - (k - 1.0) * p0) / k;
                    p0 = p1;
                    p1 = pk;
                }
                dp = kNodes * (z * p1 - p0) / (z * z - 1);
                const double dz = p1 / dp;
                z -= dz;
                if (std::abs(dz) < 1e-16) {
                    break;
                }
            }
            node[static_cast<std::size_t>(i)] = z;
            weight[static_cast<std::size_t>(i)] = 2 / ((1 - z * z) * dp * dp);
        }
    }
};

const GaussLegendre& rule() {
    static const GaussLegendre r;
    return r;
}

// Integral of |2at + b| over [t0, t1].
double integrate(double ax, double ay, double bx, double by, double t0, double t1) {
    const GaussLegendre& g = rule();
    // Maps the nodes from [-1, 1] onto [t0, t1]; the sum is scaled by the same half width at the
    // end.
    const double half = (t1 - t0) * 0.5;
    const double mid = (t1 + t0) * 0.5;
    double sum = 0;
    for (std::size_t i = 0; i < g.node.size(); ++i) {
        const double t = mid + half * g.node[i];
        const double dx = 2 * ax * t + bx;
        const double dy = 2 * ay * t + by;
        sum += g.weight[i] * std::sqrt(dx * dx + dy * dy);
    }
    return sum * half;
}

} // namespace

namespace qdr {

double QuadCurve::length(double x0, double y0, double x1, double y1, double x2, double y2) {
    Ref<QdrPoint> a = QdrPoint::get(x0 - 2 * x1 + x2, y0 - 2 * y1 + y2);
    Ref<QdrPoint> b = QdrPoint::get(2 * x1 - 2 * x0, 2 * y1 - 2 * y0);
    const double ax = a->get_x();
    const double ay = a->get_y();
    const double bx = b->get_x();
    const double by = b->get_y();
    // The squared speed is A*t*t + B*t + C, which the closed form integrates under the root.
    const double A = 4 * (ax * ax + ay * ay);
    const double B = 4 * (ax * bx + ay * by);
    const double C = bx * bx + by * by;
    const double ABC = 2 * std::sqrt(A + B + C);
    const double A2 = std::sqrt(A);
    const double A32 = 2 * A * A2;
    const double C2 = 2 * std::sqrt(C);
    const double BA = B / A2;
    a->put();
    b->put();
    const double closed =
        (A32 * ABC + A2 * B * (ABC - C2) + (4 * C * A - B * B) * std::log((2 * A2 + BA + ABC) / (BA + C2))) /
        (4 * A32);
    // A zero A or C, or a zero divisor inside the logarithm, makes the result infinite or NaN,
    // which is caught here instead of being tested for beforehand.
    if (std::isfinite(closed)) {
        return closed;
    }
    // Without a quadratic term the speed is constantly |b|.
    if (A == 0) {
        return std::sqrt(C);
    }
    // With the control point on the start the speed is 2|a|t, whose integral is |a|.
    if (C == 0) {
        return A2 / 2;
    }
    // The speed |2at + b| is smallest at tMin; a kink there (collinear points) is handled by splitting.
    const double tMin = -(ax * bx + ay * by) / (2 * (ax * ax + ay * ay));
    // On one line, x values 0, 2 and 1 give speed |4 - 6t|, which touches zero at t = 2/3. Each
    // half is then smooth, and the lengths 4/3 and 1/3 add up to 5/3.
    if (tMin > 0 && tMin < 1) {
        return integrate(ax, ay, bx, by, 0, tMin) + integrate(ax, ay, bx, by, tMin, 1);
    }
    return integrate(ax, ay, bx, by, 0, 1);
}

} // namespace qdr
