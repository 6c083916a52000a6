// Hot value types: pooled points, weak temporaries, point arithmetic, vectors and rectangle tests. Each run
// checks its last result (or a count of its results) against the answer worked out apart.
#include "bench/BenchMain.h"
#include "engine/math/QdrMath.h"
#include "engine/math/QdrPoint.h"
#include "engine/math/QdrRect.h"
#include "engine/math/QdrVector.h"
#include "engine/math/QdrVelocity.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// Nine significant digits.
std::string text(double v) {
    // The longest text this format gives, such as -1.23456789e-308, has 16 characters, so 32 bytes
    // leave room for it and its terminator.
    char out[32];
    std::snprintf(out, sizeof out, "%.9g", v);
    return out;
}

// Fails the run unless `got` is within `tolerance` of `due`.
void checkNear(benchmark::State& state, double got, double due, double tolerance, const char* what) {
    // A NaN result makes the comparison false and so fails the run. With a tolerance of 0 the two
    // values must be exactly equal, which suits counts and sums of small whole numbers.
    benchmain::check(state, std::fabs(got - due) <= tolerance,
                     std::string(what) + " is " + text(got) + ", " + text(due) + " due");
}

double iterations(const benchmark::State& state) {
    return static_cast<double>(state.iterations());
}

void BM_PointGetPut(benchmark::State& state) {
    QdrPoint::get_pool().preAllocate(16);
    // Read after the preallocation and before the timed loop, so it is the length the pool must
    // come back to once every get has been matched by a put.
    const std::int32_t pooled = QdrPoint::get_pool().get_length();
    std::int64_t set = 0;
    for (auto _ : state) {
        qdr::Ref<QdrPoint> p = QdrPoint::get(1, 2);
        benchmark::DoNotOptimize(p.get());
        // Adds 1 only when both coordinates are right, so a single wrong point leaves the count
        // short of the iterations.
        set += p->get_x() == 1 && p->get_y() == 2;
        p->put();
    }
    checkNear(state, static_cast<double>(set), iterations(state), 0, "points got at (1, 2)");
    checkNear(state, QdrPoint::get_pool().get_length(), pooled, 0, "points in the pool");
}
BENCHMARK(BM_PointGetPut);

void BM_PointWeakArgument(benchmark::State& state) {
    qdr::Ref<QdrPoint> p = QdrPoint::get(0, 0);
    for (auto _ : state) {
        // Each pass adds 2 to y, so 1,000 passes must give exactly 2,000; whole numbers of this
        // size add without rounding, hence the tolerance of 0 below.
        p->addPoint(*QdrPoint::weak(1, 2));
        benchmark::DoNotOptimize(p->get_x());
    }
    checkNear(state, p->get_y(), 2 * iterations(state), 0, "the sum's y");
}
BENCHMARK(BM_PointWeakArgument);

void BM_PointFreshAllocation(benchmark::State& state) {
    // What the pool saves: a new heap point per temporary.
    double xs = 0;
    for (auto _ : state) {
        // The reference ends with each pass, so the time covers letting the point go as well as
        // making it.
        qdr::Ref<QdrPoint> p = qdr::make<QdrPoint>(1, 2);
        benchmark::DoNotOptimize(p.get());
        xs += p->get_x();
    }
    checkNear(state, xs, iterations(state), 0, "the points' x summed");
}
BENCHMARK(BM_PointFreshAllocation);

void BM_PointAddScale(benchmark::State& state) {
    qdr::Ref<QdrPoint> p = QdrPoint::get(0, 0);
    qdr::Ref<QdrPoint> q = QdrPoint::get(0.5, -0.25);
    for (auto _ : state) {
        // The scaling keeps the sum bounded however many passes are run: x starts 0.4995, 0.9985
        // and closes in on 499.5.
        p->addPoint(*q).scale(0.999);
        benchmark::DoNotOptimize(p->get_y());
    }
    // p(n) = 0.999 (p(n - 1) + q) from 0: 999 q (1 - 0.999^n).
    checkNear(state, p->get_x(), 999 * 0.5 * (1 - std::pow(0.999, iterations(state))), 1e-6, "x");
}
BENCHMARK(BM_PointAddScale);

