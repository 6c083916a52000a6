// One engine step of 10,000 active tweens (property tweens on objects by name, and number tweens), and
// one step of 5,000 live particles with every range moving. Reported in ms per step. Each run checks, after
// its timed steps, that every tween and every particle ran for the time of those steps.
#include "bench/BenchMain.h"
#include "engine/QdrG.h"
#include "engine/QdrObject.h"
#include "engine/effects/particles/QdrParticle.h"
#include "engine/effects/particles/QdrTypedEmitter.h"
#include "engine/tweens/QdrTween.h"
#include "engine/tweens/QdrTweenManager.h"
#include "engine/tweens/misc/NumTween.h"
#include "engine/tweens/misc/VarTween.h"
#include "engine/util/QdrRecord.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kTweens = 10000;
constexpr int kParticles = 5000;
constexpr double kStep = 1.0 / 60;

// Fails the run unless every tween is still active and ran for the time of the timed steps: its runs so far
// and its place in the current one add up to that time, less at most a step a run (a run restarts from
// nothing, so the step that ends it does not carry over).
void checkTweens(benchmark::State& state, const QdrTweenManager& manager) {
    const double elapsed = static_cast<double>(state.iterations()) * kStep;
    int wrong = static_cast<int>(kTweens - manager.get_tweens().size());
    for (const qdr::Ref<QdrTween>& t : manager.get_tweens()) {
        const double ran = t->executions * t->duration + t->get_secondsSinceStart();
        const bool ok = (t->executions > 0 || t->get_secondsSinceStart() > 0) && ran <= elapsed + 1e-9 &&
                        ran >= elapsed - t->executions * kStep - 1e-9;
        wrong += ok && t->get_active() ? 0 : 1;
    }
    benchmain::check(state, wrong == 0,
                     std::to_string(wrong) + " of " + std::to_string(kTweens) +
                         " tweens did not run the steps");
}

void BM_TweenStep(benchmark::State& state) {
    QdrG::staticInit();
    qdr::Ref<QdrTweenManager> manager = qdr::make<QdrTweenManager>();
    std::vector<qdr::Ref<QdrObject>> objects;
    qdr::TweenOptions looping;
    looping.type = QdrTween::PINGPONG;
    double sum = 0;
    for (int i = 0; i < kTweens; ++i) {
        if (i % 2 == 0) {
            qdr::Ref<QdrObject> o = qdr::make<QdrObject>(0, 0, 4, 4);
            objects.push_back(o);
            manager->tween(
                o, QdrClass::Value(qdr::Ref<QdrRefCounted>(QdrRecord::of({{"x", 100.0}, {"y", 50.0}}))),
                1 + i % 7, looping);
        } else {
            manager->num(0, 1, 1 + i % 5, looping, [&sum](double v) { sum += v; });
        }
    }
    for (auto _ : state) {
        manager->update(kStep);
    }
    benchmark::DoNotOptimize(sum);
    checkTweens(state, *manager);
    state.counters["tweens"] = static_cast<double>(manager->get_tweens().size());
    manager->destroy();
    QdrG::shutdown();
}
BENCHMARK(BM_TweenStep)->Unit(benchmark::kMillisecond);

void BM_ParticleStep(benchmark::State& state) {
    QdrG::staticInit();
    qdr::Ref<QdrTypedEmitter<>> emitter = qdr::make<QdrTypedEmitter<>>();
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
    auto* members = emitter->get_members();
    const double born = members && !members->empty() ? (*members)[0]->age : -1;
    for (auto _ : state) {
        emitter->update(kStep);
    }
    // Every particle launched at once, lives on, and aged by the timed steps.
    const double age = born + static_cast<double>(state.iterations()) * kStep;
    int wrong = members ? kParticles - static_cast<int>(members->size()) : kParticles;
    for (std::size_t i = 0; members && i < members->size(); ++i) {
        const QdrParticle& p = *(*members)[i];
        wrong += p.get_alive() && p.get_exists() && std::fabs(p.age - age) <= 1e-9 ? 0 : 1;
    }
    benchmain::check(state, born >= 0 && wrong == 0,
                     std::to_string(wrong) + " of " + std::to_string(kParticles) +
                         " particles did not age by the steps");
    state.counters["particles"] = static_cast<double>(emitter->length);
    emitter->destroy();
    QdrG::shutdown();
}
BENCHMARK(BM_ParticleStep)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return benchmain::runAll(argc, argv);
}
