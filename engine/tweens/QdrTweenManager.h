#pragma once

#include "core/QdrClass.h"
#include "core/Ref.h"
#include "engine/QdrBasic.h"
#include "engine/tweens/TweenOptions.h"

#include <functional>
#include <vector>

class QdrColor;
class QdrObject;
class QdrPoint;
class QdrSprite;
class QdrTween;
namespace qdr {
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

/// The plugin that owns the live tweens: each step it advances every active tween, then finishes those
/// that reached their end, in the order they finished. It builds tweens through its factories and drops
/// them all, without callbacks, on every state switch.
class QdrTweenManager : public QdrBasic {
public:
    using Value = QdrClass::Value;

    QdrTweenManager() = default;
    void construct();

    const QdrClass* get_qdrClass() const override;

    // Also drops the tweens still listed (the manager only goes at the end of the program).
    void destroy() override;
    void update(double elapsed) override;

    // Appends the tween (no check for one listed already); starts it when asked. Null does nothing.
    template <class T> qdr::Ref<T> add(const qdr::Ref<T>& tween, bool start = false) {
        addTween(tween, start);
        return tween;
    }
    virtual qdr::Ref<qdr::VarTween> tween(const qdr::Ref<QdrRefCounted>& object, const Value& values,
                                          double duration = 1, const qdr::TweenOptions& options = {});
    virtual qdr::Ref<qdr::NumTween> num(double fromValue, double toValue, double duration = 1,
                                        const qdr::TweenOptions& options = {},
                                        std::function<void(double)> tweenFunction = nullptr);
    virtual qdr::Ref<qdr::AngleTween> angle(const qdr::Ref<QdrSprite>& sprite, double fromAngle,
                                            double toAngle, double duration = 1,
                                            const qdr::TweenOptions& options = {});
    virtual qdr::Ref<qdr::ColorTween> color(const qdr::Ref<QdrSprite>& sprite, double duration,
                                            QdrColor fromColor, QdrColor toColor,
                                            const qdr::TweenOptions& options = {});
    virtual qdr::Ref<qdr::LinearMotion> linearMotion(const qdr::Ref<QdrObject>& object, double fromX,
                                                     double fromY, double toX, double toY,
                                                     double durationOrSpeed = 1, bool useDuration = true,
                                                     const qdr::TweenOptions& options = {});
    virtual qdr::Ref<qdr::QuadMotion> quadMotion(const qdr::Ref<QdrObject>& object, double fromX,
                                                 double fromY, double controlX, double controlY, double toX,
                                                 double toY, double durationOrSpeed = 1,
                                                 bool useDuration = true,
                                                 const qdr::TweenOptions& options = {});
    virtual qdr::Ref<qdr::CubicMotion> cubicMotion(const qdr::Ref<QdrObject>& object, double fromX,
                                                   double fromY, double aX, double aY, double bX, double bY,
                                                   double toX, double toY, double duration = 1,
                                                   const qdr::TweenOptions& options = {});
    virtual qdr::Ref<qdr::CircularMotion> circularMotion(const qdr::Ref<QdrObject>& object, double centerX,
                                                         double centerY, double radius, double angle,
                                                         bool clockwise, double durationOrSpeed = 1,
                                                         bool useDuration = true,
                                                         const qdr::TweenOptions& options = {});
    // The caller's points are copied.
    virtual qdr::Ref<qdr::LinearPath> linearPath(const qdr::Ref<QdrObject>& object,
                                                 const std::vector<qdr::Ref<QdrPoint>>* points,
                                                 double durationOrSpeed = 1, bool useDuration = true,
                                                 const qdr::TweenOptions& options = {});
    virtual qdr::Ref<qdr::QuadPath> quadPath(const qdr::Ref<QdrObject>& object,
                                             const std::vector<qdr::Ref<QdrPoint>>* points,
                                             double durationOrSpeed = 1, bool useDuration = true,
                                             const qdr::TweenOptions& options = {});
    // Deactivates (and by default destroys) the tween and moves the last tween into its first slot.
    virtual qdr::Ref<QdrTween> remove(const qdr::Ref<QdrTween>& tween, bool destroy = true);
    // Removes and destroys every tween, first slot each time, without callbacks.
    virtual void clear();
    // Runs every active tween that does not loop to its end; they finish at the next update.
    virtual void completeAll();
    virtual void forEach(const std::function<void(QdrTween&)>& function);

    const std::vector<qdr::Ref<QdrTween>>& get_tweens() const noexcept { return _tweens; }

protected:
    virtual void addTween(const qdr::Ref<QdrTween>& tween, bool start);

private:
    std::vector<qdr::Ref<QdrTween>> _tweens;
    bool _listening = false;
};
