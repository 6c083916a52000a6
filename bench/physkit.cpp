// One physics step at 60 Hz with 10/10 iterations, in microseconds: the game's ragdoll during play (the
// wind pushes the head every step and the hands are kicked in turn, so nothing sleeps), and 500 free boxes
// dropped into a walled 1280 x 720 room (the room is refilled every four seconds, outside the timing, so
// the boxes are always falling, landing or piling up).
#include "bench/BenchMain.h"
#include "game/DancerRig.h"
#include "physkit/geom/Vec2.h"
#include "physkit/phys/Body.h"
#include "physkit/phys/Material.h"
#include "physkit/shape/Polygon.h"
#include "physkit/space/Space.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double kStep = 1.0 / 60;

void BM_RagdollStepInPlay(benchmark::State& state) {
    DancerRig p = DancerRig::standalone();
    long n = 0;
    for (auto _ : state) {
        // The game's wind: upward 60-180 and a sideways drift, on the head every frame.
        p.torso.back()->applyImpulse(physkit::Vec2::weak(std::sin(n * 0.05), -60 - (n % 9) * 15));
        if (n % 30 == 0) {
            const qdr::Ref<physkit::Body>& hand = (n / 30) % 2 ? p.leftArm.back() : p.rightArm.back();
            hand->set_velocity(physkit::Vec2::weak((n / 60) % 2 ? 2000 : -2000, 0));
        }
        p.space->step(kStep, 10, 10);
        DancerRig::followHead(*p.face, *p.torso.back());
        ++n;
    }
    // Every timed step ran, and the puppet is still in one piece.
    if (p.space->get_timeStamp() != n || !std::isfinite(p.torso.back()->get_position()->get_y())) {
        state.SkipWithError("the ragdoll did not step");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RagdollStepInPlay)->Unit(benchmark::kMicrosecond);

struct Room {
    qdr::Ref<physkit::Space> space = qdr::make<physkit::Space>(physkit::Vec2::weak(0, 500));
    std::vector<qdr::Ref<physkit::Body>> boxes;

    Room() {
        qdr::Ref<physkit::Body> walls =
            qdr::make<physkit::Body>(physkit::BodyType::STATIC, physkit::Vec2::weak(0, 0));
        using physkit::Polygon;
        for (const Polygon::Vertices& v :
             {Polygon::rect(-10, 0, 10, 720), Polygon::rect(1280, 0, 10, 720),
              Polygon::rect(0, -10, 1280, 10), Polygon::rect(0, 720, 1280, 10)}) {
            walls->get_shapes().add(qdr::make<Polygon>(v));
        }
        walls->setShapeMaterials(qdr::make<physkit::Material>(0.4, 0.2, 0.38, 0.7));
        walls->set_space(space);
        qdr::Ref<physkit::Material> m = qdr::make<physkit::Material>(1, 0.2, 0.4, 1, 0.001);
        for (int i = 0; i < 500; ++i) {
            // A grid of 20 x 25 boxes over the upper room, a little apart.
            qdr::Ref<physkit::Body> b = qdr::make<physkit::Body>(
                physkit::BodyType::DYNAMIC, physkit::Vec2::weak(40 + (i % 25) * 50, 20 + (i / 25) * 24));
            b->get_shapes().add(qdr::make<Polygon>(Polygon::box(20, 20)));
            b->setShapeMaterials(m);
            b->set_space(space);
            boxes.push_back(b);
        }
    }
};

void BM_FreeBoxesStep(benchmark::State& state) {
    auto room = std::make_unique<Room>();
    int steps = 0;
    for (auto _ : state) {
        if (steps == 240) {
            state.PauseTiming();
            room = std::make_unique<Room>();
            steps = 0;
            state.ResumeTiming();
        }
        room->space->step(kStep, 10, 10);
        ++steps;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FreeBoxesStep)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return benchmain::runAll(argc, argv);
}
