#pragma once

#include "platform/system/Application.h"
#include "platform/system/Lib.h"
#include "tests/support/GameFixture.h"
#include "tests/support/TestWindow.h"

#include <cstdint>
#include <vector>

// A game in a real offscreen window of W x H pixels, with a test clock: each `frame` runs one game frame
// of 1/60 s, draws the stage and reads it back (the game's set-up and tear-down are GameFixture's). Use one
// size per test program: the window is made once and never torn down (the GL driver keeps allocations the
// leak checker cannot attribute).
template <int W, int H> class WindowGameFixture : public GameFixture {
protected:
    static constexpr int kW = W;
    static constexpr int kH = H;

    static platform::Application& app() { return testWindow(W, H); }

    void SetUp() override {
        app();
        platform::Lib::current()->removeChildren();
        GameFixture::SetUp();
        start();
        frame(); // the first step creates the state and the default camera
    }
    void frame() {
        GameFixture::frame(1000.0 / 60);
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

    std::vector<std::uint32_t> pixels;
};
