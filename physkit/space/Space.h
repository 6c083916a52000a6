#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"
#include "physkit/geom/IVec2Source.h"
#include "physkit/util/KitList.h"

#include <cstdint>
#include <exception>
#include <memory>

class b2World;

namespace physkit {

class Body;
class Compound;
class Constraint;
class PreListener;
class Vec2;

/// A physics world: bodies, constraints, pre-listeners and compounds, stepped with gravity (px/s^2, y
/// down). Members join by setting their `space` or through these lists; `clear` empties it and leaves every
/// former member intact outside any space, holding no Box2D pointer.
class Space : public QdrRefCounted, private IVec2Source {
public:
    explicit Space(const qdr::Ref<Vec2>& gravity = nullptr);
    ~Space() override;
    Space(const Space&) = delete;
    Space& operator=(const Space&) = delete;

    // A live view; writing it changes the gravity.
    qdr::Ref<Vec2> get_gravity();
    qdr::Ref<Vec2> set_gravity(const qdr::Ref<Vec2>& value);

    // Advances by deltaTime seconds (> 0). Pre-listeners run inside. A listener's error reaches the
    // caller after the step has finished.
    void step(double deltaTime, std::int32_t velocityIterations = 10, std::int32_t positionIterations = 10);
    void clear();

    KitList<Body>& get_bodies() noexcept { return _bodies; }
    KitList<Constraint>& get_constraints() noexcept { return _constraints; }
    KitList<PreListener>& get_listeners() noexcept { return _listeners; }
    KitList<Compound>& get_compounds() noexcept { return _compounds; }

    double get_elapsedTime() const noexcept { return _elapsedTime; }
    std::int32_t get_timeStamp() const noexcept { return _timeStamp; }
    bool get_stepping() const noexcept { return _stepping; }

private:
    friend class Body;
    friend class Constraint;

    class Filter;

    void readVec2(int slot, double& x, double& y) const override;
    void writeVec2(int slot, double x, double y) override;

    void attachBody(const qdr::Ref<Body>& body);
    void detachBody(Body& body);
    void attachConstraint(const qdr::Ref<Constraint>& constraint);
    void detachConstraint(Constraint& constraint);
    void requireUnlocked() const;
    // Makes Box2D ask the contact filter again for every pair (listeners or callback types changed).
    void refilter();
    bool shouldCollide(Body& a, Body& b);
    void removeAll();

    std::unique_ptr<b2World> _world;
    std::unique_ptr<Filter> _filter;
    double _gx = 0;
    double _gy = 0;
    qdr::Ref<Vec2> _gravityView;
    KitList<Body> _bodies;
    KitList<Constraint> _constraints;
    KitList<PreListener> _listeners;
    KitList<Compound> _compounds;
    double _elapsedTime = 0;
    std::int32_t _timeStamp = 0;
    bool _stepping = false;
    bool _refilterPending = false;
    std::exception_ptr _listenerError;
};

} // namespace physkit
