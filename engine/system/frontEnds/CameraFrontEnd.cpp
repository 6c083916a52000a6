/*
 * Manages the listed cameras, keeping the list, the game's display tree and the default camera in
 * step as they come and go. Per-frame and effect calls are passed on through forEachCamera. In a
 * frame, lock must come before render and unlock after it, since lock wipes what was drawn and
 * unlock paints on top. construct has to run before cameras are added or removed, because it
 * fetches the shared list and makes the signals.
 */
#include "engine/system/frontEnds/CameraFrontEnd.h"

#include "engine/QdrCamera.h"
#include "engine/QdrG.h"
#include "engine/QdrGame.h"
#include "engine/system/QdrEngineState.h"
#include "engine/util/QdrDestroyUtil.h"

#include <algorithm>

namespace qdr {

void CameraFrontEnd::construct() {
    list = QdrCamera::defaultCameras();
    cameraAdded = qdr::make<QdrSignal1<Ref<QdrCamera>>>();
    cameraRemoved = qdr::make<QdrSignal1<Ref<QdrCamera>>>();
    cameraResized = qdr::make<QdrSignal1<Ref<QdrCamera>>>();
}

Ref<QdrCamera> CameraFrontEnd::add(const Ref<QdrCamera>& newCamera) {
    // Before construct there is no list, so the camera is handed back without being shown or
    // listed.
    if (!newCamera || !list) {
        return newCamera;
    }
    if (QdrG::game && newCamera->flashSprite) {
        const Ref<platform::Sprite>& input = QdrG::game->get_inputContainer();
        // Inserting at the container's own index pushes the container up by one: with it at 2, the
        // camera takes 2 and the container moves to 3, so input stays above the cameras. Without a
        // container the camera goes on top.
        const int index = input ? QdrG::game->getChildIndex(input) : -1;
        if (index >= 0) {
            QdrG::game->addChildAt(newCamera->flashSprite, index);
        } else {
            QdrG::game->addChild(newCamera->flashSprite);
        }
    }
    list->push_back(newCamera);
    newCamera->ID = static_cast<std::int32_t>(list->size()) - 1;
    cameraAdded->dispatch(newCamera);
    return newCamera;
}

void CameraFrontEnd::remove(const Ref<QdrCamera>& camera, bool destroy) {
    if (!camera || !list) {
        return;
    }
    const auto it = std::find(list->begin(), list->end(), camera);
    if (it == list->end()) {
        return;
    }
    // The argument may refer to QdrG::camera itself, which is cleared below; the copy still names
    // the right camera.
    Ref<QdrCamera> removed = camera; // kept alive through the signal
    if (QdrG::game && removed->flashSprite) {
        QdrDestroyUtil::removeChild(QdrG::game, removed->flashSprite);
    }
    list->erase(it);
    // Closes the gap in the IDs: with three cameras listed, removing index 1 changes the last
    // one's ID from 2 to 1.
    if (QdrG::renderTile) {
        for (std::size_t i = 0; i < list->size(); ++i) {
            if ((*list)[i]) {
                (*list)[i]->ID = static_cast<std::int32_t>(i);
            }
        }
    }
    // Later defaults must not reach a camera that is gone.
    if (QdrG::camera == removed) {
        QdrG::camera = nullptr;
    }
    if (destroy) {
        removed->destroy();
    }
    // Sent last, so listeners see the list without the camera and, when destroy is true, receive
    // one that has already been destroyed.
    cameraRemoved->dispatch(removed);
}

void CameraFrontEnd::reset(Ref<QdrCamera> newCamera) {
    // Taken before the old cameras go, so the new default camera keeps the background colour.
    const std::int32_t keptBgColor = get_bgColor();
    // Reads the front anew each round, since listeners of cameraRemoved may change the list. Null
    // entries are erased here because remove returns early on them, which would make this loop
    // endless.
    while (list && !list->empty()) {
        Ref<QdrCamera> first = list->front();
        if (!first) {
            list->erase(list->begin());
            continue;
        }
        remove(first, true);
    }
    if (!newCamera) {
        newCamera = qdr::make<QdrCamera>(0, 0, QdrG::width, QdrG::height, QdrCamera::defaultZoom());
        // A camera passed in by the caller keeps its own colour.
        newCamera->bgColor = keptBgColor;
    }
    QdrG::camera = add(newCamera);
    newCamera->ID = 0;
    QdrCamera::defaultCameras() = list;
}

// onComplete is handed to each listed camera, so it can run several times for one call.
void CameraFrontEnd::flash(std::int32_t color, double duration, const Callback& onComplete, bool force) {
    forEachCamera([&](const Ref<QdrCamera>& camera) { camera->flash(color, duration, onComplete, force); });
}

void CameraFrontEnd::fade(std::int32_t color, double duration, bool fadeIn, const Callback& onComplete,
                          bool force) {
    forEachCamera(
        [&](const Ref<QdrCamera>& camera) { camera->fade(color, duration, fadeIn, onComplete, force); });
}

void CameraFrontEnd::shake(double intensity, double duration, const Callback& onComplete, bool force,
                           std::optional<QdrAxes> axes) {
    forEachCamera(
        [&](const Ref<QdrCamera>& camera) { camera->shake(intensity, duration, onComplete, force, axes); });
}

void CameraFrontEnd::lock() {
    forEachCamera([](const Ref<QdrCamera>& camera) {
        if (!camera->get_exists() || !camera->get_visible()) {
            return;
        }
        if (QdrG::renderTile) {
            camera->clearDrawStack();
            if (camera->canvas) {
                camera->canvas->get_graphics()->clear();
            }
            // The colour is split as ARGB, unsigned so that the shift brings in no sign bits.
            // 0x80FF0000 gives the fill colour 0xFF0000 and the alpha 128 / 255, about 0.5.
            const auto bg = static_cast<std::uint32_t>(camera->bgColor);
            camera->fill(static_cast<std::int32_t>(bg & 0xFFFFFF), camera->useBgAlphaBlending,
                         ((bg >> 24) & 0xFF) / 255.0);
        }
    });
}

void CameraFrontEnd::render() {
    if (!QdrG::renderTile) {
        return;
    }
    forEachCamera([](const Ref<QdrCamera>& camera) {
        if (camera->get_exists() && camera->get_visible()) {
            camera->render();
        }
    });
}

// Not limited to tile rendering, unlike render, so overlays are painted in either mode.
void CameraFrontEnd::unlock() {
    forEachCamera([](const Ref<QdrCamera>& camera) {
        if (camera->get_exists() && camera->get_visible()) {
            camera->drawFX();
        }
    });
}

void CameraFrontEnd::update(double elapsed) {
    forEachCamera([elapsed](const Ref<QdrCamera>& camera) {
        // Asks for active, not visible, so a hidden camera still updates.
        if (camera->get_exists() && camera->get_active()) {
            camera->update(elapsed);
        }
    });
}

void CameraFrontEnd::resize() {
    forEachCamera([](const Ref<QdrCamera>& camera) { camera->onResize(); });
}

std::int32_t CameraFrontEnd::get_bgColor() const {
    return QdrG::camera ? QdrG::camera->bgColor : static_cast<std::int32_t>(0xFF000000u);
}

std::int32_t CameraFrontEnd::set_bgColor(std::int32_t color) {
    // With no camera listed the colour is returned but kept nowhere, and get_bgColor reads the
    // default camera alone.
    forEachCamera([color](const Ref<QdrCamera>& camera) { camera->bgColor = color; });
    return color;
}

} // namespace qdr

namespace {
QDR_STATE_SLOT QdrStaticSlot<qdr::Ref<qdr::CameraFrontEnd>> engineStateCameras{"QdrEngineState::cameras"};
} // namespace

qdr::Ref<qdr::CameraFrontEnd>& QdrEngineState::cameras() {
    return engineStateCameras.value;
}
