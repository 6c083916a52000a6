#pragma once

#include "engine/QdrG.h"
#include "game/IntroState.h"
#include "game/MainState.h"
#include "tests/app/PlayDriver.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The frames of a scripted run by what the game showed: the engine's time per frame (its update and the
// draw that builds its batches) and the longest frame (from one frame's start to the next's), with the few
// longest of each phase on record (when each began, its step, the pictures decoded on the main thread in
// it), for a per-frame account to find their causes in. A frame the driver read back, or in which the
// script waited for the decoding ahead, is left out of the longest: the script's own work, not the game's.
// Figures, never checks.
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

    // The longest frames kept on record, each phase.
    static constexpr std::size_t kLongest = 6;

    // The frame that just ended, in the phase the game is in now: `beganMs` when it began on the driver's
    // clock (steady_clock, in ms), `decodedHere` the pictures decoded on the main thread in it.
    void add(const PlayDriver::FrameTime& t, double beganMs = 0, std::size_t decodedHere = 0) {
        const Phase now = phaseNow();
        // A frame that changed the phase belongs to the one it left.
        const Phase p = t.frame <= 1 ? now : _last;
        _last = now;
        Times& times = _times[p];
        times.engineMs.push_back(t.engineMs);
        if (!t.readBack && t.step != kDecodeWait) {
            times.longestMs = std::max(times.longestMs, t.sinceLastMs);
            std::vector<Long>& longest = times.longest;
            const Long l{t.frame, t.sinceLastMs, t.engineMs, beganMs, decodedHere, t.step};
            const auto at =
                std::find_if(longest.begin(), longest.end(), [&](const Long& o) { return o.ms < l.ms; });
            if (at != longest.end() || longest.size() < kLongest) {
                longest.insert(at, l);
                if (longest.size() > kLongest) {
                    longest.pop_back();
                }
            }
        }
    }

    // One line a phase: "frames <phase> <count> longest <ms> engine <median> <mean> <highest>", then one
    // for each of its longest frames, longest first: "long <phase> <frame> <ms> engine <ms> began <ms>
    // decoded <pictures> step <the script's step>".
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
        for (int p = 0; p < PHASES; ++p) {
            for (const Long& l : _times[p].longest) {
                char line[200];
                std::snprintf(line, sizeof line, "long %s %llu %.3f engine %.4f began %.3f decoded %zu step ",
                              kNames[p], static_cast<unsigned long long>(l.frame), l.ms, l.engineMs,
                              l.beganMs, l.decodedHere);
                out.emplace_back(line + l.step);
            }
        }
        return out;
    }

    // The script's step that waits for the decoding ahead (tests/app/ScriptedGame.h).
    static constexpr const char* kDecodeWait = "the pictures decoded ahead";

private:
    struct Long {
        std::uint64_t frame = 0;
        double ms = 0;
        double engineMs = 0;
        double beganMs = 0;
        std::size_t decodedHere = 0;
        std::string step;
    };
    struct Times {
        std::vector<double> engineMs;
        double longestMs = 0;
        std::vector<Long> longest;
    };
    std::array<Times, PHASES> _times;
    Phase _last = SPLASH;
};
