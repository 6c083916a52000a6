#pragma once

#include "engine/system/debug/watch/Watch.h"

class QdrClass;

namespace qdr {

/// The window that tracks one object's variables; nothing of its own in this build.
class Tracker : public Watch {
public:
    Tracker() = default;
    const QdrClass* get_qdrClass() const override;
};

} // namespace qdr
