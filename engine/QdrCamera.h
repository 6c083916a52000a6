#pragma once

#include "core/Ref.h"
#include "engine/QdrBasic.h"
#include "engine/math/QdrPoint.h"

#include <cstdint>
#include <memory>
#include <vector>

// Placeholder camera: only what the object model reads (the default camera list, the scroll, the view size
// and the pixel-perfect setting). The rendering work replaces this class with the full camera.
class QdrCamera : public QdrBasic {
public:
    QdrCamera() = default;
    void construct(std::int32_t width_ = 0, std::int32_t height_ = 0) {
        QdrBasic::construct();
        width = width_;
        height = height_;
        scroll = QdrPoint::get(0, 0);
    }

    // The camera front end's list; objects whose own list is null draw to these. The same list object as
    // the front end's, so changes show through every holder.
    static QdrCameraList& defaultCameras() {
        static QdrCameraList list = std::make_shared<std::vector<Ref<QdrCamera>>>();
        return list;
    }

    Ref<QdrPoint> scroll;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool pixelPerfectRender = true;
};
