/*
 * Moves values from a start to an end over time, with the timing in one base class and the writing
 * of targets in its subclasses. A subclass's own tween or setMotion call stores the run's values
 * and starts it; from then on QdrTweenManager::update advances the tween while it is active and
 * calls finish once its finished flag is set. Subclass updates run the base update first, because
 * that is what brings scale up to date for them to read. The manager lists the tween and the tween
 * holds the manager, so the two keep each other alive until the tween leaves the list.
 */
#pragma once

#include "core/QdrClass.h"
#include "core/QdrRefCounted.h"
#include "core/Ref.h"
#include "engine/tweens/QdrTweenManager.h"
#include "engine/tweens/TweenOptions.h"
#include "engine/util/IQdrDestroyable.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Incomplete types are enough for these declarations, even for QdrColor: a parameter taken by
// value needs its full type only where the function is defined or called.
class QdrColor;
class QdrObject;
class QdrPoint;
class QdrRecord;
class QdrSprite;
namespace qdr {
// The tween classes derive from QdrTween, so their headers can only be included once it is
// complete, at the bottom.
class AngleTween;
class CircularMotion;
class ColorTween;
class CubicMotion;
class LinearMotion;
class LinearPath;
class NumTween;
class QuadMotion;
class QuadPath;
class VarTween;
} // namespace qdr

/// The base of every tween: the time of one run turned into an eased progress `scale`, the start, update
/// and completion callbacks, repetition by type and chains of tweens behind it. Subclasses apply `scale` to
/// their targets after the base update. The manager holds running tweens; `destroy` only drops what the
/// tween holds, so a tween may still be called into (and finished) after it.
class QdrTween : public QdrRefCounted, public IQdrDestroyable {
public:
    using Callback = qdr::TweenOptions::Callback;
    using Ease = qdr::TweenOptions::Ease;
    using Value = QdrClass::Value;

    // Each type is its own bit, so types can be combined and tested with a mask. LOOPING |
    // BACKWARD is 18, and QdrTweenManager::completeAll skips it because 18 & 6 is not 0; ONESHOT |
    // BACKWARD is 24, and 24 & 6 is 0, so that one is run to its end.
    static constexpr std::int32_t PERSIST = 1;
    static constexpr std::int32_t LOOPING = 2;
    static constexpr std::int32_t PINGPONG = 4;
    static constexpr std::int32_t ONESHOT = 8;
    static constexpr std::int32_t BACKWARD = 16;

    QdrTween() = default;
    ~QdrTween() override;
    // Second step of construction: the constructor leaves the defaults below, and this takes the
    // options and the manager. Subclasses forward to it from their own construct, as AngleTween
    // does.
    void construct(const qdr::TweenOptions& options = {}, qdr::Ref<QdrTweenManager> manager_ = nullptr);

    const QdrClass* get_qdrClass() const override;

    // Returns the stored Ref by reference, so assigning through it replaces the manager that the
    // entry points use.
    static qdr::Ref<QdrTweenManager>& globalManager();

    // Entry points on the global manager; each returns the new tween, started and added.
    static qdr::Ref<qdr::VarTween> tween(const qdr::Ref<QdrRefCounted>& object, const Value& values,
                                         double duration_ = 1, const qdr::TweenOptions& options = {});
    static qdr::Ref<qdr::VarTween> tween(const qdr::Ref<QdrRefCounted>& object,
                                         const qdr::Ref<QdrRecord>& values, double duration_ = 1,
                                         const qdr::TweenOptions& options = {});
    static qdr::Ref<qdr::NumTween> num(double fromValue, double toValue, double duration_ = 1,
                                       const qdr::TweenOptions& options = {},
                                       std::function<void(double)> tweenFunction = nullptr);
    static qdr::Ref<qdr::AngleTween> angle(const qdr::Ref<QdrSprite>& sprite, double fromAngle,
                                           double toAngle, double duration_ = 1,
                                           const qdr::TweenOptions& options = {});
    static qdr::Ref<qdr::ColorTween> color(const qdr::Ref<QdrSprite>& sprite, double duration_,
                                           QdrColor fromColor, QdrColor toColor,
                                           const qdr::TweenOptions& options = {});
    static qdr::Ref<qdr::LinearMotion> linearMotion(const qdr::Ref<QdrObject>& object, double fromX,
                                                    double fromY, double toX, double toY,
                                                    double durationOrSpeed = 1, bool useDuration = true,
                                                    const qdr::TweenOptions& options = {});
    static qdr::Ref<qdr::QuadMotion> quadMotion(const qdr::Ref<QdrObject>& object, double fromX, double fromY,
                                                double controlX, double controlY, double toX, double toY,
                                                double durationOrSpeed = 1, bool useDuration = true,
                                                const qdr::TweenOptions& options = {});
    // Takes a plain duration only; there is no useDuration choice as in the other motions.
    static qdr::Ref<qdr::CubicMotion> cubicMotion(const qdr::Ref<QdrObject>& object, double fromX,
                                                  double fromY, double aX, double aY, double bX, double bY,
                                                  double toX, double toY, double duration_ = 1,
                                                  const qdr::TweenOptions& options = {});
    static qdr::Ref<qdr::CircularMotion> circularMotion(const qdr::Ref<QdrObject>& object, double centerX,
                                                        double centerY, double radius, double angle,
                                                        bool clockwise, double durationOrSpeed = 1,
                                                        bool useDuration = true,
                                                        const qdr::TweenOptions& options = {});
    // The points come by pointer, so null is accepted and adds no point to the path.
    static qdr::Ref<qdr::LinearPath> linearPath(const qdr::Ref<QdrObject>& object,
                                                const std::vector<qdr::Ref<QdrPoint>>* points,
                                                double durationOrSpeed = 1, bool useDuration = true,
                                                const qdr::TweenOptions& options = {});
    static qdr::Ref<qdr::QuadPath> quadPath(const qdr::Ref<QdrObject>& object,
                                            const std::vector<qdr::Ref<QdrPoint>>* points,
                                            double durationOrSpeed = 1, bool useDuration = true,
                                            const qdr::TweenOptions& options = {});

