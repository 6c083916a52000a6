#include "engine/system/QdrVersion.h"

#include "platform/core/QdrClass.h"
#include "platform/core/QdrNum.h"

std::string& QdrVersion::sha() {
#ifdef QDR_BUILD_SHA
    static std::string value = QDR_BUILD_SHA;
#else
    static std::string value;
#endif
    return value;
}

std::string QdrVersion::toString() const {
    const std::string& id = sha();
    std::string suffix = id.empty() ? "" : "@" + id.substr(0, 7);
    return "Quadrillo " + qdr::intToText(major) + "." + qdr::intToText(minor) + "." + qdr::intToText(patch) +
           suffix;
}

const QdrClass* QdrVersion::get_qdrClass() const {
    return QdrClass::of<QdrVersion>();
}
