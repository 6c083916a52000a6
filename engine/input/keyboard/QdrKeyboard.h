#pragma once

#include "engine/input/IQdrInputManager.h"

// Minimal keyboard manager: listed first among the inputs; it reads no keys yet.
class QdrKeyboard : public IQdrInputManager {
public:
    QdrKeyboard() = default;
    void construct() {}
    const QdrClass* get_qdrClass() const override;

    bool enabled = true;

    void reset() override {}
    void update() override {}
    void onFocus() override {}
    void onFocusLost() override {}
    void destroy() override {}
};
