#pragma once

#include "platform/assets/AssetCache.h"
#include "platform/assets/AssetFuture.h"
#include "platform/assets/AssetLibrary.h"
#include "platform/assets/AssetType.h"
#include "platform/display/BitmapData.h"
#include "platform/events/EventDispatcher.h"
#include "platform/media/Sound.h"
#include "platform/text/Font.h"
#include "platform/utils/ByteArray.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

/// The asset layer: named asset libraries and a cache in front of them. An id "lib:symbol" asks the
/// library "lib" for "symbol"; an id without ":" (or with an empty library name) asks "default" for the
/// whole id. A getter that finds no library, or whose library does not have the id in the kind asked for,
/// writes one trace line and gives null. Main thread only.
class Assets {
public:
    // What `initialize` registers as "default" the first time it runs (the program's asset library).
    static void set_defaultLibraryFactory(std::function<qdr::Ref<AssetLibrary>()> factory);
    // The first call with a factory set creates the default library and registers it under "default";
    // later calls do nothing. Every other operation calls it first.
    static void initialize();

    // Registers `library` under `name`, first unloading another library registered under that name; a
    // null library only unloads. Sets the library's eventCallback.
    static void registerLibrary(const std::string& name, qdr::Ref<AssetLibrary> library);
    // Unloads and drops the library under `name` and the cache entries of its ids.
    static void unloadLibrary(const std::string& name);
    static qdr::Ref<AssetLibrary> getLibrary(const std::string& name);
    static bool hasLibrary(const std::string& name) { return getLibrary(name) != nullptr; }

    static AssetCache& get_cache();

    // Whether the library has the id as `type` (BINARY when no type is given: any kind).
    static bool exists(const std::string& id, std::optional<AssetType> type = std::nullopt);
    // With useCache and the cache enabled, a cached bitmap that is not disposed is returned without asking
    // the library, and a new one is cached.
    static qdr::Ref<BitmapData> getBitmapData(const std::string& id, bool useCache = true);
    static qdr::Ref<Font> getFont(const std::string& id, bool useCache = true);
    // Sounds and music share the cache's sound map.
    static qdr::Ref<Sound> getSound(const std::string& id, bool useCache = true);
    static qdr::Ref<Sound> getMusic(const std::string& id, bool useCache = true);
    // Not cached: a new byte array each call.
    static qdr::Ref<ByteArray> getBytes(const std::string& id);
    // Not cached: read anew each call.
    static std::optional<std::string> getText(const std::string& id);
    static std::optional<std::string> getPath(const std::string& id);
    // The ids of `type` (every id when no type is given) of every registered library, joined.
    static std::vector<std::string> list(std::optional<AssetType> type = std::nullopt);

    // Asynchronous loads through the library's load operations. The handler, when given, gets the result
    // when the future completes and null when it fails. The future's `wait` has the library that serves it
    // (the one registered under its name then) finish its loads up to this one (`finishLoads`).
    static qdr::Ref<AssetFuture<qdr::Ref<BitmapData>>>
    loadBitmapData(const std::string& id, const AssetLibrary::Handler<BitmapData>& handler = {},
                   bool useCache = true);
    static qdr::Ref<AssetFuture<qdr::Ref<ByteArray>>>
    loadBytes(const std::string& id, const AssetLibrary::Handler<ByteArray>& handler = {});
    static qdr::Ref<AssetFuture<qdr::Ref<Font>>>
    loadFont(const std::string& id, const AssetLibrary::Handler<Font>& handler = {}, bool useCache = true);
    static qdr::Ref<AssetFuture<qdr::Ref<Sound>>>
    loadMusic(const std::string& id, const AssetLibrary::Handler<Sound>& handler = {}, bool useCache = true);
    static qdr::Ref<AssetFuture<qdr::Ref<Sound>>>
    loadSound(const std::string& id, const AssetLibrary::Handler<Sound>& handler = {}, bool useCache = true);
    static qdr::Ref<AssetFuture<std::string>> loadText(const std::string& id,
                                                       const AssetLibrary::TextHandler& handler = {});

    // The layer's "change" event (Event::CHANGE), dispatched when a library reports a change (the cache is
    // emptied first).
    static ListenerKey addEventListener(const std::string& type, EventDispatcher::Listener listener);
    template <class T>
    static ListenerKey addEventListener(const std::string& type, T* obj, void (T::*method)(Event&)) {
        return dispatcher().addEventListener(type, obj, method);
    }
    static void removeEventListener(const std::string& type, const ListenerKey& key);
    static bool hasEventListener(const std::string& type);
    static bool dispatchEvent(Event& event);

    // The asset library's per-frame poll (collecting asynchronous results). It runs from the stage's poll
    // (FramePoll, after timers and sound completion) once the layer is initialised or a poll is set.
    static void setLibraryPoll(std::function<void()> poll);
    static void poll();

    // Unloads every library and forgets the cache, listeners, factory and poll (end of program, tests).
    static void shutdown();

private:
    static EventDispatcher& dispatcher();
    static void onLibraryEvent(AssetLibrary& library, const std::string& type);
};

} // namespace platform
