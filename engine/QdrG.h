#pragma once

#include "core/Ref.h"
#include "engine/QdrGDefaults.h"
#include "engine/QdrRenderMethod.h"
#include "engine/system/QdrEngineState.h"
#include "engine/system/QdrStaticSlot.h"

#include <cstdint>
#include <functional>
#include <string>

// Only names: a source that reaches into a service includes that service's header itself, so a change to
// one front end rebuilds only the sources that use it.
class QdrBasic;
class QdrCamera;
class QdrGame;
class QdrGamepadManager;
class QdrKeyboard;
class QdrObject;
class QdrRandom;
class QdrRect;
class QdrSave;
class QdrSprite;
class QdrState;
class QdrVersion;
namespace qdr {
class BaseScaleMode;
class BitmapFrontEnd;
class BitmapLogFrontEnd;
class CameraFrontEnd;
class ConsoleFrontEnd;
class DebuggerFrontEnd;
class InputFrontEnd;
class LogFrontEnd;
class PluginFrontEnd;
class PostProcess;
class SignalFrontEnd;
class SoundFrontEnd;
class VCRFrontEnd;
class WatchFrontEnd;
} // namespace qdr
namespace platform {
class Stage;
}

/// The engine's static facade: the running game object, the game size, the time of the step, the frame
/// rates, the shared services and the operations on the whole game. `staticInit` makes the start-up values
/// (before any game), the game object's constructor runs `init`, and every game reset runs `reset`.
class QdrG {
public:
    // The plain values' defaults: the registry's reset (staticInit, shutdown) restores these.
    static constexpr QdrGDefaults defaults{};

private:
    // Every value and service is a slot of QdrStaticRegistry (named "QdrG::<name>"); the public names are
    // bound to the slots. The plain values' slots are declared here (defined in QdrG.cpp), so reading one
    // costs no more than a plain static; those bound to QdrEngineState are shared with the object model, so
    // objects read the same values; the services' slots are local to QdrG.cpp, and this header names their
    // types only.
    static QdrStaticSlot<bool> autoPauseSlot;
    static QdrStaticSlot<bool> fixedTimestepSlot;
    static QdrStaticSlot<double> timeScaleSlot;
    static QdrStaticSlot<std::int32_t> worldDivisionsSlot;
    static QdrStaticSlot<QdrRenderMethod> renderMethodSlot;
    static QdrStaticSlot<double> elapsedSlot;
    static QdrStaticSlot<double> maxElapsedSlot;
    static QdrStaticSlot<std::int32_t> initialWidthSlot;
    static QdrStaticSlot<std::int32_t> initialHeightSlot;
    static QdrStaticSlot<std::int32_t> drawFramerateSlot;

public:
    QdrG() = delete;

    using NotifyCallback = std::function<void(QdrObject&, QdrObject&)>;
    using ProcessCallback = std::function<bool(QdrObject&, QdrObject&)>;

    static constexpr bool& autoPause = autoPauseSlot.value;
    static constexpr bool& fixedTimestep = fixedTimestepSlot.value;
    static constexpr double& timeScale = timeScaleSlot.value;
    static constexpr std::int32_t& worldDivisions = worldDivisionsSlot.value;
    static inline qdr::Ref<QdrCamera>& camera = QdrEngineState::camera();
    static qdr::Ref<QdrVersion>& VERSION;
    static qdr::Ref<QdrGame>& game;
    static constexpr QdrRenderMethod& renderMethod = renderMethodSlot.value;
    static constexpr bool& renderBlit = QdrEngineState::renderBlit;
    static constexpr bool& renderTile = QdrEngineState::renderTile;
    static constexpr double& elapsed = elapsedSlot.value;
    static constexpr double& maxElapsed = maxElapsedSlot.value;
    static inline std::int32_t& width = QdrEngineState::width();
    static inline std::int32_t& height = QdrEngineState::height();
    static inline qdr::Ref<QdrRect>& worldBounds = QdrEngineState::worldBounds();
    static qdr::Ref<QdrSave>& save;
    static inline qdr::Ref<QdrRandom>& random = QdrEngineState::random();
    static qdr::Ref<QdrKeyboard>& keys;
    static qdr::Ref<QdrGamepadManager>& gamepads;
    static inline qdr::Ref<qdr::InputFrontEnd>& inputs = QdrEngineState::inputs();
    static qdr::Ref<qdr::ConsoleFrontEnd>& console;
    static qdr::Ref<qdr::LogFrontEnd>& log;
    static qdr::Ref<qdr::BitmapLogFrontEnd>& bitmapLog;
    static qdr::Ref<qdr::WatchFrontEnd>& watch;
    static qdr::Ref<qdr::DebuggerFrontEnd>& debugger;
    static qdr::Ref<qdr::VCRFrontEnd>& vcr;
    static inline qdr::Ref<qdr::BitmapFrontEnd>& bitmap = QdrEngineState::bitmap();
    static inline qdr::Ref<qdr::CameraFrontEnd>& cameras = QdrEngineState::cameras();
    static qdr::Ref<qdr::PluginFrontEnd>& plugins;
    static constexpr std::int32_t& initialWidth = initialWidthSlot.value;
    static constexpr std::int32_t& initialHeight = initialHeightSlot.value;
    static constexpr double& initialZoom = QdrEngineState::initialZoom;
    static qdr::Ref<qdr::SoundFrontEnd>& sound;
    static inline qdr::Ref<qdr::SignalFrontEnd>& signals = QdrEngineState::signals();

