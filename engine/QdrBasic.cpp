/*
 * Supplies the default life cycle and camera lookup that engine objects inherit. kill, revive and
 * destroy write the flags through the virtual setters, so a subclass that overrides a setter
 * reacts to them too. Camera calls work on the object's own list and fall back to the shared
 * default list while there is none.
 */
#include "engine/QdrBasic.h"

#include "core/QdrClass.h"
#include "engine/QdrCamera.h"
#include "engine/util/LabelValuePair.h"
#include "engine/util/QdrStringUtil.h"

const QdrClass* QdrBasic::get_qdrClass() const {
    return QdrClass::of<QdrBasic>();
}

void QdrBasic::destroy() {
    set_exists(false);
    _cameras = nullptr;
}

void QdrBasic::kill() {
    set_alive(false);
    set_exists(false);
}

void QdrBasic::revive() {
    set_alive(true);
    set_exists(true);
}

void QdrBasic::update(double /*elapsed*/) {}

void QdrBasic::draw() {}

bool QdrBasic::set_visible(bool value) {
    visible = value;
    return value;
}

bool QdrBasic::set_active(bool value) {
    active = value;
    return value;
}

bool QdrBasic::set_exists(bool value) {
    exists = value;
    return value;
}

bool QdrBasic::set_alive(bool value) {
    alive = value;
    return value;
}

qdr::Ref<QdrCamera> QdrBasic::get_camera() {
    // An own list that is empty also falls back here, whereas get_cameras hands that empty list
    // out as it is.
    const QdrCameraList& list = (_cameras && !_cameras->empty()) ? _cameras : QdrCamera::defaultCameras();
    if (!list || list->empty()) {
        return nullptr;
    }
    return list->front();
}

qdr::Ref<QdrCamera> QdrBasic::set_camera(qdr::Ref<QdrCamera> value) {
    if (!_cameras) {
        _cameras = std::make_shared<std::vector<qdr::Ref<QdrCamera>>>();
    }
    if (_cameras->empty()) {
        _cameras->push_back(value);
    } else {
        // The list is held by shared pointer, so every other holder of it sees the new first
        // camera too.
        _cameras->front() = value;
    }
    return value;
}

const QdrCameraList& QdrBasic::get_cameras() {
    return _cameras ? _cameras : QdrCamera::defaultCameras();
}

QdrCameraList QdrBasic::set_cameras(QdrCameraList value) {
    _cameras = std::move(value);
    return _cameras;
}

std::string QdrBasic::toString() {
    return QdrStringUtil::getDebugString(
        {qdr::LabelValuePair::weak("active", active), qdr::LabelValuePair::weak("visible", visible),
         qdr::LabelValuePair::weak("alive", alive), qdr::LabelValuePair::weak("exists", exists)});
}
