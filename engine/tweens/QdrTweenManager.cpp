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
Ref<Path> setUpPath(const Ref<Path>& path, const Ref<QdrObject>& object,
                    const std::vector<Ref<QdrPoint>>* points, double durationOrSpeed, bool useDuration) {
    if (points) {
        for (const Ref<QdrPoint>& p : *points) {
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

void QdrTweenManager::construct() {
    _tweens.clear();
    QdrBasic::construct();
    set_visible(false);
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
        QdrG::signals->stateSwitched->remove(QdrListener<>::bind(this, &QdrTweenManager::clear));
    }
    _listening = false;
    // The tweens hold this manager; dropping them breaks the cycle.
    clear();
}

void QdrTweenManager::update(double elapsed) {
    Ref<QdrTweenManager> self = qdr::self(this);
    std::deque<Ref<QdrTween>> finished;
    for (std::size_t i = 0; i < _tweens.size(); ++i) {
        Ref<QdrTween> t = _tweens[i];
        if (t && t->get_active()) {
            t->update(elapsed);
            if (t->finished) {
                finished.push_back(std::move(t));
            }
        }
    }
    while (!finished.empty()) {
        Ref<QdrTween> t = std::move(finished.front());
        finished.pop_front();
        t->finish();
    }
}

void QdrTweenManager::addTween(const Ref<QdrTween>& tween, bool start) {
    if (!tween) {
        return;
    }
    _tweens.push_back(tween);
    if (start) {
        tween->start();
    }
}

Ref<VarTween> QdrTweenManager::tween(const Ref<QdrRefCounted>& object, const Value& values, double duration,
                                     const TweenOptions& options) {
    Ref<VarTween> t = qdr::make<VarTween>(options, qdr::self<QdrTweenManager>(this));
    t->tween(object, values, duration);
    return add(t);
}

Ref<NumTween> QdrTweenManager::num(double fromValue, double toValue, double duration,
                                   const TweenOptions& options, std::function<void(double)> tweenFunction) {
    Ref<NumTween> t = qdr::make<NumTween>(options, qdr::self<QdrTweenManager>(this));
    t->tween(fromValue, toValue, duration, std::move(tweenFunction));
    return add(t);
}

Ref<AngleTween> QdrTweenManager::angle(const Ref<QdrSprite>& sprite, double fromAngle, double toAngle,
                                       double duration, const TweenOptions& options) {
    Ref<AngleTween> t = qdr::make<AngleTween>(options, qdr::self<QdrTweenManager>(this));
    t->tween(fromAngle, toAngle, duration, sprite);
    return add(t);
}

Ref<ColorTween> QdrTweenManager::color(const Ref<QdrSprite>& sprite, double duration, QdrColor fromColor,
                                       QdrColor toColor, const TweenOptions& options) {
    Ref<ColorTween> t = qdr::make<ColorTween>(options, qdr::self<QdrTweenManager>(this));
    t->tween(duration, fromColor, toColor, sprite);
    return add(t);
}

Ref<LinearMotion> QdrTweenManager::linearMotion(const Ref<QdrObject>& object, double fromX, double fromY,
                                                double toX, double toY, double durationOrSpeed,
                                                bool useDuration, const TweenOptions& options) {
    Ref<LinearMotion> t = qdr::make<LinearMotion>(options, qdr::self<QdrTweenManager>(this));
    t->setObject(object);
    t->setMotion(fromX, fromY, toX, toY, durationOrSpeed, useDuration);
    return add(t);
}

Ref<QuadMotion> QdrTweenManager::quadMotion(const Ref<QdrObject>& object, double fromX, double fromY,
                                            double controlX, double controlY, double toX, double toY,
                                            double durationOrSpeed, bool useDuration,
                                            const TweenOptions& options) {
    Ref<QuadMotion> t = qdr::make<QuadMotion>(options, qdr::self<QdrTweenManager>(this));
    t->setObject(object);
    t->setMotion(fromX, fromY, controlX, controlY, toX, toY, durationOrSpeed, useDuration);
    return add(t);
}

Ref<CubicMotion> QdrTweenManager::cubicMotion(const Ref<QdrObject>& object, double fromX, double fromY,
                                              double aX, double aY, double bX, double bY, double toX,
                                              double toY, double duration, const TweenOptions& options) {
    Ref<CubicMotion> t = qdr::make<CubicMotion>(options, qdr::self<QdrTweenManager>(this));
    t->setObject(object);
    t->setMotion(fromX, fromY, aX, aY, bX, bY, toX, toY, duration);
    return add(t);
}

Ref<CircularMotion> QdrTweenManager::circularMotion(const Ref<QdrObject>& object, double centerX,
                                                    double centerY, double radius, double angle,
                                                    bool clockwise, double durationOrSpeed, bool useDuration,
                                                    const TweenOptions& options) {
    Ref<CircularMotion> t = qdr::make<CircularMotion>(options, qdr::self<QdrTweenManager>(this));
    t->setObject(object);
    t->setMotion(centerX, centerY, radius, angle, clockwise, durationOrSpeed, useDuration);
    return add(t);
}

Ref<LinearPath> QdrTweenManager::linearPath(const Ref<QdrObject>& object,
                                            const std::vector<Ref<QdrPoint>>* points, double durationOrSpeed,
                                            bool useDuration, const TweenOptions& options) {
    Ref<LinearPath> t = qdr::make<LinearPath>(options, qdr::self<QdrTweenManager>(this));
    return add(setUpPath(t, object, points, durationOrSpeed, useDuration));
}

Ref<QuadPath> QdrTweenManager::quadPath(const Ref<QdrObject>& object,
                                        const std::vector<Ref<QdrPoint>>* points, double durationOrSpeed,
                                        bool useDuration, const TweenOptions& options) {
    Ref<QuadPath> t = qdr::make<QuadPath>(options, qdr::self<QdrTweenManager>(this));
    return add(setUpPath(t, object, points, durationOrSpeed, useDuration));
}

Ref<QdrTween> QdrTweenManager::remove(const Ref<QdrTween>& tween, bool destroy) {
    if (!tween) {
        return nullptr;
    }
    Ref<QdrTween> keep = tween;
    keep->set_active(false);
    if (destroy) {
        keep->destroy();
    }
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
    Ref<QdrTweenManager> self = qdr::self(this);
    while (!_tweens.empty()) {
        Ref<QdrTween> first = _tweens.front();
        remove(first, true);
    }
}

void QdrTweenManager::completeAll() {
    for (std::size_t i = 0; i < _tweens.size(); ++i) {
        Ref<QdrTween> t = _tweens[i];
        if (t && t->get_active() && (t->get_type() & (QdrTween::LOOPING | QdrTween::PINGPONG)) == 0) {
            t->update(1.79e+308);
        }
    }
}

void QdrTweenManager::forEach(const std::function<void(QdrTween&)>& function) {
    for (std::size_t i = 0; i < _tweens.size(); ++i) {
        Ref<QdrTween> t = _tweens[i];
        if (t) {
            function(*t);
        }
    }
}
