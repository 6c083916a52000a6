#pragma once

namespace fuzz {

// The engine's facade once per process, in tile rendering, without assets or a window, traces silenced.
void startEngine();

} // namespace fuzz
