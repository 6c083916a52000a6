#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"
#include "physkit/geom/IVec2Source.h"
#include "physkit/phys/BodyType.h"
#include "physkit/util/KitList.h"

class b2Body;
class b2World;

namespace physkit {

class CbType;
class Compound;
class Material;
class Shape;
class Space;
class Vec2;

/// A rigid body. It exists, and keeps its whole state, whether or not it is in a space: the Box2D body is
/// made when it joins a space and removed (its state copied back) when it leaves, so a body can move
/// between spaces and survive `Space.clear`. Pixels, radians, px/s and rad/s throughout.
///
/// `allowMovement` false pins a dynamic body: gravity, contacts, joints and impulses no longer move it
/// (it weighs infinitely for them), as a Box2D kinematic body; a velocity set on it still moves it.
/// `allowRotation` false keeps its rotation fixed.
class Body : public QdrRefCounted, private IVec2Source {
public:
    explicit Body(BodyType type_ = BodyType::DYNAMIC, const qdr::Ref<Vec2>& position = nullptr);
    ~Body() override;
    Body(const Body&) = delete;
    Body& operator=(const Body&) = delete;

    BodyType get_type() const noexcept { return _type; }
    BodyType set_type(BodyType value);
    bool isStatic() const noexcept { return _type == BodyType::STATIC; }
    bool isDynamic() const noexcept { return _type == BodyType::DYNAMIC; }
    bool isKinematic() const noexcept { return _type == BodyType::KINEMATIC; }

    // Live views: writing one of their coordinates moves the body (or sets its velocity) at once.
    qdr::Ref<Vec2> get_position();
    qdr::Ref<Vec2> get_velocity();
    // Copy the argument's values (a weak argument goes back to its pool); return the live view.
    qdr::Ref<Vec2> set_position(const qdr::Ref<Vec2>& value);
    qdr::Ref<Vec2> set_velocity(const qdr::Ref<Vec2>& value);
    double get_angularVel() const;
    double set_angularVel(double value);
    double get_rotation() const;
    double set_rotation(double value);
    bool get_allowRotation() const noexcept { return _allowRotation; }
    bool set_allowRotation(bool value);
    bool get_allowMovement() const noexcept { return _allowMovement; }
    bool set_allowMovement(bool value);

    KitList<Shape>& get_shapes() noexcept { return _shapes; }
    const KitList<Shape>& get_shapes() const noexcept { return _shapes; }
    KitList<CbType>& get_cbTypes() noexcept { return _cbTypes; }
    const KitList<CbType>& get_cbTypes() const noexcept { return _cbTypes; }
    // Gives every shape the material.
    Body& setShapeMaterials(const qdr::Ref<Material>& material);

    qdr::Ref<Space> get_space() const;
    // Leaves the current space and joins `value` (none when null); the same space changes nothing.
    qdr::Ref<Space> set_space(const qdr::Ref<Space>& value);
    qdr::Ref<Compound> get_compound() const;
    qdr::Ref<Compound> set_compound(const qdr::Ref<Compound>& value);

    // An impulse (mass x px/s) at a world point, the centre of mass when null. Only dynamic bodies that
    // may move answer; a body in no space changes its velocity only. A sleepable impulse leaves a
    // sleeping body asleep.
    void applyImpulse(const qdr::Ref<Vec2>& impulse, const qdr::Ref<Vec2>& pos = nullptr,
                      bool sleepable = false);

    // Sum of the shapes' masses (kit convention; 0 when every shape has no area).
    double get_mass() const;

private:
    friend class Compound;
    friend class DistanceJoint;
    friend class Space;

    static constexpr int POSITION = 0;
    static constexpr int VELOCITY = 1;

    void readVec2(int slot, double& x, double& y) const override;
    void writeVec2(int slot, double x, double y) override;

    void onShapeAdded(const qdr::Ref<Shape>& shape);
    void onShapeRemoved(const qdr::Ref<Shape>& shape);
    void onCbTypesChanged();
    void applyType();
    // Box2D refuses changes while its world steps; the kit says so instead of losing them.
    void requireUnlocked() const;

    void materialise(b2World& world);
    void dematerialise();

    BodyType _type;
    double _x = 0;
    double _y = 0;
    double _vx = 0;
    double _vy = 0;
    double _rotation = 0;
    double _angularVel = 0;
    bool _allowRotation = true;
    bool _allowMovement = true;
    KitList<Shape> _shapes;
    KitList<CbType> _cbTypes;
    qdr::Ref<Vec2> _positionView;
    qdr::Ref<Vec2> _velocityView;
    Space* _space = nullptr;
    Compound* _compound = nullptr;
    b2Body* _b2 = nullptr;
};

} // namespace physkit
