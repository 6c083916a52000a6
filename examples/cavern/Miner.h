#pragma once

#include <quadrillo/Quadrillo.h>

// The player: runs and jumps on the arrow keys, WASD or Space, or a gamepad's stick, d-pad and A, and
// shows the animation of what it does from its own sheet.
class Miner : public QdrSprite {
public:
    static constexpr double RUN_SPEED = 90;   // pixels a second
    static constexpr double JUMP_SPEED = 230; // upwards at take-off
    static constexpr double GRAVITY = 600;

    void construct(double x, double y);
    void update(double elapsed) override;

private:
    double steering() const;
    bool jumpPressed() const;
};
