#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"
#include "platform/assets/AssetType.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class BitmapData;
class ByteArray;
class Font;
class Sound;

/// A source of assets that `Assets` asks by symbol (the part of an asset id after the library name). The
/// base answers nothing: it knows no asset, loads synchronously and is always local.
class AssetLibrary : public QdrRefCounted {
public:
    template <class T> using Handler = std::function<void(qdr::Ref<T>)>;
    using TextHandler = std::function<void(std::optional<std::string>)>;
    // Set by `Assets` when the library is registered; a library calls it with "change" when its assets
    // changed.
    using EventCallback = std::function<void(AssetLibrary& library, const std::string& type)>;

    EventCallback eventCallback;

    // Whether a stored asset of kind `stored` answers a request for `requested` (nullopt: any kind): the
    // same kind; sound and music for each other; any kind for BINARY and for no type; TEXT for a BINARY
    // asset.
    static bool kindAnswers(AssetType stored, std::optional<AssetType> requested);

    virtual bool exists(const std::string& id, std::optional<AssetType> type);
    virtual qdr::Ref<BitmapData> getBitmapData(const std::string& id);
    virtual qdr::Ref<ByteArray> getBytes(const std::string& id);
    virtual qdr::Ref<Font> getFont(const std::string& id);
    // There are no movie clips in this platform: always null.
    virtual qdr::Ref<QdrRefCounted> getMovieClip(const std::string& id);
    virtual qdr::Ref<Sound> getMusic(const std::string& id);
    virtual std::optional<std::string> getPath(const std::string& id);
    virtual qdr::Ref<Sound> getSound(const std::string& id);
    // The bytes of getBytes from their position to the end, as UTF-8 text as they stand; nullopt when
    // getBytes gives null.
    virtual std::optional<std::string> getText(const std::string& id);
    virtual bool isLocal(const std::string& id, std::optional<AssetType> type);
    virtual std::vector<std::string> list(std::optional<AssetType> type);

    // Calls handler with this library at once.
    virtual void load(const std::function<void(AssetLibrary*)>& handler);
    // The base loads synchronously: the handler gets the getter's result before the call returns.
    virtual void loadBitmapData(const std::string& id, const Handler<BitmapData>& handler);
    virtual void loadBytes(const std::string& id, const Handler<ByteArray>& handler);
    virtual void loadFont(const std::string& id, const Handler<Font>& handler);
    virtual void loadMovieClip(const std::string& id, const Handler<QdrRefCounted>& handler);
    virtual void loadMusic(const std::string& id, const Handler<Sound>& handler);
    virtual void loadSound(const std::string& id, const Handler<Sound>& handler);
    virtual void loadText(const std::string& id, const TextHandler& handler);
    // Hands the library's outstanding loads over on the calling thread, in order, blocking for each, until
    // `answered` holds or none is left (what `AssetFuture::wait` runs). The base has none: its loads are
    // answered before they return.
    virtual void finishLoads(const std::function<bool()>& answered);
    virtual void unload();
};

} // namespace platform
