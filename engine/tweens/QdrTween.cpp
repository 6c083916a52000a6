/*
 * Runs one tween's clock and life cycle, and the chain of tweens that follow it. update advances
 * the clock, turns it into scale and only flags the end in finished; finish then counts the run,
 * calls onComplete and, by type, stops, leaves the manager or starts another lap. Stopping goes
 * through onEnd, which starts the next chained tween and hands it the rest of the chain. start has
 * to come before the first update, as it sets the clock and the delay in use. The static factories
 * forward to the global manager and return null when there is none.
 */
#include "engine/tweens/QdrTween.h"

#include "core/QdrClass.h"
#include "engine/QdrSprite.h"
#include "engine/system/QdrStaticSlot.h"
#include "engine/tweens/QdrTweenManager.h"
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
#include "engine/util/QdrDestroyUtil.h"
#include "engine/util/QdrRecord.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// max(a, 0) that lets NaN through.
double positivePart(double a) {
    return (a > 0 || std::isnan(a)) ? a : 0;
}

// A factory of the global manager, or null without one.
template <class T, class... Params, class... Args>
qdr::Ref<T> onGlobalManager(qdr::Ref<T> (QdrTweenManager::*factory)(Params...), Args&&... args) {
    // The local reference keeps the manager alive for the whole factory call, even if the global
    // slot is changed meanwhile.
    qdr::Ref<QdrTweenManager> m = QdrTween::globalManager();
    return m ? ((*m).*factory)(std::forward<Args>(args)...) : nullptr;
}

// Destroyed, not only dropped: its tweens' callbacks may hold what holds the manager.
QDR_STATE_SLOT QdrStaticSlot<qdr::Ref<QdrTweenManager>> tweenGlobalManager{
    "QdrTween::globalManager", [] { return qdr::Ref<QdrTweenManager>(); },
    &QdrDestroyUtil::destroyAndClear<QdrTweenManager>};

} // namespace

// Returns the slot itself by reference, so assigning to the result replaces the global manager.
qdr::Ref<QdrTweenManager>& QdrTween::globalManager() {
    return tweenGlobalManager.value;
}

QdrTween::~QdrTween() = default;

const QdrClass* QdrTween::get_qdrClass() const {
    return QdrClass::of<QdrTween>();
}

void QdrTween::construct(const qdr::TweenOptions& options, qdr::Ref<QdrTweenManager> manager_) {
    // The counters and delays are zeroed before setDelays below, whose setters read executions and
    // the old delays.
    active = false;
    duration = 0;
    scale = 0;
    executions = 0;
    startDelay = 0;
    loopDelay = 0;
    _secondsSinceStart = 0;
    _delayToUse = 0;
    _running = false;
    _waitingForRestart = false;
    qdr::TweenOptions resolved = resolveTweenOptions(options);
    set_type(resolved.type.value_or(0));
    onStart = resolved.onStart;
    onUpdate = resolved.onUpdate;
    onComplete = resolved.onComplete;
    ease = resolved.ease;
    setDelays(resolved.startDelay, resolved.loopDelay);
    // May still end up null when there is no global manager either, which is why later uses of
    // manager test it first.
    manager = manager_ ? std::move(manager_) : globalManager();
}

// Works on its own copy, so the caller's options keep an absent type. Only a missing type is
// filled in; set_type deals with a type of 0.
qdr::TweenOptions QdrTween::resolveTweenOptions(qdr::TweenOptions options) {
    if (!options.type) {
        options.type = ONESHOT;
    }
    return options;
}

// Drops the callbacks and references that could form ownership cycles with the manager or other
// tweens. The chain is released without being started or cancelled.
void QdrTween::destroy() {
    onStart = nullptr;
    onUpdate = nullptr;
    onComplete = nullptr;
    ease = nullptr;
    manager = nullptr;
    _chainedTweens.reset();
    _nextTweenInChain = nullptr;
}

QdrTween& QdrTween::then(const qdr::Ref<QdrTween>& tween) {
    return addChainedTween(tween);
}

// Adds a pause to the chain as a number tween from 0 to 0 that lasts delay. It is created on the
// global manager even if this tween has another one, and without a global manager no pause is
// added.
QdrTween& QdrTween::wait(double delay) {
    qdr::Ref<QdrTweenManager> global = globalManager();
    if (global) {
        addChainedTween(global->num(0, 0, delay));
    }
    return *this;
}

