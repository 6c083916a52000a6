#pragma once

#include "catalogue/DefaultAssetLibrary.h"
#include "engine/QdrG.h"
#include "engine/group/QdrTypedGroup.h"
#include "engine/input/gamepad/QdrGamepadManager.h"
#include "engine/text/QdrText.h"
#include "game/Arrow.h"
#include "game/Credits.h"
#include "game/IntroState.h"
#include "game/MainState.h"
#include "platform/assets/Assets.h"
#include "tests/app/FrameTimes.h"
#include "tests/app/PlayDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The whole game scripted for PlayDriver, the same plan wherever the game runs (the desktop's window, the
// browser's page): intro, menu, Credits opened and closed, Begin, play with hits and misses down to a
// rating of 0, the game-over prompt, a retry into a fresh menu, and Quit. Its checks are GoogleTest's.

inline MainState* scriptedMainState() {
    return dynamic_cast<MainState*>(QdrG::get_state());
}

inline qdr::Ref<qdr::DefaultAssetLibrary> scriptedGameLibrary() {
    return qdr::refCast<qdr::DefaultAssetLibrary>(platform::Assets::getLibrary("default"));
}

// What the script does in play: it follows every arrow and, for those it means to hit, holds the lane's
// stick direction from before the arrow reaches the target row until the arrow is gone; the others pass
// with the stick at rest. The game's own verdicts are read back from the arrows (dead before leaving the
// row: a hit; its miss flag: a miss), in the order they happen.
class Player {
public:
    struct Track {
        int index = 0;
        std::int32_t side = 0;
        std::int32_t button = 0;
        bool meantHit = false;
        char verdict = 0; // 'h' or 'm' once the game judged it
    };

    // Arrows 0, 1, 2 and 4 to 7 in spawn order are hit, 3 and everything from 8 on missed: the rating
    // climbs to 32, falls to 27, climbs to 43 and then falls by 5 a miss to 0.
    static bool meantToHit(int index) { return index < 8 && index != 3; }

    void frame(PlayDriver& d, MainState& main) {
        auto* members = main.arrowGroup ? main.arrowGroup->get_members() : nullptr;
        if (!members) {
            return;
        }
        for (const qdr::Ref<Arrow>& a : *members) {
            if (!a) {
                continue;
            }
            auto [it, isNew] = tracks.try_emplace(a.get());
            Track& t = it->second;
            if (isNew) {
                t.index = spawned++;
                t.side = a->side;
                t.button = a->button;
                t.meantHit = meantToHit(t.index);
            }
            if (t.verdict == 0) {
                if (!a->get_alive()) {
                    t.verdict = 'h';
                    order.push_back(&t);
                } else if (a->didBad) {
                    t.verdict = 'm';
                    order.push_back(&t);
                }
            }
        }
        // One stick per column: hold the direction of the column's coming arrow when it is meant to hit.
        for (std::int32_t side = 0; side < 2; ++side) {
            std::int32_t hold = -1;
            for (const qdr::Ref<Arrow>& a : *members) {
                if (!a || !a->get_alive() || a->side != side) {
                    continue;
                }
                const Track& t = tracks[a.get()];
                const double y = a->get_y();
                if (t.meantHit && !main.gameOver && y >= 220 && y <= Arrow::ROW_TOP + a->get_height()) {
                    hold = a->button;
                }
            }
            if (hold != held[side]) {
                held[side] = hold;
                const auto ax = side == 0 ? SDL_CONTROLLER_AXIS_LEFTX : SDL_CONTROLLER_AXIS_RIGHTX;
                const auto ay = side == 0 ? SDL_CONTROLLER_AXIS_LEFTY : SDL_CONTROLLER_AXIS_RIGHTY;
                d.stick(ax, hold == 0 ? -0.9 : hold == 3 ? 0.9 : 0);
                d.stick(ay, hold == 1 ? -0.9 : hold == 2 ? 0.9 : 0);
            }
        }
    }
    int count(char verdict) const {
        return static_cast<int>(
            std::count_if(order.begin(), order.end(), [&](const Track* t) { return t->verdict == verdict; }));
    }
    int meant(bool hit) const {
        return static_cast<int>(
            std::count_if(order.begin(), order.end(), [&](const Track* t) { return t->meantHit == hit; }));
    }

    // The game's judgement after the first `n` verdicts: the recorded row of the last one.
    struct Expected {
        char verdict = 0;
        std::int32_t rating = 20;
        std::int32_t score = 0;
        std::int32_t multi = 1;
        bool over = false;
    };
    static Expected expectedAfter(std::size_t n);
    Expected expected() const { return expectedAfter(order.size()); }

    std::map<const Arrow*, Track> tracks;
    std::vector<Track*> order;
    int spawned = 0;
    std::int32_t held[2] = {-1, -1};
};

