#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"
#include "engine/QdrBasic.h"
#include "engine/QdrCamera.h"

#include <cstdint>

// Minimal camera front end: the camera list (the default cameras), the default camera and the
// background colour, with the walks the game object runs over them. Until the cameras draw, the draw
// walks only keep the order of the loop.
class CameraFrontEnd : public QdrRefCounted {
public:
    CameraFrontEnd() = default;
    void construct() { list = QdrCamera::defaultCameras(); }

    QdrCameraList list;
    bool useBufferLocking = false;

    std::int32_t get_bgColor() const { return _bgColor; }
    std::int32_t set_bgColor(std::int32_t color) { return _bgColor = color; }

    Ref<QdrCamera> add(const Ref<QdrCamera>& camera);
    // Drops every camera and adds the given one, or a new one over the whole game, as the default.
    void reset(Ref<QdrCamera> newCamera = nullptr);
    void resize() {}
    void update(double elapsed);
    void lock() {}
    void render() {}
    void unlock() {}

private:
    std::int32_t _bgColor = static_cast<std::int32_t>(0xFF000000u);
};
