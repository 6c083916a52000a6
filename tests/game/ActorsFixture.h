#pragma once

#include "catalogue/DefaultAssetLibrary.h"
#include "catalogue/EmbeddedCatalogue.h"
#include "engine/QdrG.h"
#include "engine/QdrState.h"
#include "engine/tweens/QdrTween.h"
#include "engine/tweens/QdrTweenManager.h"
#include "game/ApplicationMain.h"
#include "platform/assets/Assets.h"
#include "platform/media/SoundMixer.h"
#include "platform/system/Application.h"
#include "platform/text/Font.h"
#include "tests/engine/core/GameFixture.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

// The game's actors on a headless stage at 50 steps per second (20 whole milliseconds, one step per
// frame), inside an empty state; gamepads are SDL virtual joysticks seen through the platform's pump.
class ActorsFixture : public GameFixture {
protected:
    static constexpr double STEP = 0.02;

    void SetUp() override {
        platform::WindowSettings ws;
        ws.headless = true;
        app = std::make_unique<platform::Application>(ws);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        EmbeddedCatalogue::registerResources();
        DefaultAssetLibrary::install();
        platform::Assets::initialize();
        ApplicationMain::registerClasses();
        GameFixture::SetUp();
        platform::SoundMixer::set_manualMode(true);
        start(nullptr, 50, 50);
        frame(0);
        QdrG::switchState(qdr::make<QdrState>());
        step();
    }
    void TearDown() override {
        for (SDL_Joystick* j : joys) {
            SDL_JoystickClose(j);
        }
        for (int i : indices) {
            SDL_JoystickDetachVirtual(i);
        }
        app->pumpEvents();
        GameFixture::TearDown();
        platform::SoundMixer::set_manualMode(false);
        platform::Font::clearRegistry();
        app.reset();
    }
    // OS events, then one engine step.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            app->pumpEvents();
            frame(20);
        }
    }
    QdrState& state() { return *QdrG::get_state(); }

    // A virtual controller plugged in; returns its handle.
    SDL_Joystick* plug() {
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                    SDL_CONTROLLER_BUTTON_MAX, 0);
        EXPECT_GE(index, 0) << SDL_GetError();
        app->pumpEvents();
        SDL_Joystick* joy = SDL_JoystickOpen(index);
        EXPECT_NE(joy, nullptr);
        indices.push_back(index);
        joys.push_back(joy);
        return joy;
    }
    static void axis(SDL_Joystick* joy, SDL_GameControllerAxis a, double v) {
        SDL_JoystickSetVirtualAxis(joy, a, static_cast<Sint16>(std::lround(v * 32767)));
        SDL_JoystickUpdate();
    }
    static void button(SDL_Joystick* joy, SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(joy, b, down ? 1 : 0);
        SDL_JoystickUpdate();
    }
    static bool listed(const Ref<QdrTween>& t) {
        const auto& all = QdrTween::globalManager()->get_tweens();
        return t && std::find(all.begin(), all.end(), t) != all.end();
    }

    std::unique_ptr<platform::Application> app;
    std::vector<int> indices;
    std::vector<SDL_Joystick*> joys;
};
