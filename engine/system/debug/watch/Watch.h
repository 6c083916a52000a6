#pragma once

#include "engine/system/debug/Window.h"

class QdrClass;

namespace qdr {

/// The window of watched values; nothing of its own in this build.
class Watch : public Window {
public:
    Watch() = default;
    const QdrClass* get_qdrClass() const override;
};

} // namespace qdr
