#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

namespace platform {

// The process's one FreeType library handle (main thread only), made on first use and kept until the
// process ends, so it outlives every face.
class FreeTypeLibrary {
public:
    // Null when FreeType could not be initialised.
    static FT_Library get();
};

} // namespace platform
