/*
 * Turns a slot name into a JSON file path, loads that file into memory and replaces it on flush.
 * Opening resolves the directory from process-wide settings, then escapes the name, clears
 * leftover temporary files and parses what it reads, so settings changed later affect only slots
 * opened afterwards. Loading is lenient: bad content becomes a warning and an empty or trimmed
 * record. Flushing is strict and throws before touching the saved file. Both directions apply the
 * same type, depth and size limits, so whatever flush accepts can be loaded again.
 */
#include "platform/net/SharedObject.h"

#include "platform/core/Trace.h"
#include "platform/net/SaveStorage.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Larger saved copies are not settings: refuse to read them.
constexpr std::size_t kMaxFileSize = std::size_t{16} * 1024 * 1024;
// Counted in bytes of the raw name, before escaping; 128 bytes that all need escaping become 384
// characters, which is why file names need their own limit.
constexpr std::size_t kMaxNameLength = 128;
// File names longer than this (before ".json") keep a prefix and a hash of the whole name, so the name
// and its temporary sibling stay well within the 255 bytes a file system allows.
constexpr std::size_t kMaxFileStem = 180;
// The slot's own record counts as level 1, so a record at level 32 can hold plain values but no
// further record.
constexpr int kMaxDepth = 32;

struct StoreSettings {
    std::optional<std::string> baseDirectory;
    std::optional<std::string> startDirectory;
    std::string organisation = "Quadrillo";
    std::string application = "Zumbrivel";
};

// Built on the first call, so the setters work even when called during static initialisation
// elsewhere.
StoreSettings& settings() {
    static StoreSettings s;
    return s;
}

std::string errnoText(int err) {
    return std::strerror(err);
}

// Arrays are kept only when every element is a boolean (a list of flags, such as window visibility).
bool isFlagArray(const nlohmann::json& v) {
    // An empty array passes too, since all_of is true for no elements; [true, 1] does not.
    return v.is_array() &&
           std::all_of(v.begin(), v.end(), [](const nlohmann::json& e) { return e.is_boolean(); });
}

// Drops what the store does not keep; true when something was dropped.
bool dropUnsupported(nlohmann::json& record, int depth) {
    // Walks the record in place and descends into nested ones. A nested record stays even if
    // everything in it was dropped, while one below the depth limit goes as a whole.
    bool dropped = false;
    for (auto it = record.begin(); it != record.end();) {
        nlohmann::json& v = it.value();
        // JSON has no infinity, but a literal beyond the double range reads as one.
        bool keep = v.is_boolean() || v.is_string() || isFlagArray(v) ||
                    (v.is_number() && (!v.is_number_float() || std::isfinite(v.get<double>())));
        if (v.is_object()) {
            if (depth < kMaxDepth) {
                // The recursive call stands first: after `dropped ||` it would be skipped once
                // something had been dropped, leaving later nested records unfiltered.
                dropped = dropUnsupported(v, depth + 1) || dropped;
                keep = true;
            }
        }
        if (keep) {
            ++it;
        } else {
            // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
            it = record.erase(it);
            dropped = true;
        }
    }
    return dropped;
}

// Names the first value the store would not keep, or empty.
std::string firstUnsupported(const nlohmann::json& record, const std::string& prefix, int depth) {
    // Accepts exactly what dropUnsupported keeps, but changes nothing and stops at the first
    // offender. The prefix builds a dotted path, so a null under "audio" is reported as
    // "audio.volume (null)".
    for (auto it = record.begin(); it != record.end(); ++it) {
        const nlohmann::json& v = it.value();
        std::string key = prefix + it.key();
        if (v.is_object()) {
            if (depth >= kMaxDepth) {
                return key + " (nested too deeply)";
            }
            std::string inner = firstUnsupported(v, key + ".", depth + 1);
            if (!inner.empty()) {
                return inner;
            }
        } else if (v.is_number_float()) {
            if (!std::isfinite(v.get<double>())) {
                return key + " (not a finite number)";
            }
        } else if (!v.is_boolean() && !v.is_string() && !v.is_number() && !isFlagArray(v)) {
            return key + " (" + v.type_name() + ")";
        }
    }
    return "";
}

