#pragma once

#include "core/Ref.h"

#include <cstdint>

class QdrCamera;
class QdrRandom;
class QdrRect;

// The facade values that the object model reads: the default camera (QdrG.camera), the game size
// (QdrG.width, QdrG.height), the collision area (QdrG.worldBounds) and the shared generator (QdrG.random).
// They live here so that objects, groups and the quad tree do not depend on the game object; the facade's
// statics are these same slots.
class QdrEngineState {
public:
    QdrEngineState() = delete;

    // Null until the camera front end sets one.
    static Ref<QdrCamera>& camera();
    static std::int32_t& width();
    static std::int32_t& height();
    // A pooled (0, 0, 0, 0) rectangle until the game's reset sizes it.
    static Ref<QdrRect>& worldBounds();
    // Made with a random seed on first use.
    static Ref<QdrRandom>& random();
};
