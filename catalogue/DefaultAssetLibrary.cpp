/*
 * Serves assets by id from embedded classes, or from files named in a manifest. A get runs at once
 * on the caller's thread, and for pictures it first looks for one decoded ahead of time. A load is
 * queued to a single loader thread, and its handler runs later on the main thread, when poll or
 * finishLoads collects the answer. The queues, threads and counters are shared by the whole class,
 * while the id tables and the pictures decoded ahead belong to one library. Install first, then
 * poll regularly: polling is what starts the loader, delivers its results and retires it.
 */
#include "catalogue/DefaultAssetLibrary.h"

#include "catalogue/AssetPaths.h"
#include "catalogue/EmbeddedAssetClasses.h"
#include "catalogue/ImageDecodeThread.h"
#include "platform/assets/Assets.h"
#include "platform/core/Error.h"
#include "platform/core/Trace.h"
#include "platform/display/BitmapData.h"
#include "platform/media/Sound.h"
#include "platform/net/URLRequest.h"
#include "platform/text/Font.h"
#include "platform/utils/ByteArray.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <exception>
#include <iterator>
#include <system_error>
#include <utility>

using platform::AssetType;

namespace {

// An embedded asset id's kind, from its embedded class's.
AssetType typeOf(qdr::EmbeddedAssetKind kind) {
    // TEXT leaves the switch for the return at the end, so a kind without a case of its own is
    // also answered as TEXT.
    switch (kind) {
    case qdr::EmbeddedAssetKind::IMAGE:
        return AssetType::IMAGE;
    case qdr::EmbeddedAssetKind::SOUND:
        return AssetType::SOUND;
    case qdr::EmbeddedAssetKind::FONT:
        return AssetType::FONT;
    case qdr::EmbeddedAssetKind::TEXT:
        break;
    }
    return AssetType::TEXT;
}

void warn(const std::string& text, const char* method) {
    // The position would otherwise name this helper, so class and method are overwritten with
    // those of the caller being reported.
    platform::PosInfos at = platform::PosInfos::here();
    at.className = "DefaultAssetLibrary";
    at.methodName = method;
    platform::Trace::warn(text, at);
}

// The class a fetched picture is tested against. The get and the load of a picture both pass it,
// so they accept the same objects.
const QdrClass* bitmapClass() {
    return &QdrClass::define<platform::BitmapData>("platform.display.BitmapData");
}
const QdrClass* soundClass() {
    return &QdrClass::define<platform::Sound>("platform.media.Sound");
}

// Registers an embedded font class with the text engine under its family and full names.
void registerFontClass(const char* id) {
    // An unknown id, or a class that does not make a font, is passed over without a message.
    const QdrClass* cls = qdr::EmbeddedAssetClasses::classForId(id);
    qdr::Ref<platform::Font> font = cls ? qdr::refCast<platform::Font>(cls->createInstance()) : nullptr;
    if (font) {
        platform::Font::registerFont(font);
    }
}

// Ends the loader before the queues go at exit, so no thread is left joinable.
struct LoaderShutdown {
    ~LoaderShutdown() { qdr::DefaultAssetLibrary::stopLoader(); }
};

} // namespace

namespace qdr {
// Requests answered and requests queued, over the life of the program. Their difference is the
// work outstanding. The loader's own code never touches them, so they need no lock.
int DefaultAssetLibrary::loaded = 0;
int DefaultAssetLibrary::loading = 0;
AssetMessageQueue<DefaultAssetLibrary::Work> DefaultAssetLibrary::workerIncomingQueue;
AssetMessageQueue<DefaultAssetLibrary::Result> DefaultAssetLibrary::workerResult;
// Empty means that no loader is running. A thread that has been told to stop moves to the list
// below until it is joined.
std::optional<std::thread> DefaultAssetLibrary::workerThread;
std::vector<std::thread> DefaultAssetLibrary::retiredThreads;
} // namespace qdr
// Objects in one source file are destroyed in reverse order of definition. Standing after the
// queues and threads, this one goes first and can still use them; moved above them, it would run
// too late, and destroying a joinable std::thread ends the program.
static LoaderShutdown loaderShutdown;

