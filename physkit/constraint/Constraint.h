#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"

namespace physkit {

class Body;
class Space;

/// Something that ties bodies together inside a space. It acts (has a Box2D joint) only while it and all
/// its bodies are in the same space; it is rebuilt when a body comes back.
class Constraint : public QdrRefCounted {
public:
    ~Constraint() override;

    qdr::Ref<Space> get_space() const;
    qdr::Ref<Space> set_space(const qdr::Ref<Space>& value);

    virtual bool involves(const Body& body) const = 0;
    // Whether the Box2D joint exists now.
    virtual bool get_isActing() const = 0;

protected:
    Constraint() = default;

    // Both run with the world unlocked; `build` only when every body is in this constraint's space.
    virtual void build() = 0;
    virtual void unbuild() = 0;
    // Once per step, before the solver.
    virtual void preStep() {}
    virtual bool bodiesIn(const Space& space) const = 0;
    // After a change of bodies or parameters: drop the joint and build it again if it can act.
    void rebuild();

private:
    friend class Space;

    Space* _space = nullptr;
};

} // namespace physkit