    qdr::Ref<QdrTweenManager> manager;
    // Subclasses write this directly in their tween call, before start.
    double duration = 0;
    // Its result is not bound to 0..1. An ease that overshoots pushes scale past the end value,
    // which is why ColorTween holds its channels in range.
    Ease ease;
    Callback onStart;
    Callback onUpdate;
    Callback onComplete;
    // Polled by the manager straight after update; a set flag queues the tween for finish in the
    // same step.
    bool finished = false;
    // 0 gives the start value and 1 the end value: AngleTween computes _start + _range * scale, so
    // a run from 90 to 180 at 0.5 reads 135.
    double scale = 0;
    bool backward = false;
    std::int32_t executions = 0;

    // An inactive tween may still be listed, but the manager's update and completeAll pass over
    // it.
    bool get_active() const noexcept { return active; }
    std::int32_t get_type() const noexcept { return type; }
    double get_startDelay() const noexcept { return startDelay; }
    double get_loopDelay() const noexcept { return loopDelay; }
    double get_secondsSinceStart() const noexcept { return _secondsSinceStart; }
    bool get_running() const noexcept { return _running; }
    const qdr::Ref<QdrTween>& get_nextTweenInChain() const noexcept { return _nextTweenInChain; }
    std::size_t get_chainLength() const noexcept { return _chainedTweens ? _chainedTweens->size() : 0; }

    // Takes the options by value and returns them, so settings can be filled in without touching
    // the caller's copy.
    virtual qdr::TweenOptions resolveTweenOptions(qdr::TweenOptions options);
    // An override calls the base and then drops its own targets. Since update can still run
    // afterwards, those targets must be tested for null before use.
    void destroy() override;
    // Returns the tween for call chaining, but as a QdrTween, so subclass methods are out of reach
    // after it.
    virtual QdrTween& then(const qdr::Ref<QdrTween>& tween);
    virtual QdrTween& wait(double delay);
    virtual QdrTween& addChainedTween(const qdr::Ref<QdrTween>& tween);
    // Callbacks run from here may drop the last outside Ref to the tween, so overrides hold one to
    // themselves before calling the base.
    virtual void update(double elapsed);
    virtual QdrTween& start();
    virtual void cancel();
    virtual void cancelChain();
    // The manager calls this after all updates of the step, not from within update.
    virtual void finish();
    virtual void onEnd();
    virtual void setVarsOnEnd();
    virtual void processTweenChain();
    virtual void doNextTween(const qdr::Ref<QdrTween>& tween);
    virtual void setChain(const std::optional<std::vector<qdr::Ref<QdrTween>>>& chain);
    virtual void restart();
    // An empty optional tells a delay that was left out from an explicit 0.
    virtual QdrTween& setDelays(std::optional<double> startDelay_ = std::nullopt,
                                std::optional<double> loopDelay_ = std::nullopt);
    virtual double set_startDelay(double value);
    virtual double set_loopDelay(std::optional<double> value = std::nullopt);
    virtual double get_percent();
    virtual double set_percent(double value);
    virtual std::int32_t set_type(std::int32_t value);
    virtual bool set_active(bool value);

protected:
    bool active = false;
    std::int32_t type = 0;
    double startDelay = 0;
    double loopDelay = 0;
    double _secondsSinceStart = 0;
    double _delayToUse = 0;
    bool _running = false;
    bool _waitingForRestart = false;
    // No list and an empty list are different states here, though get_chainLength reports 0 for
    // both.
    std::optional<std::vector<qdr::Ref<QdrTween>>> _chainedTweens;
    qdr::Ref<QdrTween> _nextTweenInChain;
};

// What the entry points return, complete for their callers: a result a caller drops destroys its Ref. The
// motions and paths come with their base (engine/tweens/motion/Motion.h).
#include "engine/tweens/misc/AngleTween.h"
#include "engine/tweens/misc/ColorTween.h"
#include "engine/tweens/misc/NumTween.h"
#include "engine/tweens/misc/VarTween.h"
#include "engine/tweens/motion/Motion.h"
