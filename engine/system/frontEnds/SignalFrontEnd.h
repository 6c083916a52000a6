/*
 * Bundles the engine's phase notifications as separate signal objects, so a listener subscribes to
 * just the phase it needs. construct allocates them, and it has to run before anything subscribes
 * or dispatches, because the references start out null. Running it again would put new signals in
 * place and leave earlier listeners on the old ones.
 */
#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"
#include "engine/util/QdrSignal0.h"
#include "engine/util/QdrSignal1.h"
#include "engine/util/QdrSignal2.h"

#include <cstdint>

class QdrState;

namespace qdr {

/// The engine-wide signals through which anything can follow the game object's phases. Only the game
/// object dispatches them.
class SignalFrontEnd : public QdrRefCounted {
public:
    SignalFrontEnd() = default;
    void construct() {
        stateSwitched = qdr::make<QdrSignal0>();
        // Carries the state as a raw pointer, so the signal's type gives a listener no ownership
        // of it.
        preStateCreate = qdr::make<QdrSignal1<QdrState*>>();
        gameResized = qdr::make<QdrSignal2<std::int32_t, std::int32_t>>();
        preGameReset = qdr::make<QdrSignal0>();
        postGameReset = qdr::make<QdrSignal0>();
        gameStarted = qdr::make<QdrSignal0>();
        preUpdate = qdr::make<QdrSignal0>();
        postUpdate = qdr::make<QdrSignal0>();
        preDraw = qdr::make<QdrSignal0>();
        postDraw = qdr::make<QdrSignal0>();
        focusGained = qdr::make<QdrSignal0>();
        focusLost = qdr::make<QdrSignal0>();
    }

    Ref<QdrSignal0> stateSwitched;
    Ref<QdrSignal1<QdrState*>> preStateCreate;
    Ref<QdrSignal2<std::int32_t, std::int32_t>> gameResized;
    Ref<QdrSignal0> preGameReset;
    Ref<QdrSignal0> postGameReset;
    Ref<QdrSignal0> gameStarted;
    Ref<QdrSignal0> preUpdate;
    Ref<QdrSignal0> postUpdate;
    Ref<QdrSignal0> preDraw;
    Ref<QdrSignal0> postDraw;
    Ref<QdrSignal0> focusGained;
    Ref<QdrSignal0> focusLost;
};

} // namespace qdr