// 64-bit FNV-1a; the multiplication wraps on purpose. The result becomes part of file names on
// disk, so changing it would leave slots with long names unable to find their saved files.
std::uint64_t fnv1a(std::string_view s) {
    std::uint64_t h = 14695981039346656037ull;
    for (char c : s) {
        // Through unsigned char, so bytes above 127 hash alike whether or not char is signed.
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return h;
}

// Removes temporary files of the slot at `path` left by a writer that did not finish.
void removeStaleTemps(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string dir = path.substr(0, slash + 1);
    // The slot's full file name is part of the prefix: for "a.json" it is "a.json.tmp.", which
    // leaves the temporaries of "ab.json" alone.
    const std::string prefix = path.substr(slash + 1) + ".tmp.";
    std::error_code ec;
    // Cleaning up is best effort: a directory that cannot be listed ends the loop and a file that
    // cannot be removed is skipped, neither stopping the slot from opening.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string file = it->path().filename().string();
        if (file.size() > prefix.size() && file.compare(0, prefix.size(), prefix) == 0) {
            std::error_code ignored;
            std::filesystem::remove(it->path(), ignored);
        }
    }
}

void writeAll(int fd, const std::string& bytes, const std::string& path) {
    std::size_t done = 0;
    // write may take only part of the bytes, so the loop goes on from what was accepted; a call
    // interrupted by a signal is simply repeated.
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw SharedObjectError("cannot write " + path + ": " + errnoText(errno));
        }
        done += static_cast<std::size_t>(n);
    }
}

} // namespace

void SharedObject::warn(const std::string& message, std::source_location loc) {
    PosInfos info = PosInfos::here(loc);
    info.className = "platform.SharedObject";
    Trace::warn("SharedObject: " + message, info);
}

void SharedObject::set_baseDirectory(std::optional<std::string> directory) {
    // An empty path counts as no override, so baseDirectory can rely on a non-empty string.
    if (directory && directory->empty()) {
        directory.reset();
    }
    settings().baseDirectory = std::move(directory);
}

void SharedObject::set_storeIdentity(std::string organisation, std::string application) {
    settings().organisation = std::move(organisation);
    settings().application = std::move(application);
}

void SharedObject::set_startDirectory(std::optional<std::string> directory) {
    settings().startDirectory = std::move(directory);
}

void SharedObject::recordStartDirectory() {
    std::error_code ec;
    const std::filesystem::path now = std::filesystem::current_path(ec);
    // The first directory kept wins; later calls change nothing until set_startDirectory forgets
    // it.
    if (!settings().startDirectory && !ec) {
        settings().startDirectory = now.string();
    }
}

std::string SharedObject::defaultDirectory(const std::function<const char*(const char*)>& env,
                                           const std::string& start) {
    const auto given = [&env](const char* name) {
        const char* value = env(name);
        return std::string(value ? value : "");
    };
    const auto fromStart = [&start](const std::string& path) {
        // Joining with an absolute path discards the start: from /opt/app, "saves" gives
        // /opt/app/saves but "/var/s" stays /var/s.
        return (std::filesystem::path(start) / path).lexically_normal();
    };
    // Used as the whole directory, with no organisation or application folder added.
    if (const std::string save = given("QDR_SAVE_DIR"); !save.empty()) {
        return fromStart(save).string();
    }
    std::filesystem::path data;
    // The XDG rule: a relative or empty XDG_DATA_HOME is ignored.
    if (const std::string xdg = given("XDG_DATA_HOME"); std::filesystem::path(xdg).is_absolute()) {
        data = std::filesystem::path(xdg).lexically_normal();
    } else if (const std::string home = given("HOME"); !home.empty()) {
        data = fromStart(home) / ".local" / "share";
    } else {
        return {};
    }
    // An empty organisation leaves its level out, giving <data>/<application>.
    if (!settings().organisation.empty()) {
        data /= settings().organisation;
    }
    return (data / settings().application).string();
}

