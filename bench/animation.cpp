// 1,000 sprites, each looping a 4-frame animation at 10 fps, advanced and batched through the default
// camera: ms per frame of the engine's own work (update, frame changes, batch building; no GL finish). Each
// run checks, after its timed frames, the sprites' quads in the last batch and every animation's frame.
#include "bench/QuadBench.h"
#include "engine/QdrCamera.h"
#include "engine/QdrG.h"
#include "engine/QdrSprite.h"
#include "engine/animation/QdrAnimation.h"
#include "engine/animation/QdrAnimationController.h"
#include "engine/group/QdrTypedGroup.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "platform/display/BitmapData.h"
#include "platform/system/Lib.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

using namespace platform;

namespace {

constexpr double kStep = (1000.0 / 60) / 1000;

// Fails the run unless the last frame batched a quad for each of the n sprites and every animation ran for
// the timed steps: the frame it shows is its first frame plus the whole frames in that time, the rest of
// the time waits in its frame timer.
void checkAnimations(benchmark::State& state, QdrTypedGroup<QdrSprite>& group, int n) {
    const int quads = quadbench::submittedQuads(*QdrG::camera);
    if (!benchmain::check(state, quads == n,
                          std::to_string(quads) + " quads submitted for " + std::to_string(n) + " sprites")) {
        return;
    }
    const double elapsed = static_cast<double>(state.iterations()) * kStep;
    const auto* members = group.get_members();
    int wrong = members ? 0 : n;
    for (std::size_t i = 0; members && i < members->size(); ++i) {
        const qdr::Ref<QdrAnimation>& anim = (*members)[i]->animation->get_curAnim();
        const double timer = anim->get_frameTimer();
        const double frames = (elapsed - timer) / anim->delay;
        const long long whole = std::llround(frames);
        const bool ran = timer > 0 && timer <= anim->delay * (1 + 1e-9) &&
                         std::abs(frames - static_cast<double>(whole)) < 1e-6;
        wrong += ran && anim->get_curFrame() == static_cast<int>((static_cast<long long>(i % 4) + whole) % 4)
                     ? 0
                     : 1;
    }
    benchmain::check(state, wrong == 0,
                     std::to_string(wrong) + " of " + std::to_string(n) + " animations not at the frame due");
}

void BM_AnimatedSprites(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    quadbench::setUpEngine(640, 480);
    qdr::Ref<BitmapData> sheet = qdr::make<BitmapData>(64, 16, true, static_cast<std::int32_t>(0xFFFFFFFFu));
    auto group = qdr::make<QdrTypedGroup<QdrSprite>>();
    for (int i = 0; i < n; ++i) {
        qdr::Ref<QdrSprite> s = qdr::make<QdrSprite>((i * 37) % 620, (i * 53) % 460);
        s->loadGraphic(sheet, true, 16, 16);
        s->animation->add("spin", {0, 1, 2, 3}, 10);
        s->animation->play("spin", false, false, i % 4);
        group->add(s);
    }
    for (auto _ : state) {
        group->update(kStep);
        QdrG::cameras->lock();
        group->draw();
        QdrG::cameras->render();
        QdrG::cameras->unlock();
    }
    checkAnimations(state, *group, n);
    state.SetItemsProcessed(state.iterations() * n);
    group->destroy();
    group = nullptr;
    Lib::current()->removeChildren();
    QdrG::shutdown();
}

} // namespace

BENCHMARK(BM_AnimatedSprites)->Arg(1000)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv) {
    return benchmain::runAll(argc, argv);
}
