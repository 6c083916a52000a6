#pragma once

namespace physkit {

// Static bodies never move; kinematic bodies move by their velocity only (no gravity, no contact or joint
// pushes them); dynamic bodies are moved by everything.
enum class BodyType { STATIC, DYNAMIC, KINEMATIC };

} // namespace physkit
