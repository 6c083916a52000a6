#pragma once

#include "core/QdrRefCounted.h"
#include "core/QdrStore.h"
#include "core/Ref.h"
#include "engine/util/IQdrPool.h"
#include "engine/util/IQdrPooled.h"

#include <cstddef>
#include <string>

class QdrRect;
template <class T> class QdrPool;
namespace platform {
class Matrix;
class Point;
} // namespace platform

/// The engine's 2D point, pooled. Take one with `get` (or `weak`) and hand it back with `put`. A weak point
/// goes back to the pool by itself when it is passed to an operation that puts weak arguments back (those
/// marked below); the result of such an operation is computed before the argument goes back.
///
/// Every write of a coordinate goes through the virtual set_x / set_y, so subclasses see each one. Operations
/// that write both write x first. Arithmetic returns the point itself, so calls chain. The engine's per-frame
/// paths write through `write_x`, `write_y` and `write`, which store directly into a point whose final type
/// is QdrPoint itself (nothing overrides its setters) and make the virtual call on any other point, so a
/// subclass (a callback point, a vector) still sees the same writes in the same order.
///
/// Points are heap objects owned through Ref (qdr::make, get, weak).
class QdrPoint : public QdrRefCounted, public IQdrPooled {
public:
    QdrPoint() = default;
    // Points are allocated from a slab of their own, in the order they are made: the points an object makes
    // together lie together, so a walk over many objects streams through them. A subclass of another size
    // uses the ordinary heap, and so does every point in a sanitizer build (which then still sees each
    // point's use after free).
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
    // Runs the virtual `set` with the final type's override in place.
    void construct(double x_ = 0, double y_ = 0);

    const QdrClass* get_qdrClass() const override;

    // The most recently returned point (or a new one), set to (x, y).
    static qdr::Ref<QdrPoint> get(double x = 0, double y = 0);
    // As `get`, marked weak.
    static qdr::Ref<QdrPoint> weak(double x = 0, double y = 0);
    static IQdrPool<QdrPoint>& get_pool();

    double get_x() const noexcept { return x; }
    double get_y() const noexcept { return y; }
    virtual double set_x(double value);
    virtual double set_y(double value);
    bool get_weak() const noexcept { return _weak; }

    // set_x, set_y and set without the virtual call where nothing can override them.
    void write_x(double value) {
        if (_plain) {
            qdr::store(x, value);
        } else {
            set_x(value);
        }
    }
    void write_y(double value) {
        if (_plain) {
            qdr::store(y, value);
        } else {
            set_y(value);
        }
    }
    void write(double x_, double y_) {
        if (_plain) {
            qdr::store(x, x_);
            qdr::store(y, y_);
        } else {
            set(x_, y_);
        }
    }

    void put() override;
    // Puts the point back when it is weak.
    void putWeak();
    void destroy() override {}

    virtual QdrPoint& set(double x = 0, double y = 0);
    virtual QdrPoint& add(double x = 0, double y = 0);
    virtual QdrPoint& addPoint(QdrPoint& point); // weak argument put back
    virtual QdrPoint& subtract(double x = 0, double y = 0);
    virtual QdrPoint& subtractPoint(QdrPoint& point); // weak argument put back
    virtual QdrPoint& scale(double k);
    virtual QdrPoint& copyFrom(QdrPoint& point); // weak argument put back
    // Copies into point (a new pooled one when null) and returns it; a weak target stays out of the pool.
    virtual qdr::Ref<QdrPoint> copyTo(qdr::Ref<QdrPoint> point = nullptr);
    virtual QdrPoint& copyFromFlash(const platform::Point& flashPoint);
    // A new platform point with this one's values, or the given one filled in (and returned).
    virtual platform::Point copyToFlash() const;
    virtual platform::Point& copyToFlash(platform::Point& flashPoint) const;
    virtual platform::Point& addToFlash(platform::Point& flashPoint);
    virtual platform::Point& subtractFromFlash(platform::Point& flashPoint);
    // Edges count as inside.
    virtual bool inCoords(double rectX, double rectY, double rectWidth, double rectHeight);
    // Edges count as inside; a weak rectangle is not put back.
    virtual bool inRect(const QdrRect& rect);
    virtual double distanceTo(QdrPoint& point); // weak argument put back
    // The rounding operations pass each value through a 32-bit integer (NaN becomes -2147483648, values
    // beyond the range keep their low 32 bits).
    virtual QdrPoint& floor();
    virtual QdrPoint& ceil();
    // Halves round up: 2.5 -> 3, -2.5 -> -2.
    virtual QdrPoint& round();
    // Turns about pivot by angle degrees (clockwise on screen), with the polynomial sine and cosine.
    virtual QdrPoint& rotate(QdrPoint& pivot, double angle); // weak pivot put back
    // Degrees from this point to point: 0 straight up, 90 to the right, 180 below, -90 to the left. A
    // first-order approximation, exact at multiples of 45.
    virtual double angleBetween(QdrPoint& point); // weak argument put back
    // Both coordinates within 1e-7; false when a difference is NaN.
    virtual bool equals(QdrPoint& point); // weak argument put back
    virtual QdrPoint& transform(const platform::Matrix& matrix);
    // "(x: 1.5 | y: 2)", numbers rounded to the debug precision.
    virtual std::string toString() const;

protected:
    static QdrPool<QdrPoint>& pool();

    // The flags first: they fit in the pooled base's padding, and a point takes 48 bytes instead of 56.
    bool _weak = false;
    // Whether the final type is QdrPoint itself (set by `construct`); then `write` may skip the setters.
    bool _plain = false;
    double x = 0;
    double y = 0;
};
