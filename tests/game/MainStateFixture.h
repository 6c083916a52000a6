#pragma once

#include "catalogue/DefaultAssetLibrary.h"
#include "core/QdrClass.h"
#include "engine/QdrG.h"
#include "engine/addons/phys/QdrPhysSpace.h"
#include "game/ApplicationMain.h"
#include "game/EmbeddedCatalogue.h"
#include "game/MainState.h"
#include "game/Reg.h"
#include "platform/assets/Assets.h"
#include "platform/media/SoundMixer.h"
#include "platform/system/Application.h"
#include "platform/text/Font.h"
#include "tests/game/GameAssetsSetUp.h"
#include "tests/support/GameFixture.h"
#include "tests/support/HeadlessApp.h"
#include "tests/support/VirtualPad.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

// The game on a headless platform with the embedded catalogue and the mixer pumped by hand: keys and a
// virtual game controller go through SDL's queue and the platform's event pump, and every `step` is one
// 60 Hz engine step.
class MainStateFixture : public GameFixture {
protected:
    void SetUp() override {
        app = headlessApp();
        pad = std::make_unique<VirtualPad>([this] { app->pumpEvents(); });
        setUpGameAssetsAndClasses();
        GameFixture::SetUp();
        platform::SoundMixer::set_manualMode(true);
    }
    void TearDown() override {
        pad.reset();
        GameFixture::TearDown();
        // What a state switch and a fresh program would reset: the physics space and the dancer colour.
        QdrPhysSpace::onStateSwitch();
        Reg::djColorID = 0;
        platform::SoundMixer::set_manualMode(false);
        platform::Font::clearRegistry();
        app.reset();
    }

    // Starts the game on a main state and runs until it is built.
    MainState& startMain() {
        start(QdrClass::of<MainState>());
        step();
        step();
        auto* main = dynamic_cast<MainState*>(QdrG::get_state());
        EXPECT_NE(main, nullptr);
        return *main;
    }
    MainState* current() const { return dynamic_cast<MainState*>(QdrG::get_state()); }

    // OS events, the frame's samples, finished sounds, then one engine step.
    void step() {
        app->pumpEvents();
        platform::SoundMixer::pump(735);
        platform::SoundMixer::poll();
        frame(1000.0 / 60);
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) {
            step();
        }
    }

    // A key pressed on one step and released on the next: JUST_RELEASED during the second.
    void tap(SDL_Keycode sym) {
        pushKey(true, sym);
        step();
        pushKey(false, sym);
        step();
    }

    void plug() { pad->plug(); }
    void axis(SDL_GameControllerAxis a, double v) { pad->axis(a, v); }
    void button(SDL_GameControllerButton b, bool down) { pad->button(b, down); }

    std::unique_ptr<platform::Application> app;
    std::unique_ptr<VirtualPad> pad;
};
