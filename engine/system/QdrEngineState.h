#pragma once

#include "core/Ref.h"
#include "engine/QdrGDefaults.h"
#include "engine/system/QdrStaticSlot.h"

#include <cstdint>

class QdrCamera;
class QdrRandom;
class QdrRect;
namespace qdr {
class BaseScaleMode;
class BitmapFrontEnd;
class CameraFrontEnd;
class InputFrontEnd;
class SignalFrontEnd;
} // namespace qdr

/// The facade values that the object model reads: the default camera (QdrG.camera), the game size
/// (QdrG.width, QdrG.height), the collision area (QdrG.worldBounds), the shared generator (QdrG.random),
/// the render method's flags, the start zoom, the step rate, the scale mode and the services objects draw,
/// register and listen through. They live here so that objects, groups, cameras and the quad tree depend
/// neither on the game object nor on the facade's header; the facade's names are bound to these same slots.
class QdrEngineState {
public:
    QdrEngineState() = delete;

    // Null until the camera front end sets one.
    static qdr::Ref<QdrCamera>& camera();
    static std::int32_t& width();
    static std::int32_t& height();
    // A pooled (0, 0, 0, 0) rectangle until the game's reset sizes it.
    static qdr::Ref<QdrRect>& worldBounds();
    // Made with a random seed at start and at every reset.
    static qdr::Ref<QdrRandom>& random();
    // Null outside a started facade.
    static qdr::Ref<qdr::BaseScaleMode>& scaleMode();
    static qdr::Ref<qdr::BitmapFrontEnd>& bitmap();
    static qdr::Ref<qdr::CameraFrontEnd>& cameras();
    static qdr::Ref<qdr::InputFrontEnd>& inputs();
    static qdr::Ref<qdr::SignalFrontEnd>& signals();

    static QdrStaticSlot<bool> renderBlitSlot;
    static QdrStaticSlot<bool> renderTileSlot;
    static QdrStaticSlot<double> initialZoomSlot;
    static QdrStaticSlot<std::int32_t> updateFramerateSlot;

    static constexpr bool& renderBlit = renderBlitSlot.value;
    static constexpr bool& renderTile = renderTileSlot.value;
    static constexpr double& initialZoom = initialZoomSlot.value;
    // Set through QdrG::set_updateFramerate.
    static constexpr std::int32_t& updateFramerate = updateFramerateSlot.value;
};
