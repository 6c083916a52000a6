/*
 * Keeps the list of live tweens, builds new ones and steps them. A factory makes a tween that
 * holds this manager, lets the tween's own setup call start it, and then lists it. Each update
 * runs in two passes, first advancing the active tweens and then finishing those that ended, so
 * that finishing does not disturb the first pass. Tweens and callbacks can change the list while
 * it is being walked, so the loops go by index, read the size again each time and hold the current
 * tween in a local Ref. The manager also listens for state switches and clears the list on each.
 */
#include "engine/tweens/QdrTweenManager.h"

#include "engine/QdrG.h"
#include "engine/QdrObject.h"
#include "engine/QdrSprite.h"
#include "engine/math/QdrPoint.h"
#include "engine/system/frontEnds/SignalFrontEnd.h"
#include "engine/tweens/QdrTween.h"
#include "engine/tweens/misc/AngleTween.h"
#include "engine/tweens/misc/ColorTween.h"
#include "engine/tweens/misc/NumTween.h"
#include "engine/tweens/misc/VarTween.h"
#include "engine/tweens/motion/CircularMotion.h"
#include "engine/tweens/motion/CubicMotion.h"
#include "engine/tweens/motion/LinearMotion.h"
#include "engine/tweens/motion/LinearPath.h"
#include "engine/tweens/motion/QuadMotion.h"
#include "engine/tweens/motion/QuadPath.h"
#include "engine/util/QdrListener.h"

#include <deque>

namespace {

// Copies the caller's points into the path, then binds the object and starts the motion.
template <class Path>
qdr::Ref<Path> setUpPath(const qdr::Ref<Path>& path, const qdr::Ref<QdrObject>& object,
                         const std::vector<qdr::Ref<QdrPoint>>* points, double durationOrSpeed,
                         bool useDuration) {
    // The points go in first, so the path is whole when setMotion starts it. Null entries are
    // skipped, and a null vector leaves the path without points.
    if (points) {
        for (const qdr::Ref<QdrPoint>& p : *points) {
            if (p) {
                path->addPoint(p->get_x(), p->get_y());
            }
        }
    }
    path->setObject(object);
    path->setMotion(durationOrSpeed, useDuration);
    return path;
}

} // namespace

// Starts from an empty list; tweens left from an earlier construct are let go without being
// deactivated or destroyed.
void QdrTweenManager::construct() {
    _tweens.clear();
    QdrBasic::construct();
    // The manager has work in update but nothing to draw.
    set_visible(false);
    // Without the signal front end the manager still works, but state switches do not clear it.
    // _listening records which case holds, so destroy removes only a listener that was added.
    if (QdrG::signals) {
        QdrG::signals->stateSwitched->add(QdrListener<>::bind(this, &QdrTweenManager::clear));
        _listening = true;
    }
}

const QdrClass* QdrTweenManager::get_qdrClass() const {
    return QdrClass::of<QdrTweenManager>();
}

void QdrTweenManager::destroy() {
    QdrBasic::destroy();
    if (_listening && QdrG::signals) {
        // A listener bound anew to the same object and method identifies the one added in
        // construct, so both calls must name the same method.
        QdrG::signals->stateSwitched->remove(QdrListener<>::bind(this, &QdrTweenManager::clear));
    }
    _listening = false;
    // The tweens hold this manager; dropping them breaks the cycle.
    clear();
}

void QdrTweenManager::update(double elapsed) {
    // Held for the whole step, since a callback may drop the last outside Ref to the manager.
    qdr::Ref<QdrTweenManager> self = qdr::self(this);
    // Finishing waits until the first loop is over, because finish may change the list. If the
    // first and third of three tweens end in this step, the second and third are still advanced
    // before the first is finished.
    std::deque<qdr::Ref<QdrTween>> finished;
    for (std::size_t i = 0; i < _tweens.size(); ++i) {
        qdr::Ref<QdrTween> t = _tweens[i];
        if (t && t->get_active()) {
            t->update(elapsed);
            if (t->finished) {
                finished.push_back(std::move(t));
            }
        }
    }
    // Active is not checked again: a tween that was queued and then removed by another one's
    // callback still gets its finish call.
    while (!finished.empty()) {
        qdr::Ref<QdrTween> t = std::move(finished.front());
        finished.pop_front();
        t->finish();
    }
}