// The verdicts of this script in the order they come, with the rating, score and multiplier after each,
// recorded from a run and checked by hand against the rules of scoring: a hit adds 4 to the rating and 5
// times the multiplier to the score, then 1 to the multiplier; a miss takes 5 from the rating and sets the
// multiplier to 0, except the miss that reaches 0, which ends the game and changes nothing else, as no later
// miss does. Hits of arrows 0 to 2 and 4 to 7, misses of 3 and of 8 on.
inline constexpr Player::Expected kVerdicts[] = {
    {'h', 24, 5, 2, false},  {'h', 28, 15, 3, false}, {'h', 32, 30, 4, false}, {'m', 27, 30, 0, false},
    {'h', 31, 30, 1, false}, {'h', 35, 35, 2, false}, {'h', 39, 45, 3, false}, {'h', 43, 60, 4, false},
    {'m', 38, 60, 0, false}, {'m', 33, 60, 0, false}, {'m', 28, 60, 0, false}, {'m', 23, 60, 0, false},
    {'m', 18, 60, 0, false}, {'m', 13, 60, 0, false}, {'m', 8, 60, 0, false},  {'m', 3, 60, 0, false},
    {'m', 0, 60, 0, true},   {'m', 0, 60, 0, true},
};

inline Player::Expected Player::expectedAfter(std::size_t n) {
    if (n == 0) {
        return {};
    }
    if (n > std::size(kVerdicts)) {
        ADD_FAILURE() << n << " verdicts, " << std::size(kVerdicts) << " recorded";
        n = std::size(kVerdicts);
    }
    return kVerdicts[n - 1];
}

inline std::string multiText(std::int32_t m) {
    return "x" + std::to_string(m);
}

