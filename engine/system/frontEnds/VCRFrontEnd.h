#pragma once

#include "core/QdrRefCounted.h"

namespace qdr {

/// The pause flags the main loop consults every frame.
class VCRFrontEnd : public QdrRefCounted {
public:
    VCRFrontEnd() = default;
    void construct() {}

    bool paused = false;
    bool stepRequested = false;

    virtual void pause() {
        if (!paused) {
            paused = true;
        }
    }
    virtual void resume() {
        if (paused) {
            paused = false;
        }
    }
};

} // namespace qdr
