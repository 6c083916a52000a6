#include "platform/text/FreeTypeLibrary.h"

namespace platform {

FT_Library FreeTypeLibrary::get() {
    // Kept to the very end of the process, never released: fonts held by statics (the registry, the
    // text fields' default font, asset caches) release their faces during static destruction, in an
    // order no one controls, and a face released after its library crashes.
    static const FT_Library lib = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    return lib;
}

} // namespace platform
