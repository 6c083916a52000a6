#include "platform/net/SharedObject.h"

#include <SDL.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace platform {

namespace {

// Larger saved copies are not settings: refuse to read them.
constexpr std::size_t kMaxFileSize = 16U * 1024U * 1024U;
constexpr std::size_t kMaxNameLength = 128;
constexpr int kMaxDepth = 32;

struct StoreSettings {
    std::optional<std::string> baseDirectory;
    std::string organisation = "Quadrillo";
    std::string application = "Zumbrivel";
    SharedObject::WarningFunction warning;
};

StoreSettings& settings() {
    static StoreSettings s;
    return s;
}

std::string errnoText(int err) {
    return std::strerror(err);
}

// Drops what the store does not keep; true when something was dropped.
bool dropUnsupported(nlohmann::json& record, int depth) {
    bool dropped = false;
    for (auto it = record.begin(); it != record.end();) {
        nlohmann::json& v = it.value();
        // JSON has no infinity, but a literal beyond the double range reads as one.
        bool keep = v.is_boolean() || v.is_string() ||
                    (v.is_number() && (!v.is_number_float() || std::isfinite(v.get<double>())));
        if (v.is_object()) {
            if (depth < kMaxDepth) {
                dropped = dropUnsupported(v, depth + 1) || dropped;
                keep = true;
            }
        }
        if (keep) {
            ++it;
        } else {
            it = record.erase(it);
            dropped = true;
        }
    }
    return dropped;
}

// Names the first value the store would not keep, or empty.
std::string firstUnsupported(const nlohmann::json& record, const std::string& prefix, int depth) {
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
        } else if (!v.is_boolean() && !v.is_string() && !v.is_number()) {
            return key + " (" + v.type_name() + ")";
        }
    }
    return "";
}

void writeAll(int fd, const std::string& bytes, const std::string& path) {
    std::size_t done = 0;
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

void SharedObject::warn(const std::string& message) {
    if (settings().warning) {
        settings().warning(message);
        return;
    }
    std::string line = "SharedObject: " + message + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void SharedObject::set_warningFunction(WarningFunction fn) {
    settings().warning = std::move(fn);
}

void SharedObject::set_baseDirectory(std::optional<std::string> directory) {
    if (directory && directory->empty()) {
        directory.reset();
    }
    settings().baseDirectory = std::move(directory);
}

void SharedObject::set_storeIdentity(std::string organisation, std::string application) {
    settings().organisation = std::move(organisation);
    settings().application = std::move(application);
}

std::string SharedObject::baseDirectory() {
    std::string dir;
    if (settings().baseDirectory) {
        dir = *settings().baseDirectory;
    } else if (const char* env = std::getenv("QDR_SAVE_DIR"); env != nullptr && *env != '\0') {
        dir = env;
    } else {
        char* pref = SDL_GetPrefPath(settings().organisation.c_str(), settings().application.c_str());
        if (pref == nullptr) {
            throw SharedObjectError(std::string("no preference directory: ") + SDL_GetError());
        }
        dir = pref;
        SDL_free(pref);
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir, ec)) {
        throw SharedObjectError("cannot use the save directory " + dir +
                                (ec ? ": " + ec.message() : std::string(": not a directory")));
    }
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
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out + ".json";
}

nlohmann::json SharedObject::parseRecord(std::string_view bytes, const std::string& what) {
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

Ref<SharedObject> SharedObject::getLocal(const std::string& name) {
    if (name.empty()) {
        throw SharedObjectError("a slot needs a name");
    }
    if (name.size() > kMaxNameLength) {
        throw SharedObjectError("slot name too long: " + name.substr(0, 32) + "...");
    }
    Ref<SharedObject> slot = qdr::make<SharedObject>();
    slot->_name = name;
    slot->_path = baseDirectory() + fileNameFor(name);

    const std::string what = "save slot \"" + name + "\" (" + slot->_path + ")";
    std::FILE* f = std::fopen(slot->_path.c_str(), "rb");
    if (f == nullptr) {
        if (errno == ENOENT) {
            warn(what + " has no saved copy yet; starting empty");
        } else {
            warn(what + " cannot be opened (" + errnoText(errno) + "); starting empty");
        }
        return slot;
    }
    std::string bytes;
    char buf[65536];
    bool failed = false;
    while (true) {
        std::size_t n = std::fread(buf, 1, sizeof buf, f);
        bytes.append(buf, n);
        if (bytes.size() > kMaxFileSize) {
            failed = true;
            break;
        }
        if (n < sizeof buf) {
            failed = std::ferror(f) != 0;
            break;
        }
    }
    std::fclose(f);
    if (failed) {
        warn(what + " cannot be read or is too large; starting empty");
        return slot;
    }
    slot->_data = parseRecord(bytes, what);
    return slot;
}

SharedObjectFlushStatus SharedObject::flush() {
    if (!_data.is_object()) {
        throw SharedObjectError("save slot \"" + _name + "\": data is not a record");
    }
    std::string bad = firstUnsupported(_data, "", 1);
    if (!bad.empty()) {
        throw SharedObjectError("save slot \"" + _name + "\" cannot keep the value " + bad);
    }
    std::string text;
    try {
        text = _data.dump(1, '\t') + "\n";
    } catch (const nlohmann::json::exception& e) {
        throw SharedObjectError("save slot \"" + _name + "\" cannot be written: " + e.what());
    }

    std::string tmp = _path + ".tmp." + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        throw SharedObjectError("cannot create " + tmp + ": " + errnoText(errno));
    }
    try {
        writeAll(fd, text, tmp);
        if (::fsync(fd) != 0) {
            throw SharedObjectError("cannot sync " + tmp + ": " + errnoText(errno));
        }
    } catch (...) {
        ::close(fd);
        ::unlink(tmp.c_str());
        throw;
    }
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        throw SharedObjectError("cannot close " + tmp + ": " + errnoText(err));
    }
    if (::rename(tmp.c_str(), _path.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        throw SharedObjectError("cannot replace " + _path + ": " + errnoText(err));
    }
    // The rename itself survives a crash only once the directory is synced.
    std::string dir = _path.substr(0, _path.find_last_of('/') + 1);
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return SharedObjectFlushStatus::FLUSHED;
}

void SharedObject::clear() {
    _data = nlohmann::json::object();
    if (_path.empty()) {
        return;
    }
    if (::unlink(_path.c_str()) != 0 && errno != ENOENT) {
        warn("cannot remove the saved copy " + _path + ": " + errnoText(errno));
    }
}

} // namespace platform
