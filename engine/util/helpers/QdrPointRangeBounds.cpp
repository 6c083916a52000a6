/*
 * Fills the eight coordinates of four pooled points from one required number and seven optional
 * ones, copying each omitted one from a coordinate settled earlier. construct takes the points and
 * hands the numbers to set; destroy gives the points back but keeps the two bounds objects. The
 * helpers accept null points, so set, equals and toString can still be called after destroy.
 */
#include "engine/util/helpers/QdrPointRangeBounds.h"

#include "engine/util/LabelValuePair.h"
#include "engine/util/QdrDestroyUtil.h"
#include "engine/util/QdrStringUtil.h"

#include <vector>

namespace {

double write(const qdr::Ref<QdrPoint>& p, bool isX, double v) {
    if (p) {
        if (isX) {
            p->set_x(v);
        } else {
            p->set_y(v);
        }
    }
    return v;
}

double read(const qdr::Ref<QdrPoint>& p, bool isX) {
    if (!p) {
        return 0;
    }
    return isX ? p->get_x() : p->get_y();
}

// With a null on either side, only two nulls are equal.
bool pointsEqual(const qdr::Ref<QdrPoint>& a, const qdr::Ref<QdrPoint>& b) {
    if (!a || !b) {
        return a == b;
    }
    return a->equals(*b);
}

} // namespace

void QdrPointRangeBounds::construct(double startMinX, Coord startMinY, Coord startMaxX, Coord startMaxY,
                                    Coord endMinX, Coord endMinY, Coord endMaxX, Coord endMaxY) {
    active = true;
    // Both points are passed because an omitted max would share min's point, and writing one would
    // then change the other.
    start = qdr::make<QdrBounds<qdr::Ref<QdrPoint>>>(QdrPoint::get(0, 0), QdrPoint::get(0, 0));
    end = qdr::make<QdrBounds<qdr::Ref<QdrPoint>>>(QdrPoint::get(0, 0), QdrPoint::get(0, 0));
    set(startMinX, startMinY, startMaxX, startMaxY, endMinX, endMinY, endMaxX, endMaxY);
}

QdrPointRangeBounds& QdrPointRangeBounds::set(double startMinX, Coord startMinY, Coord startMaxX,
                                              Coord startMaxY, Coord endMinX, Coord endMinY, Coord endMaxX,
                                              Coord endMaxY) {
    // The bounds are null until construct has made them.
    if (!start || !end) {
        return *this;
    }
    // Each fallback reads the coordinate just written, as the point holds it.
    write(start->min, true, startMinX);
    write(start->min, false, startMinY ? *startMinY : read(start->min, true));
    write(start->max, true, startMaxX ? *startMaxX : read(start->min, true));
    // An omitted y falls back to the y of start.min, not to the x beside it: set(1, 2, 3) gives a
    // start.max of (3, 2).
    write(start->max, false, startMaxY ? *startMaxY : read(start->min, false));
    write(end->min, true, endMinX ? *endMinX : read(start->min, true));
    write(end->min, false, endMinY ? *endMinY : read(start->min, false));
    if (endMaxX) {
        write(end->max, true, *endMaxX);
    } else {
        // The upper end follows end.min only where that coordinate was given, and each axis
        // decides for itself: set(1, 2, 3, 4, 5) gives an end.min of (5, 2) and an end.max of (5,
        // 4).
        write(end->max, true, endMinX ? read(end->min, true) : read(start->max, true));
    }
    if (endMaxY) {
        write(end->max, false, *endMaxY);
    } else {
        write(end->max, false, endMinY ? read(end->min, false) : read(start->max, false));
    }
    return *this;
}

bool QdrPointRangeBounds::equals(QdrPointRangeBounds& other) {
    if (!start || !end || !other.start || !other.end) {
        return start == other.start && end == other.end;
    }
    // Stops at the first unequal pair, so later pairs never reach QdrPoint::equals.
    return pointsEqual(start->min, other.start->min) && pointsEqual(start->max, other.start->max) &&
           pointsEqual(end->min, other.end->min) && pointsEqual(end->max, other.end->max);
}

void QdrPointRangeBounds::destroy() {
    if (start) {
        // Storing the result clears the field, so this object no longer writes to a point that is
        // back in the pool.
        start->min = QdrDestroyUtil::put(start->min);
        start->max = QdrDestroyUtil::put(start->max);
    }
    if (end) {
        end->min = QdrDestroyUtil::put(end->min);
        end->max = QdrDestroyUtil::put(end->max);
    }
}

std::string QdrPointRangeBounds::toString() const {
    // The return type is spelled out because the branches return different types, std::monostate
    // and a number.
    auto coord = [](const qdr::Ref<QdrPoint>& p, bool isX) -> qdr::LabelValuePair::Value {
        if (!p) {
            return std::monostate();
        }
        return isX ? p->get_x() : p->get_y();
    };
    // Gives the references below something to bind to when start or end is null; its coordinates
    // then show as null.
    qdr::Ref<QdrPoint> none;
    const qdr::Ref<QdrPoint>& sMin = start ? start->min : none;
    const qdr::Ref<QdrPoint>& sMax = start ? start->max : none;
    const qdr::Ref<QdrPoint>& eMin = end ? end->min : none;
    const qdr::Ref<QdrPoint>& eMax = end ? end->max : none;
    return QdrStringUtil::getDebugString({
        qdr::LabelValuePair::weak("start.min.x", coord(sMin, true)),
        qdr::LabelValuePair::weak("start.min.y", coord(sMin, false)),
        qdr::LabelValuePair::weak("start.max.x", coord(sMax, true)),
        qdr::LabelValuePair::weak("start.max.y", coord(sMax, false)),
        qdr::LabelValuePair::weak("end.min.x", coord(eMin, true)),
        qdr::LabelValuePair::weak("end.min.y", coord(eMin, false)),
        qdr::LabelValuePair::weak("end.max.x", coord(eMax, true)),
        qdr::LabelValuePair::weak("end.max.y", coord(eMax, false)),
    });
}
