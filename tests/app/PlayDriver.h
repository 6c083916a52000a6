#pragma once

#include "platform/display/BitmapData.h"
#include "platform/display/ImageCodec.h"
#include "platform/events/Event.h"
#include "platform/media/SoundMixer.h"
#include "platform/system/Application.h"
#include "platform/system/Lib.h"
#include "tests/support/HeadlessApp.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// Drives the real game's main loop from a script. The loop runs on simulated time: its clock, the
// engine's timer and the mixer (in manual mode, pumped by the simulated sleeps) all follow one counter, so
// a run is as fast as the machine allows and the music keeps step with the game. The script is a list of
// steps; each step's check runs once per frame, before the game's own frame, until it answers true or
// its frame budget runs out (a failure that ends the run).
// Where the loop sleeps no simulated time (the browser calls each frame), set_framePeriod gives each frame
// its share of it; where the loop outlives the entry (the browser's), set_onEnd says when it stopped.
class PlayDriver {
public:
    struct Step {
        std::string name;
        std::function<bool()> check;
        int budget = 600;
    };
    struct Shot {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> argb;
        std::uint32_t at(int x, int y) const { return argb[static_cast<std::size_t>(y) * width + x]; }
    };

    // A frame as timed on the real clock: the engine's own frame (the game's listener: its update and the
    // draw that builds its batches, without the renderer), the time since the last frame began, and
    // whether this driver read the frame back.
    struct FrameTime {
        std::uint64_t frame = 0;
        std::string step; // the script's step that ran in it
        double engineMs = 0;
        double sinceLastMs = 0;
        bool readBack = false;
    };

    // Runs `entry` (the game's process entry) with the script; returns its exit status.
    int run(const std::function<int()>& entry) {
        // The offscreen window never has the input focus, and SDL holds back joystick events from
        // unfocused windows unless told otherwise.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        platform::SoundMixer::set_manualMode(true);
        platform::Lib::set_timerFunction([this] { return (_sim - _base) * 1000.0; });
        platform::Lib::stage().addEventListener(platform::Event::ENTER_FRAME,
                                                [this](platform::Event&) { onFrame(); });
        const int status = entry();
        platform::Lib::set_timerFunction(nullptr);
        platform::SoundMixer::set_manualMode(false);
        return status;
    }

    void add(std::string name, std::function<bool()> check, int budget = 600) {
        _steps.push_back({std::move(name), std::move(check), budget});
    }
    // A step that waits a number of frames.
    void wait(std::string name, int frames) {
        auto left = std::make_shared<int>(frames);
        add(
            std::move(name), [left] { return --*left <= 0; }, frames + 1);
    }
    // The last step: the game itself ends the main loop within the budget.
    void awaitEnd(std::string name, int budget) {
        _endStep = _steps.size();
        add(
            std::move(name), [] { return false; }, budget);
    }
    // A step that runs once.
    void act(std::string name, std::function<void()> fn) {
        add(std::move(name), [fn] {
            fn();
            return true;
        });
    }

    // Input, seen by the game at its next frame.
    static void key(SDL_Keycode sym, SDL_Scancode sc, bool down) { pushKey(down, sym, sc); }
    // Taps a key: down now, up a few frames later (steps of their own).
    void tap(const std::string& what, SDL_Keycode sym, SDL_Scancode sc) {
        act(what + " down", [=] { key(sym, sc, true); });
        wait(what + " held", 3);
        act(what + " up", [=] { key(sym, sc, false); });
        wait(what + " seen", 3);
    }
    void stick(SDL_GameControllerAxis a, double v) {
        if (_joys.empty()) {
            return;
        }
        SDL_JoystickSetVirtualAxis(_joys.front(), a, static_cast<Sint16>(std::lround(v * 32767)));
        SDL_JoystickUpdate();
    }
    void padButton(SDL_GameControllerButton b, bool down) {
        if (_joys.empty()) {
            return;
        }
        SDL_JoystickSetVirtualButton(_joys.front(), b, down ? 1 : 0);
        SDL_JoystickUpdate();
    }
    static void closeWindow() {
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
    }

    // Asks for the next drawn frame to be read back under this name; written as <dir>/<name>.png.
    void shoot(const std::string& name) { _pendingShot = name; }
    const std::map<std::string, Shot>& shots() const { return _shots; }
    void set_shotDir(std::filesystem::path dir) { _shotDir = std::move(dir); }

    // Runs once the window is up, at the first frame.
    void set_onAttach(std::function<void()> fn) { _onAttach = std::move(fn); }
    // Simulated seconds each frame adds before the game's frame, for a loop that never sleeps.
    void set_framePeriod(double seconds) { _framePeriod = seconds; }
    // Runs after the draw of the frame in which the loop was stopped.
    void set_onEnd(std::function<void()> fn) { _onEnd = std::move(fn); }
    // Gets every frame's times from the second on (the first starts the timing).
    void set_onFrameTimed(std::function<void(const FrameTime&)> fn) { _onFrameTimed = std::move(fn); }

    std::uint64_t frames() const { return _frames; }
    double seconds() const { return _sim - _base; }
    // Every step passed, or the loop ended while the script waited for that.
    bool finished() const { return _failed.empty() && (_step >= _steps.size() || _step == _endStep); }
    const std::string& failedStep() const { return _failed; }
    std::string currentStep() const { return _step < _steps.size() ? _steps[_step].name : "(done)"; }

private:
    using Clock = std::chrono::steady_clock;
    static double msBetween(Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    }

