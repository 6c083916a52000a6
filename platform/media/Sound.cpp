#include "platform/media/Sound.h"

#include "platform/core/Trace.h"
#include "platform/media/SoundDecoder.h"
#include "platform/media/SoundMixer.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace platform {

Ref<Sound> Sound::fromBytes(std::span<const std::uint8_t> bytes) {
    Ref<Sound> sound = qdr::make<Sound>();
    if (!sound->loadCompressedData(bytes)) {
        return nullptr;
    }
    return sound;
}

Ref<Sound> Sound::fromData(std::shared_ptr<const SoundData> data) {
    Ref<Sound> sound = qdr::make<Sound>();
    sound->_data = std::move(data);
    return sound;
}

bool Sound::loadCompressedData(std::span<const std::uint8_t> bytes) {
    std::string error;
    _data = SoundDecoder::decode(bytes, error);
    if (!_data) {
        Trace::trace("Sound: cannot decode " + std::to_string(bytes.size()) + " bytes: " + error);
        return false;
    }
    return true;
}

bool Sound::load(const Ref<URLRequest>& stream) {
    _data = nullptr;
    std::string path = stream ? stream->url : std::string();
    if (path.rfind("file://", 0) == 0) {
        path.erase(0, 7);
    }
    std::ifstream in(path, std::ios::binary);
    if (path.empty() || !in) {
        Trace::trace("Sound: cannot read \"" + path + "\"");
        return false;
    }
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return loadCompressedData(bytes);
}

double Sound::get_length() const {
    return _data ? _data->lengthMs() : 0.0;
}

Ref<SoundChannel> Sound::play(double startTime, int loops, const Ref<SoundTransform>& transform) {
    if (!_data) {
        return nullptr;
    }
    return SoundMixer::startChannel(_data, startTime, loops, transform ? *transform : SoundTransform());
}

} // namespace platform
