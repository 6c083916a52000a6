#pragma once

#include "engine/QdrG.h"
#include "game/IntroState.h"
#include "game/MainState.h"
#include "tests/app/PlayDriver.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

// The frames of a scripted run by what the game showed: the engine's time per frame (its update and the
// draw that builds its batches) and the longest frame (from one frame's start to the next's). A frame the
// driver read back, or in which the script waited for the decoding ahead, is left out of the longest: the
// script's own work, not the game's. Figures, never checks.
class FrameTimes {
public:
    enum Phase { SPLASH, INTRO, MENU, PLAY, OVER, PHASES };
    static constexpr std::array<const char*, PHASES> kNames = {"splash", "intro", "menu", "play", "over"};

    static Phase phaseNow() {
        if (dynamic_cast<IntroState*>(QdrG::get_state())) {
            return INTRO;
        }
        if (auto* main = dynamic_cast<MainState*>(QdrG::get_state())) {
            return main->gameOver ? OVER : main->preGame ? MENU : PLAY;
        }
        return SPLASH;
    }

    // The frame that just ended, in the phase the game is in now.
    void add(const PlayDriver::FrameTime& t) {
        const Phase now = phaseNow();
        // A frame that changed the phase belongs to the one it left.
        const Phase p = t.frame <= 1 ? now : _last;
        _last = now;
        Times& times = _times[p];
        times.engineMs.push_back(t.engineMs);
        if (!t.readBack && t.step != kDecodeWait) {
            times.longestMs = std::max(times.longestMs, t.sinceLastMs);
        }
    }

    // One line a phase: "frames <phase> <count> longest <ms> engine <median> <mean> <highest>".
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (int p = 0; p < PHASES; ++p) {
            std::vector<double> e = _times[p].engineMs;
            if (e.empty()) {
                continue;
            }
            std::sort(e.begin(), e.end());
            double sum = 0;
            for (double v : e) {
                sum += v;
            }
            char line[200];
            std::snprintf(line, sizeof line, "frames %s %zu longest %.3f engine %.4f %.4f %.4f", kNames[p],
                          e.size(), _times[p].longestMs, e[e.size() / 2], sum / static_cast<double>(e.size()),
                          e.back());
            out.emplace_back(line);
        }
        return out;
    }

    // The script's step that waits for the decoding ahead (tests/app/ScriptedGame.h).
    static constexpr const char* kDecodeWait = "the pictures decoded ahead";

private:
    struct Times {
        std::vector<double> engineMs;
        double longestMs = 0;
    };
    std::array<Times, PHASES> _times;
    Phase _last = SPLASH;
};
