#pragma once

namespace physkit {

/// Something whose vector-valued property a Vec2 can stand for (a body's position or velocity, a space's
/// gravity): reads and writes of the vector go straight to the owner.
class IVec2Source {
public:
    virtual ~IVec2Source() = default;
    virtual void readVec2(int slot, double& x, double& y) const = 0;
    virtual void writeVec2(int slot, double x, double y) = 0;
};

} // namespace physkit
