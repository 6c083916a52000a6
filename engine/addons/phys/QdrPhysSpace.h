#pragma once

#include "core/Ref.h"
#include "engine/QdrBasic.h"
#include "engine/addons/QdrPhysKit.h"
#include "engine/system/QdrStaticSlot.h"

#include <cstdint>

/// Binds the physics kit to the main loop: owns the program's one space, steps it as a plugin before the
/// state updates, drops it at a state switch and builds walls around a rectangle.
class QdrPhysSpace : public QdrBasic {
public:
    QdrPhysSpace() = default;
    void construct() { QdrBasic::construct(); }

    const QdrClass* get_qdrClass() const override;

    // Null until `init`, and again after a state switch.
    static qdr::Ref<physkit::Space>& space;
    static QdrStaticSlot<std::int32_t> velocityIterationsSlot;
    static QdrStaticSlot<std::int32_t> positionIterationsSlot;
    static constexpr std::int32_t& velocityIterations = velocityIterationsSlot.value;
    static constexpr std::int32_t& positionIterations = positionIterationsSlot.value;

    // Lists the plugin (once), makes the space with zero gravity unless one exists, and drops the space at
    // every state switch.
    static void init();
    // A static body of four wall boxes `thickness` wide just outside (minX, minY)-(maxX, maxY), in the
    // space when there is one. A max of 0 means the game's size.
    static qdr::Ref<physkit::Body> createWalls(double minX = 0, double minY = 0, double maxX = 0,
                                               double maxY = 0, double thickness = 10,
                                               const qdr::Ref<physkit::Material>& material = nullptr);
    // Stored only: nothing draws the physics shapes.
    static bool get_drawDebug() noexcept { return _drawDebug; }
    static bool set_drawDebug(bool value);
    static void onStateSwitch();

    // Steps the space by a positive elapsed time (at least one iteration of each kind).
    void update(double elapsed) override;
    void draw() override {}

private:
    static QdrStaticSlot<bool> drawDebugSlot;
    static constexpr bool& _drawDebug = drawDebugSlot.value;
};
