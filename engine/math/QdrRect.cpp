/*
 * Implements pooled rectangles held as a corner and a size, with edge setters, set operations,
 * rounding and copies to and from the platform type. Pooling follows a flag pair: get and weak
 * take a rectangle out, put returns it once, and putWeak returns just those marked weak. Methods
 * that take another rectangle or a point finish reading it before putWeak, since a pooled object
 * may be handed out and overwritten by a later get. Right and bottom edges are derived as x +
 * width and y + height.
 */
#include "engine/math/QdrRect.h"

#include "core/QdrClass.h"
#include "core/QdrNum.h"
#include "engine/math/QdrMath.h"
#include "engine/math/QdrPoint.h"
#include "engine/system/QdrStaticSlot.h"
#include "engine/util/LabelValuePair.h"
#include "engine/util/QdrPool.h"
#include "engine/util/QdrStringUtil.h"
#include "platform/geom/Rectangle.h"

#include <cmath>
#include <limits>

namespace {

// The smaller / larger of two values, NaN when either is NaN.
double minOf(double a, double b) {
    // The ternary alone would answer b whenever either value is NaN, hiding a NaN in a.
    if (std::isnan(a) || std::isnan(b)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return a < b ? a : b;
}

double maxOf(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return a > b ? a : b;
}

} // namespace

namespace {
QDR_BASE_SLOT QdrStaticSlot<QdrPool<QdrRect>> rectPool{"QdrRect::pool", [] { return QdrPool<QdrRect>(); },
                                                       &QdrPool<QdrRect>::empty,
                                                       QdrStaticRegistry::Kind::BASE};
} // namespace

QdrPool<QdrRect>& QdrRect::pool() {
    return rectPool.value;
}

IQdrPool<QdrRect>& QdrRect::get_pool() {
    return pool();
}

const QdrClass* QdrRect::get_qdrClass() const {
    return QdrClass::of<QdrRect>();
}

qdr::Ref<QdrRect> QdrRect::get(double x, double y, double width, double height) {
    qdr::Ref<QdrRect> r = pool().get();
    r->x = x;
    r->y = y;
    r->width = width;
    r->height = height;
    r->_inPool = false;
    return r;
}

qdr::Ref<QdrRect> QdrRect::weak(double x, double y, double width, double height) {
    qdr::Ref<QdrRect> r = get(x, y, width, height);
    r->_weak = true;
    return r;
}

double QdrRect::set_left(double value) {
    // The right edge stays put, so the width is adjusted while x still holds the old left. From x
    // = 10 and width = 20, a left of 15 gives width 15, and the right edge is still 30.
    width -= value - x;
    x = value;
    return value;
}

double QdrRect::set_right(double value) {
    width = value - x;
    return value;
}

double QdrRect::set_top(double value) {
    height -= value - y;
    y = value;
    return value;
}

double QdrRect::set_bottom(double value) {
    height = value - y;
    return value;
}

void QdrRect::put() {
    // A repeated put is ignored so that the pool holds a rectangle at most once.
    if (_inPool) {
        return;
    }
    _weak = false;
    _inPool = true;
    pool().putUnsafe(qdr::self<QdrRect>(this));
}

void QdrRect::putWeak() {
    if (_weak && !_inPool) {
        put();
    }
}

QdrRect& QdrRect::setSize(double width_, double height_) {
    width = width_;
    height = height_;
    return *this;
}

QdrRect& QdrRect::setPosition(double x_, double y_) {
    x = x_;
    y = y_;
    return *this;
}

QdrRect& QdrRect::set(double x_, double y_, double width_, double height_) {
    x = x_;
    y = y_;
    width = width_;
    height = height_;
    return *this;
}

QdrRect& QdrRect::copyFrom(QdrRect& rect) {
    x = rect.x;
    y = rect.y;
    width = rect.width;
    height = rect.height;
    rect.putWeak();
    return *this;
}

QdrRect& QdrRect::copyTo(QdrRect& rect) {
    rect.x = x;
    rect.y = y;
    rect.width = width;
    rect.height = height;
    // The target is the one put back when weak, and this happens after it is filled.
    rect.putWeak();
    return rect;
}

QdrRect& QdrRect::copyFromFlash(const platform::Rectangle& flashRect) {
    x = flashRect.x;
    y = flashRect.y;
    width = flashRect.width;
    height = flashRect.height;
    return *this;
}

platform::Rectangle QdrRect::copyToFlash() const {
    platform::Rectangle flashRect;
    return copyToFlash(flashRect);
}

platform::Rectangle& QdrRect::copyToFlash(platform::Rectangle& flashRect) const {
    return flashRect.setTo(x, y, width, height);
}

bool QdrRect::overlaps(QdrRect& rect) {
    // Strict comparisons, so rectangles that just touch don't overlap: with spans 0 to 10 and 10
    // to 20 the test 10 < 10 fails.
    bool result =
        rect.x + rect.width > x && rect.x < x + width && rect.y + rect.height > y && rect.y < y + height;
    rect.putWeak();
    return result;
}

bool QdrRect::containsPoint(QdrPoint& point) {
    bool result = QdrMath::pointInQdrRect(point.get_x(), point.get_y(), *this);
    point.putWeak();
    return result;
}

QdrRect& QdrRect::_union(QdrRect& rect) {
    double minX = minOf(rect.x, x);
    double minY = minOf(rect.y, y);
    // The far edges are computed before x and y change, as the new size depends on them. Spans 0
    // to 10 and 5 to 20 give x 0 and width 20. An empty rectangle isn't skipped: its corner still
    // stretches the result.
    double maxX = maxOf(x + width, rect.x + rect.width);
    double maxY = maxOf(y + height, rect.y + rect.height);
    rect.putWeak();
    x = minX;
    y = minY;
    width = maxX - minX;
    height = maxY - minY;
    return *this;
}

QdrRect& QdrRect::floor() {
    // Each value is rounded by itself, so the right edge can move more than x does: x 0.5 with
    // width 1.5 ends at 2, but after flooring 0 and 1 end at 1.
    x = qdr::toInt32(std::floor(x));
    y = qdr::toInt32(std::floor(y));
    width = qdr::toInt32(std::floor(width));
    height = qdr::toInt32(std::floor(height));
    return *this;
}

QdrRect& QdrRect::ceil() {
    x = qdr::toInt32(std::ceil(x));
    y = qdr::toInt32(std::ceil(y));
    width = qdr::toInt32(std::ceil(width));
    height = qdr::toInt32(std::ceil(height));
    return *this;
}

QdrRect& QdrRect::round() {
    x = qdr::roundHalfUp(x);
    y = qdr::roundHalfUp(y);
    width = qdr::roundHalfUp(width);
    height = qdr::roundHalfUp(height);
    return *this;
}

QdrRect& QdrRect::fromTwoPoints(QdrPoint& point1, QdrPoint& point2) {
    double minX = minOf(point1.get_x(), point2.get_x());
    double maxX = maxOf(point1.get_x(), point2.get_x());
    double minY = minOf(point1.get_y(), point2.get_y());
    double maxY = maxOf(point1.get_y(), point2.get_y());
    point1.putWeak();
    // If both arguments are the same weak point, the first return cleared its flag and this one
    // does nothing.
    point2.putWeak();
    x = minX;
    y = minY;
    width = maxX - minX;
    height = maxY - minY;
    return *this;
}

QdrRect& QdrRect::unionWithPoint(QdrPoint& point) {
    double minX = minOf(point.get_x(), x);
    double minY = minOf(point.get_y(), y);
    double maxX = maxOf(x + width, point.get_x());
    double maxY = maxOf(y + height, point.get_y());
    point.putWeak();
    x = minX;
    y = minY;
    width = maxX - minX;
    height = maxY - minY;
    return *this;
}

QdrRect& QdrRect::offset(double dx, double dy) {
    x += dx;
    y += dy;
    return *this;
}

bool QdrRect::equals(QdrRect& rect) {
    // A NaN difference fails its comparison, so a rectangle with a NaN doesn't equal even itself.
    bool result = std::fabs(x - rect.x) <= QdrMath::EPSILON && std::fabs(y - rect.y) <= QdrMath::EPSILON &&
                  std::fabs(width - rect.width) <= QdrMath::EPSILON &&
                  std::fabs(height - rect.height) <= QdrMath::EPSILON;
    rect.putWeak();
    return result;
}

qdr::Ref<QdrRect> QdrRect::intersection(QdrRect& rect, qdr::Ref<QdrRect> result) {
    if (!result) {
        result = get(0, 0, 0, 0);
    }
    double x0 = rect.x > x ? rect.x : x;
    double x1 = x + width > rect.x + rect.width ? rect.x + rect.width : x + width;
    // Touching edges leave no area, and the negated test also stops on a NaN bound. The result is
    // returned as it came in: zeros when made here, the caller's earlier values when passed in.
    if (!(x0 < x1)) {
        rect.putWeak();
        return result;
    }
    double y0 = rect.y > y ? rect.y : y;
    double y1 = y + height > rect.y + rect.height ? rect.y + rect.height : y + height;
    if (!(y0 < y1)) {
        rect.putWeak();
        return result;
    }
    rect.putWeak();
    // Written last, when all four bounds are known, so result may be this very rectangle.
    result->x = x0;
    result->y = y0;
    result->width = x1 - x0;
    result->height = y1 - y0;
    return result;
}

std::string QdrRect::toString() const {
    return QdrStringUtil::getDebugString(
        {qdr::LabelValuePair::weak("x", x), qdr::LabelValuePair::weak("y", y),
         qdr::LabelValuePair::weak("w", width), qdr::LabelValuePair::weak("h", height)});
}
