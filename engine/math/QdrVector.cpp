/*
 * Does two-dimensional vector algebra on top of QdrPoint, recycling vectors through a pool of
 * their own. Length and angle are worked out from x and y on each request and not stored, so
 * operations that rewrite both coordinates first save whatever they still need. Operations with an
 * optional target fill it, or take a pooled vector when it is null, which the caller can give back
 * with put. Scratch vectors in a static slot hold intermediate results, valid only until the next
 * call that uses the same one. Both intersection searches rest on ratio.
 */
#include "engine/math/QdrVector.h"

#include "core/QdrClass.h"
#include "core/QdrNum.h"
#include "engine/system/QdrStaticSlot.h"
#include "engine/util/QdrPool.h"

#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
} // namespace

namespace {
QDR_BASE_SLOT QdrStaticSlot<QdrPool<QdrVector>> vectorPoolSlot{
    "QdrVector::vectorPool", [] { return QdrPool<QdrVector>(); }, &QdrPool<QdrVector>::empty,
    QdrStaticRegistry::Kind::BASE};
} // namespace

QdrPool<QdrVector>& QdrVector::vectorPool() {
    return vectorPoolSlot.value;
}

IQdrPool<QdrVector>& QdrVector::get_pool() {
    return vectorPool();
}

namespace {
QDR_STATE_SLOT QdrStaticSlot<std::array<qdr::Ref<QdrVector>, 3>> vectorScratch{
    "QdrVector::scratch", [] {
        return std::array<qdr::Ref<QdrVector>, 3>{qdr::make<QdrVector>(), qdr::make<QdrVector>(),
                                                  qdr::make<QdrVector>()};
    }};
} // namespace

// which runs from 1 to 3. ratio and dotProdWithNormalizing use 1, while bounceWithFriction holds
// all three at once; the projectInto it calls uses none, so they do not collide.
const qdr::Ref<QdrVector>& QdrVector::scratch(int which) {
    return vectorScratch.value[static_cast<std::size_t>(which - 1)];
}

const QdrClass* QdrVector::get_qdrClass() const {
    return QdrClass::of<QdrVector>();
}

qdr::Ref<QdrVector> QdrVector::get(double x, double y) {
    qdr::Ref<QdrVector> v = vectorPool().get();
    v->set(x, y);
    // Clearing the flag lets a recycled vector be put back again; left set, put would return at
    // once.
    v->_inPool = false;
    return v;
}

void QdrVector::put() {
    if (_inPool) {
        return;
    }
    // Set before the hand-over, so a second put of the same vector does nothing and the pool
    // cannot hold it twice.
    _inPool = true;
    vectorPool().putUnsafe(qdr::self<QdrVector>(this));
}

QdrVector& QdrVector::set(double x_, double y_) {
    set_x(x_);
    set_y(y_);
    return *this;
}

// QdrPoint does the work; the narrower return type keeps vector operations available in a chain.
QdrVector& QdrVector::scale(double k) {
    QdrPoint::scale(k);
    return *this;
}

qdr::Ref<QdrVector> QdrVector::scaleNew(double k) {
    qdr::Ref<QdrVector> v = clone();
    v->scale(k);
    return v;
}

qdr::Ref<QdrVector> QdrVector::addNew(QdrPoint& v) {
    qdr::Ref<QdrVector> out = clone();
    out->addPoint(v);
    return out;
}

qdr::Ref<QdrVector> QdrVector::subtractNew(QdrPoint& v) {
    qdr::Ref<QdrVector> out = clone();
    out->subtractPoint(v);
    return out;
}

double QdrVector::dotProduct(const QdrPoint& v) const {
    return x * v.get_x() + y * v.get_y();
}

double QdrVector::dotProdWithNormalizing(const QdrPoint& v) const {
    // v is copied so that normalising leaves it alone. A v that isZero accepts is not normalised,
    // so its tiny coordinates enter the product as they are.
    QdrVector& n = *scratch(1);
    n.set(v.get_x(), v.get_y());
    n.normalize();
    return x * n.x + y * n.y;
}

bool QdrVector::isPerpendicular(const QdrPoint& v) const {
    // The tolerance of 1e-14 applies to the raw product, so it depends on both lengths and is not
    // an angle tolerance.
    return std::fabs(dotProduct(v)) < EPSILON_SQUARED;
}

double QdrVector::crossProductLength(const QdrPoint& v) const {
    return x * v.get_y() - y * v.get_x();
}

bool QdrVector::isParallel(const QdrPoint& v) const {
    return std::fabs(crossProductLength(v)) < EPSILON_SQUARED;
}

bool QdrVector::isZero() const {
    return std::fabs(x) < EPSILON && std::fabs(y) < EPSILON;
}

QdrVector& QdrVector::zero() {
    set_y(0);
    set_x(0);
    return *this;
}

QdrVector& QdrVector::normalize() {
    if (!isZero()) {
        scale(1 / get_length());
    }
    return *this;
}

bool QdrVector::isNormalized() const {
    return std::fabs(x * x + y * y - 1) < EPSILON_SQUARED;
}

