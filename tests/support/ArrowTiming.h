#pragma once

#include "engine/QdrG.h"
#include "engine/system/QdrSound.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "game/MainState.h"
#include "platform/media/SoundChannel.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

// How far from its due time each arrow of one pass of the music spawns: the music's playing position at
// the spawn less the beat's time minus two seconds, in milliseconds (positive: late).
struct ArrowTiming {
    std::vector<double> offsetsMs;
    double maxAbs() const {
        double m = 0;
        for (double v : offsetsMs) {
            m = std::max(m, std::abs(v));
        }
        return m;
    }
    double mean() const {
        return offsetsMs.empty() ? 0
                                 : std::accumulate(offsetsMs.begin(), offsetsMs.end(), 0.0) /
                                       static_cast<double>(offsetsMs.size());
    }
    double min() const {
        return offsetsMs.empty() ? 0 : *std::min_element(offsetsMs.begin(), offsetsMs.end());
    }
};

// The music's playing position as its channel reports it, in milliseconds (-1 without music).
inline double musicPositionMs() {
    if (!QdrG::sound || !QdrG::sound->music) {
        return -1;
    }
    const qdr::Ref<platform::SoundChannel>& ch = QdrG::sound->music->get_channel();
    return ch ? ch->get_position() : QdrG::sound->music->get_time();
}

// Runs a main state that is in play through one pass of the music, one `step` (a frame: the mixer's
// samples, then one engine step) at a time, until the music wraps or `maxSteps` ran. A spawn shows as the
// front of a list of beats to spawn leaving it. The rating is held at 50 so that play goes on through
// the whole pass without a hit.
inline ArrowTiming measureArrowTiming(MainState& main, const std::function<void()>& step, int maxSteps) {
    ArrowTiming out;
    double last = -1;
    for (int i = 0; i < maxSteps; ++i) {
        std::vector<std::string>* lists[2] = {&main.PreLeftBeats, &main.PreRightBeats};
        std::string fronts[2];
        std::size_t sizes[2];
        for (int k = 0; k < 2; ++k) {
            fronts[k] = lists[k]->empty() ? std::string() : lists[k]->front();
            sizes[k] = lists[k]->size();
        }
        main.ratingValue = 50;
        step();
        const double pos = musicPositionMs();
        if (pos < last) {
            break; // wrapped: the pass is over
        }
        last = pos;
        for (int k = 0; k < 2; ++k) {
            if (!fronts[k].empty() && lists[k]->size() + 1 == sizes[k]) {
                out.offsetsMs.push_back(pos - (MainState::beatTime(fronts[k]) - 2.0) * 1000.0);
            }
        }
    }
    return out;
}