class ScriptedGame {
public:
    // Adds the script's steps to `d`.
    void addSteps(PlayDriver& d) {
        // The run is faster than the real clock: the decoding ahead gets the real seconds that a player's
        // splash gives it. The decoding begins once the first frame is drawn.
        auto framesSeen = std::make_shared<int>(0);
        d.add(
            FrameTimes::kDecodeWait,
            [framesSeen] {
                if (++*framesSeen < 3) {
                    return false;
                }
                qdr::Ref<qdr::DefaultAssetLibrary> lib = scriptedGameLibrary();
                // The deadline only ends a hang.
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                while (lib && lib->imagesAheadDecoded() < lib->imagesAheadHeld() &&
                       std::chrono::steady_clock::now() < deadline) {
                    std::this_thread::yield();
                }
                EXPECT_TRUE(lib);
                EXPECT_GT(lib ? lib->imagesAheadHeld() : 0, 20u);
                return true;
            },
            10);

        d.add(
            "the intro runs", [] { return dynamic_cast<IntroState*>(QdrG::get_state()) != nullptr; }, 60 * 6);
        d.add(
            "the intro hands over to the main state",
            [this] {
                first = scriptedMainState();
                return first != nullptr;
            },
            60 * 12);
        d.add(
            "the menu takes input once faded in", [this] { return first->finishCursorIn; }, 60 * 5);
        d.act("menu screenshot", [this, &d] {
            EXPECT_EQ(first->selected, 0);
            EXPECT_EQ(first->score->get_text(), "00000000");
            d.shoot("menu");
        });
        d.wait("drawn", 2);

        d.tap("down to Credits", SDLK_DOWN, SDL_SCANCODE_DOWN);
        d.act("Credits selected", [this] { EXPECT_EQ(first->selected, 1); });
        d.tap("confirm Credits", SDLK_RETURN, SDL_SCANCODE_RETURN);
        d.add(
            "the credits open", [this] { return dynamic_cast<Credits*>(first->subState.get()) != nullptr; },
            30);
        d.wait("reading the credits", 30);
        d.tap("close the credits", SDLK_SPACE, SDL_SCANCODE_SPACE);
        d.add(
            "the credits close", [this] { return first->subState == nullptr; }, 30);
        d.act("still the same menu", [this] {
            EXPECT_EQ(scriptedMainState(), first);
            EXPECT_TRUE(first->preGame);
            EXPECT_FALSE(first->startingGame);
        });
        d.tap("up to Begin", SDLK_UP, SDL_SCANCODE_UP);
        d.act("Begin selected", [this] { EXPECT_EQ(first->selected, 0); });
        d.tap("confirm Begin", SDLK_RETURN, SDL_SCANCODE_RETURN);
        d.add(
            "play starts", [this] { return !first->preGame; }, 120);
        d.act("fresh score", [this] {
            EXPECT_EQ(first->ratingValue, 20);
            EXPECT_EQ(first->score->get_text(), "00000000");
            EXPECT_EQ(QdrG::gamepads->get_numActiveGamepads(), 1);
        });

        d.add(
            "play until the rating reaches 0",
            [this, &d] {
                player.frame(d, *first);
                // Every verdict so far, and the judgement after it, as recorded.
                const Player::Expected e = player.expected();
                quietFrames = player.order.size() == verdicts ? quietFrames + 1 : 0;
                for (std::size_t k = verdicts; k < player.order.size() && k < std::size(kVerdicts); ++k) {
                    EXPECT_EQ(player.order[k]->verdict, kVerdicts[k].verdict) << "verdict " << k;
                }
                verdicts = player.order.size();
                // Away from the flash of a hit, whose colour is random.
                if (!shotInPlay && player.count('h') >= 5 && quietFrames >= 15) {
                    shotInPlay = true;
                    d.shoot("play");
                }
                EXPECT_EQ(first->ratingValue, e.rating) << "after " << player.order.size() << " verdicts";
                EXPECT_EQ(first->scoreValue, e.score) << "after " << player.order.size() << " verdicts";
                EXPECT_EQ(first->multiValue, e.multi) << "after " << player.order.size() << " verdicts";
                EXPECT_EQ(first->gameOver, e.over) << "after " << player.order.size() << " verdicts";
                return first->gameOver;
            },
            60 * 90);
        d.act("check the play", [this] {
            const Player::Expected e = player.expected();
            std::cout << "play: " << player.spawned << " arrows spawned, " << player.count('h') << " hits, "
                      << player.count('m') << " misses, score " << first->scoreValue << ", "
                      << first->multi->get_text() << "\n";
            EXPECT_EQ(player.count('h'), player.meant(true));
            EXPECT_EQ(player.count('m'), player.meant(false));
            EXPECT_EQ(player.count('h'), 7);
            EXPECT_EQ(player.order.size(), std::size(kVerdicts));
            EXPECT_TRUE(e.over);
            EXPECT_EQ(first->ratingValue, 0);
            EXPECT_EQ(first->scoreValue, e.score);
            EXPECT_EQ(e.score, 60);
            EXPECT_EQ(first->score->get_text(), MainState::scoreText(e.score));
            EXPECT_EQ(first->multi->get_text(), multiText(e.multi));
        });
        d.add(
            "the game-over prompt",
            [this, &d] {
                player.frame(d, *first);
                return first->readyForRetry;
            },
            60 * 3);
        d.wait("prompt shown", 20);
        d.act("game-over screenshot", [this, &d] {
            // Arrows still falling were judged as misses; nothing else moved.
            EXPECT_EQ(first->ratingValue, 0);
            EXPECT_EQ(first->scoreValue, player.expected().score);
            d.shoot("gameover");
        });
        d.wait("drawn", 2);

        d.tap("confirm retry", SDLK_RETURN, SDL_SCANCODE_RETURN);
        d.add(
            "a fresh main state",
            [this] {
                second = scriptedMainState();
                return second != nullptr && second != first;
            },
            60);
        d.add(
            "its menu takes input", [this] { return second->finishCursorIn; }, 60 * 5);
        d.act("fresh values", [this] {
            EXPECT_TRUE(second->preGame);
            EXPECT_FALSE(second->gameOver);
            EXPECT_EQ(second->ratingValue, 20);
            EXPECT_EQ(second->scoreValue, 0);
            EXPECT_EQ(second->multiValue, 1);
            EXPECT_EQ(second->score->get_text(), "00000000");
            EXPECT_EQ(second->selected, 0);
        });
        d.tap("down to Credits", SDLK_DOWN, SDL_SCANCODE_DOWN);
        d.tap("down to Quit", SDLK_DOWN, SDL_SCANCODE_DOWN);
        d.act("Quit selected", [this] { EXPECT_EQ(second->selected, 2); });
        // No trailing wait: the release ends the game.
        d.act("confirm Quit down", [] { PlayDriver::key(SDLK_RETURN, SDL_SCANCODE_RETURN, true); });
        d.wait("confirm Quit held", 3);
        d.act("confirm Quit up", [] { PlayDriver::key(SDLK_RETURN, SDL_SCANCODE_RETURN, false); });
        d.awaitEnd("the game ends its main loop", 30);
    }

    // After the run: every picture the game got came decoded ahead (none decoded on the main thread,
    // where it would hold up a frame: the first cats' atlas held up the frame of the first hit by 30 ms),
    // and every one decoded ahead was got.
    static void checkPictures() {
        if (qdr::Ref<qdr::DefaultAssetLibrary> lib = scriptedGameLibrary()) {
            EXPECT_EQ(lib->imagesDecodedAtGet(), 0u) << "pictures decoded on the main thread";
            EXPECT_EQ(lib->imagesAheadHeld(), 0u) << "pictures decoded ahead that the game never got";
        } else {
            ADD_FAILURE() << "no asset library";
        }
    }

    // The states of the first and the second round, and the player of the first.
    MainState* first = nullptr;
    MainState* second = nullptr;
    Player player;

private:
    bool shotInPlay = false;
    std::size_t verdicts = 0;
    int quietFrames = 0;
};
