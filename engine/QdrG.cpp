/*
 * Holds the engine-wide services and settings as statics and forwards game-level requests, such as
 * state switches, resizes, framerates and collision tests, to the objects that carry them out. The
 * life cycle has a fixed order: staticInit makes the services that need no game, init attaches a
 * game and makes the rest, reset puts the run-time settings back, and shutdown winds the services
 * down. Many setters and requests check `game` first, because they may be called before init has
 * set one. Post-process effects form a linked chain kept in the game, which the last three
 * functions maintain.
 */
#include "engine/QdrG.h"

#include "core/QdrClass.h"
#include "engine/QdrCamera.h"
#include "engine/QdrEngineClasses.h"
#include "engine/QdrGame.h"
#include "engine/QdrObject.h"
#include "engine/QdrState.h"
#include "engine/QdrSubState.h"
#include "engine/effects/postprocess/PostProcess.h"
#include "engine/input/gamepad/QdrGamepadManager.h"
#include "engine/input/keyboard/QdrKeyboard.h"
#include "engine/math/QdrRandom.h"
#include "engine/math/QdrRect.h"
#include "engine/system/QdrQuadTree.h"
#include "engine/system/QdrSplash.h"
#include "engine/system/QdrStaticRegistry.h"
#include "engine/system/QdrVersion.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/system/frontEnds/BitmapLogFrontEnd.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "engine/system/frontEnds/ConsoleFrontEnd.h"
#include "engine/system/frontEnds/DebuggerFrontEnd.h"
#include "engine/system/frontEnds/InputFrontEnd.h"
#include "engine/system/frontEnds/LogFrontEnd.h"
#include "engine/system/frontEnds/PluginFrontEnd.h"
#include "engine/system/frontEnds/SignalFrontEnd.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/system/frontEnds/VCRFrontEnd.h"
#include "engine/system/frontEnds/WatchFrontEnd.h"
#include "engine/system/scaleModes/RatioScaleMode.h"
#include "engine/tweens/QdrTween.h"
#include "engine/tweens/QdrTweenManager.h"
#include "engine/util/QdrCollision.h"
#include "engine/util/QdrSave.h"
#include "engine/util/QdrTimer.h"
#include "engine/util/QdrTimerManager.h"
#include "platform/display/Stage.h"
#include "platform/system/Lib.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

// The lambda reads `defaults` when the slot asks for its value, so a slot and the assignments in
// QdrG::reset take their values from the same struct. Change a starting value there, not here.
QDR_STATE_SLOT QdrStaticSlot<bool> QdrG::autoPauseSlot{"QdrG::autoPause", [] { return defaults.autoPause; }};
QDR_STATE_SLOT QdrStaticSlot<bool> QdrG::fixedTimestepSlot{"QdrG::fixedTimestep",
                                                           [] { return defaults.fixedTimestep; }};
QDR_STATE_SLOT QdrStaticSlot<double> QdrG::timeScaleSlot{"QdrG::timeScale",
                                                         [] { return defaults.timeScale; }};
QDR_STATE_SLOT QdrStaticSlot<std::int32_t> QdrG::worldDivisionsSlot{"QdrG::worldDivisions",
                                                                    [] { return defaults.worldDivisions; }};
QDR_STATE_SLOT QdrStaticSlot<QdrRenderMethod> QdrG::renderMethodSlot{"QdrG::renderMethod",
                                                                     [] { return defaults.renderMethod; }};
QDR_STATE_SLOT QdrStaticSlot<double> QdrG::elapsedSlot{"QdrG::elapsed", [] { return defaults.elapsed; }};
QDR_STATE_SLOT QdrStaticSlot<double> QdrG::maxElapsedSlot{"QdrG::maxElapsed",
                                                          [] { return defaults.maxElapsed; }};
QDR_STATE_SLOT QdrStaticSlot<std::int32_t> QdrG::initialWidthSlot{"QdrG::initialWidth",
                                                                  [] { return defaults.initialWidth; }};
