/*
 * Runs the game's main loop and the life of its current state. Construction stores settings and
 * waits for the stage; joining it builds the display children, picks the first state, switches to
 * it and starts listening for frames. Each frame measures elapsed time, spends it in zero or more
 * steps, then draws once. State changes are two-phase: a request or reset only fills
 * _requestedState, and the next update that finds it different from _state carries out the switch.
 * The services reached through QdrG must therefore exist before any frame runs, which is why
 * construction calls QdrG::init first.
 */
#include "engine/QdrGame.h"

#include "core/QdrClass.h"
#include "core/QdrNum.h"
#include "engine/QdrCamera.h"
#include "engine/QdrG.h"
#include "engine/QdrState.h"
#include "engine/effects/postprocess/PostProcess.h"
#include "engine/graphics/tile/QdrTilesheet.h"
#include "engine/system/QdrSplash.h"
#include "engine/system/QdrUncaughtError.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "engine/system/frontEnds/InputFrontEnd.h"
#include "engine/system/frontEnds/PluginFrontEnd.h"
#include "engine/system/frontEnds/SignalFrontEnd.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/system/frontEnds/VCRFrontEnd.h"
#include "engine/system/scaleModes/BaseScaleMode.h"
#include "engine/system/ui/QdrFocusLostScreen.h"
#include "engine/system/ui/QdrSoundTray.h"
#include "platform/assets/Assets.h"
#include "platform/display/Stage.h"
#include "platform/events/FocusEvent.h"
#include "platform/system/Lib.h"

#include <cmath>

QdrGame::QdrGame() = default;
// Listeners exist only once create has run, so a game that never reached the stage has nothing to
// remove. The frame and asset listeners go by the keys stored when they were added.
QdrGame::~QdrGame() {
    if (_listening) {
        platform::Stage& stage = platform::Lib::stage();
        stage.removeEventListener(platform::FocusEvent::FOCUS_OUT, this, &QdrGame::onFocusLost);
        stage.removeEventListener(platform::FocusEvent::FOCUS_IN, this, &QdrGame::onFocus);
        stage.removeEventListener(platform::Event::ENTER_FRAME, _enterFrameKey);
        stage.removeEventListener(platform::Event::RESIZE, this, &QdrGame::onResizeEvent);
        platform::Assets::removeEventListener(platform::Event::CHANGE, _assetsKey);
    }
}

void QdrGame::construct(std::int32_t gameWidth, std::int32_t gameHeight, const QdrClass* initialState,
                        double zoom, std::int32_t updateFramerate, std::int32_t drawFramerate,
                        bool skipSplash, bool startFullscreen) {
    postProcessLayer = qdr::make<platform::Sprite>();
    _customSoundTray = [] { return qdr::make<QdrSoundTray>(); };
    _customFocusLostScreen = [] { return qdr::make<QdrFocusLostScreen>(); };
    focusLostFramerate = 10;
    getTimer = [] { return static_cast<double>(platform::Lib::getTimer()); };
    _startFullscreen = startFullscreen;
    _inputContainer = qdr::make<platform::Sprite>();
    platform::Stage& stage = platform::Lib::stage();
    if (gameWidth == 0) {
        gameWidth = stage.get_stageWidth();
    }
    if (gameHeight == 0) {
        gameHeight = stage.get_stageHeight();
    }
    QdrG::init(qdr::self<QdrGame>(this), gameWidth, gameHeight, zoom);
    QdrG::set_updateFramerate(updateFramerate);
    QdrG::set_drawFramerate(drawFramerate);
    // One whole step is in hand from the start, so with a fixed timestep the first frame that gets
    // past the pause checks runs a step however little time has passed. This must follow the frame
    // rate calls, which settle the step length.
    _accumulator = _stepMS;
    _skipSplash = skipSplash;
    _initialState = initialState ? initialState : QdrClass::of<QdrState>();
    addEventListener(platform::Event::ADDED_TO_STAGE, this, &QdrGame::create);
}

void QdrGame::requestState(const qdr::Ref<QdrState>& state) {
    _requestedState = state;
}

// The sign of the rate is dropped: 60 and -60 both give steps of about 16.67 ms. The cap is only
// ever raised here. At 10 updates a second a step is 100 ms, and a cap left at 32.33 ms would hold
// the accumulator below it, so no step would ever run.
void QdrGame::applyUpdateFramerate(std::int32_t framerate) {
    _stepMS = std::fabs(1000.0 / framerate);
    _stepSeconds = _stepMS / 1000.0;
    if (_maxAccumulation < _stepMS) {
        _maxAccumulation = _stepMS;
    }
}

