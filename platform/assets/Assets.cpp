/*
 * Routes asset requests by id to registered libraries, with a cache in front for bitmaps, fonts
 * and sounds. A request splits its id, looks up the library, checks that it has the asset in the
 * wanted kind, then calls the library's getter or load and stores the result when caching is on.
 * Getters report failure with a trace line and an empty result; loads report it through the future
 * they return. Everything shares one State object, which `initialize` sets up on demand and
 * `shutdown` resets so that the layer can be started again.
 */
#include "platform/assets/Assets.h"

#include "platform/core/FramePoll.h"
#include "platform/core/Trace.h"
#include "platform/display/BitmapData.h"

#include <algorithm>
#include <exception>
#include <source_location>
#include <utility>

namespace platform {

namespace {

struct State {
    bool initialized = false;
    std::function<qdr::Ref<AssetLibrary>()> factory;
    // In registration order, which is the order of `list`.
    std::vector<std::pair<std::string, qdr::Ref<AssetLibrary>>> libraries;
    // Created once and not replaced: `shutdown` empties and resets the cache, so a reference from
    // `get_cache` still points at the object in use.
    qdr::Ref<AssetCache> cache = qdr::make<AssetCache>();
    qdr::Ref<EventDispatcher> dispatcher = qdr::make<EventDispatcher>();
    std::function<void()> libraryPoll;
    // Empty while no frame poll is registered, which is how `ensurePoller` avoids adding a second
    // one.
    std::optional<FramePoll::Id> pollId;
};

State& state() {
    // Built on first use, so it does not depend on the initialisation order of globals in other
    // source files.
    static State s;
    return s;
}

struct Parts {
    std::string library;
    std::string symbol;
};

// "lib:symbol" -> ("lib", "symbol"); no ":" or an empty name means the default library.
Parts splitId(const std::string& id) {
    // Only the first colon separates: "ui:icons:close" gives library "ui" and symbol
    // "icons:close". For ":close" the result is "default" and "close", with the colon dropped.
    std::size_t colon = id.find(':');
    if (colon == std::string::npos) {
        return {"default", id};
    }
    std::string library = id.substr(0, colon);
    return {library.empty() ? "default" : std::move(library), id.substr(colon + 1)};
}

void warn(const std::string& message, const char* method,
          std::source_location loc = std::source_location::current()) {
    // `loc` is a default argument, so it holds the position of the call to `warn`. The class and
    // method are then overwritten, so the trace names the public operation instead of a local
    // helper.
    PosInfos info = PosInfos::here(loc);
    info.className = "platform.Assets";
    info.methodName = method;
    Trace::warn(message, info);
}

// Runs a library getter; an error it raises (say, an asset of another kind than the getter makes) is
// traced and the result is empty, so no asset getter throws.
template <class Result, class Fn> Result guarded(const char* method, Fn&& fn) {
    try {
        return fn();
    } catch (const std::exception& e) {
        warn(e.what(), method);
    }
    return Result{};
}

void ensurePoller() {
    State& s = state();
    if (!s.pollId) {
        s.pollId = FramePoll::add([] { Assets::poll(); }, FramePoll::Phase::ASSETS);
    }
}

bool cacheOn(bool useCache) {
    // Both sides must agree: the caller for this request and the cache's own switch for all
    // requests.
    return useCache && state().cache->get_enabled();
}

struct Target {
    qdr::Ref<AssetLibrary> library;
    std::string symbol;
    std::string name; // the library's
};

// A future's wait asks the library registered under the name at that moment: the future holds no library,
// since a queued load's handler holds the future.
template <class T> void waitThrough(AssetFuture<T>& future, const Target& target) {
    // The name is copied because `target` belongs to the caller and may be gone when a wait
    // happens. If no library has that name by then, the waiter does nothing.
    future.set_waiter([name = target.name](const std::function<bool()>& answered) {
        if (qdr::Ref<AssetLibrary> library = Assets::getLibrary(name)) {
            library->finishLoads(answered);
        }
    });
}

// The library and symbol that serve `id` as `kind`, or nullopt (and why, in `why`).
std::optional<Target> resolve(const std::string& id, std::optional<AssetType> kind, std::string_view what,
                              bool needLocal, std::string* why) {
    // The checks stop at the first failure, so `why` names one cause: no such library, no such
    // asset, or not available synchronously. For "ui:logo" with `what` "Font" and a library that
    // lacks it, the text is: There is no Font asset with an ID of "ui:logo". On success `why` is
    // left untouched.
    Parts parts = splitId(id);
    qdr::Ref<AssetLibrary> library = Assets::getLibrary(parts.library);
    if (!library) {
        *why = "There is no asset library named \"" + parts.library + "\"";
        return std::nullopt;
    }
    if (!library->exists(parts.symbol, kind)) {
        *why = "There is no " + (what.empty() ? std::string() : std::string(what) + " ") +
               "asset with an ID of \"" + id + "\"";
        return std::nullopt;
    }
    // The synchronous getters of content set needLocal. The loads and `getPath` do not, so they
    // accept an asset that still has to be fetched.
    if (needLocal && !library->isLocal(parts.symbol, kind)) {
        *why = std::string(what) + " asset \"" + id + "\" exists, but only asynchronously";
        return std::nullopt;
    }
    // The Target holds a reference to the library, which keeps it alive through the following call
    // even if that call unregisters it.
    return Target{std::move(library), std::move(parts.symbol), std::move(parts.library)};
}

// Gathers what differs between the cached asset kinds, so that `cachedGet` and `cachedLoad` are
// written once. The library members point to virtual functions, so a call through them still
// reaches a subclass's override. `what` goes into messages and `method` into trace lines.
template <class T> struct Kind {
    AssetType type;
    const char* what;
    const char* method;
    qdr::Ref<T> (AssetLibrary::*get)(const std::string&);
    void (AssetLibrary::*load)(const std::string&, const AssetLibrary::Handler<T>&);
    qdr::Ref<T> (AssetCache::*cached)(const std::string&) const;
    void (AssetCache::*store)(const std::string&, qdr::Ref<T>);
};

const Kind<BitmapData> kBitmap{AssetType::IMAGE,
                               "BitmapData",
                               "getBitmapData",
                               &AssetLibrary::getBitmapData,
                               &AssetLibrary::loadBitmapData,
                               &AssetCache::getBitmapData,
                               &AssetCache::setBitmapData};
const Kind<Font> kFont{AssetType::FONT,
                       "Font",
                       "getFont",
                       &AssetLibrary::getFont,
                       &AssetLibrary::loadFont,
                       &AssetCache::getFont,
                       &AssetCache::setFont};
const Kind<Sound> kSound{AssetType::SOUND,
                         "Sound",
                         "getSound",
                         &AssetLibrary::getSound,
                         &AssetLibrary::loadSound,
                         &AssetCache::getSound,
                         &AssetCache::setSound};
// Uses the cache's sound accessors: once getSound("ui:click") has cached its result,
// getMusic("ui:click") returns that same object without asking the library.
const Kind<Sound> kMusic{AssetType::MUSIC,
                         "Music",
                         "getMusic",
                         &AssetLibrary::getMusic,
                         &AssetLibrary::loadMusic,
                         &AssetCache::getSound,
                         &AssetCache::setSound};

template <class T> bool usable(const qdr::Ref<T>& value) {
    // A bitmap can be disposed while it is still cached. Such an entry counts as a miss, so the
    // library is asked again. The compile-time branch keeps isDisposed from being required of the
    // other types.
    if constexpr (std::is_same_v<T, BitmapData>) {
        return value && !value->isDisposed();
    } else {
        return static_cast<bool>(value);
    }
}

template <class T> qdr::Ref<T> cachedGet(const Kind<T>& kind, const std::string& id, bool useCache) {
    Assets::initialize();
    AssetCache& cache = *state().cache;
    if (cacheOn(useCache)) {
        // The key is the full id as the caller wrote it, not the split symbol, so "ui:logo" and
        // "game:logo" do not collide.
        qdr::Ref<T> hit = (cache.*kind.cached)(id);
        if (usable(hit)) {
            return hit;
        }
    }
    std::string why;
    std::optional<Target> t = resolve(id, kind.type, kind.what, true, &why);
    if (!t) {
        warn(why, kind.method);
        return nullptr;
    }
    qdr::Ref<T> value =
        guarded<qdr::Ref<T>>(kind.method, [&] { return ((*t->library).*kind.get)(t->symbol); });
    // Null is not stored, so a failed get is tried afresh next time. The cache switch is read
    // again because the library's code ran in between and may have changed it.
    if (value && cacheOn(useCache)) {
        (cache.*kind.store)(id, value);
    }
    return value;
}

template <class T>
qdr::Ref<AssetFuture<qdr::Ref<T>>> cachedLoad(const Kind<T>& kind, const std::string& id,
                                              const AssetLibrary::Handler<T>& handler, bool useCache,
                                              bool cacheable) {
    Assets::initialize();
    auto future = qdr::make<AssetFuture<qdr::Ref<T>>>();
    // Attached before anything can settle the future, since a cache hit, a failed lookup or a
    // synchronous library does so before this function returns. The handler sees a failure as
    // null; the reason goes only to the future's error callbacks.
    if (handler) {
        future->onComplete([handler](const qdr::Ref<T>& v) { handler(v); });
        future->onError([handler](const std::string&) { handler(nullptr); });
    }
    bool caching = cacheable && cacheOn(useCache);
    if (caching) {
        qdr::Ref<T> hit = (state().cache.get()->*kind.cached)(id);
        if (usable(hit)) {
            // A hit completes the future without touching the library, so this path needs no
            // waiter.
            future->complete(hit);
            return future;
        }
    }
    std::string why;
    std::optional<Target> t = resolve(id, kind.type, kind.what, false, &why);
    if (!t) {
        // Writes no trace line, unlike the getters: the reason travels with the future.
        future->fail(why);
        return future;
    }
    // Copied because the callback may run after this function has returned, so it must not refer
    // to `kind` or the Target.
    std::string what = kind.what;
    auto store = kind.store;
    // Set before the load starts, so the future can already be waited on when the library receives
    // the callback.
    waitThrough(*future, *t);
    ((*t->library).*kind.load)(t->symbol, [future, id, what, store, caching](const qdr::Ref<T>& value) {
        if (!value) {
            future->fail(what + " asset \"" + id + "\" could not be loaded");
            return;
        }
        // Caching was wanted when the load began, but the cache may have been disabled before the
        // answer came. Storing precedes completion, so a handler that asks for the same id again
        // can find it in the cache.
        if (caching && state().cache->get_enabled()) {
            (state().cache.get()->*store)(id, value);
        }
        future->complete(value);
    });
    return future;
}

} // namespace

// Only stores the factory; the next `initialize` runs it. Once a default library has been made, a
// factory set here is not used, and `shutdown` clears it, so a restart has to set it again.
void Assets::set_defaultLibraryFactory(std::function<qdr::Ref<AssetLibrary>()> factory) {
    state().factory = std::move(factory);
}

void Assets::initialize() {
    State& s = state();
    if (s.initialized) {
        return;
    }
    // Done even without a factory, so polling does not depend on having a default library.
    ensurePoller();
    // Leaves `initialized` false, so a factory set later is still picked up by the next call.
    if (!s.factory) {
        return;
    }
    // Set before registering, because `registerLibrary` calls `initialize` again and would
    // otherwise recurse without end. A factory that returns null still counts as initialised, with
    // no default library.
    s.initialized = true;
    registerLibrary("default", s.factory());
}

void Assets::registerLibrary(const std::string& name, qdr::Ref<AssetLibrary> library) {
    // Lets the factory's library in first, so a caller's own "default" replaces it instead of
    // being replaced by it later.
    initialize();
    State& s = state();
    auto it =
        std::find_if(s.libraries.begin(), s.libraries.end(), [&](const auto& e) { return e.first == name; });
    if (it != s.libraries.end()) {
        // Registering the same object again must not unload it, since it is to stay in use. Its
        // cached assets stay too.
        if (it->second == library) {
            return;
        }
        // Erases the entry, so `it` is invalid from here on. The new library is appended, which
        // moves a replacement to the end of the `list` order.
        unloadLibrary(name);
    }
    if (!library) {
        return;
    }
    library->eventCallback = [](AssetLibrary& lib, const std::string& type) { onLibraryEvent(lib, type); };
    s.libraries.emplace_back(name, std::move(library));
}

void Assets::unloadLibrary(const std::string& name) {
    State& s = state();
    auto it =
        std::find_if(s.libraries.begin(), s.libraries.end(), [&](const auto& e) { return e.first == name; });
    if (it == s.libraries.end()) {
        return;
    }
    // Moved out first, so the object survives the erase and is no longer found by name while it
    // unloads.
    qdr::Ref<AssetLibrary> library = std::move(it->second);
    s.libraries.erase(it);
    // Cached ids are split by the same rule as requests: unloading "default" drops both "logo" and
    // "default:logo" but keeps "ui:logo".
    s.cache->removeIf([&](const std::string& id) { return splitId(id).library == name; });
    // Detached before unloading, so a change reported from `unload` neither empties the rest of
    // the cache nor reaches listeners.
    library->eventCallback = nullptr;
    library->unload();
}

qdr::Ref<AssetLibrary> Assets::getLibrary(const std::string& name) {
    const State& s = state();
    std::string key = name.empty() ? "default" : name;
    for (const auto& [n, lib] : s.libraries) {
        if (n == key) {
            return lib;
        }
    }
    return nullptr;
}

AssetCache& Assets::get_cache() {
    return *state().cache;
}

bool Assets::exists(const std::string& id, std::optional<AssetType> type) {
    initialize();
    Parts parts = splitId(id);
    qdr::Ref<AssetLibrary> library = getLibrary(parts.library);
    // A missing type is passed on as BINARY, which `kindAnswers` accepts for an asset of any kind.
    return library && library->exists(parts.symbol, type.value_or(AssetType::BINARY));
}

qdr::Ref<BitmapData> Assets::getBitmapData(const std::string& id, bool useCache) {
    return cachedGet(kBitmap, id, useCache);
}
qdr::Ref<Font> Assets::getFont(const std::string& id, bool useCache) {
    return cachedGet(kFont, id, useCache);
}
qdr::Ref<Sound> Assets::getSound(const std::string& id, bool useCache) {
    return cachedGet(kSound, id, useCache);
}
qdr::Ref<Sound> Assets::getMusic(const std::string& id, bool useCache) {
    return cachedGet(kMusic, id, useCache);
}

qdr::Ref<ByteArray> Assets::getBytes(const std::string& id) {
    initialize();
    std::string why;
    std::optional<Target> t = resolve(id, AssetType::BINARY, "binary", true, &why);
    if (!t) {
        warn(why, "getBytes");
        return nullptr;
    }
    return guarded<qdr::Ref<ByteArray>>("getBytes", [&] { return t->library->getBytes(t->symbol); });
}

std::optional<std::string> Assets::getText(const std::string& id) {
    initialize();
    std::string why;
    // Asking for TEXT also finds BINARY assets in a library that follows `kindAnswers`.
    std::optional<Target> t = resolve(id, AssetType::TEXT, "text", true, &why);
    if (!t) {
        warn(why, "getText");
        return std::nullopt;
    }
    return guarded<std::optional<std::string>>("getText", [&] { return t->library->getText(t->symbol); });
}

std::optional<std::string> Assets::getPath(const std::string& id) {
    initialize();
    std::string why;
    // Any kind will do and the asset need not be local, since only its path is wanted.
    std::optional<Target> t = resolve(id, std::nullopt, "", false, &why);
    if (!t) {
        warn(why, "getPath");
        return std::nullopt;
    }
    return guarded<std::optional<std::string>>("getPath", [&] { return t->library->getPath(t->symbol); });
}

std::vector<std::string> Assets::list(std::optional<AssetType> type) {
    initialize();
    std::vector<std::string> out;
    // A copy: a library's list may register or unload libraries.
    auto libraries = state().libraries;
    for (const auto& entry : libraries) {
        std::vector<std::string> ids = entry.second->list(type);
        // Ids are joined as the libraries give them: no library name is put in front and repeats
        // stay, so lists of a, b and of b give a, b, b.
        out.insert(out.end(), ids.begin(), ids.end());
    }
    return out;
}

qdr::Ref<AssetFuture<qdr::Ref<BitmapData>>>
Assets::loadBitmapData(const std::string& id, const AssetLibrary::Handler<BitmapData>& handler,
                       bool useCache) {
    return cachedLoad(kBitmap, id, handler, useCache, true);
}

qdr::Ref<AssetFuture<qdr::Ref<ByteArray>>>
Assets::loadBytes(const std::string& id, const AssetLibrary::Handler<ByteArray>& handler) {
    // Follows the steps of `cachedLoad` without the cache, so two loads of one id ask the library
    // twice.
    initialize();
    auto future = qdr::make<AssetFuture<qdr::Ref<ByteArray>>>();
    if (handler) {
        future->onComplete([handler](const qdr::Ref<ByteArray>& v) { handler(v); });
        future->onError([handler](const std::string&) { handler(nullptr); });
    }
    std::string why;
    std::optional<Target> t = resolve(id, AssetType::BINARY, "binary", false, &why);
    if (!t) {
        future->fail(why);
        return future;
    }
    waitThrough(*future, *t);
    t->library->loadBytes(t->symbol, [future, id](const qdr::Ref<ByteArray>& value) {
        if (!value) {
            future->fail("binary asset \"" + id + "\" could not be loaded");
        } else {
            future->complete(value);
        }
    });
    return future;
}

qdr::Ref<AssetFuture<qdr::Ref<Font>>>
Assets::loadFont(const std::string& id, const AssetLibrary::Handler<Font>& handler, bool useCache) {
    return cachedLoad(kFont, id, handler, useCache, true);
}

qdr::Ref<AssetFuture<qdr::Ref<Sound>>>
Assets::loadMusic(const std::string& id, const AssetLibrary::Handler<Sound>& handler, bool useCache) {
    return cachedLoad(kMusic, id, handler, useCache, true);
}

qdr::Ref<AssetFuture<qdr::Ref<Sound>>>
Assets::loadSound(const std::string& id, const AssetLibrary::Handler<Sound>& handler, bool useCache) {
    return cachedLoad(kSound, id, handler, useCache, true);
}

qdr::Ref<AssetFuture<std::string>> Assets::loadText(const std::string& id,
                                                    const AssetLibrary::TextHandler& handler) {
    initialize();
    auto future = qdr::make<AssetFuture<std::string>>();
    if (handler) {
        future->onComplete([handler](const std::string& v) { handler(v); });
        future->onError([handler](const std::string&) { handler(std::nullopt); });
    }
    std::string why;
    std::optional<Target> t = resolve(id, AssetType::TEXT, "text", false, &why);
    if (!t) {
        future->fail(why);
        return future;
    }
    waitThrough(*future, *t);
    t->library->loadText(t->symbol, [future, id](std::optional<std::string> value) {
        // Only a missing value is a failure. An empty string is a valid text and completes the
        // future.
        if (!value) {
            future->fail("text asset \"" + id + "\" could not be loaded");
        } else {
            future->complete(std::move(*value));
        }
    });
    return future;
}

EventDispatcher& Assets::dispatcher() {
    return *state().dispatcher;
}

ListenerKey Assets::addEventListener(const std::string& type, EventDispatcher::Listener listener) {
    return dispatcher().addEventListener(type, std::move(listener));
}

void Assets::removeEventListener(const std::string& type, const ListenerKey& key) {
    dispatcher().removeEventListener(type, key);
}

bool Assets::hasEventListener(const std::string& type) {
    return dispatcher().hasEventListener(type);
}

bool Assets::dispatchEvent(Event& event) {
    return dispatcher().dispatchEvent(event);
}

void Assets::onLibraryEvent(AssetLibrary& /*library*/, const std::string& type) {
    // Other event types are ignored. The entire cache is dropped, not just this library's entries,
    // and that happens before the dispatch because a listener that fetches its assets again would
    // otherwise be given the old ones.
    if (type == Event::CHANGE) {
        state().cache->clear();
        Event change(Event::CHANGE);
        dispatchEvent(change);
    }
}

// May come before any factory is set, so the poller is ensured here as well. An empty function
// ends the library's polling but leaves the frame poll registered.
void Assets::setLibraryPoll(std::function<void()> poll) {
    state().libraryPoll = std::move(poll);
    ensurePoller();
}

void Assets::poll() {
    // A copy: the poll may replace itself.
    std::function<void()> fn = state().libraryPoll;
    if (fn) {
        fn();
    }
}

void Assets::shutdown() {
    State& s = state();
    // Taken out of the shared state first, so an `unload` that calls back into Assets does not
    // find these libraries and cannot change the vector being looped over.
    auto libraries = std::move(s.libraries);
    s.libraries.clear();
    for (auto& [name, library] : libraries) {
        library->eventCallback = nullptr;
        library->unload();
    }
    libraries.clear();
    // Emptied after the unloads, so whatever an `unload` may have cached goes as well.
    s.cache->clear();
    s.cache->set_enabled(true);
    s.dispatcher->removeAllEventListeners();
    s.factory = nullptr;
    s.libraryPoll = nullptr;
    // Cleared only after the unloads: while it is still true, a call into Assets from `unload`
    // does not run the factory again.
    s.initialized = false;
    // Forgetting the id lets the next `initialize` or `setLibraryPoll` add the frame poll again.
    if (s.pollId) {
        FramePoll::remove(*s.pollId);
        s.pollId.reset();
    }
}

} // namespace platform