QdrTween& QdrTween::addChainedTween(const qdr::Ref<QdrTween>& tween) {
    if (!tween) {
        return *this;
    }
    // A tween made by a factory may already be running, so it is stopped and taken out of its
    // manager; otherwise it would play at once instead of waiting for its turn. doNextTween starts
    // it again later.
    tween->setVarsOnEnd();
    if (qdr::Ref<QdrTweenManager> own = tween->manager) {
        own->remove(tween, false);
    }
    if (!_chainedTweens) {
        _chainedTweens.emplace();
    }
    _chainedTweens->push_back(tween);
    return *this;
}

void QdrTween::update(double elapsed) {
    _secondsSinceStart += elapsed;
    // The first run waits for startDelay, later ones for loopDelay, because finish has raised
    // executions by then.
    const double delay = executions > 0 ? loopDelay : startDelay;
    if (_secondsSinceStart < delay) {
        return;
    }
    // Linear progress after the delay: startDelay 1, duration 2 and a clock of 2 give (2 - 1) / 2
    // = 0.5. It can exceed 1 on the last step, and the ease sees that value before the end check
    // below replaces it.
    scale = positivePart(_secondsSinceStart - delay) / duration;
    if (ease) {
        scale = ease(scale);
    }
    if (backward) {
        // The flip follows the ease, so a backward tween retraces the same curve from its end.
        scale = 1 - scale;
    }
    // Strictly greater, so a step that lands exactly on the delay does not call onStart yet. One
    // long step can both start and finish the tween.
    if (_secondsSinceStart > delay && !_running) {
        _running = true;
        if (onStart) {
            // A copy is called because the callback may destroy the tween or replace onStart,
            // which would destroy the function object while it runs.
            Callback cb = onStart;
            cb(*this);
        }
    }
    if (_secondsSinceStart >= delay + duration) {
        // Set outright so the end value is exact whatever the overshoot or the ease returned.
        // onUpdate is not called here on this final step.
        scale = backward ? 0 : 1;
        finished = true;
        return;
    }
    if (onUpdate) {
        Callback cb = onUpdate;
        cb(*this);
    }
}

QdrTween& QdrTween::start() {
    // Needed for the first run too: construct calls setDelays while duration is 0, and the 0 / 0
    // in get_percent leaves NaN in the clock.
    _secondsSinceStart = 0;
    // Cleared before set_active, which calls restart while this flag is set and would recurse
    // through start without end.
    _waitingForRestart = false;
    _delayToUse = executions > 0 ? loopDelay : startDelay;
    // A tween without duration never becomes active here; it also avoids the division by zero in
    // update.
    if (duration == 0) {
        set_active(false);
        return *this;
    }
    set_active(true);
    _running = false;
    finished = false;
    return *this;
}

// Ends the tween without calling onComplete, but onEnd still starts the next chained tween. Use
// cancelChain to stop the followers as well.
void QdrTween::cancel() {
    // Holds the tween until return, since removal from the manager may drop the last other
    // reference.
    qdr::Ref<QdrTween> self = qdr::self(this);
    onEnd();
    if (qdr::Ref<QdrTweenManager> m = manager) {
        m->remove(self);
    }
}

void QdrTween::cancelChain() {
    qdr::Ref<QdrTween> self = qdr::self(this);
    // Dropped before the walk, so a chain that leads back here ends instead of recursing for ever.
    if (qdr::Ref<QdrTween> next = std::exchange(_nextTweenInChain, nullptr)) {
        next->cancelChain();
    }
    // Emptied before cancel, whose onEnd would otherwise start the next tween of the chain.
    _chainedTweens.reset();
    cancel();
}

void QdrTween::finish() {
    qdr::Ref<QdrTween> self = qdr::self(this);
    // Raised before onComplete, so the callback already sees this run counted and a start from
    // inside it uses loopDelay.
    executions += 1;
    if (onComplete) {
        Callback cb = onComplete;
        cb(*this);
    }
    // The direction bit is masked off so that a backward tween is handled like its forward type.
    const std::int32_t t = type & ~BACKWARD;
    if (t == PERSIST || t == ONESHOT) {
        onEnd();
        // Parks the clock at the nominal end without overshoot: startDelay 1 and duration 2 leave
        // it at 3.
        _secondsSinceStart = duration + startDelay;
        if (t == ONESHOT) {
            if (qdr::Ref<QdrTweenManager> m = manager) {
                m->remove(self);
            }
        }
    } else if (t == LOOPING || t == PINGPONG) {
        // Folds the overshoot into the new lap: duration 2, delay 1 and a clock of 3.5 give
        // fmod(2.5, 2) + 1 = 1.5, hence a scale of 0.25. The scale keeps this value, while restart
        // sets an active tween's clock to 0.
        _secondsSinceStart = std::fmod(_secondsSinceStart - _delayToUse, duration) + _delayToUse;
        scale = positivePart(_secondsSinceStart - _delayToUse) / duration;
        if (ease && scale > 0 && scale < 1) {
            scale = ease(scale);
        }
        if (t == PINGPONG) {
            // Only the flag turns round on each lap; type keeps its value.
            backward = !backward;
            if (backward) {
                scale = 1 - scale;
            }
        }
        restart();
    }
}

