#include "Miner.h"

#include <quadrillo/engine/input/gamepad/QdrGamepadManager.h>
#include <quadrillo/engine/input/keyboard/QdrKey.h>

#include <algorithm>
#include <string>

void Miner::construct(double x, double y) {
    QdrSprite::construct(x, y);
    // The sheet is a row of 16 x 16 frames; the animations name them by index.
    loadGraphic(QdrGraphicAsset(std::string("assets/miner.png")), true, 16, 16);
    animation->add("idle", {0, 1}, 2);
    animation->add("run", {2, 3, 4, 5}, 12);
    animation->add("jump", {6}, 1, false);
    animation->add("fall", {7}, 1, false);
    // The frames face right; facing left shows them mirrored.
    setFacingFlip(LEFT, true, false);
    setFacingFlip(RIGHT, false, false);
    // A body narrower than the frame, so the miner slips past corners.
    setSize(8, 14);
    offset->set(4, 2);
    acceleration->set_y(GRAVITY);
    maxVelocity->set(RUN_SPEED, 300);
}

void Miner::update(double elapsed) {
    const double steer = steering();
    velocity->set_x(RUN_SPEED * steer);
    if (steer != 0) {
        set_facing(steer < 0 ? LEFT : RIGHT);
    }
    // Touching is what the last collision with the map found.
    const bool onFloor = isTouching(FLOOR);
    if (onFloor && jumpPressed()) {
        velocity->set_y(-JUMP_SPEED);
        QdrG::sound->play(std::string("assets/jump.wav"), 0.6);
    }
    if (!onFloor) {
        animation->play(velocity->get_y() < 0 ? "jump" : "fall");
    } else {
        animation->play(steer != 0 ? "run" : "idle");
    }
    QdrSprite::update(elapsed);
}

// -1 (left) to 1 (right): the keys and the d-pad at full speed, else the first pad's stick as far as it
// leans.
double Miner::steering() const {
    const auto& pad = QdrG::gamepads->firstActive;
    double steer = 0;
    if (QdrG::keys->anyPressed({QdrKey::LEFT, QdrKey::A}) || (pad && pad->pressed->get_DPAD_LEFT())) {
        steer -= 1;
    }
    if (QdrG::keys->anyPressed({QdrKey::RIGHT, QdrKey::D}) || (pad && pad->pressed->get_DPAD_RIGHT())) {
        steer += 1;
    }
    if (steer == 0 && pad) {
        steer = std::clamp(pad->analog->value->get_LEFT_STICK_X(), -1.0, 1.0);
    }
    return steer;
}

bool Miner::jumpPressed() const {
    const auto& pad = QdrG::gamepads->firstActive;
    return QdrG::keys->anyJustPressed({QdrKey::UP, QdrKey::W, QdrKey::SPACE}) ||
           (pad && pad->justPressed->get_A());
}
