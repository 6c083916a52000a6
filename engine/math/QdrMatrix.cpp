/*
 * Turns a shared 2D matrix in place and gives it its storage and class identity. Each rotation
 * works out its new values from the old ones and hands all six to setTo in one call.
 */
#include "engine/math/QdrMatrix.h"

#include "core/QdrClass.h"
#include "core/QdrSlab.h"

void* QdrMatrix::operator new(std::size_t size) {
    return QdrSlab::of<QdrMatrix, qdr::kCacheLine>().allocate(size);
}

void QdrMatrix::operator delete(void* p, std::size_t size) noexcept {
    QdrSlab::of<QdrMatrix, qdr::kCacheLine>().deallocate(p, size);
}

const QdrClass* QdrMatrix::get_qdrClass() const {
    return QdrClass::of<QdrMatrix>();
}

QdrMatrix& QdrMatrix::rotateWithTrig(double cosine, double sine) {
    double a1 = a * cosine - b * sine;
    double b1 = a * sine + b * cosine;
    double c1 = c * cosine - d * sine;
    double d1 = c * sine + d * cosine;
    double tx1 = tx * cosine - ty * sine;
    double ty1 = tx * sine + ty * cosine;
    setTo(a1, b1, c1, d1, tx1, ty1);
    return *this;
}

QdrMatrix& QdrMatrix::rotateBy180() {
    setTo(-a, -b, -c, -d, -tx, -ty);
    return *this;
}

QdrMatrix& QdrMatrix::rotateByPositive90() {
    // The general rotation with cosine 0 and sine 1: a * 0 - b * 1 gives -b, and a * 1 + b * 0
    // gives a.
    setTo(-b, a, -d, c, -ty, tx);
    return *this;
}

QdrMatrix& QdrMatrix::rotateByNegative90() {
    setTo(b, -a, d, -c, ty, -tx);
    return *this;
}