std::string SharedObject::baseDirectory() {
    std::string dir;
    // An override bypasses the environment and the storage refusal check alike.
    if (settings().baseDirectory) {
        dir = *settings().baseDirectory;
    } else {
        std::error_code ec;
        const std::string start =
            settings().startDirectory.value_or(std::filesystem::current_path(ec).string());
        dir = defaultDirectory([](const char* name) { return std::getenv(name); }, start);
        if (dir.empty()) {
            throw SharedObjectError("no save directory: neither QDR_SAVE_DIR, an absolute XDG_DATA_HOME nor "
                                    "HOME is set");
        }
        if (const std::string refused = SaveStorage::refusal(); !refused.empty()) {
            throw SharedObjectError(refused);
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // is_directory resets the error code, so a path that exists but is something else arrives here
    // without an error and gets the "not a directory" text.
    if (ec || !std::filesystem::is_directory(dir, ec)) {
        throw SharedObjectError("cannot use the save directory " + dir +
                                (ec ? ": " + ec.message() : std::string(": not a directory")));
    }
    // Callers append the file name directly, and removeStaleTemps and flush find the directory
    // again by the last slash.
    if (dir.back() != '/') {
        dir += '/';
    }
    return dir;
}

std::string SharedObject::fileNameFor(std::string_view slotName) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (char ch : slotName) {
        auto c = static_cast<unsigned char>(ch);
        // Explicit ASCII ranges keep the result independent of the locale. Dots and slashes are
        // escaped, so "../a" becomes "%2E%2E%2Fa" and cannot leave the store's directory.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    if (out.size() > kMaxFileStem) {
        // Cut before an escape, never inside one; '~' is always escaped, so no short name looks like this.
        std::size_t cut = kMaxFileStem - 17;
        // The cut starts at 163, leaving room for '~' and 16 hash digits within 180. For 128
        // spaces, "%20" repeated, position 162 holds a '%', so the cut moves back once to 162 and
        // the stem is 179 long.
        while (cut > 0 && (out[cut - 1] == '%' || (cut > 1 && out[cut - 2] == '%'))) {
            --cut;
        }
        out.resize(cut);
        out += '~';
        const std::uint64_t h = fnv1a(slotName);
        for (int shift = 60; shift >= 0; shift -= 4) {
            out += hex[(h >> shift) & 15];
        }
    }
    return out + ".json";
}

nlohmann::json SharedObject::parseRecord(std::string_view bytes, const std::string& what) {
    // The last argument turns parse exceptions off; bad input comes back as a discarded value
    // instead.
    nlohmann::json parsed = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (parsed.is_discarded()) {
        warn(what + " is not readable JSON (truncated or corrupt); starting empty");
        return nlohmann::json::object();
    }
    if (!parsed.is_object()) {
        warn(what + " does not hold a record; starting empty");
        return nlohmann::json::object();
    }
    if (dropUnsupported(parsed, 1)) {
        warn(what + " holds values of unsupported types; they were dropped");
    }
    return parsed;
}

qdr::Ref<SharedObject> SharedObject::getLocal(const std::string& name) {
    if (name.empty()) {
        throw SharedObjectError("a slot needs a name");
    }
    if (name.size() > kMaxNameLength) {
        throw SharedObjectError("slot name too long: " + name.substr(0, 32) + "...");
    }
    // Each call makes a separate object with its own copy of the data; two slots of one name do
    // not see each other's changes, and the last flush wins.
    qdr::Ref<SharedObject> slot = qdr::make<SharedObject>();
    slot->_name = name;
    slot->_path = baseDirectory() + fileNameFor(name);

    const std::string what = "save slot \"" + name + "\" (" + slot->_path + ")";
    removeStaleTemps(slot->_path);
    // Non-blocking, so a FIFO or device in the file's place cannot hold the open; only a regular file
    // is read.
    int fd = ::open(slot->_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // No saved copy yet is an ordinary first start: nothing to say.
        if (errno != ENOENT) {
            warn(what + " cannot be opened (" + errnoText(errno) + "); starting empty");
        }
        return slot;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        warn(what + " is not a regular file; starting empty");
        return slot;
    }
    std::string bytes;
    char buf[65536];
    bool failed = false;
    while (true) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            failed = n < 0;
            break;
        }
        bytes.append(buf, static_cast<std::size_t>(n));
        // Checked while reading rather than from the reported size, so memory stays bounded even
        // if the file grows meanwhile.
        if (bytes.size() > kMaxFileSize) {
            failed = true;
            break;
        }
    }
    ::close(fd);
    if (failed) {
        warn(what + " cannot be read or is too large; starting empty");
        return slot;
    }
    *slot->_data = parseRecord(bytes, what);
    return slot;
}

