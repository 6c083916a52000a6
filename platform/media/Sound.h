#pragma once

#include "platform/core/Ref.h"
#include "platform/events/EventDispatcher.h"
#include "platform/media/SoundChannel.h"
#include "platform/media/SoundData.h"
#include "platform/media/SoundTransform.h"

#include <cstdint>
#include <memory>
#include <span>

namespace platform {

// Sound data decoded whole into memory (WAV 16-bit PCM or Ogg Vorbis), played any number of times at once
// through the mixer.
class Sound : public EventDispatcher {
public:
    void construct() {}

    // Decodes `bytes`; null and one trace message when they are not a sound this platform decodes.
    static Ref<Sound> fromBytes(std::span<const std::uint8_t> bytes);
    // Wraps data decoded elsewhere (the asset loader thread decodes without touching shared objects).
    static Ref<Sound> fromData(std::shared_ptr<const SoundData> data);
    // Replaces the data with the decoded `bytes`. On failure the sound is left empty, one message is
    // traced and false comes back.
    bool loadCompressedData(std::span<const std::uint8_t> bytes);

    // Length in milliseconds (0 when empty).
    double get_length() const;
    // Starts a playback `startTime` ms in (clamped to the sound), repeated `loops` more times from 0.
    // Null when the sound is empty or every mixer channel is in use.
    Ref<SoundChannel> play(double startTime = 0, int loops = 0,
                           const Ref<SoundTransform>& transform = nullptr);

    const std::shared_ptr<const SoundData>& get_data() const { return _data; }

private:
    std::shared_ptr<const SoundData> _data;
};

} // namespace platform
