/*
 * Implements pooled 2D points that are changed in place by chained arithmetic. A point leaves the
 * shared pool through get or weak and returns through put, with the _inPool and _weak flags
 * recording where it stands. Operations taking another point read it first and then call putWeak
 * on it, so a temporary needs no explicit return. Coordinate writes mostly funnel through write_x
 * and write_y, which pick a direct store or the virtual setter by the _plain flag that construct
 * sets.
 */
#include "engine/math/QdrPoint.h"

#include "core/QdrClass.h"
#include "core/QdrNum.h"
#include "core/QdrSlab.h"
#include "core/QdrStore.h"
#include "engine/math/QdrMath.h"
#include "engine/math/QdrRect.h"
#include "engine/system/QdrStaticSlot.h"
#include "engine/util/LabelValuePair.h"
#include "engine/util/QdrPool.h"
#include "engine/util/QdrStringUtil.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Point.h"

#include <cmath>
#include <numbers>
#include <typeinfo>

void* QdrPoint::operator new(std::size_t size) {
    return QdrSlab::of<QdrPoint>().allocate(size);
}

void QdrPoint::operator delete(void* p, std::size_t size) noexcept {
    QdrSlab::of<QdrPoint>().deallocate(p, size);
}

namespace {
QDR_BASE_SLOT QdrStaticSlot<QdrPool<QdrPoint>> pointPool{"QdrPoint::pool", [] { return QdrPool<QdrPoint>(); },
                                                         &QdrPool<QdrPoint>::empty,
                                                         QdrStaticRegistry::Kind::BASE};
} // namespace

QdrPool<QdrPoint>& QdrPoint::pool() {
    return pointPool.value;
}

IQdrPool<QdrPoint>& QdrPoint::get_pool() {
    return pool();
}

void QdrPoint::construct(double x_, double y_) {
    // The exact type is compared, so a subclass gets false and keeps its virtual setters. This has
    // to run on a finished object, since inside a constructor typeid would name the class under
    // construction. A point that skips it keeps false and merely takes the virtual path.
    _plain = typeid(*this) == typeid(qdr::detail::Shared<QdrPoint>);
    set(x_, y_);
}

const QdrClass* QdrPoint::get_qdrClass() const {
    return QdrClass::of<QdrPoint>();
}

qdr::Ref<QdrPoint> QdrPoint::get(double x, double y) {
    qdr::Ref<QdrPoint> p = pool().get();
    p->set(x, y);
    p->_inPool = false;
    return p;
}

qdr::Ref<QdrPoint> QdrPoint::weak(double x, double y) {
    qdr::Ref<QdrPoint> p = get(x, y);
    p->_weak = true;
    return p;
}

double QdrPoint::set_x(double value) {
    qdr::store(x, value);
    return value;
}

double QdrPoint::set_y(double value) {
    qdr::store(y, value);
    return value;
}

void QdrPoint::put() {
    // A second put does nothing; otherwise the pool would hold the point twice and could hand it
    // to two owners.
    if (_inPool) {
        return;
    }
    // Cleared on the way in, so the next get hands out an ordinary point; only weak sets it again.
    _weak = false;
    _inPool = true;
    pool().putUnsafe(qdr::self<QdrPoint>(this));
}

void QdrPoint::putWeak() {
    if (_weak) {
        put();
    }
}

QdrPoint& QdrPoint::set(double x_, double y_) {
    write_x(x_);
    write_y(y_);
    return *this;
}

QdrPoint& QdrPoint::add(double x_, double y_) {
    write_x(x + x_);
    write_y(y + y_);
    return *this;
}

QdrPoint& QdrPoint::addPoint(QdrPoint& point) {
    write_x(point.x + x);
    write_y(point.y + y);
    point.putWeak();
    return *this;
}

QdrPoint& QdrPoint::subtract(double x_, double y_) {
    write_x(x - x_);
    write_y(y - y_);
    return *this;
}

QdrPoint& QdrPoint::subtractPoint(QdrPoint& point) {
    write_x(x - point.x);
    write_y(y - point.y);
    point.putWeak();
    return *this;
}

QdrPoint& QdrPoint::scale(double k) {
    write_x(x * k);
    write_y(y * k);
    return *this;
}

QdrPoint& QdrPoint::copyFrom(QdrPoint& point) {
    write_x(point.x);
    write_y(point.y);
    point.putWeak();
    return *this;
}

qdr::Ref<QdrPoint> QdrPoint::copyTo(qdr::Ref<QdrPoint> point) {
    if (!point) {
        point = get();
    }
    point->set_x(x);
    point->set_y(y);
    return point;
}

