// One engine step of 10,000 moving objects: each object's update with motion, then one overlap pass
// over the whole group through the quad tree (with and without separation as the gate). Reported in ms.
// Every run is the same fixed scene for the same number of steps, so two builds time the same work: the
// pairs each run found are checked against the program's first run and printed to compare across builds.
#include "bench/BenchMain.h"
#include "engine/QdrObject.h"
#include "engine/group/QdrTypedGroup.h"
#include "engine/math/QdrRandom.h"
#include "engine/math/QdrRect.h"
#include "engine/system/QdrQuadTree.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

constexpr int kObjects = 10000;
constexpr double kStep = 1.0 / 60;
// Two seconds of play; the crowd turns round after each second, so it never drifts out of the world.
constexpr int kSteps = 120;
constexpr int kTurnEvery = 60;

struct Scene {
    qdr::Ref<QdrTypedGroup<QdrObject>> group = qdr::make<QdrTypedGroup<QdrObject>>();
    qdr::Ref<QdrRect> world = QdrRect::get(-10, -10, 1300, 740);
    qdr::Ref<QdrRandom> random = qdr::make<QdrRandom>(std::int32_t{20261215});

    Scene() {
        for (int i = 0; i < kObjects; ++i) {
            qdr::Ref<QdrObject> o =
                qdr::make<QdrObject>(random->float_(0, 1270), random->float_(0, 710), 6, 6);
            o->velocity->set(random->float_(-60, 60), random->float_(-60, 60));
            group->add(o);
        }
    }
    // Turns every object round so the crowd stays inside the world.
    void reverse() {
        auto* members = group->get_members();
        if (!members) {
            return;
        }
        for (const qdr::Ref<QdrObject>& o : *members) {
            o->velocity->set(-o->velocity->get_x(), -o->velocity->get_y());
        }
    }
};

// Fails the run unless it found pairs, and as many as this program's first run of the same benchmark.
void checkPairs(benchmark::State& state, std::int64_t pairs, std::int64_t& firstRun) {
    if (firstRun < 0) {
        firstRun = pairs;
    }
    if (pairs <= 0 || pairs != firstRun) {
        state.SkipWithError(
            ("found " + std::to_string(pairs) + " pairs, the first run " + std::to_string(firstRun)).c_str());
    }
}

void runSteps(benchmark::State& state, const QdrQuadTree::ProcessCallback& gate, std::int64_t& firstRun) {
    Scene scene;
    std::int64_t pairs = 0;
    int steps = 0;
    for (auto _ : state) {
        scene.group->update(kStep);
        bool any = QdrQuadTree::overlap(
            *scene.world, 6, scene.group.get(), nullptr, [&pairs](QdrObject&, QdrObject&) { ++pairs; }, gate);
        benchmark::DoNotOptimize(any);
        if (++steps % kTurnEvery == 0) {
            state.PauseTiming();
            scene.reverse();
            state.ResumeTiming();
        }
    }
    checkPairs(state, pairs, firstRun);
    state.counters["pairs"] = benchmark::Counter(static_cast<double>(pairs));
    state.counters["pairs/step"] = benchmark::Counter(static_cast<double>(pairs) / steps);
}

void BM_StepOverlap(benchmark::State& state) {
    static std::int64_t firstRun = -1;
    runSteps(state, nullptr, firstRun);
}
BENCHMARK(BM_StepOverlap)->Iterations(kSteps)->Unit(benchmark::kMillisecond);

void BM_StepCollide(benchmark::State& state) {
    static std::int64_t firstRun = -1;
    runSteps(state, &QdrObject::separate, firstRun);
}
BENCHMARK(BM_StepCollide)->Iterations(kSteps)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return benchmain::runAll(argc, argv);
}