QdrVector& QdrVector::rotateByRadians(double rads) {
    double s = std::sin(rads);
    double c = std::cos(rads);
    // set_x overwrites x, but the new y needs the old one: (1, 0) turned by 90 degrees becomes
    // about (0, 1).
    double oldX = x;
    set_x(c * x - s * y);
    set_y(oldX * s + c * y);
    return *this;
}

QdrVector& QdrVector::rotateByDegrees(double degs) {
    return rotateByRadians((std::numbers::pi / 180) * degs);
}

QdrVector& QdrVector::rotateWithTrig(double sin, double cos) {
    double oldX = x;
    set_x(x * cos - y * sin);
    set_y(y * cos + oldX * sin);
    return *this;
}

qdr::Ref<QdrVector> QdrVector::rightNormal(qdr::Ref<QdrVector> vec) const {
    if (!vec) {
        vec = get();
    }
    // Both arguments are computed before set writes, so vec may be this very vector. (3, 4) gives
    // (-4, 3) here and (4, -3) from leftNormal.
    vec->set(-y, x);
    return vec;
}

qdr::Ref<QdrVector> QdrVector::leftNormal(qdr::Ref<QdrVector> vec) const {
    if (!vec) {
        vec = get();
    }
    vec->set(y, -x);
    return vec;
}

QdrVector& QdrVector::negate() {
    set_x(x * -1);
    set_y(y * -1);
    return *this;
}

qdr::Ref<QdrVector> QdrVector::negateNew() {
    qdr::Ref<QdrVector> v = clone();
    v->negate();
    return v;
}

qdr::Ref<QdrVector> QdrVector::projectTo(const QdrPoint& v, qdr::Ref<QdrVector> proj) const {
    if (!proj) {
        proj = get();
    }
    double vx = v.get_x();
    double vy = v.get_y();
    double dp = x * vx + y * vy;
    double sq = vx * vx + vy * vy;
    // Dividing by the squared length lets v have any length but 0: (3, 4) onto (2, 0) has dp 6 and
    // sq 4, giving (3, 0). A zero v divides 0 by 0 and gives NaN.
    proj->set(dp * vx / sq, dp * vy / sq);
    return proj;
}

qdr::Ref<QdrVector> QdrVector::projectToNormalized(const QdrPoint& v, qdr::Ref<QdrVector> proj) const {
    if (!proj) {
        proj = get();
    }
    projectInto(v, *proj);
    return proj;
}

void QdrVector::projectInto(const QdrPoint& v, QdrVector& target) const {
    double vx = v.get_x();
    double vy = v.get_y();
    double dp = x * vx + y * vy;
    // Without the division of projectTo, a v that is not a unit vector scales the result by its
    // squared length: (3, 4) onto (2, 0) gives (12, 0) instead of (3, 0).
    target.set(dp * vx, dp * vy);
}

double QdrVector::perpProduct(const QdrPoint& v) const {
    // The negative of crossProductLength: for (1, 0) and (0, 1) this is -1, the other 1.
    return -x * v.get_y() + v.get_x() * y;
}

double QdrVector::ratio(const QdrPoint& a, const QdrPoint& b, const QdrPoint& v) const {
    double vx = v.get_x();
    double vy = v.get_y();
    // Rejects parallel directions and those too short to define a line, which also keeps the
    // divisor below away from 0.
    if (std::fabs(x * vy - y * vx) < EPSILON_SQUARED || x * x + y * y < EPSILON_SQUARED ||
        vx * vx + vy * vy < EPSILON_SQUARED) {
        return kNaN;
    }
    QdrVector& d = *scratch(1);
    d.set(b.get_x(), b.get_y());
    d.set(d.x - a.get_x(), d.y - a.get_y());
    // Solves a + t * this = b + s * v for t, with d = b - a. For this (10, 0), a (0, 0), b (5, -5)
    // and v (0, 10), d is (5, -5) and t is -50 / -100 = 0.5, so the lines cross at (5, 0).
    return (-d.x * vy + d.y * vx) / (-x * vy + vx * y);
}

qdr::Ref<QdrVector> QdrVector::findIntersection(const QdrPoint& a, const QdrPoint& b, const QdrPoint& v,
                                                qdr::Ref<QdrVector> intersection) const {
    if (!intersection) {
        intersection = get();
    }
    double t = ratio(a, b, v);
    if (std::isnan(t)) {
        intersection->set(kNaN, kNaN);
    } else {
        intersection->set(a.get_x() + x * t, a.get_y() + y * t);
    }
    return intersection;
}

qdr::Ref<QdrVector> QdrVector::findIntersectionInBounds(const QdrPoint& a, const QdrPoint& b,
                                                        const QdrVector& v,
                                                        qdr::Ref<QdrVector> intersection) const {
    if (!intersection) {
        intersection = get();
    }
    double t1 = ratio(a, b, v);
    // The same crossing measured from b along v, with the roles swapped. Both calls use scratch 1,
    // but each returns a plain number before the next starts. A crossing lies on both segments
    // only when both multiples are above 0 and at most 1.
    double t2 = v.ratio(b, a, *this);
    if (!std::isnan(t1) && !std::isnan(t2) && t1 > 0 && t1 <= 1 && t2 > 0 && t2 <= 1) {
        intersection->set(a.get_x() + t1 * x, a.get_y() + t1 * y);
    } else {
        intersection->set(kNaN, kNaN);
    }
    return intersection;
}