QdrPoint& QdrPoint::copyFromFlash(const platform::Point& flashPoint) {
    write_x(flashPoint.x);
    write_y(flashPoint.y);
    return *this;
}

platform::Point QdrPoint::copyToFlash() const {
    platform::Point flashPoint;
    return copyToFlash(flashPoint);
}

platform::Point& QdrPoint::copyToFlash(platform::Point& flashPoint) const {
    return flashPoint.setTo(x, y);
}

platform::Point& QdrPoint::addToFlash(platform::Point& flashPoint) {
    flashPoint.x += x;
    flashPoint.y += y;
    return flashPoint;
}

platform::Point& QdrPoint::subtractFromFlash(platform::Point& flashPoint) {
    flashPoint.x -= x;
    flashPoint.y -= y;
    return flashPoint;
}

bool QdrPoint::inCoords(double rectX, double rectY, double rectWidth, double rectHeight) {
    return QdrMath::pointInCoordinates(x, y, rectX, rectY, rectWidth, rectHeight);
}

bool QdrPoint::inRect(const QdrRect& rect) {
    return QdrMath::pointInQdrRect(x, y, rect);
}

double QdrPoint::distanceTo(QdrPoint& point) {
    double dx = x - point.x;
    double dy = y - point.y;
    point.putWeak();
    return std::sqrt(dx * dx + dy * dy);
}

QdrPoint& QdrPoint::floor() {
    write_x(qdr::toInt32(std::floor(x)));
    write_y(qdr::toInt32(std::floor(y)));
    return *this;
}

QdrPoint& QdrPoint::ceil() {
    write_x(qdr::toInt32(std::ceil(x)));
    write_y(qdr::toInt32(std::ceil(y)));
    return *this;
}

QdrPoint& QdrPoint::round() {
    write_x(qdr::roundHalfUp(x));
    write_y(qdr::roundHalfUp(y));
    return *this;
}

QdrPoint& QdrPoint::rotate(QdrPoint& pivot, double angle) {
    double r = (std::numbers::pi / 180) * angle;
    double s = QdrMath::fastSin(r);
    double c = QdrMath::fastCos(r);
    // The pivot is read once, before any write: it may be this very point.
    double px = pivot.x;
    double py = pivot.y;
    // Both offsets are taken before write_x, because the new y needs the old x too. With pivot (0,
    // 0) and 90 degrees, (1, 0) becomes about (0, 1).
    double dx = x - px;
    double dy = y - py;
    write_x(px + c * dx - s * dy);
    write_y(py + s * dx + c * dy);
    pivot.putWeak();
    return *this;
}

double QdrPoint::angleBetween(QdrPoint& point) {
    double dx = point.x - x;
    double dy = point.y - y;
    point.putWeak();
    // Without this the ratio below would divide 0 by 0.
    if (dx == 0 && dy == 0) {
        return 0;
    }
    constexpr double c1 = std::numbers::pi / 4;
    double ay = std::fabs(dy);
    // The ratio stands in for an arctangent without calling one. Straight right (1, 0) gives t =
    // 0; down-left (-1, 1) gives 3 * c1 - 0, which is 135 degrees. The sign of dy is dropped here
    // and restored below.
    double t = dx >= 0 ? c1 - c1 * (dx - ay) / (dx + ay) : 3 * c1 - c1 * (dx + ay) / (ay - dx);
    if (dy < 0) {
        t = -t;
    }
    double d = t * 180 / std::numbers::pi;
    // Moves zero from right to up and keeps the result above -180 and at most 180: 0 becomes 90,
    // while 135 becomes -135 rather than 225.
    return d > 90 ? d - 270 : d + 90;
}

bool QdrPoint::equals(QdrPoint& point) {
    bool same = std::fabs(x - point.x) <= QdrMath::EPSILON && std::fabs(y - point.y) <= QdrMath::EPSILON;
    point.putWeak();
    return same;
}

QdrPoint& QdrPoint::transform(const platform::Matrix& matrix) {
    // Both results come before the write, since ny needs the old x.
    double nx = x * matrix.a + y * matrix.c + matrix.tx;
    double ny = x * matrix.b + y * matrix.d + matrix.ty;
    return set(nx, ny);
}

std::string QdrPoint::toString() const {
    return QdrStringUtil::getDebugString(
        {qdr::LabelValuePair::weak("x", x), qdr::LabelValuePair::weak("y", y)});
}
