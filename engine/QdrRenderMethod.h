#pragma once

#include <string>

// The two render back ends; this system always draws tiles.
enum class QdrRenderMethod { DRAW_TILES, BLITTING };

namespace qdr {

inline std::string toString(QdrRenderMethod m) {
    return m == QdrRenderMethod::DRAW_TILES ? "QdrRenderMethod.DRAW_TILES" : "QdrRenderMethod.BLITTING";
}

} // namespace qdr
