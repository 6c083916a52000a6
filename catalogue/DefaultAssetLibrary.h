#pragma once

#include "catalogue/AssetMessageQueue.h"
#include "catalogue/ImageDecodeThread.h"
#include "core/QdrClass.h"
#include "core/Ref.h"
#include "platform/assets/AssetLibrary.h"
#include "platform/assets/AssetType.h"
#include "platform/core/DecodeError.h"
#include "platform/display/BitmapData.h"
#include "platform/render/TexturePixels.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace qdr {

/// The program's one asset library: the 47 embedded asset ids with their kinds and classes. Every get
/// makes a new object from the id's class (reuse is the callers' business). Loads run the same getters
/// on one loader thread, and their results reach the handlers on the main thread from `poll`, or from a
/// wait for one of them (`finishLoads`), which runs the getters itself while no loader thread runs.
///
/// A getter never throws: an id that is unknown, or whose class makes another kind of object than the
/// one asked for, gives null and one warning on the trace channel.
class DefaultAssetLibrary : public platform::AssetLibrary {
public:
    using AssetType = platform::AssetType;
    // A getter for the loader thread: an asset id in, the asset (or null) out.
    using Getter = std::function<Ref<QdrRefCounted>(const std::string& id)>;
    using AnyHandler = std::function<void(Ref<QdrRefCounted>)>;

    // Registers the two embedded fonts, then every embedded asset id (EmbeddedAssetClasses::all).
    void construct();
    ~DefaultAssetLibrary() override;

    // id -> class, path (empty unless a manifest was read), id -> kind.
    std::map<std::string, const QdrClass*> className;
    std::map<std::string, std::string> path;
    std::map<std::string, AssetType> type;
    double lastModified = 0;
    Ref<QdrRefCounted> timer;

    bool exists(const std::string& id, std::optional<AssetType> type_) override;
    Ref<platform::BitmapData> getBitmapData(const std::string& id) override;
    Ref<platform::ByteArray> getBytes(const std::string& id) override;
    Ref<platform::Font> getFont(const std::string& id) override;
    Ref<platform::Sound> getMusic(const std::string& id) override;
    std::optional<std::string> getPath(const std::string& id) override;
    Ref<platform::Sound> getSound(const std::string& id) override;
    std::optional<std::string> getText(const std::string& id) override;
    bool isLocal(const std::string& id, std::optional<AssetType> type_) override;
    std::vector<std::string> list(std::optional<AssetType> type_) override;

    void loadBitmapData(const std::string& id, const Handler<platform::BitmapData>& handler) override;
    void loadBytes(const std::string& id, const Handler<platform::ByteArray>& handler) override;
    void loadFont(const std::string& id, const Handler<platform::Font>& handler) override;
    void loadMusic(const std::string& id, const Handler<platform::Sound>& handler) override;
    void loadSound(const std::string& id, const Handler<platform::Sound>& handler) override;
    void loadText(const std::string& id, const TextHandler& handler) override;
    // Takes finished results from the loader thread, blocking on its queue, and hands them over in request
    // order; with no loader thread running it serves the queued requests itself, on this thread. Main
    // thread.
    void finishLoads(const std::function<bool()>& answered) override;

    // Starts decoding the images `ids` names (those of the library; others are passed over), in that order,
    // on a thread of its own and returns at once (at start-up the splash draws meanwhile). The first
    // getBitmapData of each such id then takes its picture from there, with the same result and warnings a
    // decode at that moment would give: the thread's when it has finished it, decoded by the getting thread
    // itself otherwise, so a get never waits for the thread; later gets decode anew, as before. Does nothing
    // while pictures decoded ahead are still waiting. `gate`, when given, holds the thread until it is opened
    // (the gets do not wait for it). Main thread.
    void decodeImagesAhead(const std::vector<std::string>& ids,
                           std::shared_ptr<ImageDecodeThread::Gate> gate = nullptr);
    // Hands the pictures decoded ahead that are decoded by now to `upload` (the renderer's texture upload),
    // in the order they decode, with their texture pixels made on the decoding thread (freed after the
    // call), and stops once `budgetMs` have passed on `clockMs` since the call, checked after each upload:
    // at least one goes up while one is ready. One not decoded yet is passed over, never waited for. The
    // pictures stay here, the same bitmap objects, for their first get. Returns how many were handed over.
    // Main thread.
    using Upload = std::function<void(platform::BitmapData&, platform::TexturePixels&&)>;
    using Clock = std::function<double()>;
    int uploadImagesAhead(const Upload& upload, double budgetMs, const Clock& clockMs = steadyMs);
    // Ends the decoding ahead and drops what it made, at once: a decode in progress is left to the thread,
    // which ends after it. A start-up that fails drops them before its error box; tests drop them between
    // cases. Main thread.
    void dropImagesAhead();
    // The pictures decoded ahead that wait for their first get; of those, the ones no upload had yet
    // (decoded or not); the ones decoded so far, taken or not (main thread).
    std::size_t imagesAheadHeld() const;
    std::size_t imagesAheadToUpload() const;
    std::size_t imagesAheadDecoded() const;
    // The pictures getBitmapData decoded on its own thread so far: none waited decoded ahead, or the thread
    // had not finished it (main thread).
    std::size_t imagesDecodedAtGet() const { return _imagesDecodedAtGet; }

