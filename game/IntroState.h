#pragma once

#include "engine/QdrState.h"

// The game's first state after the engine splash. Empty for now: it stands for the intro.
class IntroState : public QdrState {
public:
    IntroState() = default;
    void construct() { QdrState::construct(); }
    const QdrClass* get_qdrClass() const override;
};
