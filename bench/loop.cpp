// One engine step through the game object: a state of 10,000 moving objects updates (motion) and runs one
// overlap pass of the whole state through the quad tree. Every run is the same fixed crowd for the same
// number of steps, so two builds time the same work: the overlaps each run found are checked against the
// program's first run and printed to compare across builds.
#include "bench/BenchMain.h"
#include "core/QdrClass.h"
#include "engine/QdrG.h"
#include "engine/QdrGame.h"
#include "engine/QdrObject.h"
#include "engine/QdrState.h"
#include "platform/system/Lib.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>

namespace {

// Two seconds of play.
constexpr int kSteps = 120;

class CrowdState : public QdrState {
public:
    void construct() { QdrState::construct(); }
    const QdrClass* get_qdrClass() const override { return QdrClass::of<CrowdState>(); }

    void create() override {
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> px(0, 1270);
        std::uniform_real_distribution<double> py(0, 710);
        std::uniform_real_distribution<double> v(-60, 60);
        for (int i = 0; i < 10000; ++i) {
            qdr::Ref<QdrObject> o = qdr::make<QdrObject>(px(rng), py(rng), 4, 4);
            o->velocity->set(v(rng), v(rng));
            add(o);
        }
    }

    void update(double elapsed) override {
        QdrState::update(elapsed);
        // Keep the crowd inside the world so every step tests the same density.
        for (std::int32_t i = 0; i < length; ++i) {
            auto* o = static_cast<QdrObject*>(memberAt(static_cast<std::size_t>(i)));
            if (!o) {
                continue;
            }
            if (o->get_x() < 0 || o->get_x() > 1270) {
                o->velocity->set_x(-o->velocity->get_x());
            }
            if (o->get_y() < 0 || o->get_y() > 710) {
                o->velocity->set_y(-o->velocity->get_y());
            }
        }
        QdrG::overlap(this, nullptr, [this](QdrObject&, QdrObject&) { ++overlaps; });
    }

    std::int64_t overlaps = 0;
};

void BM_EngineStep10000Objects(benchmark::State& state) {
    QdrG::staticInit();
    QdrClass::define<CrowdState>("bench.CrowdState");
    qdr::Ref<QdrGame> game = qdr::make<QdrGame>(1280, 720, QdrClass::of<CrowdState>(), 1, 60, 60, true);
    double now = 0;
    game->getTimer = [&now] { return now; };
    platform::Lib::current()->addChild(game);
    game->step(); // switches into the crowd and runs its first step
    auto* crowd = static_cast<CrowdState*>(game->get_state().get());
    crowd->overlaps = 0;
    for (auto _ : state) {
        game->step();
    }
    // Each step ran the pass, and found what the program's first run found.
    static std::int64_t firstRun = -1;
    if (firstRun < 0) {
        firstRun = crowd->overlaps;
    }
    if (crowd->overlaps <= 0 || crowd->overlaps != firstRun) {
        state.SkipWithError(("found " + std::to_string(crowd->overlaps) + " overlaps, the first run " +
                             std::to_string(firstRun))
                                .c_str());
    }
    state.counters["overlaps"] = static_cast<double>(crowd->overlaps);
    state.counters["overlaps/step"] = static_cast<double>(crowd->overlaps) / kSteps;
    platform::Lib::current()->removeChild(game);
    game->get_state()->destroy();
    game = nullptr;
    QdrG::shutdown();
}
BENCHMARK(BM_EngineStep10000Objects)->Iterations(kSteps)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return benchmain::runAll(argc, argv);
}
