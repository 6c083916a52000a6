#include "engine/system/QdrVersion.h"

#include "core/QdrClass.h"
#include "core/QdrNum.h"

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
    std::string out = "Quadrillo ";
    out += qdr::intToText(major);
    out += '.';
    out += qdr::intToText(minor);
    out += '.';
    out += qdr::intToText(patch);
    if (!id.empty()) {
        out += '@';
        out.append(id, 0, 7);
    }
    return out;
}

const QdrClass* QdrVersion::get_qdrClass() const {
    return QdrClass::of<QdrVersion>();
}