void QdrTweenManager::addTween(const qdr::Ref<QdrTween>& tween, bool start) {
    if (!tween) {
        return;
    }
    // Listed before it starts, so code run from start already finds it in the list.
    _tweens.push_back(tween);
    if (start) {
        tween->start();
    }
}

// The pattern of all the factories: the options and a counted Ref to this manager go to the new
// tween, its setup call starts it, and add only lists it. Passing true to add here would start it
// a second time.
qdr::Ref<qdr::VarTween> QdrTweenManager::tween(const qdr::Ref<QdrRefCounted>& object, const Value& values,
                                               double duration, const qdr::TweenOptions& options) {
    qdr::Ref<qdr::VarTween> t = qdr::make<qdr::VarTween>(options, qdr::self<QdrTweenManager>(this));
    t->tween(object, values, duration);
    return add(t);
}

qdr::Ref<qdr::NumTween> QdrTweenManager::num(double fromValue, double toValue, double duration,
                                             const qdr::TweenOptions& options,
                                             std::function<void(double)> tweenFunction) {
    qdr::Ref<qdr::NumTween> t = qdr::make<qdr::NumTween>(options, qdr::self<QdrTweenManager>(this));
    t->tween(fromValue, toValue, duration, std::move(tweenFunction));
    return add(t);
}

qdr::Ref<qdr::AngleTween> QdrTweenManager::angle(const qdr::Ref<QdrSprite>& sprite, double fromAngle,
                                                 double toAngle, double duration,
                                                 const qdr::TweenOptions& options) {
    qdr::Ref<qdr::AngleTween> t = qdr::make<qdr::AngleTween>(options, qdr::self<QdrTweenManager>(this));
    // The argument order differs from this factory's own: the sprite comes last here, and
    // ColorTween takes its duration first.
    t->tween(fromAngle, toAngle, duration, sprite);
    return add(t);
}

qdr::Ref<qdr::ColorTween> QdrTweenManager::color(const qdr::Ref<QdrSprite>& sprite, double duration,
                                                 QdrColor fromColor, QdrColor toColor,
                                                 const qdr::TweenOptions& options) {
    qdr::Ref<qdr::ColorTween> t = qdr::make<qdr::ColorTween>(options, qdr::self<QdrTweenManager>(this));
    t->tween(duration, fromColor, toColor, sprite);
    return add(t);
}

qdr::Ref<qdr::LinearMotion> QdrTweenManager::linearMotion(const qdr::Ref<QdrObject>& object, double fromX,
                                                          double fromY, double toX, double toY,
                                                          double durationOrSpeed, bool useDuration,
                                                          const qdr::TweenOptions& options) {
    qdr::Ref<qdr::LinearMotion> t = qdr::make<qdr::LinearMotion>(options, qdr::self<QdrTweenManager>(this));
    // The object is bound before setMotion, so the motion has its target when it starts.
    t->setObject(object);
    t->setMotion(fromX, fromY, toX, toY, durationOrSpeed, useDuration);
    return add(t);
}

qdr::Ref<qdr::QuadMotion> QdrTweenManager::quadMotion(const qdr::Ref<QdrObject>& object, double fromX,
                                                      double fromY, double controlX, double controlY,
                                                      double toX, double toY, double durationOrSpeed,
                                                      bool useDuration, const qdr::TweenOptions& options) {
    qdr::Ref<qdr::QuadMotion> t = qdr::make<qdr::QuadMotion>(options, qdr::self<QdrTweenManager>(this));
    t->setObject(object);
    t->setMotion(fromX, fromY, controlX, controlY, toX, toY, durationOrSpeed, useDuration);
    return add(t);
}

qdr::Ref<qdr::CubicMotion> QdrTweenManager::cubicMotion(const qdr::Ref<QdrObject>& object, double fromX,
                                                        double fromY, double aX, double aY, double bX,
                                                        double bY, double toX, double toY, double duration,
                                                        const qdr::TweenOptions& options) {
    qdr::Ref<qdr::CubicMotion> t = qdr::make<qdr::CubicMotion>(options, qdr::self<QdrTweenManager>(this));
    t->setObject(object);
    t->setMotion(fromX, fromY, aX, aY, bX, bY, toX, toY, duration);
    return add(t);
}

