// One engine step of 10,000 active tweens (property tweens on objects by name, and number tweens), and
// one step of 5,000 live particles with every range moving. Reported in ms per step.
#include "bench/BenchMain.h"
#include "engine/QdrG.h"
#include "engine/QdrObject.h"
#include "engine/effects/particles/QdrTypedEmitter.h"
#include "engine/tweens/QdrTween.h"
#include "engine/tweens/QdrTweenManager.h"
#include "engine/tweens/misc/NumTween.h"
#include "engine/tweens/misc/VarTween.h"
#include "engine/util/QdrRecord.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kTweens = 10000;
constexpr int kParticles = 5000;
constexpr double kStep = 1.0 / 60;

void BM_TweenStep(benchmark::State& state) {
    QdrG::staticInit();
    Ref<QdrTweenManager> manager = qdr::make<QdrTweenManager>();
    std::vector<Ref<QdrObject>> objects;
    TweenOptions looping;
    looping.type = QdrTween::PINGPONG;
    double sum = 0;
    for (int i = 0; i < kTweens; ++i) {
        if (i % 2 == 0) {
            Ref<QdrObject> o = qdr::make<QdrObject>(0, 0, 4, 4);
            objects.push_back(o);
            manager->tween(o, QdrClass::Value(Ref<QdrRefCounted>(QdrRecord::of({{"x", 100.0}, {"y", 50.0}}))),
                           1 + i % 7, looping);
        } else {
            manager->num(0, 1, 1 + i % 5, looping, [&sum](double v) { sum += v; });
        }
    }
    for (auto _ : state) {
        manager->update(kStep);
    }
    benchmark::DoNotOptimize(sum);
    state.counters["tweens"] = static_cast<double>(manager->get_tweens().size());
    manager->destroy();
    QdrG::shutdown();
}
BENCHMARK(BM_TweenStep)->Unit(benchmark::kMillisecond);

void BM_ParticleStep(benchmark::State& state) {
    QdrG::staticInit();
    Ref<QdrTypedEmitter<>> emitter = qdr::make<QdrTypedEmitter<>>();
    emitter->makeParticles(4, 4, QdrColor::WHITE, kParticles);
    // Long lives, and every range different at its ends, so each particle moves all of them.
    emitter->lifespan->set(1e6);
    emitter->speed->set(10.0, 20.0, 30.0, 40.0);
    emitter->angularVelocity->set(-100.0, 100.0, -20.0, 20.0);
    emitter->acceleration->set(0, 5, 0, 10, 0, 10, 0, 20);
    emitter->drag->set(1, 1, 2, 2, 3, 3, 4, 4);
    emitter->scale->set(1, 1, 1, 1, 2, 2, 2, 2);
    emitter->alpha->set(1.0, 1.0, 0.0, 0.0);
    emitter->color->set(QdrColor(0xFFFF0000u), QdrColor(0xFFFF0000u), QdrColor(0xFF0000FFu),
                        QdrColor(0xFF0000FFu));
    emitter->elasticity->set(0.0, 0.0, 1.0, 1.0);
    emitter->start(true, 0, 0);
    emitter->update(kStep);
    for (auto _ : state) {
        emitter->update(kStep);
    }
    state.counters["particles"] = static_cast<double>(emitter->length);
    emitter->destroy();
    QdrG::shutdown();
}
BENCHMARK(BM_ParticleStep)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return benchmain::runAll(argc, argv);
}
