#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"
#include "platform/core/Error.h"

#include <nlohmann/json.hpp>

#include <functional>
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

// A named slot of persistent settings: one JSON file per slot under the store's directory (SDL's
// preference path unless overridden). `data` is a record of numbers, booleans, strings, arrays of booleans
// and nested records. A slot whose file is missing, unreadable, truncated or corrupt opens empty with one
// warning; values of other JSON types are dropped on load (with one warning) and refused on flush. Writes are
// atomic: a temporary file next to the slot's file, fsynced, then renamed over it. Main thread only.
class SharedObject : public QdrRefCounted {
public:
    // The slot `name`, read from its file. Raises SharedObjectError when the name is empty or too long or
    // the store's directory cannot be found or made.
    static qdr::Ref<SharedObject> getLocal(const std::string& name);

    nlohmann::json& get_data() noexcept { return _data; }
    const std::string& get_name() const noexcept { return _name; }
    // The slot's file.
    const std::string& get_path() const noexcept { return _path; }

    // Writes `data`; FLUSHED once the file is on disk. Raises SharedObjectError when it cannot be written
    // or holds values the store does not keep (arrays other than arrays of booleans, nulls, non-finite
    // numbers, invalid UTF-8); the previous file is then left as it was.
    SharedObjectFlushStatus flush();
    // Removes the saved copy and empties `data` in place.
    void clear();

    // The store's directory: the override if set, else $QDR_SAVE_DIR, else SDL's preference path for the
    // store identity. Made when missing. Raises SharedObjectError when none can be had.
    static std::string baseDirectory();
    // Tests point the store at a directory of their own; an empty value restores the default.
    static void set_baseDirectory(std::optional<std::string> directory);
    // The organisation and application names under SDL's preference path.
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
    nlohmann::json _data = nlohmann::json::object();
};

} // namespace platform