QdrVector& QdrVector::truncate(double max) {
    double length = get_length();
    double len = std::isnan(max) ? max : (length < max ? length : max);
    if (isZero()) {
        return *this;
    }
    // The angle must be read before set_x changes it. (3, 4) with max 2 keeps its direction and
    // becomes (1.2, 1.6).
    double r = get_radians();
    set_x(std::cos(r) * len);
    set_y(std::sin(r) * len);
    return *this;
}

double QdrVector::radiansBetween(const QdrPoint& v) const {
    double vx = v.get_x();
    double vy = v.get_y();
    // A zero-length vector makes this 0 / 0; the NaN fails both comparisons below and passes
    // through acos to the caller.
    double cosine = (x * vx + y * vy) / (std::sqrt(x * x + y * y) * std::sqrt(vx * vx + vy * vy));
    // Rounding can push the cosine of (anti)parallel vectors just past 1, where acos has no value.
    if (cosine > 1) {
        cosine = 1;
    } else if (cosine < -1) {
        cosine = -1;
    }
    return std::acos(cosine);
}

double QdrVector::degreesBetween(const QdrPoint& v) const {
    return radiansBetween(v) * (180 / std::numbers::pi);
}

std::int32_t QdrVector::sign(const QdrPoint& a, const QdrPoint& b) const {
    // Cross product of the directions from this point to a and to b. From (0, 0) with a (1, 0), a
    // b of (0, 1) gives 1 and (0, -1) gives -1.
    double c = (a.get_x() - x) * (b.get_y() - y) - (b.get_x() - x) * (a.get_y() - y);
    if (c == 0) {
        return 0;
    }
    return qdr::roundHalfUp(c / std::fabs(c));
}

double QdrVector::dist(const QdrPoint& v) const {
    return std::sqrt(distSquared(v));
}

double QdrVector::distSquared(const QdrPoint& v) const {
    double dx = v.get_x() - x;
    double dy = v.get_y() - y;
    return dx * dx + dy * dy;
}

QdrVector& QdrVector::bounce(const QdrPoint& normal, double bounceCoeff) {
    double nx = normal.get_x();
    double ny = normal.get_y();
    // A coefficient of 1 takes away the part along the normal twice, which mirrors it: (3, 4) off
    // normal (0, -1) has h -8 and becomes (3, -4). A coefficient of 0 takes it away once and
    // leaves only the slide along the surface.
    double h = (nx * x + ny * y) * (1 + bounceCoeff);
    set_x(x - nx * h);
    set_y(y - ny * h);
    return *this;
}

QdrVector& QdrVector::bounceWithFriction(const QdrPoint& normal, double bounceCoeff, double friction) {
    QdrVector& r = *scratch(3);
    r.set(-normal.get_y(), normal.get_x());
    QdrVector& t = *scratch(1);
    projectInto(r, t);
    QdrVector& p = *scratch(2);
    projectInto(normal, p);
    // t is the part along the surface and p the part along the normal, both taken before x
    // changes. friction is the share of t that is kept: (3, 4) off normal (0, -1) with bounceCoeff
    // 1 gives (3, -4) at friction 1, but (0, -4) at the default 0.
    set_x(-p.x * bounceCoeff + t.x * friction);
    set_y(t.y * friction - p.y * bounceCoeff);
    return *this;
}

bool QdrVector::isValid() const {
    return std::isfinite(x) && std::isfinite(y);
}

qdr::Ref<QdrVector> QdrVector::clone(qdr::Ref<QdrVector> vec) const {
    if (!vec) {
        vec = get();
    }
    vec->set_x(x);
    vec->set_y(y);
    return vec;
}

double QdrVector::get_dx() const {
    return isZero() ? 0 : x / get_length();
}

double QdrVector::get_dy() const {
    return isZero() ? 0 : y / get_length();
}

double QdrVector::get_length() const {
    return std::sqrt(x * x + y * y);
}

double QdrVector::set_length(double l) {
    // A zero vector has no direction to stretch, so it stays as it is, though l is still returned.
    if (!isZero()) {
        double r = get_radians();
        set_x(std::cos(r) * l);
        set_y(std::sin(r) * l);
    }
    return l;
}

double QdrVector::get_lengthSquared() const {
    return x * x + y * y;
}

double QdrVector::get_degrees() const {
    return get_radians() * (180 / std::numbers::pi);
}

double QdrVector::set_degrees(double degs) {
    set_radians((std::numbers::pi / 180) * degs);
    return degs;
}

double QdrVector::get_radians() const {
    // A zero vector reports angle 0; other results lie between -pi and pi.
    return isZero() ? 0 : std::atan2(y, x);
}

double QdrVector::set_radians(double rads) {
    double len = std::sqrt(x * x + y * y);
    set_x(std::cos(rads) * len);
    set_y(std::sin(rads) * len);
    return rads;
}