// At 60 frames a second the cap is 2000 / 60 - 1, about 32.33 ms: one 16.67 ms step fits, two do
// not. Off the stage only the cap changes, and create passes the rate to the stage later.
void QdrGame::applyDrawFramerate(std::int32_t framerate) {
    if (get_stage()) {
        get_stage()->set_frameRate(framerate);
    }
    _maxAccumulation = 2000.0 / framerate - 1;
    if (_maxAccumulation < _stepMS) {
        _maxAccumulation = _stepMS;
    }
}

// An empty getTimer reads as 0, which leaves the game's clock standing still instead of failing.
std::int32_t QdrGame::readTimer() {
    const double ms = getTimer ? getTimer() : 0;
    return qdr::toInt32(std::floor(ms));
}

void QdrGame::create(platform::Event& /*event*/) {
    platform::Stage* stage = get_stage();
    if (!stage) {
        return;
    }
    // Dropped at once so that leaving and rejoining the stage does not set the game up a second
    // time.
    removeEventListener(platform::Event::ADDED_TO_STAGE, this, &QdrGame::create);
    _startTime = readTimer();
    _total = qdr::wrapSub(readTimer(), _startTime);
    QdrG::set_fullscreen(_startFullscreen);
    stage->set_scaleMode(platform::Stage::SCALE_NO_SCALE);
    stage->set_align(platform::Stage::ALIGN_TOP_LEFT);
    stage->set_frameRate(QdrG::get_drawFramerate());
    addChild(_inputContainer);
    addChild(postProcessLayer);
    soundTray = _customSoundTray ? _customSoundTray() : nullptr;
    if (soundTray) {
        addChild(soundTray);
    }
    _focusLostScreen = _customFocusLostScreen ? _customFocusLostScreen() : nullptr;
    if (_focusLostScreen) {
        addChild(_focusLostScreen);
    }
    stage->addEventListener(platform::FocusEvent::FOCUS_OUT, this, &QdrGame::onFocusLost);
    stage->addEventListener(platform::FocusEvent::FOCUS_IN, this, &QdrGame::onFocus);
    resetGame();
    // The first switch has to be made here: update returns early while there is no current state,
    // so it could never install one itself.
    switchState();
    // Frames run behind the uncaught-error barrier: an error escaping one ends the program with its stack.
    _listening = true;
    _enterFrameKey = stage->addEventListener(platform::Event::ENTER_FRAME, [this](platform::Event& e) {
        QdrUncaughtError::runFrame([this, &e] { onEnterFrame(e); });
    });
    stage->addEventListener(platform::Event::RESIZE, this, &QdrGame::onResizeEvent);
    // Lays everything out for the present stage size, without waiting for a resize event.
    resizeGame(stage->get_stageWidth(), stage->get_stageHeight());
    _assetsKey = platform::Assets::addEventListener(platform::Event::CHANGE, this, &QdrGame::onAssetsChange);
}

void QdrGame::onAssetsChange(platform::Event& event) {
    if (QdrG::bitmap) {
        QdrG::bitmap->onAssetsReload(event);
    }
}

void QdrGame::onFocus(platform::Event& /*event*/) {
    // The first focus-in after start is ignored, unless focus was lost before it came.
    if (!_onFocusFiredOnce) {
        _onFocusFiredOnce = true;
        if (!_lostFocus) {
            return;
        }
    }
    _lostFocus = false;
    QdrG::signals->focusGained->dispatch();
    if (_state) {
        _state->onFocus();
    }
    // Undoes what onFocusLost did under autoPause. With autoPause off, the signal and the state's
    // own hook still run, but frame rate, sound and input are left alone.
    if (QdrG::autoPause) {
        if (_focusLostScreen) {
            _focusLostScreen->set_visible(false);
        }
        if (get_stage()) {
            get_stage()->set_frameRate(QdrG::get_drawFramerate());
        }
        QdrG::sound->onFocus();
        QdrG::inputs->onFocus();
    }
}