QDR_STATE_SLOT QdrStaticSlot<std::int32_t> QdrG::initialHeightSlot{"QdrG::initialHeight",
                                                                   [] { return defaults.initialHeight; }};
QDR_STATE_SLOT QdrStaticSlot<std::int32_t> QdrG::drawFramerateSlot{"QdrG::drawFramerate",
                                                                   [] { return defaults.drawFramerate; }};

namespace {

// The services. Reset in reverse order of making, so the game goes first.
QDR_STATE_SLOT QdrStaticSlot<qdr::Ref<qdr::SoundFrontEnd>> facadeSound{"QdrG::sound"};
QDR_STATE_SLOT QdrStaticSlot<qdr::Ref<qdr::PluginFrontEnd>> facadePlugins{"QdrG::plugins"};
QDR_STATE_SLOT QdrStaticSlot<qdr::Ref<qdr::VCRFrontEnd>> facadeVcr{"QdrG::vcr"};
QDR_STATE_SLOT QdrStaticSlot<qdr::Ref<qdr::DebuggerFrontEnd>> facadeDebugger{"QdrG::debugger"};
QDR_STATE_SLOT QdrStaticSlot<qdr::Ref<qdr::WatchFrontEnd>> facadeWatch{"QdrG::watch"};
QDR_STATE_SLOT QdrStaticSlot<qdr::Ref<qdr::BitmapLogFrontEnd>> facadeBitmapLog{"QdrG::bitmapLog"};
QDR_STATE_SLOT QdrStaticSlot<qdr::Ref<qdr::LogFrontEnd>> facadeLog{"QdrG::log"};
QDR_STATE_SLOT QdrStaticSlot<qdr::Ref<qdr::ConsoleFrontEnd>> facadeConsole{"QdrG::console"};
QDR_STATE_SLOT QdrStaticSlot<qdr::Ref<QdrGamepadManager>> facadeGamepads{"QdrG::gamepads"};
QDR_STATE_SLOT QdrStaticSlot<qdr::Ref<QdrKeyboard>> facadeKeys{"QdrG::keys"};
QDR_STATE_SLOT QdrStaticSlot<qdr::Ref<QdrSave>> facadeSave{"QdrG::save"};
QDR_STATE_SLOT QdrStaticSlot<qdr::Ref<QdrVersion>> facadeVERSION{"QdrG::VERSION"};
// A new service slot belongs above this one, so that the game is still reset before it.
QDR_STATE_SLOT QdrStaticSlot<qdr::Ref<QdrGame>> facadeGame{"QdrG::game"};

} // namespace

// These public names are references to the slots' values, not copies: assigning `QdrG::game`
// writes the slot, and a reset of the slot shows through the name. Each needs its slot declared
// above it.
qdr::Ref<QdrVersion>& QdrG::VERSION = facadeVERSION.value;
qdr::Ref<QdrGame>& QdrG::game = facadeGame.value;
qdr::Ref<QdrSave>& QdrG::save = facadeSave.value;
qdr::Ref<QdrKeyboard>& QdrG::keys = facadeKeys.value;
qdr::Ref<QdrGamepadManager>& QdrG::gamepads = facadeGamepads.value;
qdr::Ref<qdr::ConsoleFrontEnd>& QdrG::console = facadeConsole.value;
qdr::Ref<qdr::LogFrontEnd>& QdrG::log = facadeLog.value;
qdr::Ref<qdr::BitmapLogFrontEnd>& QdrG::bitmapLog = facadeBitmapLog.value;
qdr::Ref<qdr::WatchFrontEnd>& QdrG::watch = facadeWatch.value;
qdr::Ref<qdr::DebuggerFrontEnd>& QdrG::debugger = facadeDebugger.value;
qdr::Ref<qdr::VCRFrontEnd>& QdrG::vcr = facadeVcr.value;
qdr::Ref<qdr::PluginFrontEnd>& QdrG::plugins = facadePlugins.value;
qdr::Ref<qdr::SoundFrontEnd>& QdrG::sound = facadeSound.value;

