#pragma once

#include "engine/input/IQdrInputManager.h"

// Minimal gamepad manager: listed after the keyboard; it reads no pads yet.
class QdrGamepadManager : public IQdrInputManager {
public:
    QdrGamepadManager() = default;
    void construct() {}
    const QdrClass* get_qdrClass() const override;

    void reset() override {}
    void update() override {}
    void onFocus() override {}
    void onFocusLost() override {}
    void destroy() override {}
};
