#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"
#include "engine/util/IQdrPool.h"
#include "engine/util/IQdrPooled.h"

#include <string>

class QdrPoint;
template <class T> class QdrPool;
namespace platform {
class Rectangle;
}

/// The engine's axis-aligned rectangle, pooled like points: `get` / `weak` take one, `put` returns it, and
/// operations marked below put a weak argument back once their own work is done. Width and height are not
/// forced to be positive. The operations write the four fields directly.
///
/// Like points, rectangles are heap objects owned through Ref; `put` ignores one that no Ref owns.
class QdrRect : public QdrRefCounted, public IQdrPooled {
public:
    QdrRect() = default;
    void construct(double x_ = 0, double y_ = 0, double width_ = 0, double height_ = 0) {
        x = x_;
        y = y_;
        width = width_;
        height = height_;
    }

    const QdrClass* get_qdrClass() const override;

    static qdr::Ref<QdrRect> get(double x = 0, double y = 0, double width = 0, double height = 0);
    static qdr::Ref<QdrRect> weak(double x = 0, double y = 0, double width = 0, double height = 0);
    static IQdrPool<QdrRect>& get_pool();

    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool get_weak() const noexcept { return _weak; }
    // True when width or height is exactly 0 (a negative extent is not empty).
    bool get_isEmpty() const noexcept { return width == 0 || height == 0; }

    double get_left() const noexcept { return x; }
    double get_right() const noexcept { return x + width; }
    double get_top() const noexcept { return y; }
    double get_bottom() const noexcept { return y + height; }
    // Each moves one edge and keeps the opposite one where it was.
    virtual double set_left(double value);
    virtual double set_right(double value);
    virtual double set_top(double value);
    virtual double set_bottom(double value);

    void put() override;
    // Puts the rectangle back when it is weak and not in the pool already.
    virtual void putWeak();
    void destroy() override {}

    virtual QdrRect& setSize(double width, double height);
    virtual QdrRect& setPosition(double x, double y);
    virtual QdrRect& set(double x = 0, double y = 0, double width = 0, double height = 0);
    virtual QdrRect& copyFrom(QdrRect& rect); // weak argument put back
    // Copies into rect and returns it; a weak destination goes back to the pool after the copy.
    virtual QdrRect& copyTo(QdrRect& rect);
    virtual QdrRect& copyFromFlash(const platform::Rectangle& flashRect);
    // A new platform rectangle with this one's values, or the given one filled in (and returned).
    virtual platform::Rectangle copyToFlash() const;
    virtual platform::Rectangle& copyToFlash(platform::Rectangle& flashRect) const;
    // Strict: rectangles that only touch do not overlap.
    virtual bool overlaps(QdrRect& rect); // weak argument put back
    // Every edge counts as inside.
    virtual bool containsPoint(QdrPoint& point); // weak argument put back
    // Grows to hold both; a NaN edge gives NaN.
    virtual QdrRect& _union(QdrRect& rect); // weak argument put back
    // The rounding operations pass each value through a 32-bit integer.
    virtual QdrRect& floor();
    virtual QdrRect& ceil();
    // Halves round up: 2.5 -> 3, -2.5 -> -2.
    virtual QdrRect& round();
    virtual QdrRect& fromTwoPoints(QdrPoint& point1, QdrPoint& point2); // both put back if weak
    virtual QdrRect& unionWithPoint(QdrPoint& point);                   // weak argument put back
    virtual QdrRect& offset(double dx, double dy);
    // All four fields within 1e-7.
    virtual bool equals(QdrRect& rect); // weak argument put back
    // The overlap of this and rect written into result (a new pooled rectangle when null). With no overlap
    // result keeps what it held. The weak rect goes back; result never does.
    virtual qdr::Ref<QdrRect> intersection(QdrRect& rect, qdr::Ref<QdrRect> result = nullptr);
    // "(x: 0 | y: 0 | w: 10 | h: 10)", numbers rounded to the debug precision.
    virtual std::string toString() const;

protected:
    static QdrPool<QdrRect>& pool();

    bool _weak = false;
};