// Must run before init, which uses `inputs` and `save` without a null check. Keyboard, gamepads,
// plugins, vcr and sound are not made here; they wait for init.
void QdrG::staticInit() {
    qdrRegisterEngineClasses();
    // Comes before the first service is made: run later, it would reset the slots that had just
    // been filled.
    QdrStaticRegistry::resetAll();
    VERSION = qdr::make<QdrVersion>(4, 3, 0);
    // Assigned directly: the setter would lay out a game that does not exist yet.
    _scaleMode = qdr::make<qdr::RatioScaleMode>();
    save = qdr::make<QdrSave>();
    inputs = qdr::make<qdr::InputFrontEnd>();
    console = qdr::make<qdr::ConsoleFrontEnd>();
    log = qdr::make<qdr::LogFrontEnd>();
    bitmapLog = qdr::make<qdr::BitmapLogFrontEnd>();
    watch = qdr::make<qdr::WatchFrontEnd>();
    debugger = qdr::make<qdr::DebuggerFrontEnd>();
    bitmap = qdr::make<qdr::BitmapFrontEnd>();
    cameras = qdr::make<qdr::CameraFrontEnd>();
    signals = qdr::make<qdr::SignalFrontEnd>();
}

// Works from the users to the used: plugins are destroyed while the other services still exist,
// and the static slots are reset last. The null checks let it run when init, or even staticInit,
// has not.
void QdrG::shutdown() {
    if (plugins) {
        for (const qdr::Ref<QdrBasic>& plugin : plugins->list) {
            if (plugin) {
                plugin->destroy();
            }
        }
        // Cleared only after the loop, since changing the list while iterating over it would
        // invalidate the iteration.
        plugins->list.clear();
    }
    if (cameras && cameras->list) {
        // Empties the list object itself instead of replacing it, so every holder of the same
        // list, QdrCamera::defaultCameras included, sees it empty.
        cameras->list->clear();
    }
    if (log && log->get_redirectTraces()) {
        // Redirection is switched off while the log is still there to do it; the reset below comes
        // too late for that.
        log->set_redirectTraces(false);
    }
    if (save) {
        save->destroy();
    }
    QdrStaticRegistry::resetAll();
}

void QdrG::init(const qdr::Ref<QdrGame>& gameObject, std::int32_t gameWidth, std::int32_t gameHeight,
                double zoom) {
    game = gameObject;
    // The sign of a size is dropped, so -640 becomes 640. INT32_MIN has no positive counterpart in
    // 32 bits and std::abs of it would be undefined, so it becomes INT32_MAX.
    width = gameWidth == INT32_MIN ? INT32_MAX : std::abs(gameWidth);
    height = gameHeight == INT32_MIN ? INT32_MAX : std::abs(gameHeight);
    initRenderMethod();
    initialZoom = zoom;
    QdrCamera::defaultZoom() = zoom;
    // Taken before the scale mode measures the stage, so these keep the requested size even if
    // measuring changes `width` or `height`.
    initialWidth = width;
    initialHeight = height;
    if (_scaleMode) {
        platform::Stage& stage = get_stage();
        _scaleMode->onMeasure(stage.get_stageWidth(), stage.get_stageHeight());
    }
    keys = inputs->add(qdr::make<QdrKeyboard>());
    gamepads = inputs->add(qdr::make<QdrGamepadManager>());
    save->bind("quadrillo");
    plugins = qdr::make<qdr::PluginFrontEnd>();
    vcr = qdr::make<qdr::VCRFrontEnd>();
    sound = qdr::make<qdr::SoundFrontEnd>();
}

// The method is fixed to DRAW_TILES, and the two flags are derived from it: renderTile becomes
// true and renderBlit false, which also makes objects default to positions that are not
// pixel-perfect. Change the method only together with the flags, or they disagree.
void QdrG::initRenderMethod() {
    renderMethod = QdrRenderMethod::DRAW_TILES;
    renderBlit = renderMethod == QdrRenderMethod::BLITTING;
    renderTile = renderMethod == QdrRenderMethod::DRAW_TILES;
    QdrObject::set_defaultPixelPerfectPosition(renderBlit);
}