void QdrGame::onFocusLost(platform::Event& /*event*/) {
    _lostFocus = true;
    QdrG::signals->focusLost->dispatch();
    if (_state) {
        _state->onFocusLost();
    }
    if (QdrG::autoPause) {
        if (_focusLostScreen) {
            _focusLostScreen->set_visible(true);
        }
        if (get_stage()) {
            get_stage()->set_frameRate(focusLostFramerate);
        }
        QdrG::sound->onFocusLost();
        QdrG::inputs->onFocusLost();
    }
}

void QdrGame::onResize(platform::Event* /*event*/) {
    platform::Stage& stage = platform::Lib::stage();
    if (QdrG::renderTile && QdrG::bitmap) {
        QdrG::bitmap->onContext();
    }
    resizeGame(stage.get_stageWidth(), stage.get_stageHeight());
}

// The scale mode measures first, so the state, the cameras and the signal's listeners are told of
// the new size after it has been applied.
void QdrGame::resizeGame(std::int32_t width, std::int32_t height) {
    if (QdrG::get_scaleMode()) {
        QdrG::get_scaleMode()->onMeasure(width, height);
    }
    if (_state) {
        _state->onResize(width, height);
    }
    QdrG::cameras->resize();
    QdrG::signals->gameResized->dispatch(width, height);
    if (_focusLostScreen) {
        _focusLostScreen->draw();
    }
    if (soundTray) {
        soundTray->screenCenter();
    }
    for (std::size_t i = 0; i < postProcesses.size(); ++i) {
        // The reference held here keeps the pass alive through its rebuild even if the chain
        // changes meanwhile.
        qdr::Ref<qdr::PostProcess> pass = postProcesses[i];
        pass->rebuild();
    }
}

void QdrGame::onEnterFrame(platform::Event& /*event*/) {
    // Holds the game object until the frame ends, in case code run by a step drops the last
    // outside reference to it.
    const auto keep = qdr::keepAlive(this);
    ticks = qdr::wrapSub(readTimer(), _startTime);
    // Both differences wrap with the 32-bit timer; a clock that went back owes no time rather than negative
    // time.
    _elapsedMS = std::max(0.0, static_cast<double>(qdr::wrapSub(ticks, _total)));
    // Updated before the early returns below, so time spent paused is never owed: after ten
    // seconds without focus, the next frame counts only from the frame before it.
    _total = ticks;
    if (soundTray && soundTray->active) {
        soundTray->update(_elapsedMS);
    }
    if (_lostFocus && QdrG::autoPause) {
        return;
    }
    // While paused, a frame passes only for a requested step, which is used up here, or for a
    // pending state switch, which would otherwise wait until the pause ended.
    if (QdrG::vcr && QdrG::vcr->paused) {
        if (QdrG::vcr->stepRequested) {
            QdrG::vcr->stepRequested = false;
        } else if (_requestedState == _state) {
            return;
        }
    }
    if (QdrG::fixedTimestep) {
        _accumulator += _elapsedMS;
        // Time beyond the cap is dropped, so a long stall cannot cause a burst of catch-up steps.
        // At 60 updates and 60 draws, a 500 ms stall is cut to 32.33 ms: one step runs and about
        // 15.67 ms carries over.
        if (_accumulator > _maxAccumulation) {
            _accumulator = _maxAccumulation;
        }
        while (_accumulator >= _stepMS) {
            step();
            _accumulator -= _stepMS;
        }
    } else {
        step();
    }
    draw();
}

// Chooses the next state but does not switch to it. With the splash enabled, the first call parks
// the initial state in QdrSplash and requests the splash; _skipSplash is then set, so the next
// call creates the initial state itself.
void QdrGame::resetGame() {
    QdrG::signals->preGameReset->dispatch();
    if (_skipSplash || QdrSplash::nextState()) {
        _requestedState = _initialState ? qdr::refCast<QdrState>(_initialState->createInstance()) : nullptr;
        // If the class yields no state, a plain QdrState stands in, so the request is never null.
        if (!_requestedState) {
            _requestedState = qdr::make<QdrState>();
        }
        // With no splash in use, the coming switch has to announce the game's start. Otherwise
        // that is left to startGameOnNextSwitch.
        if (!QdrSplash::nextState()) {
            _gameJustStarted = true;
        }
    } else {
        QdrSplash::nextState() = _initialState;
        _requestedState = qdr::make<QdrSplash>();
        _skipSplash = true;
    }
    QdrG::reset();
    QdrG::signals->postGameReset->dispatch();
}

