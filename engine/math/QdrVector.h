#pragma once

#include "engine/math/QdrPoint.h"

#include <cstdint>

/// A point with vector algebra, pooled in its own pool (never the point pool). Vectors have no weak factory;
/// they go back with `put`. Queries leave the vector alone; changes return it so calls chain; the `...New`
/// operations and those with a target fill another vector (a new pooled one when the target is omitted).
///
/// Degenerate input gives NaN rather than an error (parallel or zero-length lines, zero vectors).
class QdrVector : public QdrPoint {
public:
    static constexpr double EPSILON = 0.0000001;
    static constexpr double EPSILON_SQUARED = EPSILON * EPSILON;

    QdrVector() = default;

    const QdrClass* get_qdrClass() const override;

    static qdr::Ref<QdrVector> get(double x = 0, double y = 0);
    static IQdrPool<QdrVector>& get_pool();

    void put() override;
    QdrVector& set(double x = 0, double y = 0) override;
    QdrVector& scale(double k) override;

    qdr::Ref<QdrVector> scaleNew(double k);
    qdr::Ref<QdrVector> addNew(QdrPoint& v);      // a weak v goes back to the point pool
    qdr::Ref<QdrVector> subtractNew(QdrPoint& v); // same
    double dotProduct(const QdrPoint& v) const;
    // The dot product with v normalised (v itself is untouched).
    double dotProdWithNormalizing(const QdrPoint& v) const;
    bool isPerpendicular(const QdrPoint& v) const;
    double crossProductLength(const QdrPoint& v) const;
    bool isParallel(const QdrPoint& v) const;
    // Below EPSILON in both coordinates.
    bool isZero() const;
    // Writes y first, then x.
    QdrVector& zero();
    QdrVector& normalize();
    bool isNormalized() const;
    QdrVector& rotateByRadians(double rads);
    QdrVector& rotateByDegrees(double degs);
    // Sine first, unlike QdrMatrix::rotateWithTrig.
    QdrVector& rotateWithTrig(double sin, double cos);
    qdr::Ref<QdrVector> rightNormal(qdr::Ref<QdrVector> vec = nullptr) const;
    qdr::Ref<QdrVector> leftNormal(qdr::Ref<QdrVector> vec = nullptr) const;
    QdrVector& negate();
    qdr::Ref<QdrVector> negateNew();
    qdr::Ref<QdrVector> projectTo(const QdrPoint& v, qdr::Ref<QdrVector> proj = nullptr) const;
    // v must be a unit vector.
    qdr::Ref<QdrVector> projectToNormalized(const QdrPoint& v, qdr::Ref<QdrVector> proj = nullptr) const;
    double perpProduct(const QdrPoint& v) const;
    // This vector is the direction of a line through a, v that of a line through b: the multiple of this
    // vector, from a, at which they cross. NaN for parallel or zero-length directions.
    double ratio(const QdrPoint& a, const QdrPoint& b, const QdrPoint& v) const;
    qdr::Ref<QdrVector> findIntersection(const QdrPoint& a, const QdrPoint& b, const QdrPoint& v,
                                         qdr::Ref<QdrVector> intersection = nullptr) const;
    // The segments a..a+this and b..b+v; touching at a or b does not count, at the far ends it does.
    qdr::Ref<QdrVector> findIntersectionInBounds(const QdrPoint& a, const QdrPoint& b, const QdrVector& v,
                                                 qdr::Ref<QdrVector> intersection = nullptr) const;
    // At most max long (max when max is NaN); a zero vector stays.
    QdrVector& truncate(double max);
    // NaN when either vector has length 0.
    double radiansBetween(const QdrPoint& v) const;
    double degreesBetween(const QdrPoint& v) const;
    // Which side of the line from this point through a the point b lies on: 1, -1, or 0 on it.
    std::int32_t sign(const QdrPoint& a, const QdrPoint& b) const;
    double dist(const QdrPoint& v) const;
    double distSquared(const QdrPoint& v) const;
    // Reflects off a surface with unit normal n.
    QdrVector& bounce(const QdrPoint& normal, double bounceCoeff = 1);
    QdrVector& bounceWithFriction(const QdrPoint& normal, double bounceCoeff = 1, double friction = 0);
    // Neither coordinate NaN or infinite.
    bool isValid() const;
    qdr::Ref<QdrVector> clone(qdr::Ref<QdrVector> vec = nullptr) const;

    double get_dx() const;
    double get_dy() const;
    double get_length() const;
    double set_length(double l);
    double get_lengthSquared() const;
    double get_degrees() const;
    double set_degrees(double degs);
    double get_radians() const;
    double set_radians(double rads);
    double get_rx() const { return -y; }
    double get_ry() const { return x; }
    double get_lx() const { return y; }
    double get_ly() const { return -x; }

private:
    static QdrPool<QdrVector>& vectorPool();
    // Scratch vectors shared by dotProdWithNormalizing, ratio and bounceWithFriction (not re-entrant).
    static const qdr::Ref<QdrVector>& scratch(int which);
    // projectToNormalized into a given vector.
    void projectInto(const QdrPoint& v, QdrVector& target) const;
};
