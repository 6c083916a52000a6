#pragma once

// Set-up shared by the benches that play the game: the start-up, a game of the main state started into
// play, and the shut-down.
#include "catalogue/DefaultAssetLibrary.h"
#include "engine/QdrG.h"
#include "engine/QdrGame.h"
#include "game/ApplicationMain.h"
#include "game/EmbeddedCatalogue.h"
#include "game/MainState.h"
#include "platform/assets/Assets.h"
#include "platform/media/SoundMixer.h"
#include "platform/system/Lib.h"

namespace playbench {

// The embedded catalogue, the game's classes and the facade; the mixer plays only when pumped.
inline void setUp() {
    qdr::EmbeddedCatalogue::registerResources();
    qdr::DefaultAssetLibrary::install();
    platform::Assets::initialize();
    ApplicationMain::registerClasses();
    QdrG::staticInit();
    platform::SoundMixer::set_manualMode(true);
}

inline void tearDown() {
    platform::SoundMixer::set_manualMode(false);
    QdrG::shutdown();
}

// Two steps make the main state; then play starts and runs past its pre-game. Null without a main state.
template <class Step> MainState* startPlay(Step& step) {
    step();
    step();
    auto* main = dynamic_cast<MainState*>(QdrG::get_state());
    if (!main) {
        return nullptr;
    }
    main->startGame();
    for (int i = 0; i < 200 && main->preGame; ++i) {
        step();
    }
    return main;
}

// Takes the game off the stage and drops its state.
inline void stopGame(qdr::Ref<QdrGame>& game) {
    platform::Lib::current()->removeChild(game);
    game->get_state()->destroy();
    game = nullptr;
}

} // namespace playbench