SharedObject::SharedObject() : _data(std::make_unique<nlohmann::json>(nlohmann::json::object())) {}

// Defined here because destroying the unique_ptr needs the complete JSON type, which the header
// only declares. Unflushed changes are lost.
SharedObject::~SharedObject() = default;

SharedObjectFlushStatus SharedObject::flush() {
    // get_data hands out a mutable reference, so a caller may have assigned a non-record.
    if (!_data->is_object()) {
        throw SharedObjectError("save slot \"" + _name + "\": data is not a record");
    }
    std::string bad = firstUnsupported(*_data, "", 1);
    if (!bad.empty()) {
        throw SharedObjectError("save slot \"" + _name + "\" cannot keep the value " + bad);
    }
    std::string text;
    try {
        // dump throws on strings that are not valid UTF-8, which firstUnsupported does not check.
        text = _data->dump(1, '\t') + "\n";
    } catch (const nlohmann::json::exception& e) {
        throw SharedObjectError("save slot \"" + _name + "\" cannot be written: " + e.what());
    }

    // The reader refuses larger files: writing one would lose the slot at the next start.
    if (text.size() > kMaxFileSize) {
        throw SharedObjectError("save slot \"" + _name + "\" is too large to save (" +
                                std::to_string(text.size()) + " bytes, at most " +
                                std::to_string(kMaxFileSize) + ")");
    }

    // A fresh, exclusive temporary file beside the slot: nothing planted under a guessable name is
    // followed or overwritten.
    std::string tmp = _path + ".tmp.XXXXXX";
    // Errors name it by the slot's path: the template's random letters would make each one read new.
    const std::string tmpName = "a temporary file beside " + _path;
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        throw SharedObjectError("cannot create " + tmpName + ": " + errnoText(errno));
    }
    try {
        writeAll(fd, text, tmpName);
        // Synced before the rename; otherwise a crash could leave the slot's name pointing at
        // incomplete contents.
        if (::fsync(fd) != 0) {
            throw SharedObjectError("cannot sync " + tmpName + ": " + errnoText(errno));
        }
    } catch (...) {
        ::close(fd);
        ::unlink(tmp.c_str());
        throw;
    }
    if (::close(fd) != 0) {
        // Saved first, because unlink may overwrite errno.
        int err = errno;
        ::unlink(tmp.c_str());
        throw SharedObjectError("cannot close " + tmpName + ": " + errnoText(err));
    }
    // Both names lie in one directory, so the rename swaps the file in one step and readers find
    // either the old or the new one.
    if (::rename(tmp.c_str(), _path.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        throw SharedObjectError("cannot replace " + _path + ": " + errnoText(err));
    }
    // The rename itself survives a crash only once the directory is synced.
    std::string dir = _path.substr(0, _path.find_last_of('/') + 1);
    // Failing to open or sync the directory is not an error: the new file is already in place.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    SaveStorage::persist();
    return SharedObjectFlushStatus::FLUSHED;
}

void SharedObject::clear() {
    *_data = nlohmann::json::object();
    // A slot built by the constructor alone has no file to remove.
    if (_path.empty()) {
        return;
    }
    if (::unlink(_path.c_str()) != 0) {
        // A missing file means nothing was ever saved; either way nothing on disk changed, so
        // persist is skipped.
        if (errno != ENOENT) {
            warn("cannot remove the saved copy " + _path + ": " + errnoText(errno));
        }
        return;
    }
    SaveStorage::persist();
}

} // namespace platform
