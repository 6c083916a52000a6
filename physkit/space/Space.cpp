/*
 * Ties lists of bodies, constraints, listeners and compounds to one Box2D world, converting
 * gravity from pixels to metres. List edits arrive through the hooks set up in the constructor,
 * which link or unlink the member. Attaching and detaching bodies or constraints is refused while
 * Box2D steps, and a refilter asked for then is put off until the step ends. When Box2D asks about
 * a pair, Filter passes the question to shouldCollide, where the best matching listener decides;
 * an exception from its handler is stored, and step rethrows it at the end.
 */
#include "physkit/space/Space.h"

#include "core/Error.h"
#include "physkit/PhysUnits.h"
#include "physkit/callbacks/PreCallback.h"
#include "physkit/callbacks/PreListener.h"
#include "physkit/constraint/Constraint.h"
#include "physkit/geom/Vec2.h"
#include "physkit/phys/Body.h"
#include "physkit/phys/Compound.h"

#include <box2d/box2d.h>

#include <cmath>
#include <utility>
#include <vector>

namespace physkit {

// Box2D asks it once for each pair of fixtures whose boxes begin to overlap (and again after a refilter).
class Space::Filter final : public b2ContactFilter {
public:
    explicit Filter(Space& space) : _space(space) {}

    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override {
        auto* a = reinterpret_cast<Body*>(fixtureA->GetBody()->GetUserData().pointer);
        auto* b = reinterpret_cast<Body*>(fixtureB->GetBody()->GetUserData().pointer);
        // A fixture whose body carries no Body pointer has nothing for listeners to match, so it
        // simply collides.
        if (!a || !b) {
            return true;
        }
        return _space.shouldCollide(*a, *b);
    }

private:
    Space& _space;
};

Space::Space(const qdr::Ref<Vec2>& gravity)
    : _bodies([this](const qdr::Ref<Body>& b) { b->set_space(qdr::self<Space>(this)); },
              [](const qdr::Ref<Body>& b) { b->set_space(nullptr); }),
      _constraints([this](const qdr::Ref<Constraint>& c) { attachConstraint(c); },
                   [this](const qdr::Ref<Constraint>& c) { detachConstraint(*c); }),
      _listeners(
          [this](const qdr::Ref<PreListener>& l) {
              // Leaving the old space runs its remove hook, which sets _space to null, so this has
              // to happen before the new link is made.
              if (l->_space) {
                  l->_space->_listeners.remove(l);
              }
              _listeners.insert(l);
              l->_space = this;
              refilter();
          },
          [this](const qdr::Ref<PreListener>& l) {
              qdr::Ref<PreListener> keep = l;
              _listeners.erase(l.get());
              l->_space = nullptr;
              refilter();
          }),
      _compounds(
          [this](const qdr::Ref<Compound>& c) {
              if (c->_space) {
                  c->_space->_compounds.remove(c);
              }
              _compounds.insert(c);
              c->_space = this;
          },
          [this](const qdr::Ref<Compound>& c) {
              qdr::Ref<Compound> keep = c;
              _compounds.erase(c.get());
              c->_space = nullptr;
          }) {
    Vec2::consume(gravity, _gx, _gy);
    _world = std::make_unique<b2World>(
        b2Vec2(static_cast<float>(_gx / PIXELS_PER_METRE), static_cast<float>(_gy / PIXELS_PER_METRE)));
    _filter = std::make_unique<Filter>(*this);
    _world->SetContactFilter(_filter.get());
}

Space::~Space() {
    // A caller may still hold the view, so it is cut loose from this space first.
    if (_gravityView) {
        _gravityView->bind(nullptr, 0);
    }
    removeAll();
    // The world points at _filter, and members are destroyed in reverse order, which would take
    // _filter first. Resetting the world here ends it while the filter still exists.
    _world.reset();
}

qdr::Ref<Vec2> Space::get_gravity() {
    if (!_gravityView) {
        _gravityView = qdr::make<Vec2>();
        _gravityView->bind(this, 0);
    }
    return _gravityView;
}

qdr::Ref<Vec2> Space::set_gravity(const qdr::Ref<Vec2>& value) {
    double x = 0;
    double y = 0;
    Vec2::consume(value, x, y);
    // Takes the same path as a write through the view, so the world's gravity and sleeping bodies
    // are handled alike.
    writeVec2(0, x, y);
    return get_gravity();
}

void Space::readVec2(int, double& x, double& y) const {
    x = _gx;
    y = _gy;
}

void Space::writeVec2(int, double x, double y) {
    _gx = x;
    _gy = y;
    _world->SetGravity(
        b2Vec2(static_cast<float>(x / PIXELS_PER_METRE), static_cast<float>(y / PIXELS_PER_METRE)));
    // Sleeping bodies would not notice the new pull.
    for (const qdr::Ref<Body>& b : _bodies) {
        if (b->_b2) {
            b->_b2->SetAwake(true);
        }
    }
}

void Space::step(double deltaTime, std::int32_t velocityIterations, std::int32_t positionIterations) {
    // Written as a negation so that NaN, which fails the comparison, is refused too.
    if (!(deltaTime > 0) || !std::isfinite(deltaTime)) {
        throw qdr::Error("physkit: a space steps by a positive, finite time");
    }
    if (velocityIterations <= 0 || positionIterations <= 0) {
        throw qdr::Error("physkit: a space steps with at least one iteration of each kind");
    }
    requireUnlocked();
    // Runs before _stepping is set, so the lock does not yet apply inside preStep.
    for (std::int32_t i = 0; i < _constraints.get_length(); ++i) {
        _constraints.at(i)->preStep();
    }
    _stepping = true;
    _world->Step(static_cast<float>(deltaTime), velocityIterations, positionIterations);
    _stepping = false;
    // A listener added or removed during the step left this flag set; _stepping is false by now,
    // so refilter does its work.
    if (_refilterPending) {
        refilter();
    }
    _elapsedTime += deltaTime;
    ++_timeStamp;
    if (_listenerError) {
        // The exchange empties the slot before throwing, so the next step starts without the old
        // error. The elapsed time and stamp already count this step.
        std::rethrow_exception(std::exchange(_listenerError, nullptr));
    }
}

void Space::clear() {
    requireUnlocked();
    removeAll();
}

// Bypasses the hooks: takeAll empties each list up front, and the local vectors keep the members
// alive while their links are cut. The lock is checked in clear, not here.
void Space::removeAll() {
    // Joints before bodies: destroying a Box2D body would take its joints along unseen.
    std::vector<qdr::Ref<Constraint>> constraints = _constraints.takeAll();
    for (const qdr::Ref<Constraint>& c : constraints) {
        c->unbuild();
        c->_space = nullptr;
    }
    std::vector<qdr::Ref<PreListener>> listeners = _listeners.takeAll();
    for (const qdr::Ref<PreListener>& l : listeners) {
        l->_space = nullptr;
    }
    std::vector<qdr::Ref<Compound>> compounds = _compounds.takeAll();
    for (const qdr::Ref<Compound>& c : compounds) {
        c->_space = nullptr;
    }
    std::vector<qdr::Ref<Body>> bodies = _bodies.takeAll();
    for (const qdr::Ref<Body>& b : bodies) {
        b->dematerialise();
        b->_space = nullptr;
    }
}

void Space::attachBody(const qdr::Ref<Body>& body) {
    requireUnlocked();
    _bodies.insert(body);
    body->_space = this;
    body->materialise(*_world);
    // A constraint may be listed before its bodies are here. Those that involve this body and now
    // pass bodiesIn are built; ones already acting are left alone.
    for (std::int32_t i = 0; i < _constraints.get_length(); ++i) {
        const qdr::Ref<Constraint>& c = _constraints.at(i);
        if (!c->get_isActing() && c->involves(*body) && c->bodiesIn(*this)) {
            c->build();
        }
    }
}

void Space::detachBody(Body& body) {
    requireUnlocked();
    // The list may hold the last reference; this one puts off the body's destruction until erase
    // has finished.
    qdr::Ref<Body> keep = qdr::self<Body>(&body);
    for (std::int32_t i = 0; i < _constraints.get_length(); ++i) {
        const qdr::Ref<Constraint>& c = _constraints.at(i);
        if (c->involves(body)) {
            // Only the joint goes. The constraint stays listed, so attachBody can build it again
            // if the body returns.
            c->unbuild();
        }
    }
    body.dematerialise();
    body._space = nullptr;
    _bodies.erase(&body);
}

void Space::attachConstraint(const qdr::Ref<Constraint>& constraint) {
    requireUnlocked();
    if (constraint->_space) {
        // The old space's hook checks its own lock, so if that space is stepping this throws
        // before anything has changed here.
        constraint->_space->_constraints.remove(constraint);
    }
    _constraints.insert(constraint);
    constraint->_space = this;
    if (constraint->bodiesIn(*this)) {
        constraint->build();
    }
}

void Space::detachConstraint(Constraint& constraint) {
    requireUnlocked();
    qdr::Ref<Constraint> keep = qdr::self<Constraint>(&constraint);
    constraint.unbuild();
    constraint._space = nullptr;
    _constraints.erase(&constraint);
}

void Space::requireUnlocked() const {
    if (_stepping) {
        throw qdr::Error("physkit: a space cannot change its bodies or constraints while it steps");
    }
}

void Space::refilter() {
    if (_stepping) {
        _refilterPending = true;
        return;
    }
    _refilterPending = false;
    for (const qdr::Ref<Body>& b : _bodies) {
        if (!b->_b2) {
            continue;
        }
        for (b2Fixture* f = b->_b2->GetFixtureList(); f; f = f->GetNext()) {
            // Refilter only flags the fixture's contacts and touches its proxies; Box2D puts the
            // question to the filter again during a later step.
            f->Refilter();
        }
    }
}

bool Space::shouldCollide(Body& a, Body& b) {
    PreListener* best = nullptr;
    bool bestSwapped = false;
    for (const qdr::Ref<PreListener>& l : _listeners) {
        bool swapped = false;
        // The strict comparison gives ties to the listener listed first: with matching precedences
        // 1, 5, 5 the second one wins.
        if (l->matches(a, b, swapped) && (!best || l->get_precedence() > best->get_precedence())) {
            best = l.get();
            bestSwapped = swapped;
        }
    }
    // A winning listener without a handler lets the pair collide; the choice does not fall through
    // to one of lower precedence.
    if (!best || !best->get_handler()) {
        return true;
    }
    // The handler may take the listener out of the space.
    qdr::Ref<PreListener> keep = qdr::self<PreListener>(best);
    // Hands the bodies over in the order the listener matched them, which may be the reverse of
    // Box2D's.
    PreCallback callback(bestSwapped ? &b : &a, bestSwapped ? &a : &b, best);
    try {
        PreFlag flag = keep->get_handler()(callback);
        return flag == PreFlag::ACCEPT || flag == PreFlag::ACCEPT_ONCE;
    } catch (...) {
        // Unwinding through Box2D would leave its world locked for good.
        if (!_listenerError) {
            _listenerError = std::current_exception();
        }
        return true;
    }
}

} // namespace physkit
