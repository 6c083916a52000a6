#pragma once

#include "core/Ref.h"
#include "platform/core/DecodeError.h"
#include "platform/events/EventDispatcher.h"
#include "platform/media/ID3Info.h"
#include "platform/media/SoundChannel.h"
#include "platform/media/SoundData.h"
#include "platform/media/SoundTransform.h"
#include "platform/net/URLRequest.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace platform {

class SoundStream;

/// A sound (WAV 16-bit PCM or Ogg Vorbis), played any number of times at once through the mixer. Decoded
/// whole into memory, except a long Ogg Vorbis sound, which keeps its file and is decoded as it plays (see
/// SoundDecoder).
class Sound : public EventDispatcher {
public:
    Sound();
    ~Sound() override;
    void construct() {}

    // Decodes `bytes`; null when they are not a sound this platform decodes, with the reason in `error`
    // when given, else warned once.
    static qdr::Ref<Sound> fromBytes(std::span<const std::uint8_t> bytes,
                                     std::optional<DecodeError>* error = nullptr);
    // As fromBytes, from bytes that stay valid and unchanged for as long as the program runs (bytes
    // embedded in it): a streamed sound decodes from them as it plays instead of from a copy.
    static qdr::Ref<Sound> fromKeptBytes(std::span<const std::uint8_t> bytes,
                                         std::optional<DecodeError>* error = nullptr);
    // Wraps data decoded elsewhere (the asset loader thread decodes without touching shared objects).
    static qdr::Ref<Sound> fromData(std::shared_ptr<const SoundData> data);
    // Replaces the data with the decoded `bytes`. On failure the sound is left empty and false comes back,
    // the reason reported as by fromBytes.
    bool loadCompressedData(std::span<const std::uint8_t> bytes, std::optional<DecodeError>* error = nullptr);
    // The embedded asset classes' entry point: decodes the first `length` bytes of a byte array (a Ref to
    // anything whose get_bytes() is a byte span, so this header needs no ByteArray). The length alone
    // decides what streams, so forcePlayAsMusic changes nothing.
    template <class ByteArrayRef>
    bool loadCompressedDataFromByteArray(const ByteArrayRef& bytes, std::size_t length,
                                         bool forcePlayAsMusic = false) {
        (void)forcePlayAsMusic;
        std::span<const std::uint8_t> all;
        if (bytes) {
            all = bytes->get_bytes();
        }
        return loadCompressedData(all.first(std::min(length, all.size())));
    }

    // Reads a local file (a path or a file:// URL) whole and decodes it as loadCompressedData does. On
    // failure the sound is left empty and one message is traced.
    bool load(const qdr::Ref<URLRequest>& stream);
    // Always present; see ID3Info.
    const qdr::Ref<ID3Info>& get_id3() const { return _id3; }

    // Length in milliseconds (0 when empty).
    double get_length() const;
    // Starts a playback `startTime` ms in (clamped to the sound), going on `loops` more times from
    // `loopStart` ms (SoundChannel::LOOP_FOREVER: until stopped), each loop in the sample after the end.
    // Null when the sound is empty or every mixer channel is in use.
    qdr::Ref<SoundChannel> play(double startTime = 0, int loops = 0,
                                const std::optional<SoundTransform>& transform = std::nullopt,
                                double loopStart = 0);

    const std::shared_ptr<const SoundData>& get_data() const { return _data; }

private:
    void setData(std::shared_ptr<const SoundData> data);
    bool decodeFrom(std::span<const std::uint8_t> bytes, std::optional<DecodeError>* error, bool bytesKept);

    std::shared_ptr<const SoundData> _data;
    // A streamed sound's decoder for its first play from the start, opened where the sound is loaded
    // (the asset loader's thread for the music), so that play need not open one.
    std::unique_ptr<SoundStream> _firstStream;
    qdr::Ref<ID3Info> _id3 = qdr::make<ID3Info>();
};

} // namespace platform
