#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"
#include "platform/core/Error.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// The store's own error: a slot that cannot be opened or written.
class SharedObjectError : public Error {
public:
    using Error::Error;
};

enum class SharedObjectFlushStatus { FLUSHED = 0, PENDING = 1 };

// A named slot of persistent settings: one JSON file per slot under the store's directory (the XDG data
// directory's folder of the store identity unless overridden). `data` is a record of numbers, booleans,
// strings, arrays of booleans and nested records. A slot whose file is missing, unreadable, truncated or
// corrupt opens empty with one warning; values of other JSON types are dropped on load (with one warning) and
// refused on flush. Writes are atomic: a temporary file next to the slot's file, fsynced, then renamed over
// it. A web build's files are kept by the browser's storage (SaveStorage); a browser that refuses it makes
// getLocal raise. Main thread only.
class SharedObject : public QdrRefCounted {
public:
    // The slot `name`, read from its file. Raises SharedObjectError when the name is empty or too long or
    // the store's directory cannot be found or made.
    static qdr::Ref<SharedObject> getLocal(const std::string& name);

    SharedObject();
    ~SharedObject() override;

    nlohmann::json& get_data() noexcept { return *_data; }
    const std::string& get_name() const noexcept { return _name; }
    // The slot's file.
    const std::string& get_path() const noexcept { return _path; }

    // Writes `data`; FLUSHED once the file is on disk. Raises SharedObjectError when it cannot be written
    // or holds values the store does not keep (arrays other than arrays of booleans, nulls, non-finite
    // numbers, invalid UTF-8); the previous file is then left as it was.
    SharedObjectFlushStatus flush();
    // Removes the saved copy and empties `data` in place.
    void clear();

    // The store's directory: the override if set, else defaultDirectory from the environment and the start
    // directory. Made when missing. Raises SharedObjectError when none can be had.
    static std::string baseDirectory();
    // The directory the environment `env` names: $QDR_SAVE_DIR, else <data>/<organisation>/<application>
    // of the store identity, where <data> is $XDG_DATA_HOME when that is an absolute path (an empty or
    // relative one is ignored, as the XDG rules say) and $HOME/.local/share otherwise. A relative
    // QDR_SAVE_DIR or HOME is taken against `start`. Empty when neither names one.
    static std::string defaultDirectory(const std::function<const char*(const char*)>& env,
                                        const std::string& start);
    // The working directory the environment's relative paths are taken against: the one the program
    // started in, which recordStartDirectory keeps (Lib::chdirToExecutable calls it before it moves the
    // working directory); until one is kept, the working directory of the moment.
    static void recordStartDirectory();
    // Tests: a start directory of their own; nullopt forgets the one kept.
    static void set_startDirectory(std::optional<std::string> directory);
    // Tests point the store at a directory of their own; an empty value restores the default.
    static void set_baseDirectory(std::optional<std::string> directory);
    // The organisation and application names of the store's folder under the data directory.
    static void set_storeIdentity(std::string organisation, std::string application);

    // The file name of a slot: letters, digits, '-' and '_' kept, every other byte as %XX, then ".json".
    static std::string fileNameFor(std::string_view slotName);
    // Reads saved bytes into a record: unreadable bytes give an empty record, unsupported values are
    // dropped; either is reported once as a warning (Trace::warn), naming `what`.
    static nlohmann::json parseRecord(std::string_view bytes, const std::string& what);

private:
    static void warn(const std::string& message, std::source_location loc = std::source_location::current());

    std::string _name;
    std::string _path;
    // Apart, so that this header needs only the JSON declarations; it stays at its address for the slot's
    // life (QdrSave holds a pointer to it).
    std::unique_ptr<nlohmann::json> _data;
};

} // namespace platform
