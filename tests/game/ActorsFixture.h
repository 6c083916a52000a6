#pragma once

#include "catalogue/DefaultAssetLibrary.h"
#include "engine/QdrG.h"
#include "engine/QdrState.h"
#include "engine/tweens/QdrTween.h"
#include "engine/tweens/QdrTweenManager.h"
#include "game/ApplicationMain.h"
#include "game/EmbeddedCatalogue.h"
#include "platform/assets/Assets.h"
#include "platform/media/SoundMixer.h"
#include "platform/system/Application.h"
#include "platform/text/Font.h"
#include "tests/game/GameAssetsSetUp.h"
#include "tests/support/GameFixture.h"
#include "tests/support/HeadlessApp.h"
#include "tests/support/VirtualPad.h"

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
        app = headlessApp();
        setUpGameAssetsAndClasses();
        GameFixture::SetUp();
        platform::SoundMixer::set_manualMode(true);
        start(nullptr, 50, 50);
        frame(0);
        QdrG::switchState(qdr::make<QdrState>());
        step();
    }
    void TearDown() override {
        pads.clear();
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

    // A virtual controller plugged in, kept until the test ends.
    VirtualPad& plug() {
        pads.push_back(std::make_unique<VirtualPad>([this] { app->pumpEvents(); }));
        pads.back()->plug();
        return *pads.back();
    }
    static bool listed(const qdr::Ref<QdrTween>& t) {
        const auto& all = QdrTween::globalManager()->get_tweens();
        return t && std::find(all.begin(), all.end(), t) != all.end();
    }

    std::unique_ptr<platform::Application> app;
    std::vector<std::unique_ptr<VirtualPad>> pads;
};
