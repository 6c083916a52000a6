/*
 * Records a path as two lists, verbs and the points they consume, which must grow together so that
 * a reader can walk them in step. Segments append to the subpath in progress, starting one first
 * if none is open. The shape helpers are built from these same calls and each leaves its subpath
 * closed.
 */
#include "platform/display/VectorPath.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
// Control-point distance of a cubic quarter circle of radius 1.
constexpr double kArc = 0.5522847498307936;
} // namespace

void VectorPath::moveTo(double x, double y) {
    _verbs.push_back(Verb::MOVE);
    _points.push_back({x, y});
    _current = _start = {x, y};
    _open = true;
}

void VectorPath::ensureStarted() {
    if (!_open) {
        // After a close the new subpath starts at the closed one's first point: a rectangle added
        // at (10, 20) and then lineTo(50, 50) records a MOVE to (10, 20) before the LINE.
        moveTo(_current.x, _current.y);
    }
}

void VectorPath::lineTo(double x, double y) {
    ensureStarted();
    _verbs.push_back(Verb::LINE);
    _points.push_back({x, y});
    _current = {x, y};
}

void VectorPath::quadTo(double cx, double cy, double x, double y) {
    ensureStarted();
    _verbs.push_back(Verb::QUAD);
    _points.push_back({cx, cy});
    _points.push_back({x, y});
    _current = {x, y};
}

void VectorPath::cubicTo(double c1x, double c1y, double c2x, double c2y, double x, double y) {
    ensureStarted();
    _verbs.push_back(Verb::CUBIC);
    _points.push_back({c1x, c1y});
    _points.push_back({c2x, c2y});
    _points.push_back({x, y});
    _current = {x, y};
}

void VectorPath::close() {
    if (!_open) {
        return;
    }
    _verbs.push_back(Verb::CLOSE);
    _current = _start;
    _open = false;
}

void VectorPath::addRect(double x, double y, double w, double h) {
    moveTo(x, y);
    lineTo(x + w, y);
    lineTo(x + w, y + h);
    lineTo(x, y + h);
    close();
}

void VectorPath::addEllipse(double x, double y, double w, double h) {
    const double rx = w / 2;
    const double ry = h / 2;
    const double cx = x + rx;
    const double cy = y + ry;
    const double kx = rx * kArc;
    const double ky = ry * kArc;
    moveTo(cx + rx, cy);
    // Four quarter arcs from the rightmost point, toward +y first; the last ends exactly where the
    // first began.
    cubicTo(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
    cubicTo(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
    cubicTo(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
    cubicTo(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
    close();
}

void VectorPath::addRoundRect(double x, double y, double w, double h, double ellipseW, double ellipseH) {
    if (std::isnan(ellipseH)) {
        ellipseH = ellipseW;
    }
    // Halved after limiting, so opposite corners meet at most: ellipseW 300 on a width of 100
    // gives rx 50.
    const double rx = std::min(std::abs(ellipseW), std::abs(w)) / 2;
    const double ry = std::min(std::abs(ellipseH), std::abs(h)) / 2;
    // Written as a negation so that a NaN radius also falls back to the plain rectangle.
    if (!(rx > 0 && ry > 0)) {
        addRect(x, y, w, h);
        return;
    }
    // Corners bend toward the inside whatever the signs of w and h.
    const double sx = w < 0 ? -rx : rx;
    const double sy = h < 0 ? -ry : ry;
    // Control-point distance from the rectangle's corner, not from the arc's centre: a radius of
    // 10 gives about 4.48.
    const double kx = sx * (1 - kArc);
    const double ky = sy * (1 - kArc);
    const double r = x + w;
    const double b = y + h;
    moveTo(x + sx, y);
    lineTo(r - sx, y);
    cubicTo(r - kx, y, r, y + ky, r, y + sy);
    lineTo(r, b - sy);
    cubicTo(r, b - ky, r - kx, b, r - sx, b);
    lineTo(x + sx, b);
    cubicTo(x + kx, b, x, b - ky, x, b - sy);
    lineTo(x, y + sy);
    cubicTo(x, y + ky, x + kx, y, x + sx, y);
    close();
}

void VectorPath::clear() {
    _verbs.clear();
    _points.clear();
    _current = _start = {};
    _open = false;
}

} // namespace platform
