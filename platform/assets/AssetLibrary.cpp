/*
 * Supplies the default behaviour that concrete asset libraries override: the getters come back
 * empty, and each typed load runs its matching getter at once and passes the result to the
 * handler. The loads reach the getters by virtual calls, so a subclass that overrides just
 * getBytes also changes loadBytes, getText and loadText. A missing asset is handed on as null or
 * nullopt, which is the handler's only sign of failure.
 */
#include "platform/assets/AssetLibrary.h"

#include "platform/display/BitmapData.h"
#include "platform/media/Sound.h"
#include "platform/text/Font.h"
#include "platform/utils/ByteArray.h"

namespace platform {

bool AssetLibrary::kindAnswers(AssetType stored, std::optional<AssetType> requested) {
    // The test for a missing type comes first because the later comparisons dereference the
    // optional.
    if (!requested || *requested == stored || *requested == AssetType::BINARY) {
        return true;
    }
    // Works in both directions: stored MUSIC passes for SOUND and stored SOUND for MUSIC, while
    // stored MUSIC asked for as FONT falls through to false.
    bool soundLike = stored == AssetType::SOUND || stored == AssetType::MUSIC;
    if (soundLike && (*requested == AssetType::SOUND || *requested == AssetType::MUSIC)) {
        return true;
    }
    // The opposite pairing, a TEXT asset asked for as BINARY, has already passed the first test.
    return stored == AssetType::BINARY && *requested == AssetType::TEXT;
}

bool AssetLibrary::exists(const std::string& /*id*/, std::optional<AssetType> /*type*/) {
    return false;
}
qdr::Ref<BitmapData> AssetLibrary::getBitmapData(const std::string& /*id*/) {
    return nullptr;
}
qdr::Ref<ByteArray> AssetLibrary::getBytes(const std::string& /*id*/) {
    return nullptr;
}
qdr::Ref<Font> AssetLibrary::getFont(const std::string& /*id*/) {
    return nullptr;
}
qdr::Ref<QdrRefCounted> AssetLibrary::getMovieClip(const std::string& /*id*/) {
    return nullptr;
}
qdr::Ref<Sound> AssetLibrary::getMusic(const std::string& /*id*/) {
    return nullptr;
}
std::optional<std::string> AssetLibrary::getPath(const std::string& /*id*/) {
    return std::nullopt;
}
qdr::Ref<Sound> AssetLibrary::getSound(const std::string& /*id*/) {
    return nullptr;
}

std::optional<std::string> AssetLibrary::getText(const std::string& id) {
    qdr::Ref<ByteArray> bytes = getBytes(id);
    if (!bytes) {
        return std::nullopt;
    }
    return bytes->readUTFBytes(bytes->get_length());
}

// Says yes even for an id the library does not have, so callers ask `exists` first, as `resolve`
// in Assets does.
bool AssetLibrary::isLocal(const std::string& /*id*/, std::optional<AssetType> /*type*/) {
    return true;
}
std::vector<std::string> AssetLibrary::list(std::optional<AssetType> /*type*/) {
    return {};
}

void AssetLibrary::load(const std::function<void(AssetLibrary*)>& handler) {
    if (handler) {
        handler(this);
    }
}

namespace {
template <class T, class Get> void answer(const AssetLibrary::Handler<T>& handler, Get&& get) {
    // The getter runs even without a handler, so side effects of an override still happen. Only
    // the hand-over is skipped, since calling an empty std::function throws.
    qdr::Ref<T> value = get();
    if (handler) {
        handler(value);
    }
}
} // namespace

void AssetLibrary::loadBitmapData(const std::string& id, const Handler<BitmapData>& handler) {
    answer<BitmapData>(handler, [&] { return getBitmapData(id); });
}
void AssetLibrary::loadBytes(const std::string& id, const Handler<ByteArray>& handler) {
    answer<ByteArray>(handler, [&] { return getBytes(id); });
}
void AssetLibrary::loadFont(const std::string& id, const Handler<Font>& handler) {
    answer<Font>(handler, [&] { return getFont(id); });
}
void AssetLibrary::loadMovieClip(const std::string& id, const Handler<QdrRefCounted>& handler) {
    answer<QdrRefCounted>(handler, [&] { return getMovieClip(id); });
}
void AssetLibrary::loadMusic(const std::string& id, const Handler<Sound>& handler) {
    answer<Sound>(handler, [&] { return getMusic(id); });
}
void AssetLibrary::loadSound(const std::string& id, const Handler<Sound>& handler) {
    answer<Sound>(handler, [&] { return getSound(id); });
}

void AssetLibrary::loadText(const std::string& id, const TextHandler& handler) {
    std::optional<std::string> text = getText(id);
    if (handler) {
        handler(std::move(text));
    }
}

void AssetLibrary::finishLoads(const std::function<bool()>& /*answered*/) {}

void AssetLibrary::unload() {}

} // namespace platform
