#pragma once

#include "core/QdrRefCounted.h"

#include <cstdint>
#include <string>

class QdrClass;

/// The engine's version record; its text form names the engine and, when the build carries an
/// identifier, the first seven characters of it.
class QdrVersion : public QdrRefCounted {
public:
    void construct(std::int32_t majorValue, std::int32_t minorValue, std::int32_t patchValue) {
        major = majorValue;
        minor = minorValue;
        patch = patchValue;
    }

    std::string toString() const;
    const QdrClass* get_qdrClass() const override;

    // The build identifier: 40 hexadecimal digits and a line break, or empty text. Fixed at build time
    // (the QDR_BUILD_SHA definition), empty when the build gives none.
    static std::string& sha();

    std::int32_t major = 0;
    std::int32_t minor = 0;
    std::int32_t patch = 0;
};
