#include "engine/system/QdrSplash.h"

#include "core/QdrClass.h"
#include "engine/QdrG.h"
#include "engine/QdrGame.h"

const QdrClass* QdrSplash::get_qdrClass() const {
    return QdrClass::of<QdrSplash>();
}

const QdrClass*& QdrSplash::nextState() {
    static const QdrClass* value = nullptr;
    return value;
}

void QdrSplash::update(double elapsed) {
    QdrState::update(elapsed);
    if (_handedOver || !QdrG::game) {
        return;
    }
    _handedOver = true;
    const QdrClass* next = nextState();
    Ref<QdrState> state = next ? refCast<QdrState>(next->createInstance()) : nullptr;
    if (!state) {
        state = qdr::make<QdrState>();
    }
    QdrG::game->startGameOnNextSwitch();
    QdrG::switchState(state);
}
