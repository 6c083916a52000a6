// A game's own Motion, Ref, Path and Mover at global scope, beside the engine's classes of those names:
// this file compiles and links against the engine's libraries only when the engine keeps its names in
// namespace qdr. The game's classes define members of the same signatures as the engine's (a clash
// would be a duplicate symbol at the link, as the engine's objects holding them are linked in).
#include "catalogue/DefaultAssetLibrary.h"
#include "catalogue/EngineAssets.h"
#include "core/Ref.h"
#include "engine/QdrG.h"
#include "engine/QdrObject.h"
#include "engine/QdrSprite.h"
#include "engine/system/debug/interaction/tools/Mover.h"
#include "engine/tweens/QdrTweenManager.h"
#include "engine/tweens/motion/LinearMotion.h"
#include "engine/tweens/motion/LinearPath.h"

#include <cstdio>
#include <vector>

template <class T> struct Ref { T* target = nullptr; };

class Motion {
public:
    void update(double elapsed);
    void onEnd();
    double x = 0;
};

struct Path {
    std::vector<double> xs;
};

class Mover {
public:
    void update();
    void doDragging();
    int moves = 0;
};

void Motion::update(double elapsed) {
    x += elapsed;
}
void Motion::onEnd() {
    x = -1;
}
void Mover::update() {
    ++moves;
}
void Mover::doDragging() {
    moves += 10;
}

int main() {
    Motion own;
    own.update(2);
    Path path{{1, 2}};
    Mover mover;
    mover.update();
    mover.doDragging();
    Ref<Motion> ref{&own};

    QdrG::staticInit();
    const qdr::Ref<QdrTweenManager> manager = qdr::make<QdrTweenManager>();
    const qdr::Ref<QdrObject> object = qdr::make<QdrObject>(0, 0, 10, 10);
    const qdr::Ref<qdr::LinearMotion> motion = manager->linearMotion(object, 0, 0, 100, 0, 1);
    manager->update(1);
    manager->update(0.1);
    const qdr::Ref<qdr::Motion> asBase = motion;
    const qdr::Ref<qdr::LinearPath> enginePath = qdr::make<qdr::LinearPath>();
    const qdr::Ref<qdr::Mover> engineMover = qdr::make<qdr::Mover>();
    const bool engineOk = object->get_x() == 100 && asBase->finished && enginePath &&
                          !engineMover->get_dragging() && !qdr::EngineAssets::records().empty();
    manager->destroy();
    QdrG::shutdown();

    const bool ownOk = ref.target->x == 2 && path.xs.size() == 2 && mover.moves == 11;
    std::printf("engine %s, game %s\n", engineOk ? "ok" : "wrong", ownOk ? "ok" : "wrong");
    return engineOk && ownOk ? 0 : 1;
}