// The order matters: shared services are reset while the old state is still current, the old state
// is destroyed, the bitmap cache is cleared, and only then is the new state created, so what it
// loads is not cleared away. Afterwards _state equals _requestedState, which is how update knows
// nothing is pending.
void QdrGame::switchState() {
    QdrG::cameras->reset();
    QdrG::inputs->onStateSwitch();
    QdrG::sound->destroy();
    QdrG::signals->stateSwitched->dispatch();
    // The old state is released after its destroy, once nothing of it is on the call stack.
    qdr::Ref<QdrState> old = _state;
    if (old) {
        old->destroy();
    }
    QdrG::bitmap->clearCache();
    _state = _requestedState;
    // Listeners get the new state before its create has run.
    QdrG::signals->preStateCreate->dispatch(_state.get());
    if (_state) {
        _state->create();
    }
    // Comes after create, so gameStarted listeners find the first state already built.
    if (_gameJustStarted) {
        gameStart();
    }
}

void QdrGame::gameStart() {
    QdrG::signals->gameStarted->dispatch();
    _gameJustStarted = false;
}

// A reset only requests a new state; the update in this same step then makes the switch.
void QdrGame::step() {
    if (_resetGame) {
        resetGame();
        _resetGame = false;
    }
    handleReplayRequests();
    update();
}

void QdrGame::update() {
    // An inactive or non-existing state stops the whole step, a pending switch included.
    if (!_state || !_state->get_active() || !_state->get_exists()) {
        return;
    }
    // Switching before time and input are read lets the new state get its first update in this
    // same step.
    if (_requestedState != _state) {
        switchState();
    }
    updateElapsed();
    QdrG::signals->preUpdate->dispatch();
    updateInput();
    if (!postProcesses.empty()) {
        qdr::Ref<qdr::PostProcess> first = postProcesses.front();
        first->update(QdrG::elapsed);
    }
    QdrG::sound->update(QdrG::elapsed);
    QdrG::plugins->update(QdrG::elapsed);
    // Holds the state through its own update. A switch requested meanwhile waits for the next
    // update, so the state is not replaced while it runs.
    qdr::Ref<QdrState> state = _state;
    if (state) {
        state->tryUpdate(QdrG::elapsed);
    }
    QdrG::cameras->update(QdrG::elapsed);
    QdrG::signals->postUpdate->dispatch();
    // Applied anew each step, so toggling filtersEnabled takes effect without losing the stored
    // list.
    set_filters(filtersEnabled ? _filters : std::vector<qdr::Ref<platform::BitmapFilter>>{});
}

// With a fixed timestep, timeScale changes the length of a step, not the number of steps: 0.5 at
// 60 updates gives about 0.0083 s. With a variable one the cap is scaled too: a 250 ms frame at
// timeScale 2 gives 0.5 s, cut to 0.1 * 2 = 0.2 s.
void QdrGame::updateElapsed() {
    if (QdrG::fixedTimestep) {
        QdrG::elapsed = QdrG::timeScale * _stepSeconds;
    } else {
        QdrG::elapsed = _elapsedMS / 1000.0 * QdrG::timeScale;
        const double max = QdrG::maxElapsed * QdrG::timeScale;
        if (QdrG::elapsed > max) {
            QdrG::elapsed = max;
        }
    }
}

void QdrGame::updateInput() {
    QdrG::inputs->update();
}

void QdrGame::draw() {
    if (!_state || !_state->get_visible() || !_state->get_exists()) {
        return;
    }
    QdrG::signals->preDraw->dispatch();
    if (!postProcesses.empty()) {
        qdr::Ref<qdr::PostProcess> first = postProcesses.front();
        // The first pass starts capturing before anything is drawn, so the frame's drawing comes
        // after it.
        first->capture();
    }
    if (QdrG::renderTile) {
        QdrTilesheet::_DRAWCALLS = 0;
    }
    // Plugins and state draw between lock and unlock. In tile mode the cameras render after both
    // have drawn and before the unlock.
    QdrG::cameras->lock();
    QdrG::plugins->draw();
    qdr::Ref<QdrState> state = _state;
    state->draw();
    if (QdrG::renderTile) {
        QdrG::cameras->render();
    }
    QdrG::cameras->unlock();
    QdrG::signals->postDraw->dispatch();
}

// Reads the clock afresh, whereas the ticks field keeps the value taken when the current frame
// began.
std::int32_t QdrGame::getTicks() {
    return qdr::wrapSub(readTimer(), _startTime);
}
