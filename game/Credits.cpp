/*
 * Shows one centred picture as a sub-state and closes itself when a key or gamepad button is
 * released. create takes the picture through GraphicsCache, and update polls the input managers.
 */
#include "game/Credits.h"

#include "engine/QdrG.h"
#include "engine/QdrSprite.h"
#include "engine/input/QdrInputState.h"
#include "engine/input/gamepad/QdrGamepadInputID.h"
#include "engine/input/gamepad/QdrGamepadManager.h"
#include "engine/input/keyboard/QdrKey.h"
#include "engine/input/keyboard/QdrKeyboard.h"
#include "engine/util/QdrAxes.h"
#include "game/GraphicsCache.h"

#include <vector>

const std::vector<std::string>& Credits::pictures() {
    // Built on the first call and returned by reference, so callers share one list.
    static const std::vector<std::string> own{PICTURE};
    return own;
}

void Credits::create() {
    // Kept for the program: opened again, the credits decode nothing.
    qdr::Ref<QdrSprite> picture = qdr::make<QdrSprite>(0, 0, GraphicsCache::asset(PICTURE));
    picture->screenCenter(QdrAxes::XY);
    add(picture);
    QdrSubState::create();
}

void Credits::update(double elapsed) {
    static const std::vector<std::int32_t> closingKeys = {QdrKey::SPACE, QdrKey::ENTER, QdrKey::ESCAPE};
    const std::int32_t released = QdrInputState::JUST_RELEASED;
    // The null tests let the screen run without a keyboard or gamepad manager; a missing one
    // counts as no release.
    const bool byKey = QdrG::keys && QdrG::keys->checkKeyArrayState(closingKeys, released);
    const bool byPad = QdrG::gamepads && (QdrG::gamepads->anyHasState(QdrGamepadInputID::A, released) ||
                                          QdrG::gamepads->anyHasState(QdrGamepadInputID::B, released) ||
                                          QdrG::gamepads->anyHasState(QdrGamepadInputID::START, released));
    if (byKey || byPad) {
        close();
    }
    // This also runs on the step that called close.
    QdrSubState::update(elapsed);
}
