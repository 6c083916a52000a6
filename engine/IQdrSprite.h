/*
 * Adds placement and motion to the basic interface: scalars go in through setters, points come out
 * as counted references.
 */
#pragma once

#include "core/Ref.h"
#include "engine/IQdrBasic.h"

#include <cstdint>

// Enough to declare the getters; callers need the full class, because dropping a Ref casts to
// QdrRefCounted.
class QdrPoint;

/// What sprite-like objects offer; in this system only particles are seen through it.
class IQdrSprite : public IQdrBasic {
public:
    virtual double set_x(double value) = 0;
    virtual double set_y(double value) = 0;
    virtual double set_alpha(double value) = 0;
    virtual double set_angle(double value) = 0;
    virtual std::int32_t set_facing(std::int32_t value) = 0;
    virtual bool set_moves(bool value) = 0;
    virtual bool set_immovable(bool value) = 0;

    virtual qdr::Ref<QdrPoint> get_offset() = 0;
    virtual qdr::Ref<QdrPoint> get_origin() = 0;
    virtual qdr::Ref<QdrPoint> get_scale() = 0;
    virtual qdr::Ref<QdrPoint> get_velocity() = 0;
    virtual qdr::Ref<QdrPoint> get_maxVelocity() = 0;
    virtual qdr::Ref<QdrPoint> get_acceleration() = 0;
    virtual qdr::Ref<QdrPoint> get_drag() = 0;
    virtual qdr::Ref<QdrPoint> get_scrollFactor() = 0;

    virtual void reset(double x, double y) = 0;
    // Defaults follow the static type of the call, so through this interface an override's own
    // defaults are ignored.
    virtual void setPosition(double x = 0, double y = 0) = 0;
};
