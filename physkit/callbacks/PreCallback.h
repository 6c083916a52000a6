#pragma once

namespace physkit {

class Body;
class PreListener;

/// What a pre-listener's handler is told: the two bodies about to touch, in the order of the listener's
/// callback types (int1 carries the first), and the listener itself. Valid only during the call.
class PreCallback {
public:
    PreCallback(Body* int1_, Body* int2_, PreListener* listener_)
        : int1(int1_), int2(int2_), listener(listener_) {}

    Body* get_int1() const noexcept { return int1; }
    Body* get_int2() const noexcept { return int2; }
    PreListener* get_listener() const noexcept { return listener; }

private:
    Body* int1;
    Body* int2;
    PreListener* listener;
};

} // namespace physkit
