#pragma once

#include "engine/QdrG.h"
#include "engine/QdrState.h"
#include "platform/system/Application.h"
#include "platform/system/Lib.h"
#include "tests/support/GameFixture.h"
#include "tests/support/HeadlessApp.h"

#include <SDL.h>

#include <functional>
#include <memory>

// A game on a headless platform: SDL events pushed into the real queue reach the engine through the
// platform's event pump, and `step` runs one frame of exactly one engine step.
class InputFixture : public GameFixture {
protected:
    void SetUp() override {
        app = headlessApp();
        GameFixture::SetUp();
        // 50 steps per second: 20 whole milliseconds per step, so every frame runs exactly one.
        start(nullptr, 50, 50);
        frame(0);
    }
    void TearDown() override {
        GameFixture::TearDown();
        app.reset();
    }
    // OS events, then one step of the game.
    void step() {
        app->pumpEvents();
        frame(20);
    }

    std::unique_ptr<platform::Application> app;
};

// A state that hands each of its updates to a probe, so tests see what a state sees during the step.
class ProbeState : public QdrState {
public:
    void construct(std::function<void()> probe_ = nullptr) {
        QdrState::construct();
        probe = std::move(probe_);
    }
    void update(double elapsed) override {
        QdrState::update(elapsed);
        if (probe) {
            probe();
        }
    }
    std::function<void()> probe;
};
