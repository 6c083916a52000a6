#pragma once

#include "platform/display/Sprite.h"

class QdrClass;

/// The debugger's top-level container. It holds no windows in this build and nothing creates it.
class QdrDebugger : public platform::Sprite {
public:
    QdrDebugger() = default;
    void construct() {}
    const QdrClass* get_qdrClass() const override;
};
