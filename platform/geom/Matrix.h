#pragma once

#include "platform/geom/Point.h"

namespace platform {

/// A 2D affine transform: (x, y) -> (a*x + c*y + tx, b*x + d*y + ty). Operations that combine transforms
/// post-multiply: the existing transform applies first, then the new one. A plain value: nothing shares a
/// matrix by identity, and the renderer copies one per object per frame.
class Matrix {
public:
    Matrix() = default;
    Matrix(double a_, double b_, double c_, double d_, double tx_, double ty_)
        : a(a_), b(b_), c(c_), d(d_), tx(tx_), ty(ty_) {}

    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double tx = 0;
    double ty = 0;

    Matrix& identity() { return setTo(1, 0, 0, 1, 0, 0); }
    Matrix& setTo(double a_, double b_, double c_, double d_, double tx_, double ty_) {
        a = a_;
        b = b_;
        c = c_;
        d = d_;
        tx = tx_;
        ty = ty_;
        return *this;
    }
    Matrix& copyFrom(const Matrix& m) { return setTo(m.a, m.b, m.c, m.d, m.tx, m.ty); }
    Matrix clone() const { return Matrix(a, b, c, d, tx, ty); }
    bool equals(const Matrix& m) const {
        return a == m.a && b == m.b && c == m.c && d == m.d && tx == m.tx && ty == m.ty;
    }

    Matrix& translate(double dx, double dy) {
        tx += dx;
        ty += dy;
        return *this;
    }
    Matrix& scale(double sx, double sy);
    // Rotation by `radians`, applied after this transform.
    Matrix& rotate(double radians);
    // Applies `m` after this transform.
    Matrix& concat(const Matrix& m);
    // Inverts in place; a singular matrix becomes the zero transform at the origin.
    Matrix& invert();
    // Scale, then rotation, then translation.
    Matrix& createBox(double sx, double sy, double rotation = 0, double x = 0, double y = 0);

    Point transformPoint(const Point& p) const {
        return Point(a * p.x + c * p.y + tx, b * p.x + d * p.y + ty);
    }
    Point deltaTransformPoint(const Point& p) const { return Point(a * p.x + c * p.y, b * p.x + d * p.y); }
};

} // namespace platform
