#pragma once

#include "core/Ref.h"
#include "platform/display/Sprite.h"
#include "platform/events/Event.h"
#include "platform/filters/BitmapFilter.h"

#include <cstdint>
#include <functional>
#include <vector>

class QdrClass;
class QdrFocusLostScreen;
class QdrSoundTray;
class QdrState;
namespace qdr {
class PostProcess;
} // namespace qdr

/// The engine's root display object and clock: owns the current state, carries out requested switches and
/// resets, turns frame events into fixed-length steps followed by one draw, and reacts to focus and resize.
class QdrGame : public platform::Sprite {
public:
    using Timer = std::function<double()>;
    template <class T> using Factory = std::function<qdr::Ref<T>()>;

    QdrGame();
    ~QdrGame() override;
    // A size of 0 takes the stage's; no state class means a plain QdrState.
    void construct(std::int32_t gameWidth = 0, std::int32_t gameHeight = 0,
                   const QdrClass* initialState = nullptr, double zoom = 1, std::int32_t updateFramerate = 60,
                   std::int32_t drawFramerate = 60, bool skipSplash = false, bool startFullscreen = false);

    std::int32_t focusLostFramerate = 10;
    qdr::Ref<QdrSoundTray> soundTray;
    std::int32_t ticks = 0;
    bool filtersEnabled = true;
    // The millisecond clock the loop reads (the platform's timer unless replaced).
    Timer getTimer;

    // The current state.
    const qdr::Ref<QdrState>& get_state() const { return _state; }
    const qdr::Ref<QdrState>& get_requestedState() const { return _requestedState; }
    double get_accumulator() const { return _accumulator; }
    double get_elapsedMS() const { return _elapsedMS; }
    double get_stepMS() const { return _stepMS; }
    double get_stepSeconds() const { return _stepSeconds; }
    double get_maxAccumulation() const { return _maxAccumulation; }
    bool get_lostFocus() const { return _lostFocus; }
    const qdr::Ref<QdrFocusLostScreen>& get_focusLostScreen() const { return _focusLostScreen; }
    const qdr::Ref<platform::Sprite>& get_inputContainer() const { return _inputContainer; }

    virtual void setFilters(std::vector<qdr::Ref<platform::BitmapFilter>> filters) {
        _filters = std::move(filters);
    }
    virtual void create(platform::Event& event);
    virtual void onFocus(platform::Event& event);
    virtual void onFocusLost(platform::Event& event);
    virtual void onResize(platform::Event* event);
    virtual void resizeGame(std::int32_t width, std::int32_t height);
    virtual void onEnterFrame(platform::Event& event);
    virtual void resetGame();
    virtual void switchState();
    virtual void gameStart();
    virtual void step();
    virtual void handleReplayRequests() {}
    virtual void update();
    virtual void updateElapsed();
    virtual void updateInput();
    virtual void draw();
    virtual std::int32_t getTicks();

    // What the facade and the splash ask of the loop through QdrG.game.
    // The state the next step switches to.
    void requestState(const qdr::Ref<QdrState>& state);
    // The next step resets the game before it updates.
    void requestReset() { _resetGame = true; }
    // The next state switch raises gameStarted.
    void startGameOnNextSwitch() { _gameJustStarted = true; }
    // Steps of 1000 / |framerate| ms; the accumulation cap never falls below one step.
    void applyUpdateFramerate(std::int32_t framerate);
    // Frames at `framerate` (positive) on the stage; the cap holds two frames' time less a millisecond.
    void applyDrawFramerate(std::int32_t framerate);

    qdr::Ref<platform::Sprite> postProcessLayer;
    // The post-process chain, first pass first.
    std::vector<qdr::Ref<qdr::PostProcess>> postProcesses;
    // The classes made as the tray and the focus-lost screen.
    Factory<QdrSoundTray> _customSoundTray;
    Factory<QdrFocusLostScreen> _customFocusLostScreen;

private:
    qdr::Ref<QdrState> _requestedState;
    bool _resetGame = false;
    bool _gameJustStarted = false;
    double _stepMS = 0;
    double _stepSeconds = 0;
    double _maxAccumulation = 0;

    void onEnterFrameEvent(platform::Event& event) { onEnterFrame(event); }
    void onResizeEvent(platform::Event& event) { onResize(&event); }
    void onAssetsChange(platform::Event& event);
    std::int32_t readTimer();

    const QdrClass* _initialState = nullptr;
    qdr::Ref<QdrState> _state;
    std::int32_t _total = 0;
    std::int32_t _startTime = 0;
    double _accumulator = 0;
    double _elapsedMS = 0;
    bool _lostFocus = false;
    std::vector<qdr::Ref<platform::BitmapFilter>> _filters;
    bool _onFocusFiredOnce = false;
    qdr::Ref<QdrFocusLostScreen> _focusLostScreen;
    qdr::Ref<platform::Sprite> _inputContainer;
    bool _skipSplash = false;
    bool _startFullscreen = false;
    // The stage and asset-layer listeners, dropped when the game object goes.
    bool _listening = false;
    platform::ListenerKey _enterFrameKey;
    platform::ListenerKey _assetsKey;
};