// The tween is stopped before the chain moves on, so a chain that leads back to this tween finds
// it inactive and can start it again.
void QdrTween::onEnd() {
    setVarsOnEnd();
    processTweenChain();
}

void QdrTween::setVarsOnEnd() {
    set_active(false);
    _running = false;
    finished = true;
}

// Takes the first tween off the list, starts it and passes the remainder along: a chain of B, C, D
// started here leaves B holding C, D. The own list is cleared only afterwards, because doNextTween
// still reads it.
void QdrTween::processTweenChain() {
    if (!_chainedTweens || _chainedTweens->empty()) {
        return;
    }
    qdr::Ref<QdrTween> next = _chainedTweens->front();
    _chainedTweens->erase(_chainedTweens->begin());
    // Remembered so that cancelChain can follow the chain to tweens that have already been
    // started.
    _nextTweenInChain = next;
    doNextTween(next);
    _chainedTweens.reset();
}

void QdrTween::doNextTween(const qdr::Ref<QdrTween>& tween) {
    if (!tween) {
        return;
    }
    // An active tween is neither restarted nor added a second time, but it still inherits the rest
    // of the chain.
    if (!tween->active) {
        tween->start();
        if (qdr::Ref<QdrTweenManager> m = manager) {
            m->add(tween);
        }
    }
    tween->setChain(_chainedTweens);
}

// Appends the inherited tweens after the tween's own: a tween holding X that receives C, D plays
// X, C, D.
void QdrTween::setChain(const std::optional<std::vector<qdr::Ref<QdrTween>>>& chain) {
    if (!chain) {
        return;
    }
    if (!_chainedTweens) {
        _chainedTweens = chain;
        return;
    }
    // Joined in a copy because chain may be this tween's own list, and inserting a vector's own
    // range into itself is undefined.
    std::vector<qdr::Ref<QdrTween>> joined = *_chainedTweens;
    joined.insert(joined.end(), chain->begin(), chain->end());
    _chainedTweens = std::move(joined);
}

void QdrTween::restart() {
    if (active) {
        start();
    } else {
        // A paused tween only notes the request; the next set_active(true) carries it out.
        _waitingForRestart = true;
    }
}

QdrTween& QdrTween::setDelays(std::optional<double> startDelay_, std::optional<double> loopDelay_) {
    set_startDelay(startDelay_.value_or(0));
    set_loopDelay(loopDelay_.value_or(0));
    return *this;
}

// A negative delay counts by its size. Once a run has finished, the new value is only stored, and
// the clock is left to loopDelay.
double QdrTween::set_startDelay(double value) {
    const double d = std::abs(value);
    if (executions == 0) {
        // Has to come before the assignments below, since get_percent uses the old _delayToUse and
        // the sum needs the old startDelay.
        _secondsSinceStart = duration * get_percent() + positivePart(d - startDelay);
        _delayToUse = d;
    }
    startDelay = d;
    return d;
}

// The counterpart of set_startDelay: it moves the clock only after at least one finished run. No
// value means 0.
double QdrTween::set_loopDelay(std::optional<double> value) {
    const double d = std::abs(value.value_or(0));
    if (executions > 0) {
        _secondsSinceStart = duration * get_percent() + positivePart(d - loopDelay);
        _delayToUse = d;
    }
    loopDelay = d;
    return d;
}

// Progress of the clock before easing and regardless of direction. It is 0 during the delay when
// duration is positive, and can pass 1 on overshoot.
double QdrTween::get_percent() {
    return positivePart(_secondsSinceStart - _delayToUse) / duration;
}

// Returns the new clock time and not the percentage: duration 2, delay 1 and value 0.5 give 2.
// scale follows at the next update that gets past the delay.
double QdrTween::set_percent(double value) {
    _secondsSinceStart = duration * value + _delayToUse;
    return _secondsSinceStart;
}

// Fills in incomplete types: 0 becomes ONESHOT, and BACKWARD alone, which names no behaviour at
// the end, becomes a backward PERSIST.
std::int32_t QdrTween::set_type(std::int32_t value) {
    if (value == 0) {
        value = ONESHOT;
    } else if (value == BACKWARD) {
        value = PERSIST + BACKWARD;
    }
    backward = (value & BACKWARD) > 0;
    type = value;
    return value;
}

