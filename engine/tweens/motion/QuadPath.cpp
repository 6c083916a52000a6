/*
 * Walks a point along a chain of quadratic curves, each sharing its end point with the start of
 * the next. addPoint marks the measurements as stale, updatePath measures every curve and stores
 * where each begins as a fraction of the whole, and setMotion calls it before starting. Each
 * update picks the curve that holds `scale` and evaluates it there, with its ends swapped when
 * running backward.
 */
#include "engine/tweens/motion/QuadPath.h"

#include "engine/tweens/motion/PathUtil.h"
#include "engine/tweens/motion/QuadCurve.h"
#include "engine/util/QdrError.h"

#include <algorithm>

namespace qdr {

const QdrClass* QuadPath::get_qdrClass() const {
    return QdrClass::of<QuadPath>();
}

void QuadPath::destroy() {
    Motion::destroy();
    if (_destroyed) {
        return;
    }
    _destroyed = true;
    PathUtil::putBack(_points, {&_a, &_b, &_c});
}

QuadPath& QuadPath::addPoint(double x_, double y_) {
    _updateCurve = true;
    _points.push_back(QdrPoint::get(x_, y_));
    return *this;
}

void QuadPath::updatePath() {
    // Each curve after the first adds a control and an end point, so the count is odd: 5 points
    // make 2 curves.
    if (_points.size() < 3 || (_points.size() - 1) % 2 != 0) {
        throw QdrError(
            "A QuadPath must have at least 3 points to operate and number of points must be a odd.");
    }
    if (!_updateCurve) {
        return;
    }
    _updateCurve = false;
    _distance = 0;
    _numSegs = static_cast<std::int32_t>((_points.size() - 1) / 2);
    const auto n = static_cast<std::size_t>(_numSegs);
    _curveD.assign(n, 0);
    // Where each segment starts along the whole path, from 0, and 1 at the end.
    _curveT.assign(n + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        // Neighbouring curves share a point, hence the step of 2.
        _curveD[i] = getCurveLength(*_points[2 * i], *_points[2 * i + 1], *_points[2 * i + 2]);
        _distance += _curveD[i];
    }
    double d = 0;
    for (std::size_t i = 0; i < n; ++i) {
        d += _curveD[i];
        // Lengths 30 and 10 give the bounds 0, 0.75 and 1.
        _curveT[i + 1] = _distance > 0 ? d / _distance : 0;
    }
    // Set outright, so rounding in the sum or a path of length 0 cannot leave the last bound off
    // 1.
    _curveT[n] = 1;
}

double QuadPath::getCurveLength(const QdrPoint& start_, const QdrPoint& control, const QdrPoint& end) {
    return QuadCurve::length(start_.get_x(), start_.get_y(), control.get_x(), control.get_y(), end.get_x(),
                             end.get_y());
}

QuadPath& QuadPath::setMotion(double durationOrSpeed, bool useDuration) {
    updatePath();
    duration = useDuration ? durationOrSpeed : _distance / durationOrSpeed;
    start();
    return *this;
}

QdrTween& QuadPath::start() {
    // Needs _numSegs from updatePath, so a backward run begins on the last measured curve.
    _index = backward ? _numSegs - 1 : 0;
    return Motion::start();
}

Ref<QdrPoint> QuadPath::getPoint(std::int32_t index) {
    return PathUtil::pointAt(_points, index);
}

void QuadPath::update(double elapsed) {
    Ref<QdrTween> self = qdr::self(this);
    Motion::update(elapsed);
    // The measured curves bound the walk (points added later count from the next setMotion).
    const std::int32_t segs = std::min(_numSegs, static_cast<std::int32_t>(_curveT.size()) - 1);
    // A callback in the base update may have destroyed the path and emptied the list. The check
    // also ensures a valid range for the clamp below.
    if (segs < 1 || _points.size() < static_cast<std::size_t>(2 * segs + 1)) {
        return;
    }
    _index = std::clamp(_index, 0, segs - 1);
    const double s = scale;
    double f = 0;
    if (!backward) {
        // With those bounds, a scale of 0.9 moves on to the second curve, where f is 0.15 / 0.25 =
        // 0.6.
        while (_index < segs - 1 && s > _curveT[static_cast<std::size_t>(_index) + 1]) {
            ++_index;
        }
        const auto i = static_cast<std::size_t>(_index);
        f = PathUtil::fraction(s, _curveT[i], _curveT[i + 1]);
        _a = _points[2 * i];
        _b = _points[2 * i + 1];
        _c = _points[2 * i + 2];
    } else {
        while (_index > 0 && s < _curveT[static_cast<std::size_t>(_index)]) {
            --_index;
        }
        const auto i = static_cast<std::size_t>(_index);
        // The same scale running backward gives f = 0.4, measured from the curve's end point,
        // which is why _a and _c trade places.
        f = PathUtil::fraction(s, _curveT[i + 1], _curveT[i]);
        _a = _points[2 * i + 2];
        _b = _points[2 * i + 1];
        _c = _points[2 * i];
    }
    const double u = 1 - f;
    x = _a->get_x() * (u * u) + _b->get_x() * 2 * u * f + _c->get_x() * (f * f);
    y = _a->get_y() * (u * u) + _b->get_y() * 2 * u * f + _c->get_y() * (f * f);
    // Places the object on the new point in every update, as the call in Motion::update used the
    // old one.
    postUpdate();
}

} // namespace qdr
