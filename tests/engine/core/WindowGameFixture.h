#pragma once

#include "engine/QdrG.h"
#include "engine/QdrGame.h"
#include "engine/QdrState.h"
#include "platform/system/Application.h"
#include "platform/system/Lib.h"
#include "tests/support/TestWindow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// A game in a real offscreen window of W x H pixels, with a test clock: each `frame` runs one game frame
// of 1/60 s, draws the stage and reads it back. Use one size per test program: the window is made once
// and never torn down (the GL driver keeps allocations the leak checker cannot attribute).
template <int W, int H> class WindowGameFixture : public ::testing::Test {
protected:
    static constexpr int kW = W;
    static constexpr int kH = H;

    static platform::Application& app() { return testWindow(W, H); }

    void SetUp() override {
        app();
        platform::Lib::current()->removeChildren();
        QdrG::staticInit();
        game = qdr::make<QdrGame>(0, 0, nullptr, 1, 60, 60, true);
        game->getTimer = [this] { return now; };
        platform::Lib::current()->addChild(game);
        frame(); // the first step creates the state and the default camera
    }
    void TearDown() override {
        if (game && game->get_parent()) {
            platform::Lib::current()->removeChild(game);
        }
        if (game && game->get_state()) {
            game->get_state()->destroy();
        }
        game = nullptr;
        QdrG::shutdown();
    }
    void frame() {
        now += 1000.0 / 60;
        platform::Event e(platform::Event::ENTER_FRAME);
        game->onEnterFrame(e);
        app().renderStage();
        pixels = app().readPixels(0, 0, W, H);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            frame();
        }
    }
    // The read-back colour at (x, y), without alpha.
    std::uint32_t rgb(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * W + static_cast<std::size_t>(x)] & 0xFFFFFF;
    }

    Ref<QdrGame> game;
    double now = 1000;
    std::vector<std::uint32_t> pixels;
};