    // Queues `getMethod(id)` for the loader thread; `handler` (may be empty) gets the result from a
    // later poll, on the main thread.
    void internalLoad(Getter getMethod, const std::string& id, AnyHandler handler);

    // Adds file-backed assets from a manifest: a JSON array of {"id", "path", "type"} string records,
    // `type` one of the AssetType names. Ids the table holds are skipped; anything else that is wrong
    // stops the reading with one warning (records read before it stay). Nothing in the program calls it.
    void loadManifest(const std::string& file = "manifest");

    // Results handed to their handlers, and requests queued, so far (main thread).
    static int loaded;
    static int loading;

    // The loader thread's body: serves requests in order until it takes the stop message.
    static void doWork();
    // The main thread's collection step, run from the platform's asset poll once per frame: starts the
    // thread when requests are outstanding, hands over every finished result in request order, and
    // stops the thread once everything has been answered. Never waits for a load.
    static void poll();
    // Ends every loader thread and drops the results nobody collected (end of program, tests).
    static void stopLoader();
    static bool hasWorkerThread() { return workerThread.has_value(); }

    // Registers the asset classes and the path constants, and makes this library the platform's
    // default one with its poll (the application entry calls it at start-up).
    static void install();

private:
    struct Work {
        enum class Kind { WORK, EXIT } kind = Kind::WORK;
        Getter getter;
        std::string id;
        AnyHandler handler;
    };
    struct Result {
        Ref<QdrRefCounted> data;
        AnyHandler handler;
        Getter getter;       // released here, on the main thread, with whatever it holds
        std::string warning; // written on the main thread, so trace hooks stay single-threaded
    };

    // Runs one request's getter; what it throws becomes the result's warning.
    static Result serve(Work work);
    // Counts the result as answered, writes its warning and runs its handler (main thread).
    static void handOver(Result result, const char* method);
    static void joinRetired();

    static AssetMessageQueue<Work> workerIncomingQueue;
    static AssetMessageQueue<Result> workerResult;
    static std::optional<std::thread> workerThread;
    // Threads sent the stop message; joined before a new one starts and at stopLoader.
    static std::vector<std::thread> retiredThreads;

    /// A picture decoded ahead: what it was asked for. Where it stands, and what came back, is its slot's in
    /// the decode thread.
    struct Ahead {
        std::string id;
        const QdrClass* cls = nullptr;
        std::span<const std::uint8_t> bytes;
    };

    // The object of id's class, checked against the kind asked for, or null with `warning` set; with
    // `ahead`, a picture decoded ahead for this id and class is taken instead of decoding (main thread).
    Ref<QdrRefCounted> fetch(const std::string& id, const QdrClass* expected, std::string* warning,
                             bool ahead = false);
    // Entry `slot`'s result, held from the thread's slot (its bitmap keeping the embedded bytes as its
    // source); `decodedHere` set when this call decoded it on this thread instead.
    ImageDecodeThread::Result& collect(std::size_t slot, bool* decodedHere = nullptr);
    // How many entries stand before `status`.
    std::size_t aheadBefore(ImageDecodeThread::Status status) const;
    // The picture decoded ahead for id, when one waits for this class and bytes (its decode failure
    // reported as a decode now would report it, an exception rethrown); nullopt otherwise.
    std::optional<Ref<QdrRefCounted>> takeAhead(const std::string& id, const QdrClass& cls);
    template <class T> Ref<T> get(const std::string& id, const QdrClass* expected, bool ahead = false);

    // Milliseconds on the steady clock: the uploads' budget is real time, whatever the game's clock.
    static double steadyMs();

    std::unique_ptr<ImageDecodeThread> _aheadThread;
    // In the thread's order: entry i is slot i.
    std::vector<Ahead> _ahead;
    std::map<std::string, std::size_t> _aheadSlot;
    std::size_t _imagesDecodedAtGet = 0;
    template <class T> void queue(const std::string& id, const QdrClass* expected, const Handler<T>& handler);
};

} // namespace qdr
