/*
 * Both directions share one check, since the names are spelled alike on either side; an unknown
 * name such as "middle" becomes "left" instead of reaching the platform.
 */
#include "engine/text/QdrTextAlign.h"

namespace {

std::string known(const std::optional<std::string>& align) {
    if (align && (*align == QdrTextAlign::LEFT || *align == QdrTextAlign::CENTER ||
                  *align == QdrTextAlign::RIGHT || *align == QdrTextAlign::JUSTIFY)) {
        return *align;
    }
    return QdrTextAlign::LEFT;
}

} // namespace

std::string QdrTextAlign::fromPlatform(const std::optional<std::string>& align) {
    return known(align);
}

std::string QdrTextAlign::toPlatform(const std::optional<std::string>& align) {
    return known(align);
}