bool QdrTween::set_active(bool value) {
    // Stored before the restart check, because restart reads active to choose between starting now
    // and waiting on.
    active = value;
    if (_waitingForRestart) {
        restart();
    }
    return value;
}

qdr::Ref<qdr::VarTween> QdrTween::tween(const qdr::Ref<QdrRefCounted>& object, const Value& values,
                                        double duration_, const qdr::TweenOptions& options) {
    return onGlobalManager(&QdrTweenManager::tween, object, values, duration_, options);
}

qdr::Ref<qdr::VarTween> QdrTween::tween(const qdr::Ref<QdrRefCounted>& object,
                                        const qdr::Ref<QdrRecord>& values, double duration_,
                                        const qdr::TweenOptions& options) {
    // Wrapping the record in a Value selects the other overload, so both share one route to the
    // manager.
    return tween(object, Value(qdr::Ref<QdrRefCounted>(values)), duration_, options);
}

qdr::Ref<qdr::NumTween> QdrTween::num(double fromValue, double toValue, double duration_,
                                      const qdr::TweenOptions& options,
                                      std::function<void(double)> tweenFunction) {
    return onGlobalManager(&QdrTweenManager::num, fromValue, toValue, duration_, options,
                           std::move(tweenFunction));
}

qdr::Ref<qdr::AngleTween> QdrTween::angle(const qdr::Ref<QdrSprite>& sprite, double fromAngle, double toAngle,
                                          double duration_, const qdr::TweenOptions& options) {
    return onGlobalManager(&QdrTweenManager::angle, sprite, fromAngle, toAngle, duration_, options);
}

qdr::Ref<qdr::ColorTween> QdrTween::color(const qdr::Ref<QdrSprite>& sprite, double duration_,
                                          QdrColor fromColor, QdrColor toColor,
                                          const qdr::TweenOptions& options) {
    return onGlobalManager(&QdrTweenManager::color, sprite, duration_, fromColor, toColor, options);
}

qdr::Ref<qdr::LinearMotion> QdrTween::linearMotion(const qdr::Ref<QdrObject>& object, double fromX,
                                                   double fromY, double toX, double toY,
                                                   double durationOrSpeed, bool useDuration,
                                                   const qdr::TweenOptions& options) {
    return onGlobalManager(&QdrTweenManager::linearMotion, object, fromX, fromY, toX, toY, durationOrSpeed,
                           useDuration, options);
}

qdr::Ref<qdr::QuadMotion> QdrTween::quadMotion(const qdr::Ref<QdrObject>& object, double fromX, double fromY,
                                               double controlX, double controlY, double toX, double toY,
                                               double durationOrSpeed, bool useDuration,
                                               const qdr::TweenOptions& options) {
    return onGlobalManager(&QdrTweenManager::quadMotion, object, fromX, fromY, controlX, controlY, toX, toY,
                           durationOrSpeed, useDuration, options);
}

qdr::Ref<qdr::CubicMotion> QdrTween::cubicMotion(const qdr::Ref<QdrObject>& object, double fromX,
                                                 double fromY, double aX, double aY, double bX, double bY,
                                                 double toX, double toY, double duration_,
                                                 const qdr::TweenOptions& options) {
    return onGlobalManager(&QdrTweenManager::cubicMotion, object, fromX, fromY, aX, aY, bX, bY, toX, toY,
                           duration_, options);
}

qdr::Ref<qdr::CircularMotion> QdrTween::circularMotion(const qdr::Ref<QdrObject>& object, double centerX,
                                                       double centerY, double radius, double angle_,
                                                       bool clockwise, double durationOrSpeed,
                                                       bool useDuration, const qdr::TweenOptions& options) {
    return onGlobalManager(&QdrTweenManager::circularMotion, object, centerX, centerY, radius, angle_,
                           clockwise, durationOrSpeed, useDuration, options);
}

// points goes on to the manager as the same pointer, null included; nothing is copied or owned
// here.
qdr::Ref<qdr::LinearPath> QdrTween::linearPath(const qdr::Ref<QdrObject>& object,
                                               const std::vector<qdr::Ref<QdrPoint>>* points,
                                               double durationOrSpeed, bool useDuration,
                                               const qdr::TweenOptions& options) {
    return onGlobalManager(&QdrTweenManager::linearPath, object, points, durationOrSpeed, useDuration,
                           options);
}

qdr::Ref<qdr::QuadPath> QdrTween::quadPath(const qdr::Ref<QdrObject>& object,
                                           const std::vector<qdr::Ref<QdrPoint>>* points,
                                           double durationOrSpeed, bool useDuration,
                                           const qdr::TweenOptions& options) {
    return onGlobalManager(&QdrTweenManager::quadPath, object, points, durationOrSpeed, useDuration, options);
}
