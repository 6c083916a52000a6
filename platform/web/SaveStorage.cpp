#include "platform/net/SaveStorage.h"

#include <emscripten.h>

namespace platform {

// The page's storage script (cmake/web/storage.js) leaves its reason in Module.qdrStorageRefused when the
// browser refused the storage; a program without the script (the tests under node) keeps nothing either
// way, so it reports nothing.
std::string SaveStorage::refusal() {
    // clang-format off
    const int size = EM_ASM_INT({
        var why = Module['qdrStorageRefused'];
        return why ? lengthBytesUTF8(why) + 1 : 0;
    });
    // clang-format on
    if (size <= 0) {
        return {};
    }
    std::string why(static_cast<std::size_t>(size), '\0');
    EM_ASM({ stringToUTF8(Module['qdrStorageRefused'], $0, $1); }, why.data(), size);
    why.resize(static_cast<std::size_t>(size - 1));
    return "the browser keeps no storage for this page: " + why;
}

void SaveStorage::persist() {
    EM_ASM({
        if (Module['qdrPersist']) {
            Module['qdrPersist']();
        }
    });
}

} // namespace platform
