#pragma once

#include "core/QdrClass.h"
#include "core/QdrNum.h"
#include "core/Ref.h"
#include "engine/QdrObject.h"
#include "engine/QdrSprite.h"
#include "engine/animation/QdrAnimation.h"
#include "engine/animation/QdrAnimationController.h"
#include "engine/effects/particles/QdrEmitterMode.h"
#include "engine/effects/particles/QdrParticle.h"
#include "engine/graphics/QdrGraphicAsset.h"
#include "engine/group/QdrTypedGroup.h"
#include "engine/math/QdrPoint.h"
#include "engine/math/QdrRandom.h"
#include "engine/system/QdrEngineState.h"
#include "engine/util/QdrColor.h"
#include "engine/util/QdrDestroyUtil.h"
#include "engine/util/helpers/QdrBounds.h"
#include "engine/util/helpers/QdrPointRangeBounds.h"
#include "engine/util/helpers/QdrRangeBounds.h"
#include "platform/display/BlendMode.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <type_traits>

/// A group of particles launched from a rectangle, all at once (an explosion) or one at a time at a fixed
/// interval, each with values drawn from the emitter's ranges. Every draw comes from `QdrG.random` in one
/// fixed order (see `emitParticle`), so a seeded run launches the same particles again.
///
/// The range records are public: `speed->set(1000, 3000)`, `launchAngle->set(10, 80)` and so on; a record
/// whose `active` is false is left out of the launch. Particles are the group's members, so their
/// positions are in the same world coordinates as the rectangle.
template <class T = QdrParticle> class QdrTypedEmitter : public QdrTypedGroup<T> {
    static_assert(std::is_base_of_v<QdrParticle, T>, "an emitter launches particles");

public:
    using Group = QdrTypedGroup<T>;

    QdrTypedEmitter() = default;
    void construct(double x_ = 0, double y_ = 0, std::int32_t size = 0) {
        particleClass = QdrClass::of<T>();
        velocity = qdr::make<QdrPointRangeBounds>(-100, -100, 100, 100);
        speed = qdr::make<QdrRangeBounds<double>>(0.0, 100.0);
        angularAcceleration = qdr::make<QdrRangeBounds<double>>(0.0, 0.0);
        angularDrag = qdr::make<QdrRangeBounds<double>>(0.0, 0.0);
        angularVelocity = qdr::make<QdrRangeBounds<double>>(0.0, 0.0);
        angle = qdr::make<QdrRangeBounds<double>>(0.0);
        launchAngle = qdr::make<QdrBounds<double>>(-180.0, 180.0);
        lifespan = qdr::make<QdrBounds<double>>(3.0);
        scale = qdr::make<QdrPointRangeBounds>(1, 1, 1, 1, 1, 1, 1, 1);
        alpha = qdr::make<QdrRangeBounds<double>>(1.0);
        color = qdr::make<QdrRangeBounds<QdrColor>>(QdrColor::WHITE);
        drag = qdr::make<QdrPointRangeBounds>(0, 0, 0, 0, 0, 0, 0, 0);
        acceleration = qdr::make<QdrPointRangeBounds>(0, 0, 0, 0, 0, 0, 0, 0);
        elasticity = qdr::make<QdrRangeBounds<double>>(0.0);
        _point = QdrPoint::get(0, 0);
        Group::construct(size);
        x = x_;
        y = y_;
        this->set_exists(false);
    }

    const QdrClass* get_qdrClass() const override { return QdrClass::of<QdrTypedEmitter<T>>(); }

    // What loadParticles, makeParticles and recycling create; null makes T directly.
    const QdrClass* particleClass = nullptr;
    bool emitting = false;
    double frequency = 0.1;
    std::optional<platform::BlendMode> blend;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    QdrEmitterMode launchMode = QdrEmitterMode::CIRCLE;
    bool keepScaleRatio = false;
    qdr::Ref<QdrPointRangeBounds> velocity;
    qdr::Ref<QdrRangeBounds<double>> speed;
    qdr::Ref<QdrRangeBounds<double>> angularAcceleration;
    qdr::Ref<QdrRangeBounds<double>> angularDrag;
    qdr::Ref<QdrRangeBounds<double>> angularVelocity;
    qdr::Ref<QdrRangeBounds<double>> angle;
    bool ignoreAngularVelocity = false;
    qdr::Ref<QdrBounds<double>> launchAngle;
    qdr::Ref<QdrBounds<double>> lifespan;
    qdr::Ref<QdrPointRangeBounds> scale;
    qdr::Ref<QdrRangeBounds<double>> alpha;
    qdr::Ref<QdrRangeBounds<QdrColor>> color;
    qdr::Ref<QdrPointRangeBounds> drag;
    qdr::Ref<QdrPointRangeBounds> acceleration;
    qdr::Ref<QdrRangeBounds<double>> elasticity;
    bool immovable = false;
    bool autoUpdateHitbox = false;
    std::int32_t allowCollisions = QdrObject::NONE;

    // The emission in progress (read-only views for tests and tools).
    std::int32_t get_quantity() const noexcept { return _quantity; }
    bool get_explode() const noexcept { return _explode; }
    double get_timer() const noexcept { return _timer; }
    std::int32_t get_counter() const noexcept { return _counter; }
    bool get_waitForKill() const noexcept { return _waitForKill; }

    void destroy() override {
        velocity = QdrDestroyUtil::destroy(velocity);
        scale = QdrDestroyUtil::destroy(scale);
        drag = QdrDestroyUtil::destroy(drag);
        acceleration = QdrDestroyUtil::destroy(acceleration);
        _point = QdrDestroyUtil::put(_point);
        blend.reset();
        speed = nullptr;
        angularAcceleration = nullptr;
        angularDrag = nullptr;
        angularVelocity = nullptr;
        angle = nullptr;
        launchAngle = nullptr;
        lifespan = nullptr;
        alpha = nullptr;
        color = nullptr;
        elasticity = nullptr;
        emitting = false;
        _waitForKill = false;
        Group::destroy();
    }

    void update(double elapsed) override {
        qdr::Ref<QdrTypedEmitter> self = qdr::self(this);
        if (emitting) {
            if (_explode) {
                explode();
            } else {
                emitContinuously(elapsed);
            }
        } else if (_waitForKill) {
            _timer += elapsed;
            const double longest = (lifespan && lifespan->max) ? *lifespan->max : 0;
            if (longest > 0 && _timer > longest) {
                kill();
                return;
            }
        }
        Group::update(elapsed);
    }

    void kill() override {
        emitting = false;
        _waitForKill = false;
        Group::kill();
    }

    // Fills the group with `quantity` particles showing the graphic (one random frame each with multiple
    // frames). Turned copies are baked only when the engine renders by blitting.
    virtual QdrTypedEmitter& loadParticles(const QdrGraphicAsset& graphic, std::int32_t quantity = 50,
                                           std::int32_t bakedRotationAngles = 16, bool multipleFrames = false,
                                           bool autoBuffer = false) {
        this->set_maxSize(quantity);
        std::int32_t totalFrames = 1;
        qdr::Ref<QdrSprite> sprite;
        if (multipleFrames) {
            sprite = qdr::make<QdrSprite>();
            sprite->loadGraphic(graphic, true);
            totalFrames = sprite->numFrames;
        }
        for (std::int32_t i = 0; i < quantity; ++i) {
            this->add(loadParticle(graphic, quantity, bakedRotationAngles, multipleFrames, autoBuffer,
                                   totalFrames));
        }
        // Only now: as the graphic's last user it would take the cached graphic, and a bitmap handed in
        // by the caller with it, down before the particles had their use of it.
        if (sprite) {
            sprite->destroy();
        }
        return *this;
    }

    // One particle, not added.
    virtual qdr::Ref<T> loadParticle(const QdrGraphicAsset& graphic, std::int32_t /*quantity*/,
                                     std::int32_t bakedRotationAngles, bool multipleFrames = false,
                                     bool autoBuffer = false, std::int32_t totalFrames = 1) {
        qdr::Ref<T> particle = newParticle();
        const std::int32_t frame = multipleFrames ? QdrEngineState::random()->int_(0, totalFrames - 1) : -1;
        if (QdrEngineState::renderBlit && bakedRotationAngles > 0) {
            particle->loadRotatedGraphic(graphic, bakedRotationAngles, frame, false, autoBuffer);
        } else {
            particle->loadGraphic(graphic, multipleFrames);
        }
        if (multipleFrames && particle->animation) {
            particle->animation->set_frameIndex(frame);
        }
        return particle;
    }

    // Adds `quantity` particles, each a plain rectangle of that size and colour; maxSize stays.
    virtual QdrTypedEmitter& makeParticles(std::int32_t width_ = 2, std::int32_t height_ = 2,
                                           QdrColor color_ = QdrColor::WHITE, std::int32_t quantity = 50) {
        for (std::int32_t i = 0; i < quantity; ++i) {
            qdr::Ref<T> particle = newParticle();
            particle->makeGraphic(width_, height_, color_.get_value());
            this->add(particle);
        }
        return *this;
    }

    virtual void explode() {
        std::int32_t n = _quantity;
        if (n <= 0 || n > this->length) {
            n = this->length;
        }
        for (std::int32_t i = 0; i < n; ++i) {
            emitParticle();
        }
        onFinished();
    }

    virtual void emitContinuously(double elapsed) {
        if (frequency <= 0) {
            emitParticleContinuously();
            return;
        }
        _timer += elapsed;
        while (_timer > frequency) {
            _timer -= frequency;
            emitParticleContinuously();
        }
    }

    virtual void emitParticleContinuously() {
        emitParticle();
        ++_counter;
        if (_quantity > 0 && _counter >= _quantity) {
            onFinished();
        }
    }

    virtual void onFinished() {
        emitting = false;
        _waitForKill = true;
        _quantity = 0;
    }

    // The quantity adds up until the emission finishes; 0 means every member (explosion) or no limit.
    virtual QdrTypedEmitter& start(bool explode_ = true, double frequency_ = 0.1, std::int32_t quantity = 0) {
        this->set_exists(true);
        this->set_visible(true);
        frequency = frequency_;
        _explode = explode_;
        emitting = true;
        _quantity = qdr::wrapAdd(_quantity, quantity);
        _timer = 0;
        _counter = 0;
        _waitForKill = false;
        return *this;
    }

    // Launches one particle: recycled from the group (or made), reset, and given values drawn in this
    // order: launch angle and speeds (or per-axis velocity), angular acceleration, angular velocity and
    // drag (or the spin from angle and lifespan), angle, lifespan, scale, alpha, colour, drag,
    // acceleration, elasticity, then x and y. A record that is inactive makes no draw. Null when the group
    // has nothing to give (a destroyed emitter, or a full ring slot left empty).
    virtual qdr::Ref<T> emitParticle() {
        if (!velocity || !lifespan) {
            return nullptr;
        }
        qdr::Ref<T> p = particleClass ? this->recycle(particleClass)
                                      : this->recycle(nullptr, [] { return qdr::make<T>(); });
        if (!p || !p->velocityRange) {
            return nullptr;
        }
        QdrRandom& random = *QdrEngineState::random();
        p->reset(0, 0);

        p->set_blend(blend);
        p->set_immovable(immovable);
        p->set_solid(get_solid());
        p->set_allowCollisions(allowCollisions);
        p->autoUpdateHitbox = autoUpdateHitbox;

        if (velocity->active) {
            QdrPoint& start_ = *p->velocityRange->start;
            QdrPoint& end_ = *p->velocityRange->end;
            if (launchMode == QdrEmitterMode::CIRCLE) {
                double a = 0;
                if (launchAngle->active) {
                    a = random.float_(*launchAngle->min, *launchAngle->max);
                }
                const double r = a * std::numbers::pi / 180;
                const double s0 = random.float_(*speed->start->min, *speed->start->max);
                // One scratch point serves both speeds (nothing is taken from the pool per launch).
                _point->set(std::cos(r) * s0, std::sin(r) * s0);
                p->velocity->set_x(_point->get_x());
                p->velocity->set_y(_point->get_y());
                start_.set(_point->get_x(), _point->get_y());
                const double s1 = random.float_(*speed->end->min, *speed->end->max);
                _point->set(std::cos(r) * s1, std::sin(r) * s1);
                end_.set(_point->get_x(), _point->get_y());
            } else {
                drawPoints(random, *velocity, start_, end_, false);
                p->velocity->set(start_.get_x(), start_.get_y());
            }
            // From this launch's values, as for scale and drag.
            p->velocityRange->active = !start_.equals(end_);
        } else {
            p->velocityRange->active = false;
        }

        p->angularVelocityRange->active = angularVelocity->start != angularVelocity->end;
        if (!ignoreAngularVelocity) {
            if (angularAcceleration->active) {
                p->angularAcceleration =
                    random.float_(*angularAcceleration->start->min, *angularAcceleration->start->max);
            }
            if (angularVelocity->active) {
                p->angularVelocityRange->start =
                    random.float_(*angularVelocity->start->min, *angularVelocity->start->max);
                p->angularVelocityRange->end =
                    random.float_(*angularVelocity->end->min, *angularVelocity->end->max);
                p->angularVelocity = *p->angularVelocityRange->start;
            }
            if (angularDrag->active) {
                p->angularDrag = random.float_(*angularDrag->start->min, *angularDrag->start->max);
            }
        } else if (angularVelocity->active) {
            const double to = random.float_(*angle->end->min, *angle->end->max);
            const double from = random.float_(*angle->start->min, *angle->start->max);
            const double life = random.float_(*lifespan->min, *lifespan->max);
            // A life of 0 has no spin to spread over.
            p->angularVelocity = life == 0 ? 0 : (to - from) / life;
            p->angularVelocityRange->active = false;
        }

        if (angle->active) {
            p->set_angle(random.float_(*angle->start->min, *angle->start->max));
        }
        if (lifespan->active) {
            p->lifespan = random.float_(*lifespan->min, *lifespan->max);
        }

        if (scale->active) {
            QdrPoint& start_ = *p->scaleRange->start;
            QdrPoint& end_ = *p->scaleRange->end;
            drawPoints(random, *scale, start_, end_, keepScaleRatio);
            p->scaleRange->active = !start_.equals(end_);
            p->scale->set(start_.get_x(), start_.get_y());
            if (p->autoUpdateHitbox) {
                p->updateHitbox();
            }
        } else {
            p->scaleRange->active = false;
        }

        if (alpha->active) {
            p->alphaRange->start = random.float_(*alpha->start->min, *alpha->start->max);
            p->alphaRange->end = random.float_(*alpha->end->min, *alpha->end->max);
            p->alphaRange->active = *p->alphaRange->start != *p->alphaRange->end;
            p->set_alpha(*p->alphaRange->start);
        } else {
            p->alphaRange->active = false;
        }

        if (color->active) {
            p->colorRange->start = random.color(color->start->min, color->start->max);
            p->colorRange->end = random.color(color->end->min, color->end->max);
            p->colorRange->active = *p->colorRange->start != *p->colorRange->end;
            p->set_color(p->colorRange->start->get_value());
        } else {
            p->colorRange->active = false;
        }

        launchPoint(random, *drag, *p->dragRange, *p->drag);
        launchPoint(random, *acceleration, *p->accelerationRange, *p->acceleration);

        if (elasticity->active) {
            p->elasticityRange->start = random.float_(*elasticity->start->min, *elasticity->start->max);
            p->elasticityRange->end = random.float_(*elasticity->end->min, *elasticity->end->max);
            p->elasticityRange->active = *p->elasticityRange->start != *p->elasticityRange->end;
            p->elasticity = *p->elasticityRange->start;
        } else {
            p->elasticityRange->active = false;
        }

        p->set_x(random.float_(x, x + width) - p->get_width() * 0.5);
        p->set_y(random.float_(y, y + height) - p->get_height() * 0.5);

        if (p->animation && p->animation->get_curAnim()) {
            qdr::Ref<QdrAnimation> anim = p->animation->get_curAnim();
            anim->restart();
        }
        p->onEmit();
        return p;
    }

    // Centres the rectangle on the object's midpoint (whole halves of the size). A null object is ignored.
    virtual void focusOn(QdrObject* object) {
        if (!object || !_point) {
            return;
        }
        object->getMidpoint(_point);
        x = _point->get_x() - static_cast<double>(qdr::toInt32(width) >> 1);
        y = _point->get_y() - static_cast<double>(qdr::toInt32(height) >> 1);
    }

    virtual void setPosition(double x_ = 0, double y_ = 0) {
        x = x_;
        y = y_;
    }
    virtual void setSize(double width_, double height_) {
        width = width_;
        height = height_;
    }

    virtual bool get_solid() { return (allowCollisions & QdrObject::ANY) > QdrObject::NONE; }
    virtual bool set_solid(bool solid) {
        allowCollisions = solid ? QdrObject::ANY : QdrObject::NONE;
        return solid;
    }

private:
    qdr::Ref<T> newParticle() {
        qdr::Ref<T> particle;
        if (particleClass) {
            particle = qdr::refCast<T>(particleClass->createInstance());
        }
        return particle ? particle : qdr::make<T>();
    }

    // start.x, start.y, end.x, end.y from the bounds, in that order; with `sameRatio` each y copies its x
    // without a draw.
    static void drawPoints(QdrRandom& random, const QdrPointRangeBounds& bounds, QdrPoint& start_,
                           QdrPoint& end_, bool sameRatio) {
        const QdrBounds<qdr::Ref<QdrPoint>>& s = *bounds.start;
        const QdrBounds<qdr::Ref<QdrPoint>>& e = *bounds.end;
        start_.set_x(random.float_(s.min->get_x(), s.max->get_x()));
        start_.set_y(sameRatio ? start_.get_x() : random.float_(s.min->get_y(), s.max->get_y()));
        end_.set_x(random.float_(e.min->get_x(), e.max->get_x()));
        end_.set_y(sameRatio ? end_.get_x() : random.float_(e.min->get_y(), e.max->get_y()));
    }

    // Drag and acceleration: the range drawn, switched on when its ends differ, the property at its start.
    static void launchPoint(QdrRandom& random, const QdrPointRangeBounds& bounds,
                            QdrRange<qdr::Ref<QdrPoint>>& range, QdrPoint& property) {
        if (!bounds.active) {
            range.active = false;
            return;
        }
        drawPoints(random, bounds, *range.start, *range.end, false);
        range.active = !range.start->equals(*range.end);
        property.set(range.start->get_x(), range.start->get_y());
    }

    std::int32_t _quantity = 0;
    bool _explode = true;
    double _timer = 0;
    std::int32_t _counter = 0;
    qdr::Ref<QdrPoint> _point;
    bool _waitForKill = false;
};
