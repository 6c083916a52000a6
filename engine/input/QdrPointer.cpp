/*
 * Converts a pointer position between stage, game, camera and world coordinates.
 * setGlobalScreenPositionUnsafe stores the unscaled position and calls updatePositions, which
 * refreshes the screen and world fields through the default camera. Other cameras are served on
 * demand from the same global position. The conversions share one scratch point, so a value held
 * there must be read before the next conversion overwrites it.
 */
#include "engine/input/QdrPointer.h"

#include "engine/QdrCamera.h"
#include "engine/QdrCollisionTable.h"
#include "engine/QdrObject.h"
#include "engine/group/QdrTypedGroupBase.h"
#include "engine/math/QdrPoint.h"
#include "engine/system/QdrEngineState.h"
#include "engine/system/QdrStaticSlot.h"
#include "engine/system/scaleModes/BaseScaleMode.h"
#include "engine/util/LabelValuePair.h"
#include "engine/util/QdrStringUtil.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// May still return null when there is no default camera, so callers test the result.
QdrCamera* orDefault(QdrCamera* camera) {
    return camera ? camera : QdrEngineState::camera().get();
}

qdr::Ref<QdrPoint> orNew(qdr::Ref<QdrPoint> point) {
    return point ? point : QdrPoint::get(0, 0);
}

// Made directly, not taken from the pool, and kept for reuse; it must not be put back.
QDR_STATE_SLOT QdrStaticSlot<qdr::Ref<QdrPoint>> pointerCachedPoint{"QdrPointer::_cachedPoint",
                                                                    [] { return qdr::make<QdrPoint>(); }};

} // namespace

QdrPoint& QdrPointer::_cachedPoint() {
    return *pointerCachedPoint.value;
}

// Examples: -2.7 gives -2 and 3e9 gives 2147483647. The range tests come before the conversion, so
// the last line sees in-range values.
std::int32_t QdrPointer::truncToInt32(double v) {
    if (std::isnan(v)) {
        return 0;
    }
    const double t = std::trunc(v);
    if (t >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (t <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return qdr::toInt32(t);
}

qdr::Ref<QdrPoint> QdrPointer::getScreenPosition(QdrCamera* camera, qdr::Ref<QdrPoint> point) {
    camera = orDefault(camera);
    point = orNew(std::move(point));
    // Without a camera the point comes back as it was passed, or as 0, 0 if it was new.
    if (!camera) {
        return point;
    }
    // The first term keeps the middle of the view fixed while zooming. With width 640, zoom 2,
    // initialZoom 1 and the camera at 0, global 320 gives (320 + 320) / 2 = 320, while global 0
    // gives 320 / 2 = 160.
    point->set_x(
        ((camera->zoom - camera->initialZoom) * (camera->width * 0.5) + (_globalScreenX - camera->x)) /
        camera->zoom);
    point->set_y(
        ((camera->zoom - camera->initialZoom) * (camera->height * 0.5) + (_globalScreenY - camera->y)) /
        camera->zoom);
    return point;
}

qdr::Ref<QdrPoint> QdrPointer::getWorldPosition(QdrCamera* camera, qdr::Ref<QdrPoint> point) {
    camera = orDefault(camera);
    point = orNew(std::move(point));
    if (!camera) {
        return point;
    }
    QdrPoint& cached = _cachedPoint();
    getScreenPosition(camera, qdr::self<QdrPoint>(&cached));
    // The caller may pass the scratch point itself, as updatePositions does: x and y are read and
    // written separately, so neither spoils the other.
    point->set_x(cached.get_x() + camera->scroll->get_x());
    point->set_y(cached.get_y() + camera->scroll->get_y());
    return point;
}

qdr::Ref<QdrPoint> QdrPointer::getPositionInCameraView(QdrCamera* camera, qdr::Ref<QdrPoint> point) {
    camera = orDefault(camera);
    point = orNew(std::move(point));
    if (!camera) {
        return point;
    }
    // Measured from the camera's own corner, without the zoom offset of getScreenPosition. With
    // the camera at 100 and zoom 2, global 300 gives 100.
    point->set_x((_globalScreenX - camera->x) / camera->zoom);
    point->set_y((_globalScreenY - camera->y) / camera->zoom);
    return point;
}

qdr::Ref<QdrPoint> QdrPointer::getPosition(qdr::Ref<QdrPoint> point) {
    point = orNew(std::move(point));
    // Uses the stored world position, which is as recent as the last updatePositions and belongs
    // to the default camera.
    point->set(x, y);
    return point;
}

bool QdrPointer::overlaps(QdrBasic* objectOrGroup, QdrCamera* camera) {
    bool result = false;
    const QdrCollisionTable::Side side = QdrCollisionTable::resolve(objectOrGroup);
    if (QdrTypedGroupBase* group = side.group) {
        // Holds the group while its members are tested. The bounds are read again on every pass,
        // so a group that shrinks meanwhile is not read past its end; max keeps a negative length
        // from becoming a huge unsigned number.
        const auto keep = qdr::keepAlive(group);
        for (std::size_t i = 0;
             i < group->get_memberCount() && i < static_cast<std::size_t>(std::max(0, group->length)); ++i) {
            QdrBasic* member = group->memberAt(i);
            if (member && member->get_exists() && overlaps(member, camera)) {
                // No early exit: the remaining members are still tested after a hit.
                result = true;
            }
        }
        return result;
    }
    if (!side.object) {
        return false;
    }
    // Filled right before use, so the recursion through groups can share the scratch point.
    QdrPoint& cached = _cachedPoint();
    getPosition(qdr::self<QdrPoint>(&cached));
    return side.object->overlapsPoint(cached, true, camera);
}

void QdrPointer::setGlobalScreenPositionUnsafe(double newX, double newY) {
    const qdr::Ref<qdr::BaseScaleMode>& mode = QdrEngineState::scaleMode();
    // Without a scale mode or scale the factor is 1. With a scale of 1.5, a stage position of 400
    // becomes 266.
    const double sx = mode && mode->scale ? mode->scale->get_x() : 1;
    const double sy = mode && mode->scale ? mode->scale->get_y() : 1;
    _globalScreenX = truncToInt32(newX / sx);
    _globalScreenY = truncToInt32(newY / sy);
    updatePositions();
}

void QdrPointer::updatePositions() {
    QdrPoint& cached = _cachedPoint();
    getScreenPosition(nullptr, qdr::self<QdrPoint>(&cached));
    // Read out before the next call reuses the scratch point. The world position starts from the
    // untruncated value: screen 10.6 with scroll 0.6 gives screenX 10 but x 11.
    screenX = truncToInt32(cached.get_x());
    screenY = truncToInt32(cached.get_y());
    getWorldPosition(nullptr, qdr::self<QdrPoint>(&cached));
    x = truncToInt32(cached.get_x());
    y = truncToInt32(cached.get_y());
}

std::string QdrPointer::toString() const {
    return QdrStringUtil::getDebugString(
        {qdr::LabelValuePair::weak("x", x), qdr::LabelValuePair::weak("y", y)});
}
