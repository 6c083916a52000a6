#pragma once

#include "core/QdrRefCounted.h"
#include "engine/util/IQdrDestroyable.h"

/// What the input front end asks of an input manager.
class IQdrInputManager : public QdrRefCounted, public IQdrDestroyable {
public:
    virtual void reset() = 0;
    virtual void update() = 0;
    virtual void onFocus() = 0;
    virtual void onFocusLost() = 0;
};
