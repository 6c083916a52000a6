#pragma once

#include "platform/display/Sprite.h"

class QdrGame;

// The application's root sprite: it creates the one game object with the first state and adds it.
class Main : public platform::Sprite {
public:
    Main() = default;
    void construct();

    const qdr::Ref<QdrGame>& get_game() const { return _game; }

private:
    qdr::Ref<QdrGame> _game;
};
