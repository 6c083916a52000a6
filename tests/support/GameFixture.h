#pragma once

#include "core/QdrClass.h"
#include "engine/QdrG.h"
#include "engine/QdrGame.h"
#include "engine/QdrState.h"
#include "platform/system/Lib.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A game on the headless stage with a test clock: frames are driven by hand, time by `now`.
class GameFixture : public ::testing::Test {
protected:
    void SetUp() override { QdrG::staticInit(); }
    void TearDown() override {
        stop();
        QdrG::shutdown();
        platform::Lib::stage().set_frameRate(60);
    }

    void start(const QdrClass* initial = nullptr, std::int32_t updateRate = 60, std::int32_t drawRate = 60,
               bool skipSplash = true) {
        game = qdr::make<QdrGame>(0, 0, initial, 1, updateRate, drawRate, skipSplash);
        game->getTimer = [this] { return now; };
        platform::Lib::current()->addChild(game);
    }
    // Takes the game off the stage and destroys its state.
    void stop() {
        if (game && game->get_parent()) {
            platform::Lib::current()->removeChild(game);
        }
        if (game && game->get_state()) {
            game->get_state()->destroy();
        }
        game = nullptr;
    }
    void frame(double ms = 0) {
        now += ms;
        platform::Event e(platform::Event::ENTER_FRAME);
        game->onEnterFrame(e);
    }

    qdr::Ref<QdrGame> game;
    double now = 1000;
};
