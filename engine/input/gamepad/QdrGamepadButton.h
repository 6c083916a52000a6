#pragma once

#include "engine/input/QdrInput.h"

/// The state of one pad button, under its raw id.
class QdrGamepadButton : public QdrInput {
public:
    QdrGamepadButton() = default;
    void construct(std::int32_t id) { QdrInput::construct(id); }
    const QdrClass* get_qdrClass() const override;

    double value = 0;
};
