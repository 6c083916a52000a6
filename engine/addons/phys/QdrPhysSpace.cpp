/*
 * Ties one shared physics space to the engine's loop. init adds a plugin, makes the space and
 * subscribes to state switches; from then on the plugin's update advances the simulation. A state
 * switch empties and drops the space, so a state that wants physics has to call init again. The
 * space and its settings live in static slots, and the public names are references to the slots'
 * values.
 */
#include "engine/addons/phys/QdrPhysSpace.h"

#include "core/QdrClass.h"
#include "engine/QdrG.h"
#include "engine/system/frontEnds/PluginFrontEnd.h"
#include "engine/system/frontEnds/SignalFrontEnd.h"
#include "engine/util/QdrListener.h"

#include <algorithm>
#include <cmath>

QDR_STATE_SLOT QdrStaticSlot<std::int32_t> QdrPhysSpace::velocityIterationsSlot{
    "QdrPhysSpace::velocityIterations", [] { return 10; }};
QDR_STATE_SLOT QdrStaticSlot<std::int32_t> QdrPhysSpace::positionIterationsSlot{
    "QdrPhysSpace::positionIterations", [] { return 10; }};
QDR_STATE_SLOT QdrStaticSlot<bool> QdrPhysSpace::drawDebugSlot{"QdrPhysSpace::drawDebug",
                                                               [] { return false; }};

namespace {

// Cleared before it is dropped, as at a state switch: bodies and joints hold their space.
QDR_STATE_SLOT QdrStaticSlot<qdr::Ref<physkit::Space>> physSpace{"QdrPhysSpace::space",
                                                                 [] { return qdr::Ref<physkit::Space>(); },
                                                                 [](qdr::Ref<physkit::Space>& space) {
                                                                     if (space) {
                                                                         space->clear();
                                                                         space = nullptr;
                                                                     }
                                                                 }};

// One listener value, so registering it again at the next init finds the first registration.
const QdrListener<>& stateSwitchListener() {
    static const QdrListener<> listener(&QdrPhysSpace::onStateSwitch);
    return listener;
}

} // namespace

// Bound to the slot's value, so assigning through either name changes the same pointer.
qdr::Ref<physkit::Space>& QdrPhysSpace::space = physSpace.value;

const QdrClass* QdrPhysSpace::get_qdrClass() const {
    return QdrClass::of<QdrPhysSpace>();
}

void QdrPhysSpace::init() {
    if (QdrG::plugins) {
        QdrG::plugins->add(qdr::make<QdrPhysSpace>());
    }
    // A space that already exists is kept with its bodies, so calling init twice in one state
    // loses nothing.
    if (!space) {
        space = qdr::make<physkit::Space>(physkit::Vec2::weak(0, 0));
    }
    if (QdrG::signals && QdrG::signals->stateSwitched) {
        QdrG::signals->stateSwitched->add(stateSwitchListener());
    }
}

qdr::Ref<physkit::Body> QdrPhysSpace::createWalls(double minX, double minY, double maxX, double maxY,
                                                  double thickness,
                                                  const qdr::Ref<physkit::Material>& material) {
    if (maxX == 0) {
        maxX = QdrG::width;
    }
    if (maxY == 0) {
        maxY = QdrG::height;
    }
    qdr::Ref<physkit::Material> m = material ? material : qdr::make<physkit::Material>(0.4, 0.2, 0.38, 0.7);
    qdr::Ref<physkit::Body> walls =
        qdr::make<physkit::Body>(physkit::BodyType::STATIC, physkit::Vec2::weak(0, 0));
    // The spans add the minima's absolute values rather than subtracting them: with minima of 0, as the
    // game uses it, both agree, and callers rely on this form.
    const double spanY = maxY + std::abs(minY);
    const double spanX = maxX + std::abs(minX);
    using physkit::Polygon;
    // Left, right, top, bottom. For (0, 0) to (640, 480) and thickness 10 the boxes, as x, y,
    // width, height, are (-10, 0, 10, 480), (640, 0, 10, 480), (0, -10, 640, 10) and (0, 480, 640,
    // 10). They meet only at the rectangle's corners, and the 10 by 10 squares diagonally outside
    // stay empty.
    for (const Polygon::Vertices& v : {Polygon::rect(minX - thickness, minY, thickness, spanY),
                                       Polygon::rect(maxX, minY, thickness, spanY),
                                       Polygon::rect(minX, minY - thickness, spanX, thickness),
                                       Polygon::rect(minX, maxY, spanX, thickness)}) {
        walls->get_shapes().add(qdr::make<Polygon>(v));
    }
    // With no space the body is still built and returned, just not simulated. The material is
    // applied after the loop, once all four shapes are there to take it.
    walls->set_space(space);
    walls->setShapeMaterials(m);
    return walls;
}

bool QdrPhysSpace::set_drawDebug(bool value) {
    _drawDebug = value;
    return value;
}

// Leaves the pointer null, which stops update from stepping and makes the next init build a new
// space.
void QdrPhysSpace::onStateSwitch() {
    if (space) {
        space->clear();
        space = nullptr;
    }
}

void QdrPhysSpace::update(double elapsed) {
    // A paused, negative or non-finite step is skipped. An iteration setting of 0 or below runs as
    // 1, while the stored setting stays as it was.
    if (space && elapsed > 0 && std::isfinite(elapsed)) {
        space->step(elapsed, std::max(1, velocityIterations), std::max(1, positionIterations));
    }
}
