#include "engine/system/frontEnds/CameraFrontEnd.h"

#include "engine/system/QdrEngineState.h"

Ref<QdrCamera> CameraFrontEnd::add(const Ref<QdrCamera>& camera) {
    if (camera && list) {
        list->push_back(camera);
    }
    return camera;
}

void CameraFrontEnd::reset(Ref<QdrCamera> newCamera) {
    while (list && !list->empty()) {
        Ref<QdrCamera> camera = list->back();
        list->pop_back();
        if (camera) {
            camera->destroy();
        }
    }
    if (!newCamera) {
        newCamera = qdr::make<QdrCamera>(QdrEngineState::width(), QdrEngineState::height());
    }
    QdrEngineState::camera() = newCamera;
    add(newCamera);
}

void CameraFrontEnd::update(double elapsed) {
    for (std::size_t i = 0; list && i < list->size(); ++i) {
        Ref<QdrCamera> camera = (*list)[i];
        if (camera && camera->get_exists() && camera->get_active()) {
            camera->update(elapsed);
        }
    }
}
