/*
 * Starts the game by giving the root sprite a game object whose first state is IntroState, and
 * defines the class lookups of four types, each returning the QdrClass of its own type, plus
 * DocumentClass's stage, taken from Lib.
 */
#include "game/Main.h"

#include "core/QdrClass.h"
#include "engine/QdrGame.h"
#include "game/Credits.h"
#include "game/DocumentClass.h"
#include "game/IntroState.h"
#include "game/MainState.h"
#include "platform/system/Lib.h"

void Main::construct() {
    _game = qdr::make<QdrGame>(0, 0, QdrClass::of<IntroState>());
    addChild(_game);
}

const QdrClass* IntroState::get_qdrClass() const {
    return QdrClass::of<IntroState>();
}

const QdrClass* MainState::get_qdrClass() const {
    return QdrClass::of<MainState>();
}

const QdrClass* Credits::get_qdrClass() const {
    return QdrClass::of<Credits>();
}

const QdrClass* DocumentClass::get_qdrClass() const {
    return QdrClass::of<DocumentClass>();
}

platform::Stage* DocumentClass::get_stage() const {
    return &platform::Lib::stage();
}
