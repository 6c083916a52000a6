#pragma once

#include "core/Ref.h"
#include "physkit/constraint/Constraint.h"

class b2DistanceJoint;

namespace physkit {

class Body;
class Vec2;

/// Keeps the distance between anchor1 on body1 and anchor2 on body2 (local pixel offsets) within
/// [jointMin, jointMax]. Stiff, the limits are hard. Not stiff, the joint is a spring that acts only while
/// the distance is outside the limits, pulling it back to the nearest one with `frequency` (Hz) and
/// `damping` (ratio); Box2D solves that spring implicitly, so even 60 Hz at a 60 Hz step stays stable.
/// The two bodies still collide with each other unless a listener says otherwise.
class DistanceJoint : public Constraint {
public:
    DistanceJoint(qdr::Ref<Body> body1_, qdr::Ref<Body> body2_, const qdr::Ref<Vec2>& anchor1_,
                  const qdr::Ref<Vec2>& anchor2_, double jointMin_, double jointMax_);
    ~DistanceJoint() override;

    const qdr::Ref<Body>& get_body1() const noexcept { return _body1; }
    const qdr::Ref<Body>& get_body2() const noexcept { return _body2; }
    qdr::Ref<Body> set_body1(const qdr::Ref<Body>& value);
    qdr::Ref<Body> set_body2(const qdr::Ref<Body>& value);
    // Copies of the anchors; set them through the setters.
    qdr::Ref<Vec2> get_anchor1() const;
    qdr::Ref<Vec2> get_anchor2() const;
    qdr::Ref<Vec2> set_anchor1(const qdr::Ref<Vec2>& value);
    qdr::Ref<Vec2> set_anchor2(const qdr::Ref<Vec2>& value);
    double get_jointMin() const noexcept { return _jointMin; }
    double get_jointMax() const noexcept { return _jointMax; }
    double set_jointMin(double value);
    double set_jointMax(double value);
    bool get_stiff() const noexcept { return _stiff; }
    bool set_stiff(bool value);
    double get_frequency() const noexcept { return _frequency; }
    double set_frequency(double value);
    double get_damping() const noexcept { return _damping; }
    double set_damping(double value);

    bool involves(const Body& body) const override;
    bool get_isActing() const override { return _joint != nullptr; }
    // Distance between the two anchors in the world, pixels.
    double currentDistance() const;

protected:
    void build() override;
    void unbuild() override;
    void preStep() override;
    bool bodiesIn(const Space& space) const override;

private:
    void applyLimits();

    qdr::Ref<Body> _body1;
    qdr::Ref<Body> _body2;
    double _a1x = 0;
    double _a1y = 0;
    double _a2x = 0;
    double _a2y = 0;
    double _jointMin;
    double _jointMax;
    bool _stiff = true;
    double _frequency = 10;
    double _damping = 1;
    // Which limit the spring pulls towards: 1 the maximum, -1 the minimum, 0 none.
    int _engaged = 0;
    b2DistanceJoint* _joint = nullptr;
};

} // namespace physkit
