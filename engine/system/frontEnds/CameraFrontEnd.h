#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"
#include "engine/QdrBasic.h"
#include "engine/QdrCamera.h"
#include "engine/util/QdrAxes.h"
#include "engine/util/QdrSignal1.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace qdr {

/// The object behind QdrG.cameras: every camera in add order (a camera's ID is its index), the operations
/// that add, remove and reset them, the per-frame walks the game object runs (update, lock, render, unlock),
/// the effects applied to every camera at once, the shared background colour and the change signals.
class CameraFrontEnd : public QdrRefCounted {
public:
    using Callback = std::function<void()>;

    CameraFrontEnd() = default;
    void construct();

    // The same list object as QdrCamera::defaultCameras().
    QdrCameraList list;
    Ref<QdrSignal1<Ref<QdrCamera>>> cameraAdded;
    Ref<QdrSignal1<Ref<QdrCamera>>> cameraRemoved;
    // Dispatched by a camera whose width or height changed.
    Ref<QdrSignal1<Ref<QdrCamera>>> cameraResized;
    bool useBufferLocking = false;

    // Puts the camera's display tree below the game's input container and appends it.
    Ref<QdrCamera> add(const Ref<QdrCamera>& newCamera);
    // Nothing happens for a camera that is not listed. Removing the default camera clears QdrG.camera.
    void remove(const Ref<QdrCamera>& camera, bool destroy = true);
    // Drops every camera and adds the given one, or a new one over the whole game, as the default.
    void reset(Ref<QdrCamera> newCamera = nullptr);
    void flash(std::int32_t color = static_cast<std::int32_t>(0xFFFFFFFFu), double duration = 1,
               const Callback& onComplete = nullptr, bool force = false);
    void fade(std::int32_t color = static_cast<std::int32_t>(0xFF000000u), double duration = 1,
              bool fadeIn = false, const Callback& onComplete = nullptr, bool force = false);
    void shake(double intensity = 0.05, double duration = 0.5, const Callback& onComplete = nullptr,
               bool force = true, std::optional<QdrAxes> axes = std::nullopt);
    // Clears each drawn camera's draw stack and canvas and fills its background.
    void lock();
    // Each drawn camera renders its batches.
    void render();
    // Each drawn camera paints its flash and fade overlays.
    void unlock();
    void update(double elapsed);
    void resize();

    // The default camera's background colour, opaque black without one.
    std::int32_t get_bgColor() const;
    // Stored into every listed camera (cameras made later take it when they are constructed).
    std::int32_t set_bgColor(std::int32_t color);

private:
    // Each listed camera in order, re-reading the list (a callback may change it); null entries skipped.
    template <class F> void forEachCamera(F&& f) {
        for (std::size_t i = 0; list && i < list->size(); ++i) {
            Ref<QdrCamera> camera = (*list)[i];
            if (camera) {
                f(camera);
            }
        }
    }
};

} // namespace qdr