namespace qdr {

void DefaultAssetLibrary::construct() {
    // Has to come first, since the fonts and the table below are looked up among the registered
    // classes.
    EmbeddedAssetClasses::registerClasses();
    registerFontClass("quadrillo/fonts/pixelsmall.ttf");
    registerFontClass("quadrillo/fonts/debugsans.ttf");
    // Every embedded file is an asset id but the engine's own class resources (named by their package
    // path): the program's table, the game's files and the engine's alike.
    for (const EmbeddedAssetClass& c : EmbeddedAssetClasses::all()) {
        // An entry counts as a file only when its class name is the one derived from its path.
        if (c.className == EmbeddedAssetClasses::classNameForId(c.path)) {
            className[c.path] = EmbeddedAssetClasses::classForId(c.path);
            type[c.path] = typeOf(c.kind);
        }
    }
}

DefaultAssetLibrary::~DefaultAssetLibrary() {
    // A load still queued holds this library: it must not run once the library is gone.
    if (loaded < loading || workerThread) {
        // Joining the thread lets a getter that is in the middle of a fetch finish while the
        // tables it reads still exist.
        stopLoader();
    }
}

void DefaultAssetLibrary::install() {
    EmbeddedAssetClasses::registerClasses();
    AssetPaths::registerClass();
    platform::Assets::set_defaultLibraryFactory(
        [] { return Ref<platform::AssetLibrary>(qdr::make<DefaultAssetLibrary>()); });
    // The poll is a static function, so it serves the shared queues and needs no particular
    // library.
    platform::Assets::setLibraryPoll(&DefaultAssetLibrary::poll);
}

bool DefaultAssetLibrary::exists(const std::string& id, std::optional<AssetType> type_) {
    auto it = type.find(id);
    if (it == type.end()) {
        return false;
    }
    return kindAnswers(it->second, type_);
}

// Returns the object, or null with the reason in warning, which must not be null. It prints
// nothing itself because it also runs on the loader thread: get traces the text, and a queued load
// throws it on to serve.
Ref<QdrRefCounted> DefaultAssetLibrary::fetch(const std::string& id, const QdrClass* expected,
                                              std::string* warning, bool ahead) {
    auto cls = className.find(id);
    if (cls == className.end() || !cls->second) {
        *warning = "No asset \"" + id + "\" in the library";
        return nullptr;
    }
    Ref<QdrRefCounted> obj;
    try {
        // There are two kinds of nothing here. An empty optional means no usable picture was
        // prepared, so it is decoded now; an optional holding null means the decode was tried and
        // failed, which is reported below without a second attempt.
        std::optional<Ref<QdrRefCounted>> decoded = ahead ? takeAhead(id, *cls->second) : std::nullopt;
        if (!decoded && ahead) {
            ++_imagesDecodedAtGet;
        }
        obj = decoded ? std::move(*decoded) : cls->second->createInstance();
    } catch (const std::exception& e) {
        *warning = "Asset \"" + id + "\" could not be made: " + e.what();
        return nullptr;
    }
    if (!obj) {
        *warning = "Asset \"" + id + "\" could not be decoded";
        return nullptr;
    }
    if (expected && !expected->isInstance(obj.get())) {
        *warning = "Asset \"" + id + "\" is not a " + std::string(expected->get_shortName());
        return nullptr;
    }
    return obj;
}

template <class T>
Ref<T> DefaultAssetLibrary::get(const std::string& id, const QdrClass* expected, bool ahead) {
    std::string warning;
    Ref<T> out = refCast<T>(fetch(id, expected, &warning, ahead));
    if (!warning.empty()) {
        warn(warning, "get");
    }
    return out;
}

Ref<platform::BitmapData> DefaultAssetLibrary::getBitmapData(const std::string& id) {
    // Embedded assets win; the manifest's path is used only for an id that has no class. The same
    // rule holds in the other getters.
    if (!className.contains(id) && path.contains(id)) {
        Ref<platform::ByteArray> bytes = platform::ByteArray::readFile(path[id]);
        return bytes ? platform::BitmapData::fromBytes(*bytes) : nullptr;
    }
    return get<platform::BitmapData>(id, bitmapClass(), true);
}

// Milliseconds from a clock that never goes back. Only differences between two readings mean
// anything.
double DefaultAssetLibrary::steadyMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void DefaultAssetLibrary::decodeImagesAhead(const std::vector<std::string>& ids,
                                            std::shared_ptr<ImageDecodeThread::Gate> gate) {
    // While any picture of the last batch is still untaken, a new request is ignored, so slots
    // already given out keep their meaning.
    if (imagesAheadHeld() > 0) {
        return;
    }
    dropImagesAhead();
    std::vector<std::span<const std::uint8_t>> sources;
    for (const std::string& id : ids) {
        auto cls = className.find(id);
        // Unknown ids are skipped, and so is an id given twice, which keeps its first slot.
        if (cls == className.end() || !cls->second || _aheadSlot.contains(id)) {
            continue;
        }
        std::optional<std::span<const std::uint8_t>> bytes = EmbeddedAssetClasses::imageBytes(*cls->second);
        if (!bytes) {
            continue;
        }
        // The slot number indexes _ahead, the sources and the decoder's results alike, so all of
        // them must grow together. For a picture, a text and another picture, the slots are 0,
        // none and 1.
        _aheadSlot[id] = _ahead.size();
        _ahead.push_back(Ahead{id, cls->second, *bytes});
        sources.push_back(*bytes);
    }
    // _ahead must not stay filled without a thread behind it, since the methods below ask
    // _aheadThread about every slot without testing for null.
    try {
        // Embedded bytes live as long as the process, so the thread may outlive the library.
        _aheadThread = std::make_unique<ImageDecodeThread>(
            std::move(sources), ImageDecodeThread::Options{.gate = std::move(gate)});
    } catch (const std::system_error&) {
        // No thread to be had: every picture decodes at its first get, as without this.
        dropImagesAhead();
    }
}

ImageDecodeThread::Result& DefaultAssetLibrary::collect(std::size_t slot, bool* decodedHere) {
    using Status = ImageDecodeThread::Status;
    // Read before hold, which moves the status on. This makes the first collection of a slot the
    // only one that attaches the pixel source. The comparison relies on the statuses being
    // declared in order of progress.
    const bool first = _aheadThread->status(slot) < Status::Held;
    ImageDecodeThread::Result& result = _aheadThread->hold(slot);
    if (first && result.bitmap) {
        // Decoded from the embedded resource, which outlives it.
        result.bitmap->keepPixelSource(_ahead[slot].bytes);
    }
    if (decodedHere) {
        *decodedHere = first && result.decodedHere;
    }
    return result;
}

int DefaultAssetLibrary::uploadImagesAhead(const Upload& upload, double budgetMs, const Clock& clockMs) {
    using Status = ImageDecodeThread::Status;
    // Without a clock there is no budget, and every picture that is ready is handed on in this
    // call.
    const double start = clockMs ? clockMs() : 0;
    int count = 0;
    for (std::size_t slot = 0; slot < _ahead.size(); ++slot) {
        const Status status = _aheadThread->status(slot);
        // Not decoded yet, or handed on already.
        if (status < Status::Ready || status >= Status::Uploaded) {
            continue;
        }
        ImageDecodeThread::Result& result = collect(slot);
        // Marked before the bitmap is tested, so a failed picture is not visited again by the next
        // call.
        _aheadThread->markUploaded(slot);
        // Only the texture is moved out; the bitmap stays in its slot for the get that will ask
        // for it.
        platform::TexturePixels texture = std::move(result.texture);
        if (!result.bitmap) {
            continue; // its get reports the failure
        }
        if (upload) {
            upload(*result.bitmap, std::move(texture));
        }
        ++count;
        // Tested after each picture, so a call makes progress even with a budget of 0. With a
        // budget of 4 ms and uploads of 3 ms, the second ends at 6 ms and the loop stops with two
        // done.
        if (!clockMs || clockMs() - start >= budgetMs) {
            break;
        }
    }
    return count;
}

// Counts the slots that have not reached the given status. With no batch the loop does not run, so
// the missing thread is never asked.
std::size_t DefaultAssetLibrary::aheadBefore(ImageDecodeThread::Status status) const {
    std::size_t n = 0;
    for (std::size_t slot = 0; slot < _ahead.size(); ++slot) {
        n += _aheadThread->status(slot) < status ? 1 : 0;
    }
    return n;
}

std::size_t DefaultAssetLibrary::imagesAheadHeld() const {
    return aheadBefore(ImageDecodeThread::Status::Taken);
}

std::size_t DefaultAssetLibrary::imagesAheadToUpload() const {
    return aheadBefore(ImageDecodeThread::Status::Uploaded);
}

std::size_t DefaultAssetLibrary::imagesAheadDecoded() const {
    // With five pictures of which two are not ready yet, this gives 3. Pictures handed on or taken
    // still count as decoded.
    return _ahead.size() - aheadBefore(ImageDecodeThread::Status::Ready);
}

// Thread, list and slot table go together, so that no slot number of an old batch can be used on a
// new one.
void DefaultAssetLibrary::dropImagesAhead() {
    _aheadThread.reset();
    _ahead.clear();
    _aheadSlot.clear();
}

std::optional<Ref<QdrRefCounted>> DefaultAssetLibrary::takeAhead(const std::string& id, const QdrClass& cls) {
    auto it = _aheadSlot.find(id);
    // An id without a slot ends the test before the thread is asked, which matters when there is
    // no batch and so no thread.
    if (it == _aheadSlot.end() || _aheadThread->status(it->second) == ImageDecodeThread::Status::Taken) {
        return std::nullopt;
    }
    const std::size_t slot = it->second;
    bool decodedHere = false;
    collect(slot, &decodedHere);
    if (decodedHere) {
        ++_imagesDecodedAtGet;
    }
    ImageDecodeThread::Result result = _aheadThread->take(slot);
    Ref<platform::BitmapData> bitmap = std::move(result.bitmap);
    std::optional<platform::DecodeError> error = std::move(result.error);
    const std::exception_ptr exception = result.exception;
    // Everything still needed from the slot is copied out here, because taking the last picture
    // drops the whole batch just below.
    const bool same = _ahead[slot].cls == &cls;
    const std::span<const std::uint8_t> decoded = _ahead[slot].bytes;
    if (imagesAheadHeld() == 0) {
        dropImagesAhead();
    }
    // A class or resource changed since the decode: decode what they give now.
    std::optional<std::span<const std::uint8_t>> bytes = EmbeddedAssetClasses::imageBytes(cls);
    // Compares where the bytes lie and how many there are, not their content, so resources
    // replaced by others at a new address are noticed cheaply.
    if (!same || !bytes || bytes->data() != decoded.data() || bytes->size() != decoded.size()) {
        return std::nullopt;
    }
    // Comes after the test for a changed resource, so the failure of an outdated decode is not
    // reported. Thrown again here, it becomes a warning in fetch.
    if (exception) {
        std::rethrow_exception(exception);
    }
    if (error) {
        platform::DecodeError::deliver(std::move(*error), nullptr, "BitmapData");
    }
    return Ref<QdrRefCounted>(std::move(bitmap));
}

Ref<platform::ByteArray> DefaultAssetLibrary::getBytes(const std::string& id) {
    if (!className.contains(id) && path.contains(id)) {
        return platform::ByteArray::readFile(path[id]);
    }
    return get<platform::ByteArray>(id, &platform::ByteArray::qdrClass());
}

Ref<platform::Font> DefaultAssetLibrary::getFont(const std::string& id) {
    if (!className.contains(id) && path.contains(id)) {
        return qdr::make<platform::Font>(path[id]);
    }
    return get<platform::Font>(id, &platform::Font::qdrClass());
}

Ref<platform::Sound> DefaultAssetLibrary::getMusic(const std::string& id) {
    if (!className.contains(id) && path.contains(id)) {
        Ref<platform::Sound> sound = qdr::make<platform::Sound>();
        return sound->load(qdr::make<platform::URLRequest>(path[id])) ? sound : nullptr;
    }
    return get<platform::Sound>(id, soundClass());
}

Ref<platform::Sound> DefaultAssetLibrary::getSound(const std::string& id) {
    // Sound and music load alike: the decoder chooses between whole and streamed by length.
    return getMusic(id);
}

// Only assets from a manifest have a path; an embedded one gives nullopt even though it exists.
std::optional<std::string> DefaultAssetLibrary::getPath(const std::string& id) {
    auto it = path.find(id);
    if (it == path.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::optional<std::string> DefaultAssetLibrary::getText(const std::string& id) {
    Ref<platform::ByteArray> bytes = getBytes(id);
    if (!bytes) {
        return std::nullopt;
    }
    return bytes->readUTFBytes(bytes->get_length());
}

bool DefaultAssetLibrary::isLocal(const std::string& /*id*/, std::optional<AssetType> /*type_*/) {
    return true;
}

std::vector<std::string> DefaultAssetLibrary::list(std::optional<AssetType> type_) {
    std::vector<std::string> out;
    for (const auto& [id, stored] : type) {
        // Goes through exists so that both methods agree on which stored kinds answer to a
        // requested one.
        if (!type_ || exists(id, type_)) {
            out.push_back(id);
        }
    }
    return out;
}

void DefaultAssetLibrary::loadManifest(const std::string& file) {
    Ref<platform::ByteArray> bytes = platform::ByteArray::readFile(file);
    if (!bytes) {
        warn("Warning: Could not load asset manifest (bytes was null)", "loadManifest");
        return;
    }
    bytes->set_position(0);
    // An empty manifest is accepted without a warning and adds nothing.
    if (bytes->get_length() == 0) {
        return;
    }
    const std::string text = bytes->readUTFBytes(bytes->get_length());
    if (text.empty()) {
        return;
    }
    try {
        const nlohmann::json records = nlohmann::json::parse(text);
        if (!records.is_array()) {
            throw platform::Error("the manifest is not an array of records");
        }
        // Records take effect one at a time. If the third of five is malformed, the first two
        // stay, and the third and the rest are not read.
        for (const nlohmann::json& record : records) {
            if (!record.is_object() || !record.contains("id") || !record.contains("path") ||
                !record.contains("type") || !record["id"].is_string() || !record["path"].is_string() ||
                !record["type"].is_string()) {
                throw platform::Error("a record lacks its id, path or type");
            }
            const std::string id = record["id"];
            if (className.contains(id)) {
                continue;
            }
            // The type is settled before either table is written, so a record with an unknown type
            // leaves no path behind. A later record with the same id replaces the earlier one.
            std::optional<AssetType> kind = platform::assetTypeFromName(record["type"].get<std::string>());
            if (!kind) {
                throw platform::Error("unknown asset type \"" + record["type"].get<std::string>() + "\"");
            }
            path[id] = record["path"].get<std::string>();
            type[id] = *kind;
        }
    } catch (const std::exception& e) {
        warn(std::string("Warning: Could not load asset manifest (") + e.what() + ")", "loadManifest");
    }
}

// Loads

template <class T>
void DefaultAssetLibrary::queue(const std::string& id, const QdrClass* expected, const Handler<T>& handler) {
    // The library outlives the loader (stopLoader runs before it goes), so the getter holds it plainly.
    DefaultAssetLibrary* self = this;
    AnyHandler any;
    // An empty handler has to stay empty: wrapped in the lambda it would look callable, and
    // handOver's test would let it through.
    if (handler) {
        any = [handler](Ref<QdrRefCounted> data) { handler(refCast<T>(data)); };
    }
    Work work;
    // Runs on the loader thread, or inside finishLoads when there is none. The warning is thrown
    // so that serve can carry it back with the result, to be traced on the main thread.
    work.getter = [self, expected](const std::string& key) -> Ref<QdrRefCounted> {
        std::string warning;
        Ref<QdrRefCounted> out = self->fetch(key, expected, &warning);
        if (!warning.empty()) {
            throw platform::Error(warning);
        }
        return out;
    };
    work.id = id;
    work.handler = std::move(any);
    workerIncomingQueue.add(std::move(work));
    // This count is what makes the next poll start a loader or keep one running.
    ++loading;
}

void DefaultAssetLibrary::loadBitmapData(const std::string& id,
                                         const Handler<platform::BitmapData>& handler) {
    queue<platform::BitmapData>(id, bitmapClass(), handler);
}

void DefaultAssetLibrary::loadBytes(const std::string& id, const Handler<platform::ByteArray>& handler) {
    queue<platform::ByteArray>(id, &platform::ByteArray::qdrClass(), handler);
}

void DefaultAssetLibrary::loadFont(const std::string& id, const Handler<platform::Font>& handler) {
    queue<platform::Font>(id, &platform::Font::qdrClass(), handler);
}

void DefaultAssetLibrary::loadMusic(const std::string& id, const Handler<platform::Sound>& handler) {
    queue<platform::Sound>(id, soundClass(), handler);
}

void DefaultAssetLibrary::loadSound(const std::string& id, const Handler<platform::Sound>& handler) {
    queue<platform::Sound>(id, soundClass(), handler);
}

void DefaultAssetLibrary::loadText(const std::string& id, const TextHandler& handler) {
    // The text is made on the main thread once the bytes are back.
    loadBytes(id, [handler](Ref<platform::ByteArray> bytes) {
        // The lambda given to loadBytes is never empty, so a missing text handler has to be caught
        // here.
        if (!handler) {
            return;
        }
        if (!bytes) {
            handler(std::nullopt);
            return;
        }
        handler(bytes->readUTFBytes(bytes->get_length()));
    });
}

// Like queue, but with the caller's own getter and no class test. An empty getter is allowed:
// serve then answers null without a warning.
void DefaultAssetLibrary::internalLoad(Getter getMethod, const std::string& id, AnyHandler handler) {
    Work work;
    work.getter = std::move(getMethod);
    work.id = id;
    work.handler = std::move(handler);
    workerIncomingQueue.add(std::move(work));
    ++loading;
}

DefaultAssetLibrary::Result DefaultAssetLibrary::serve(Work work) {
    Result result;
    // A getter that fails answers null: the request is still answered and the loader goes on.
    try {
        if (work.getter) {
            result.data = work.getter(work.id);
        }
    } catch (const std::exception& e) {
        result.warning = e.what();
    } catch (...) {
        result.warning = "Asset \"" + work.id + "\" could not be loaded";
    }
    // Handler and getter travel back with the result, so whatever they hold is released where the
    // result is dropped and not on the loader thread.
    result.handler = std::move(work.handler);
    result.getter = std::move(work.getter);
    return result;
}

void DefaultAssetLibrary::doWork() {
    for (;;) {
        // Waits until there is something to do. The queue keeps its order, so all work added
        // before an EXIT is served before the thread ends; the EXIT itself gets no result.
        Work work = workerIncomingQueue.pop();
        if (work.kind == Work::Kind::EXIT) {
            return;
        }
        workerResult.add(serve(std::move(work)));
    }
}

// Every thread in the list must already have an EXIT in the queue, or the join would wait for
// ever. Joining before a new loader starts keeps two threads from taking work from the same queue.
void DefaultAssetLibrary::joinRetired() {
    for (std::thread& t : retiredThreads) {
        t.join(); // each has its stop message ahead of any new work
    }
    retiredThreads.clear();
}

void DefaultAssetLibrary::handOver(Result result, const char* method) {
    // Counted before the handler runs, so a handler that polls or queues another load finds this
    // request already settled.
    ++loaded;
    if (!result.warning.empty()) {
        warn(result.warning, method);
    }
    if (result.handler) {
        result.handler(std::move(result.data));
    }
}

void DefaultAssetLibrary::finishLoads(const std::function<bool()>& answered) {
    // The condition is tested again after each delivery, so loads queued by a handler are waited
    // for too, until answered says yes or nothing is outstanding.
    while (loaded < loading && !answered()) {
        std::optional<Result> result;
        if (workerThread) {
            result = workerResult.pop(); // the loader answers in order, so this one is next
        } else {
            // No loader runs (no poll has started one yet): the request is served here, as the thread would.
            joinRetired();
            // With the retired threads joined, their EXIT messages are gone from the queue, so
            // what comes out here is a real request.
            std::optional<Work> work = workerIncomingQueue.tryPop();
            if (!work) {
                return;
            }
            result = serve(std::move(*work));
        }
        handOver(std::move(*result), "finishLoads");
    }
}

void DefaultAssetLibrary::poll() {
    if (loaded < loading) {
        if (!workerThread) {
            joinRetired();
            workerThread.emplace(&DefaultAssetLibrary::doWork);
        }
        // Takes whatever is finished and does not wait for the rest, which is left to a later
        // poll.
        while (std::optional<Result> result = workerResult.tryPop()) {
            handOver(std::move(*result), "poll");
        }
    } else if (workerThread) {
        // Reached on the first poll that finds every request answered while the loader still runs.
        // The thread is only told to stop and set aside; joining it later keeps this call from
        // waiting.
        Work stop;
        stop.kind = Work::Kind::EXIT;
        workerIncomingQueue.add(std::move(stop));
        retiredThreads.push_back(std::move(*workerThread));
        workerThread.reset();
    }
}

void DefaultAssetLibrary::stopLoader() {
    if (workerThread) {
        retiredThreads.push_back(std::move(*workerThread));
        workerThread.reset();
    }
    // Sends one EXIT per thread. A thread retired by poll already had one and ends on the first,
    // so a spare may remain, which the drain below removes.
    for (std::size_t i = 0; i < retiredThreads.size(); ++i) {
        Work stop;
        stop.kind = Work::Kind::EXIT;
        workerIncomingQueue.add(std::move(stop));
    }
    for (std::thread& t : retiredThreads) {
        t.join();
    }
    retiredThreads.clear();
    // What nobody collected is dropped here, on the main thread, and counts as answered so a later poll
    // starts no thread for it.
    workerIncomingQueue.drain();
    workerResult.drain();
    // Work served before the threads ended has its results dropped without calling the handlers.
    // Setting the counters equal also ends any finishLoads loop.
    loaded = loading;
}

} // namespace qdr
