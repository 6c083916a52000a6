#pragma once

namespace physkit {

// A pre-listener's answer for a pair of bodies. The contact filter asks again whenever Box2D reconsiders
// the pair, so the ONCE forms act like their plain ones.
enum class PreFlag { ACCEPT, IGNORE, ACCEPT_ONCE, IGNORE_ONCE };

} // namespace physkit
