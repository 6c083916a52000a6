#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"

#include <cstdint>

namespace physkit {

class IVec2Source;

/// The kit's 2D vector, in pixels. A plain vector holds its own values; a vector handed out by a body
/// (position, velocity) or a space (gravity) is a live view, so writing its x teleports the body.
///
/// Pooled: `get` takes a vector from the pool, `dispose` gives it back. A weak vector goes back by itself
/// after its one use as an argument of a kit operation (the operation reads it, then disposes it).
class Vec2 : public QdrRefCounted {
public:
    Vec2() = default;
    Vec2(double x_, double y_) : _x(x_), _y(y_) {}
    Vec2(const Vec2&) = delete;
    Vec2& operator=(const Vec2&) = delete;
    ~Vec2() override;

    static qdr::Ref<Vec2> get(double x = 0, double y = 0, bool weak = false);
    static qdr::Ref<Vec2> weak(double x = 0, double y = 0) { return get(x, y, true); }
    // Vectors waiting in the pool.
    static std::int32_t poolLength();

    double get_x() const;
    double get_y() const;
    double set_x(double value);
    double set_y(double value);
    Vec2& setxy(double x, double y);
    double get_length() const;
    bool get_weak() const noexcept { return _weak; }
    bool get_disposed() const noexcept { return _inPool; }

    // Back to the pool. A live view, or a vector already in the pool, is left alone.
    void dispose();

    // What a kit operation does with a vector argument: reads it and, when weak, disposes it. A null
    // argument reads as (fallbackX, fallbackY).
    static void consume(const qdr::Ref<Vec2>& v, double& x, double& y, double fallbackX = 0,
                        double fallbackY = 0);

    // Makes this vector a view of `source`'s property `slot`, or (null) a plain vector holding the
    // property's last value.
    void bind(IVec2Source* source, int slot);

private:
    double _x = 0;
    double _y = 0;
    bool _weak = false;
    bool _inPool = false;
    IVec2Source* _source = nullptr;
    int _slot = 0;
};

} // namespace physkit