// Restores run-time settings and services but leaves the game, its size, the framerates, the
// cameras and the plugins alone. `worldBounds` must already exist.
void QdrG::reset() {
    if (random) {
        random->resetInitialSeed();
    }
    if (bitmap) {
        bitmap->reset();
    }
    if (inputs) {
        inputs->reset();
    }
    if (sound) {
        sound->destroy(true);
    }
    timeScale = defaults.timeScale;
    autoPause = defaults.autoPause;
    elapsed = defaults.elapsed;
    fixedTimestep = defaults.fixedTimestep;
    maxElapsed = defaults.maxElapsed;
    // The world reaches 10 pixels past the game on each side: a 640 by 480 game gets a 660 by 500
    // rectangle starting at (-10, -10).
    worldBounds->set(-10, -10, width + 20, height + 20);
    worldDivisions = defaults.worldDivisions;
}

void QdrG::switchState(const qdr::Ref<QdrState>& nextState) {
    if (!game) {
        return;
    }
    // Before the first switch there is no state to ask.
    QdrState* current = game->get_state().get();
    // The current state can veto the change by returning false from switchTo; then nothing is
    // requested.
    if (!current || current->switchTo(nextState.get())) {
        game->requestState(nextState);
    }
}

// Makes a fresh instance of the current state's class and sends it through switchState, so the
// current state can refuse a reset too. If the class is unknown or gives no state, the current one
// stays.
void QdrG::resetState() {
    if (!game || !game->get_state()) {
        return;
    }
    const QdrClass* cls = game->get_state()->get_qdrClass();
    qdr::Ref<QdrState> state = cls ? qdr::refCast<QdrState>(cls->createInstance()) : nullptr;
    if (state) {
        switchState(state);
    }
}

void QdrG::resetGame() {
    if (game) {
        game->requestReset();
    }
}

// Only has the scale mode measure for the given size; the window keeps its own. resizeWindow is
// the call that resizes the stage.
void QdrG::resizeGame(std::int32_t w, std::int32_t h) {
    if (_scaleMode) {
        _scaleMode->onMeasure(w, h);
    }
}

void QdrG::resizeWindow(std::int32_t w, std::int32_t h) {
    get_stage().resize(w, h);
}

bool QdrG::pixelPerfectOverlap(QdrSprite& sprite1, QdrSprite& sprite2, std::int32_t alphaTolerance,
                               QdrCamera* onCamera) {
    return QdrCollision::pixelPerfectCheck(sprite1, sprite2, alphaTolerance, onCamera);
}

bool QdrG::overlap(QdrBasic* objectOrGroup1, QdrBasic* objectOrGroup2, const NotifyCallback& notifyCallback,
                   const ProcessCallback& processCallback) {
    // The default is filled in before the comparison below, so naming the current state as the
    // second argument and null as the first also counts as the same group twice.
    if (!objectOrGroup1) {
        objectOrGroup1 = get_state();
    }
    // A group given twice is passed on as one group and null: (g, g) becomes (g, null), the same
    // call as leaving the second out.
    if (objectOrGroup2 == objectOrGroup1) {
        objectOrGroup2 = nullptr;
    }
    if (!objectOrGroup1 || !worldBounds) {
        return false;
    }
    return QdrQuadTree::overlap(*worldBounds, worldDivisions, objectOrGroup1, objectOrGroup2, notifyCallback,
                                processCallback);
}

// Separation is the process callback, so it happens during the overlap test and not after it. Null
// and repeated arguments are treated as in overlap.
bool QdrG::collide(QdrBasic* objectOrGroup1, QdrBasic* objectOrGroup2, const NotifyCallback& notifyCallback) {
    return overlap(objectOrGroup1, objectOrGroup2, notifyCallback,
                   [](QdrObject& a, QdrObject& b) { return QdrObject::separate(a, b); });
}

