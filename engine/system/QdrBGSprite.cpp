/*
 * Keeps a 1 x 1 white graphic under a key of its own and, at draw time, scales it to the size of
 * each visible, existing camera.
 */
#include "engine/system/QdrBGSprite.h"

#include "core/QdrClass.h"
#include "engine/QdrCamera.h"
#include "engine/system/QdrEngineState.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"

void QdrBGSprite::construct() {
    QdrSprite::construct();
    const std::string key = QdrEngineState::bitmap() ? QdrEngineState::bitmap()->getUniqueKey("bg_graphic_")
                                                     : std::string("bg_graphic_");
    makeGraphic(1, 1, static_cast<std::int32_t>(0xFFFFFFFFu), true, key);
    // Set to zero only when there is a scroll factor; draw never reads it.
    if (scrollFactor) {
        scrollFactor->set(0, 0);
    }
}

const QdrClass* QdrBGSprite::get_qdrClass() const {
    return QdrClass::of<QdrBGSprite>();
}

void QdrBGSprite::draw() {
    if (!_frame) {
        return;
    }
    const QdrCameraList list = get_cameras();
    for (std::size_t i = 0; list && i < list->size(); ++i) {
        qdr::Ref<QdrCamera> camera = (*list)[i];
        if (!camera || !camera->get_visible() || !camera->get_exists()) {
            continue;
        }
        // The matrix is reused for each camera, so the last camera's scale must be cleared first.
        // For a 640 x 480 camera the single pixel is scaled by 640 and 480.
        _matrix->identity();
        _matrix->scale(camera->width, camera->height);
        camera->drawPixels(_frame.get(), nullptr, *_matrix, &colorTransform);
    }
}