void BM_PointRotate(benchmark::State& state) {
    qdr::Ref<QdrPoint> p = QdrPoint::get(10, 0);
    qdr::Ref<QdrPoint> pivot = QdrPoint::get(1, 1);
    for (auto _ : state) {
        p->rotate(*pivot, 7.5);
        benchmark::DoNotOptimize(p->get_x());
    }
    // Each turn multiplies the offset from the pivot by the same complex number, of the engine's fast sine
    // and cosine (a little shorter than 1: the point closes in on the pivot).
    const double r = 7.5 * std::acos(-1.0) / 180;
    // The start (10, 0) seen from the pivot (1, 1) is (9, -1). The factor uses the same fast sine
    // and cosine as the comment above describes, so their approximation error is part of the
    // expected answer and not a failure.
    const std::complex<double> due =
        std::complex<double>(9, -1) *
        std::pow(std::complex<double>(QdrMath::fastCos(r), QdrMath::fastSin(r)), iterations(state));
    // The relative part of the tolerance allows for rounding in a long run; the fixed 1e-9 keeps
    // the limit above zero once the offset itself has shrunk to almost nothing.
    checkNear(state, std::abs(std::complex<double>(p->get_x() - 1, p->get_y() - 1) - due), 0,
              1e-9 + 1e-6 * std::abs(due), "the offset's distance from the turns'");
}
BENCHMARK(BM_PointRotate);

void BM_PointDistanceAndAngle(benchmark::State& state) {
    qdr::Ref<QdrPoint> a = QdrPoint::get(3, 4);
    qdr::Ref<QdrPoint> b = QdrPoint::get(-7, 11);
    double distance = 0;
    double angle = 0;
    for (auto _ : state) {
        distance = a->distanceTo(*b);
        angle = a->angleBetween(*b);
        benchmark::DoNotOptimize(distance);
        benchmark::DoNotOptimize(angle);
    }
    // The points differ by (-10, 7), and 100 + 49 = 149.
    checkNear(state, distance, std::sqrt(149.0), 1e-12, "the distance");
    // The angle is approximated; from (3, 4) to (-7, 11) it is -125 degrees (0 is up).
    checkNear(state, angle, -125, 5, "the angle");
}
BENCHMARK(BM_PointDistanceAndAngle);

void BM_VectorNormalizeRotate(benchmark::State& state) {
    qdr::Ref<QdrVector> v = QdrVector::get(3, 4);
    for (auto _ : state) {
        // The vector (3, 4) already has length 5. Normalizing and scaling on every pass stops
        // rounding in the rotation from building up in the length.
        v->rotateByDegrees(3).normalize().scale(5);
        benchmark::DoNotOptimize(v->get_length());
    }
    checkNear(state, v->get_length(), 5, 1e-9, "the length");
    // The start angle is about 53.13 degrees and each pass adds 3, so after 120 passes the vector
    // is back where it began. The remainder brings the total into -180 to 180.
    const double due =
        std::remainder(std::atan2(4.0, 3.0) * 180 / std::acos(-1.0) + 3 * iterations(state), 360);
    // The difference is wrapped a second time, so angles on either side of the half turn, such as
    // 179.9999 and -179.9999, count as close.
    checkNear(state, std::remainder(v->get_degrees() - due, 360), 0, 1e-3,
              "the angle's distance from the turns'");
}
BENCHMARK(BM_VectorNormalizeRotate);

