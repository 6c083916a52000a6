#pragma once

#include "platform/media/SoundData.h"
#include "platform/media/SoundStream.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace platform {

// One playback as the mixer sees it, shared between the main thread (through its SoundChannel) and the
// audio thread. Positions are 32.32 fixed-point source frames, so the position is exact and never drifts
// from the samples actually mixed.
struct MixerVoice {
    std::shared_ptr<const SoundData> data;
    // A streamed sound's own decoder: made before the voice joins the mix, then used by the mixing step
    // alone, outside the mixer lock (its window is this voice's only).
    std::unique_ptr<SoundStream> stream;

    // Written by the main thread and read by the mixer, both under the mixer lock.
    float gainLeft = 1;
    float gainRight = 1;
    std::uint64_t step = std::uint64_t{1} << 32;
    // Where each loop goes on: a whole frame inside the sound.
    std::uint64_t loopStart = 0;
    // Counted down by the mixer at each loop point (SoundChannel::LOOP_FOREVER never is); the main thread
    // sets it and `loopsChanged`, so a block mixed meanwhile does not write back its older count.
    int loopsLeft = 0;
    bool loopsChanged = false;

    // Owned by the mixer (under its lock) while the voice is in the mix.
    std::uint64_t pos = 0;
    // In the mixer's active list. Under the mixer lock.
    bool joined = false;

    // The voice as it was at the start of the last chunk handed to the device, for interpolating the
    // position between callbacks. Under the mixer lock.
    std::uint64_t chunkStart = 0;
    std::uint64_t chunkStep = 0;
    std::uint64_t chunkLoopStart = 0;
    int chunkLoops = 0;
    std::uint64_t chunkSeq = 0;

    // Published by the mixer after every block; read without the lock.
    std::atomic<std::uint64_t> publishedPos{0};
    std::atomic<float> leftPeak{0};
    std::atomic<float> rightPeak{0};
    std::atomic<bool> finished{false};
    // Loop points passed so far, published with the position; stored before `finished`.
    std::atomic<std::uint64_t> loopsDone{0};
};

} // namespace platform