const qdr::Ref<qdr::BaseScaleMode>& QdrG::set_scaleMode(const qdr::Ref<qdr::BaseScaleMode>& mode) {
    _scaleMode = mode;
    // A running game is laid out again under the new mode. Without one the mode is just stored,
    // and init measures with it later.
    if (game) {
        game->onResize(nullptr);
    }
    return mode;
}

std::int32_t QdrG::set_updateFramerate(std::int32_t framerate) {
    // Zero is ignored: the old rate stays, yet 0 is returned, so the return value does not show
    // what is in force.
    if (framerate == 0) {
        return framerate;
    }
    _updateFramerate = framerate;
    if (game) {
        game->applyUpdateFramerate(framerate);
    }
    return framerate;
}

std::int32_t QdrG::set_drawFramerate(std::int32_t framerate) {
    if (framerate == 0) {
        return framerate;
    }
    // Stores the magnitude but returns the argument: -30 sets a rate of 30 and returns -30.
    _drawFramerate = framerate == INT32_MIN ? INT32_MAX : std::abs(framerate);
    if (game) {
        game->applyDrawFramerate(_drawFramerate);
    }
    return framerate;
}

bool QdrG::get_fullscreen() {
    return get_stage().isFullScreen();
}

bool QdrG::set_fullscreen(bool value) {
    get_stage().set_displayState(value ? platform::StageDisplayState::FULL_SCREEN
                                       : platform::StageDisplayState::NORMAL);
    return value;
}

platform::Stage& QdrG::get_stage() {
    return platform::Lib::stage();
}

// Null before there is a game or a first state. The pointer is borrowed; the game keeps ownership.
QdrState* QdrG::get_state() {
    return game ? game->get_state().get() : nullptr;
}

std::string QdrG::completeURL(const std::string& url) {
    auto hasScheme = [&url](const std::string& scheme) {
        if (url.size() < scheme.size()) {
            return false;
        }
        for (std::size_t i = 0; i < scheme.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) {
                return false;
            }
        }
        return true;
    };
    return hasScheme("http://") || hasScheme("https://") ? url : "http://" + url;
}

void QdrG::openURL(const std::string& url, const std::string& /*target*/) {
    platform::Lib::openURL(completeURL(url));
}

// Keeps the chain rule that each effect's `to` is the next one in the list. Appending needs one
// new link, from the old tail, and the layer's children are added in the same order. The argument
// comes back even when nothing was added.
const qdr::Ref<qdr::PostProcess>& QdrG::addPostProcess(const qdr::Ref<qdr::PostProcess>& postProcess) {
    if (!game || !postProcess) {
        return postProcess;
    }
    std::vector<qdr::Ref<qdr::PostProcess>>& chain = game->postProcesses;
    if (!chain.empty()) {
        chain.back()->set_to(postProcess);
    }
    game->postProcessLayer->addChild(postProcess);
    chain.push_back(postProcess);
    return postProcess;
}

void QdrG::removePostProcess(const qdr::Ref<qdr::PostProcess>& postProcess) {
    if (!game || !postProcess) {
        return;
    }
    std::vector<qdr::Ref<qdr::PostProcess>>& chain = game->postProcesses;
    auto it = std::find(chain.begin(), chain.end(), postProcess);
    if (it == chain.end()) {
        return;
    }
    chain.erase(it);
    // Relinks what is left: with A, B, C and B removed, A now leads to C and C to null. It must
    // follow the erase, or B would be linked in again.
    chainPostProcesses();
    postProcess->set_to(nullptr);
    // The effect may have been moved to another parent meanwhile, so it is taken off the layer
    // only if it is still there.
    if (postProcess->get_parent() == game->postProcessLayer.get()) {
        game->postProcessLayer->removeChild(postProcess);
    }
}

// Rebuilds all links from the list order. An empty chain returns early because back() needs an
// element; with a single effect the loop does not run and only its end link is set to null.
void QdrG::chainPostProcesses() {
    if (!game || game->postProcesses.empty()) {
        return;
    }
    std::vector<qdr::Ref<qdr::PostProcess>>& chain = game->postProcesses;
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        chain[i]->set_to(chain[i + 1]);
    }
    chain.back()->set_to(nullptr);
}