void BM_ComputeVelocity(benchmark::State& state) {
    double v = 0;
    for (auto _ : state) {
        // The result is fed back in as the next start. 30 / 60 gives the 0.5 a step, so the limit
        // of 200 is reached after 400 steps.
        v = QdrVelocity::computeVelocity(v, 30, 10, 200, 1.0 / 60);
        benchmark::DoNotOptimize(v);
    }
    // Half a pixel a second faster each step, up to the maximum.
    checkNear(state, v, std::min(200.0, 0.5 * iterations(state)), 1e-6, "the velocity");
}
BENCHMARK(BM_ComputeVelocity);

void BM_RectOverlapsWeak(benchmark::State& state) {
    qdr::Ref<QdrRect> r = QdrRect::get(0, 0, 100, 100);
    double x = 0;
    std::int64_t hits = 0;
    for (auto _ : state) {
        // x runs 1 to 151, then jumps to -50 and climbs again, so later rounds have 202 positions,
        // of which -19 to 99 overlap: 119 hits.
        x = x > 150 ? -50 : x + 1;
        const bool hit = r->overlaps(*QdrRect::weak(x, x, 20, 20));
        benchmark::DoNotOptimize(hit);
        hits += hit;
    }
    // The 20 x 20 square at (x, x) overlaps the 100 x 100 one at the origin for x in (-20, 100).
    std::int64_t due = 0;
    // Replays the same positions in whole numbers; the update must stay in step with the one in
    // the timed loop. At -20 and at 100 the squares only touch, which does not count.
    for (std::int64_t i = 0, at = 0; i < state.iterations(); ++i) {
        at = at > 150 ? -50 : at + 1;
        due += at > -20 && at < 100;
    }
    checkNear(state, static_cast<double>(hits), static_cast<double>(due), 0, "overlaps");
}
BENCHMARK(BM_RectOverlapsWeak);

void BM_RectIntersectionUnion(benchmark::State& state) {
    qdr::Ref<QdrRect> a = QdrRect::get(0, 0, 100, 100);
    qdr::Ref<QdrRect> b = QdrRect::get(40, 30, 100, 100);
    qdr::Ref<QdrRect> out = QdrRect::get();
    qdr::Ref<QdrRect> acc = QdrRect::get();
    for (auto _ : state) {
        a->intersection(*b, out);
        // Reset on every pass because the union changes acc in place. The unit square at the
        // origin joined with (40, 30, 60, 70) spans the whole 100 x 100.
        acc->set(0, 0, 1, 1)._union(*out);
        benchmark::DoNotOptimize(acc->width);
    }
    checkNear(state, out->x + out->y + out->width + out->height, 40 + 30 + 60 + 70, 0,
              "the intersection's x + y + width + height");
    checkNear(state, acc->width * acc->height, 100 * 100, 0, "the union's area");
}
BENCHMARK(BM_RectIntersectionUnion);

void BM_RectContainsPoint(benchmark::State& state) {
    qdr::Ref<QdrRect> r = QdrRect::get(0, 0, 100, 100);
    qdr::Ref<QdrPoint> p = QdrPoint::get(50, 50);
    bool inside = false;
    for (auto _ : state) {
        inside = r->containsPoint(*p);
        benchmark::DoNotOptimize(inside);
    }
    benchmain::check(state, inside, "the point in the middle is not inside");
}
BENCHMARK(BM_RectContainsPoint);

void BM_FastSinCos(benchmark::State& state) {
    double a = 0;
    double sum = 0;
    for (auto _ : state) {
        a += 0.01;
        // The expected value below is taken at the same accumulated angle, so rounding in the
        // additions of 0.01 cannot count against the fast functions.
        sum = QdrMath::fastSin(a) + QdrMath::fastCos(a);
        benchmark::DoNotOptimize(sum);
    }
    checkNear(state, sum, std::sin(a) + std::cos(a), 0.01, "sin + cos of the last angle");
}
BENCHMARK(BM_FastSinCos);

} // namespace

int main(int argc, char** argv) {
    return benchmain::runAll(argc, argv);
}
