/*
 * Builds, combines and inverts affine transforms in place, returning the same matrix so calls
 * chain. Rotation goes through concat, and createBox resets to identity before running the other
 * steps in order.
 */
#include "platform/geom/Matrix.h"

#include <cmath>

namespace platform {

Matrix& Matrix::scale(double sx, double sy) {
    a *= sx;
    c *= sx;
    // Translation scales too, because scaling applies after the existing transform: tx 10 with sx
    // 2 becomes 20.
    tx *= sx;
    b *= sy;
    d *= sy;
    ty *= sy;
    return *this;
}

Matrix& Matrix::rotate(double radians) {
    const double k = std::cos(radians);
    const double s = std::sin(radians);
    return concat(Matrix(k, s, -s, k, 0, 0));
}

Matrix& Matrix::concat(const Matrix& m) {
    // All six results are computed before setTo writes any, so m may be this same matrix.
    const double na = a * m.a + b * m.c;
    const double nb = a * m.b + b * m.d;
    const double nc = c * m.a + d * m.c;
    const double nd = c * m.b + d * m.d;
    const double ntx = tx * m.a + ty * m.c + m.tx;
    const double nty = tx * m.b + ty * m.d + m.ty;
    return setTo(na, nb, nc, nd, ntx, nty);
}

Matrix& Matrix::invert() {
    const double det = a * d - b * c;
    if (det == 0) {
        return setTo(0, 0, 0, 0, -tx, -ty);
    }
    const double ia = d / det;
    const double ib = -b / det;
    const double ic = -c / det;
    const double id = a / det;
    // Undoes the translation through the inverted linear part: a 2, tx 10 gives itx -5.
    const double itx = -(ia * tx + ic * ty);
    const double ity = -(ib * tx + id * ty);
    return setTo(ia, ib, ic, id, itx, ity);
}

Matrix& Matrix::createBox(double sx, double sy, double rotation, double x, double y) {
    identity();
    scale(sx, sy);
    if (rotation != 0) {
        rotate(rotation);
    }
    return translate(x, y);
}

} // namespace platform