    void attach() {
        if (_onAttach) {
            _onAttach();
        }
        platform::Application* app = platform::Application::current();
        if (!app) {
            return;
        }
        _sim = _base = app->now();
        app->set_clock([this] { return _sim; });
        app->set_sleep([this](double s) { advance(s); });
        app->set_afterDraw([this, app] { afterDraw(*app); });
        // Added now, after the game's own listener, so that it runs right after the game's frame.
        platform::Lib::stage().addEventListener(platform::Event::ENTER_FRAME,
                                                [this](platform::Event&) { _gameFrameEnd = Clock::now(); });
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                    SDL_CONTROLLER_BUTTON_MAX, 0);
        if (index >= 0) {
            if (SDL_Joystick* j = SDL_JoystickOpen(index)) {
                _joys.push_back(j);
            }
        }
        EXPECT_FALSE(_joys.empty()) << SDL_GetError();
    }
    // Simulated time passes; the mixer plays exactly as many samples.
    void advance(double s) {
        _sim += s;
        _samples += s * platform::SoundMixer::SAMPLE_RATE;
        const auto whole = static_cast<int>(std::floor(_samples));
        if (whole > 0) {
            _samples -= whole;
            platform::SoundMixer::pump(whole);
        }
    }
    void onFrame() {
        const Clock::time_point began = Clock::now();
        if (_frames++ == 0) {
            attach();
        } else if (_framePeriod > 0) {
            advance(_framePeriod);
        }
        // The frame before this one, now that it is over.
        if (_frames > 1 && _onFrameTimed) {
            _timed.engineMs = msBetween(_gameFrameBegan, _gameFrameEnd);
            _timed.frame = _frames - 1;
            _timed.sinceLastMs = msBetween(_frameBegan, began);
            _onFrameTimed(_timed);
        }
        _timed = {};
        _frameBegan = began;
        runStep();
        _gameFrameBegan = Clock::now();
        _gameFrameEnd = _gameFrameBegan;
    }
    void runStep() {
        if (_step >= _steps.size() || !_failed.empty()) {
            return;
        }
        Step& s = _steps[_step];
        _timed.step = s.name;
        if (s.check()) {
            ++_step;
            _inStep = 0;
            if (_step >= _steps.size()) {
                closeWindow();
            }
            return;
        }
        if (++_inStep > s.budget) {
            _failed = s.name;
            ADD_FAILURE() << "step \"" << s.name << "\" did not complete within " << s.budget << " frames";
            closeWindow();
        }
    }
    void afterDraw(platform::Application& app) {
        _timed.readBack = _timed.readBack || !_pendingShot.empty();
        capture(app);
        if (!app.running() && !_ended) {
            _ended = true;
            if (_onEnd) {
                _onEnd();
            }
        }
    }
    void capture(platform::Application& app) {
        if (_pendingShot.empty()) {
            return;
        }
        const int w = app.stage().get_stageWidth();
        const int h = app.stage().get_stageHeight();
        Shot shot{w, h, app.readPixels(0, 0, w, h)};
        if (!_shotDir.empty() && !shot.argb.empty()) {
            qdr::Ref<platform::BitmapData> bmp = qdr::make<platform::BitmapData>(w, h, false);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    bmp->setPixel32(x, y, static_cast<std::int32_t>(shot.at(x, y) | 0xFF000000u));
                }
            }
            const std::vector<std::uint8_t> png = platform::ImageCodec::encodePNG(*bmp);
            std::filesystem::create_directories(_shotDir);
            std::ofstream out(_shotDir / (_pendingShot + ".png"), std::ios::binary);
            out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        }
        _shots[_pendingShot] = std::move(shot);
        _pendingShot.clear();
    }

    std::vector<Step> _steps;
    std::size_t _step = 0;
    std::size_t _endStep = static_cast<std::size_t>(-1);
    int _inStep = 0;
    std::string _failed;
    std::uint64_t _frames = 0;
    double _sim = 0;
    double _base = 0;
    double _samples = 0;
    std::vector<SDL_Joystick*> _joys;
    std::string _pendingShot;
    std::map<std::string, Shot> _shots;
    std::filesystem::path _shotDir;
    std::function<void()> _onAttach;
    double _framePeriod = 0;
    std::function<void()> _onEnd;
    bool _ended = false;
    std::function<void(const FrameTime&)> _onFrameTimed;
    FrameTime _timed;
    Clock::time_point _frameBegan;
    Clock::time_point _gameFrameBegan;
    Clock::time_point _gameFrameEnd;
};

// Loose picture checks: the mean colour of named regions of a screenshot, each against an expected colour
// with a tolerance per channel. Expectations are lines "<shot> <region> <x> <y> <w> <h> <rrggbb> <tol>";
// '#' starts a comment.
struct RegionExpectation {
    std::string shot;
    std::string region;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    std::uint32_t rgb = 0;
    int tolerance = 0;
};

inline std::vector<RegionExpectation> readRegionExpectations(const std::filesystem::path& file) {
    std::vector<RegionExpectation> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream ls(line);
        RegionExpectation e;
        std::string hex;
        if (ls >> e.shot >> e.region >> e.x >> e.y >> e.w >> e.h >> hex >> e.tolerance) {
            e.rgb = static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16));
            out.push_back(e);
        }
    }
    return out;
}

// The region's mean colour as 0xRRGGBB.
inline std::uint32_t meanColour(const PlayDriver::Shot& s, int x, int y, int w, int h) {
    double sum[3] = {0, 0, 0};
    for (int j = y; j < y + h; ++j) {
        for (int i = x; i < x + w; ++i) {
            const std::uint32_t p = s.at(i, j);
            sum[0] += (p >> 16) & 0xFF;
            sum[1] += (p >> 8) & 0xFF;
            sum[2] += p & 0xFF;
        }
    }
    const double n = static_cast<double>(w) * h;
    auto c = [&](int k) { return static_cast<std::uint32_t>(std::lround(sum[k] / n)); };
    return (c(0) << 16) | (c(1) << 8) | c(2);
}