    // The start-up values, in their order; registers the engine's classes first. Run once, before any
    // game object exists, inside the start-up guard.
    static void staticInit();
    // Drops everything the facade holds (end of the program, between tests) and resets every slot of
    // QdrStaticRegistry, the engine's whole state: every value back to its default, every service null,
    // every pool and free list empty, a fresh world rectangle and generator.
    static void shutdown();

    static void init(const qdr::Ref<QdrGame>& gameObject, std::int32_t gameWidth, std::int32_t gameHeight,
                     double zoom);
    static void initRenderMethod();
    static void reset();

    static void switchState(const qdr::Ref<QdrState>& nextState);
    static void resetState();
    static void resetGame();
    static void resizeGame(std::int32_t width, std::int32_t height);
    static void resizeWindow(std::int32_t width, std::int32_t height);

    static bool overlap(QdrBasic* objectOrGroup1 = nullptr, QdrBasic* objectOrGroup2 = nullptr,
                        const NotifyCallback& notifyCallback = nullptr,
                        const ProcessCallback& processCallback = nullptr);
    // Pixel-exact overlap of two sprites as the camera (the default camera when null) shows them.
    static bool pixelPerfectOverlap(QdrSprite& sprite1, QdrSprite& sprite2, std::int32_t alphaTolerance = 255,
                                    QdrCamera* camera = nullptr);
    static bool collide(QdrBasic* objectOrGroup1 = nullptr, QdrBasic* objectOrGroup2 = nullptr,
                        const NotifyCallback& notifyCallback = nullptr);

    static const qdr::Ref<qdr::PostProcess>& addPostProcess(const qdr::Ref<qdr::PostProcess>& postProcess);
    static void removePostProcess(const qdr::Ref<qdr::PostProcess>& postProcess);
    static void chainPostProcesses();

    // Puts "http://" in front of an address without an http or https scheme (any case) and opens it; the
    // address never passes through a shell. The target window is the platform's business.
    static void openURL(const std::string& url, const std::string& target = "_blank");
    static std::string completeURL(const std::string& url);

    static const qdr::Ref<qdr::BaseScaleMode>& get_scaleMode() { return _scaleMode; }
    static const qdr::Ref<qdr::BaseScaleMode>& set_scaleMode(const qdr::Ref<qdr::BaseScaleMode>& mode);
    static std::int32_t get_updateFramerate() { return _updateFramerate; }
    // A rate of 0 is ignored (the step would be endless); a negative rate steps at its absolute value.
    static std::int32_t set_updateFramerate(std::int32_t framerate);
    static std::int32_t get_drawFramerate() { return _drawFramerate; }
    static std::int32_t set_drawFramerate(std::int32_t framerate);
    static bool get_fullscreen();
    static bool set_fullscreen(bool value);
    static platform::Stage& get_stage();
    static QdrState* get_state();
    static bool get_onMobile() { return false; }

private:
    static inline qdr::Ref<qdr::BaseScaleMode>& _scaleMode = QdrEngineState::scaleMode();
    static constexpr std::int32_t& _updateFramerate = QdrEngineState::updateFramerate;
    static constexpr std::int32_t& _drawFramerate = drawFramerateSlot.value;
};