qdr::Ref<qdr::CircularMotion> QdrTweenManager::circularMotion(const qdr::Ref<QdrObject>& object,
                                                              double centerX, double centerY, double radius,
                                                              double angle, bool clockwise,
                                                              double durationOrSpeed, bool useDuration,
                                                              const qdr::TweenOptions& options) {
    qdr::Ref<qdr::CircularMotion> t =
        qdr::make<qdr::CircularMotion>(options, qdr::self<QdrTweenManager>(this));
    t->setObject(object);
    t->setMotion(centerX, centerY, radius, angle, clockwise, durationOrSpeed, useDuration);
    return add(t);
}

qdr::Ref<qdr::LinearPath> QdrTweenManager::linearPath(const qdr::Ref<QdrObject>& object,
                                                      const std::vector<qdr::Ref<QdrPoint>>* points,
                                                      double durationOrSpeed, bool useDuration,
                                                      const qdr::TweenOptions& options) {
    qdr::Ref<qdr::LinearPath> t = qdr::make<qdr::LinearPath>(options, qdr::self<QdrTweenManager>(this));
    // setUpPath has already started the path, so add is again left at its default of not starting.
    return add(setUpPath(t, object, points, durationOrSpeed, useDuration));
}

qdr::Ref<qdr::QuadPath> QdrTweenManager::quadPath(const qdr::Ref<QdrObject>& object,
                                                  const std::vector<qdr::Ref<QdrPoint>>* points,
                                                  double durationOrSpeed, bool useDuration,
                                                  const qdr::TweenOptions& options) {
    qdr::Ref<qdr::QuadPath> t = qdr::make<qdr::QuadPath>(options, qdr::self<QdrTweenManager>(this));
    return add(setUpPath(t, object, points, durationOrSpeed, useDuration));
}

qdr::Ref<QdrTween> QdrTweenManager::remove(const qdr::Ref<QdrTween>& tween, bool destroy) {
    if (!tween) {
        return nullptr;
    }
    // The argument may refer to a slot of _tweens itself, which the move below overwrites; this
    // copy keeps the tween alive and the comparison valid.
    qdr::Ref<QdrTween> keep = tween;
    // Deactivated first, so an update loop still under way passes over it. This and the destroy
    // also happen to a tween that is not in the list.
    keep->set_active(false);
    if (destroy) {
        keep->destroy();
    }
    // Moving the last tween into the gap avoids shifting the rest but changes their order:
    // removing B from A, B, C, D leaves A, D, C. A tween listed twice keeps its second slot.
    for (std::size_t i = 0; i < _tweens.size(); ++i) {
        if (_tweens[i] == keep) {
            _tweens[i] = _tweens.back();
            _tweens.pop_back();
            break;
        }
    }
    return keep;
}

void QdrTweenManager::clear() {
    qdr::Ref<QdrTweenManager> self = qdr::self(this);
    // Tests for empty on every turn instead of counting, since remove reorders the list: A, B, C
    // go in the order A, C, B. The local Ref keeps each tween alive through its own removal.
    while (!_tweens.empty()) {
        qdr::Ref<QdrTween> first = _tweens.front();
        remove(first, true);
    }
}

void QdrTweenManager::completeAll() {
    for (std::size_t i = 0; i < _tweens.size(); ++i) {
        qdr::Ref<QdrTween> t = _tweens[i];
        // Looping and ping-pong tweens start over instead of ending, so they have no end to run
        // to.
        if (t && t->get_active() && (t->get_type() & (QdrTween::LOOPING | QdrTween::PINGPONG)) == 0) {
            // A finite step far longer than any practical duration. finish is not called here, so
            // the tween stays listed until update sees its flag.
            t->update(1.79e+308);
        }
    }
}

// Inactive tweens are visited too. An empty function throws as soon as there is a tween to call it
// with.
void QdrTweenManager::forEach(const std::function<void(QdrTween&)>& function) {
    for (std::size_t i = 0; i < _tweens.size(); ++i) {
        qdr::Ref<QdrTween> t = _tweens[i];
        if (t) {
            function(*t);
        }
    }
}
