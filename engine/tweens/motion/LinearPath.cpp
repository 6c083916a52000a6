/*
 * Walks a point along a chain of straight segments at a pace shared over the whole length.
 * addPoint accumulates the distance, updatePath turns the running distances into fractions from 0
 * to 1, and setMotion does this before it starts the tween. Each update finds the segment that
 * holds `scale` and interpolates inside it, from the far end when running backward.
 */
#include "engine/tweens/motion/LinearPath.h"

#include "engine/tweens/motion/PathUtil.h"
#include "engine/util/QdrError.h"

#include <cmath>

namespace qdr {

const QdrClass* LinearPath::get_qdrClass() const {
    return QdrClass::of<LinearPath>();
}

void LinearPath::destroy() {
    Motion::destroy();
    // The points go back to the pool once only, however often destroy is called.
    if (_destroyed) {
        return;
    }
    _destroyed = true;
    PathUtil::putBack(points, {&_last, &_prevPoint, &_nextPoint});
}

LinearPath& LinearPath::addPoint(double x_, double y_) {
    if (_last) {
        const double dx = x_ - _last->get_x();
        const double dy = y_ - _last->get_y();
        distance += std::sqrt(dx * dx + dy * dy);
        const std::size_t at = points.size();
        // construct seeds the list with 0 for the first point, so only later points add an entry.
        // Points (0,0), (3,4) and (3,10) give 0, 5 and 11.
        if (_pointD.size() <= at) {
            _pointD.resize(at + 1, 0);
        }
        _pointD[at] = distance;
    }
    _last = QdrPoint::get(x_, y_);
    points.push_back(_last);
    return *this;
}

void LinearPath::updatePath() {
    if (points.size() < 2) {
        throw QdrError("A LinearPath must have at least 2 points to operate.");
    }
    // Equal sizes mean that no point was added since the last measurement, so the fractions still
    // hold.
    if (_pointD.size() == _pointT.size()) {
        return;
    }
    _pointT.assign(_pointD.size(), 0);
    for (std::size_t k = 0; k < _pointD.size(); ++k) {
        // A path of length 0 stands on its first point.
        _pointT[k] = distance > 0 ? _pointD[k] / distance : 0;
    }
}

LinearPath& LinearPath::setMotion(double durationOrSpeed, bool useDuration) {
    updatePath();
    duration = useDuration ? durationOrSpeed : distance / durationOrSpeed;
    start();
    return *this;
}

QdrTween& LinearPath::start() {
    // The measured points bound the walk: points added after setMotion count from the next setMotion.
    _index = backward ? static_cast<std::int32_t>(_pointT.size()) - 1 : 0;
    return Motion::start();
}

Ref<QdrPoint> LinearPath::getPoint(std::int32_t index) {
    return PathUtil::pointAt(points, index);
}

void LinearPath::update(double elapsed) {
    Ref<QdrTween> self = qdr::self(this);
    Motion::update(elapsed);
    const auto last = static_cast<std::int32_t>(_pointT.size()) - 1;
    // Also ends the update when a callback in the base update destroyed the path, since its points
    // are then gone.
    if (last < 1 || static_cast<std::size_t>(last) >= points.size()) {
        return;
    }
    const double s = scale;
    double f = 0;
    if (!backward) {
        _index = std::min(std::max(_index, 0), last - 1);
        // The index only moves forward and stops at the last segment. An ease that passes 1
        // therefore gives a fraction above 1 and runs on along that segment's line, and one that
        // swings back extrapolates before the current segment.
        while (_index < last && s > _pointT[static_cast<std::size_t>(_index) + 1]) {
            ++_index;
            if (_index == last) {
                --_index;
                break;
            }
        }
        const auto i = static_cast<std::size_t>(_index);
        f = PathUtil::fraction(s, _pointT[i], _pointT[i + 1]);
        _prevPoint = points[i];
        _nextPoint = points[i + 1];
    } else {
        // Here the index names the segment's far point, so it stays at 1 or above and index - 1 is
        // valid.
        _index = std::min(std::max(_index, 1), last);
        while (_index > 0 && s < _pointT[static_cast<std::size_t>(_index) - 1]) {
            --_index;
            if (_index == 0) {
                _index = 1;
                break;
            }
        }
        const auto i = static_cast<std::size_t>(_index);
        // Both bounds are swapped: with bounds 0.4 and 1, a scale of 0.7 is halfway from the later
        // point to the earlier one.
        f = PathUtil::fraction(s, _pointT[i], _pointT[i - 1]);
        _prevPoint = points[i];
        _nextPoint = points[i - 1];
    }
    x = _prevPoint->get_x() + (_nextPoint->get_x() - _prevPoint->get_x()) * f;
    y = _prevPoint->get_y() + (_nextPoint->get_y() - _prevPoint->get_y()) * f;
    // Replaces the position set by Motion::update, which still used the previous point.
    postUpdate();
}

} // namespace qdr
