/*
 * Builds the engine's version text from three numbers and a build identifier that lives in a
 * static slot, so a registry reset brings back the build's own value.
 */
#include "engine/system/QdrVersion.h"

#include "core/QdrClass.h"
#include "core/QdrNum.h"
#include "engine/system/QdrStaticSlot.h"

namespace {
QDR_STATE_SLOT QdrStaticSlot<std::string> versionSha{"QdrVersion::sha", [] {
#ifdef QDR_BUILD_SHA
                                                         return std::string(QDR_BUILD_SHA);
#else
    return std::string();
#endif
                                                     }};
} // namespace

std::string& QdrVersion::sha() {
    return versionSha.value;
}

std::string QdrVersion::toString() const {
    const std::string& id = sha();
    std::string out = "Quadrillo ";
    out += qdr::intToText(major);
    out += '.';
    out += qdr::intToText(minor);
    out += '.';
    out += qdr::intToText(patch);
    if (!id.empty()) {
        out += '@';
        // Takes at most seven characters, a shorter identifier whole: 1, 2, 3 with "abcdef0123"
        // gives "Quadrillo 1.2.3@abcdef0".
        out.append(id, 0, 7);
    }
    return out;
}

const QdrClass* QdrVersion::get_qdrClass() const {
    return QdrClass::of<QdrVersion>();
}
