#pragma once

#include "core/QdrRefCounted.h"
#include "platform/geom/Matrix.h"

#include <cstddef>

/// The platform matrix with the quarter turns and single-coordinate transforms the draw code needs; unlike
/// the platform's plain value it can be shared and looked up by class.
class QdrMatrix : public QdrRefCounted, public platform::Matrix {
public:
    QdrMatrix() = default;
    // From a slab of their own, like points: a sprite's matrix is read on every draw, and matrices made in
    // the order their sprites are lie together, so a walk over many sprites streams through them.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
    explicit QdrMatrix(double a_, double b_ = 0, double c_ = 0, double d_ = 1, double tx_ = 0, double ty_ = 0)
        : platform::Matrix(a_, b_, c_, d_, tx_, ty_) {}

    const QdrClass* get_qdrClass() const override;

    // Post-multiplies by the rotation with this cosine and sine.
    QdrMatrix& rotateWithTrig(double cosine, double sine);
    // Exact quarter turns (no trigonometry, so four of them give back the first values).
    QdrMatrix& rotateBy180();
    QdrMatrix& rotateByPositive90();
    QdrMatrix& rotateByNegative90();
    double transformX(double px, double py) const { return a * px + c * py + tx; }
    double transformY(double px, double py) const { return b * px + d * py + ty; }
};
