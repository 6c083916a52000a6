#include "platform/text/FreeTypeLibrary.h"

#include <memory>

namespace platform {

namespace {

struct LibraryDeleter {
    void operator()(FT_LibraryRec_* lib) const { FT_Done_FreeType(lib); }
};

} // namespace

FT_Library FreeTypeLibrary::get() {
    static std::unique_ptr<FT_LibraryRec_, LibraryDeleter> lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) {
            l = nullptr;
        }
        return std::unique_ptr<FT_LibraryRec_, LibraryDeleter>(l);
    }();
    return lib.get();
}

} // namespace platform
