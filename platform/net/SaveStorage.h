#pragma once

#include <string>

namespace platform {

// Whether the save store's files outlive the program. The desktop's are files on disk already; the web
// build's live in memory, copied from the browser's storage before the program starts and back to it
// after each change (platform/web/SaveStorage.cpp, cmake/web/storage.js).
class SaveStorage {
public:
    // Why the store's files cannot be kept; empty when they can.
    static std::string refusal();
    // After the store's directory changed: hands the change to the browser's storage, in the background.
    static void persist();
};

} // namespace platform
