// Hot value types: pooled points, weak temporaries, point arithmetic, vectors and rectangle tests.
#include "bench/BenchMain.h"
#include "engine/math/QdrMath.h"
#include "engine/math/QdrPoint.h"
#include "engine/math/QdrRect.h"
#include "engine/math/QdrVector.h"
#include "engine/math/QdrVelocity.h"

#include <benchmark/benchmark.h>

namespace {

void BM_PointGetPut(benchmark::State& state) {
    QdrPoint::get_pool().preAllocate(16);
    for (auto _ : state) {
        Ref<QdrPoint> p = QdrPoint::get(1, 2);
        benchmark::DoNotOptimize(p.get());
        p->put();
    }
}
BENCHMARK(BM_PointGetPut);

void BM_PointWeakArgument(benchmark::State& state) {
    Ref<QdrPoint> p = QdrPoint::get(0, 0);
    for (auto _ : state) {
        p->addPoint(*QdrPoint::weak(1, 2));
        benchmark::DoNotOptimize(p->get_x());
    }
}
BENCHMARK(BM_PointWeakArgument);

void BM_PointFreshAllocation(benchmark::State& state) {
    // What the pool saves: a new heap point per temporary.
    for (auto _ : state) {
        Ref<QdrPoint> p = qdr::make<QdrPoint>(1, 2);
        benchmark::DoNotOptimize(p.get());
    }
}
BENCHMARK(BM_PointFreshAllocation);

void BM_PointAddScale(benchmark::State& state) {
    Ref<QdrPoint> p = QdrPoint::get(0, 0);
    Ref<QdrPoint> q = QdrPoint::get(0.5, -0.25);
    for (auto _ : state) {
        p->addPoint(*q).scale(0.999);
        benchmark::DoNotOptimize(p->get_y());
    }
}
BENCHMARK(BM_PointAddScale);

void BM_PointRotate(benchmark::State& state) {
    Ref<QdrPoint> p = QdrPoint::get(10, 0);
    Ref<QdrPoint> pivot = QdrPoint::get(1, 1);
    for (auto _ : state) {
        p->rotate(*pivot, 7.5);
        benchmark::DoNotOptimize(p->get_x());
    }
}
BENCHMARK(BM_PointRotate);

void BM_PointDistanceAndAngle(benchmark::State& state) {
    Ref<QdrPoint> a = QdrPoint::get(3, 4);
    Ref<QdrPoint> b = QdrPoint::get(-7, 11);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a->distanceTo(*b));
        benchmark::DoNotOptimize(a->angleBetween(*b));
    }
}
BENCHMARK(BM_PointDistanceAndAngle);

void BM_VectorNormalizeRotate(benchmark::State& state) {
    Ref<QdrVector> v = QdrVector::get(3, 4);
    for (auto _ : state) {
        v->rotateByDegrees(3).normalize().scale(5);
        benchmark::DoNotOptimize(v->get_length());
    }
}
BENCHMARK(BM_VectorNormalizeRotate);

void BM_ComputeVelocity(benchmark::State& state) {
    double v = 0;
    for (auto _ : state) {
        v = QdrVelocity::computeVelocity(v, 30, 10, 200, 1.0 / 60);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_ComputeVelocity);

void BM_RectOverlapsWeak(benchmark::State& state) {
    Ref<QdrRect> r = QdrRect::get(0, 0, 100, 100);
    double x = 0;
    for (auto _ : state) {
        x = x > 150 ? -50 : x + 1;
        benchmark::DoNotOptimize(r->overlaps(*QdrRect::weak(x, x, 20, 20)));
    }
}
BENCHMARK(BM_RectOverlapsWeak);

void BM_RectIntersectionUnion(benchmark::State& state) {
    Ref<QdrRect> a = QdrRect::get(0, 0, 100, 100);
    Ref<QdrRect> b = QdrRect::get(40, 30, 100, 100);
    Ref<QdrRect> out = QdrRect::get();
    Ref<QdrRect> acc = QdrRect::get();
    for (auto _ : state) {
        a->intersection(*b, out);
        acc->set(0, 0, 1, 1)._union(*out);
        benchmark::DoNotOptimize(acc->width);
    }
}
BENCHMARK(BM_RectIntersectionUnion);

void BM_RectContainsPoint(benchmark::State& state) {
    Ref<QdrRect> r = QdrRect::get(0, 0, 100, 100);
    Ref<QdrPoint> p = QdrPoint::get(50, 50);
    for (auto _ : state) {
        benchmark::DoNotOptimize(r->containsPoint(*p));
    }
}
BENCHMARK(BM_RectContainsPoint);

void BM_FastSinCos(benchmark::State& state) {
    double a = 0;
    for (auto _ : state) {
        a += 0.01;
        benchmark::DoNotOptimize(QdrMath::fastSin(a) + QdrMath::fastCos(a));
    }
}
BENCHMARK(BM_FastSinCos);

} // namespace

int main(int argc, char** argv) {
    return benchmain::runAll(argc, argv);
}
