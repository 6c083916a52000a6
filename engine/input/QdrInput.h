#pragma once

#include "core/QdrRefCounted.h"
#include "engine/input/IQdrInput.h"
#include "engine/input/QdrInputState.h"

#include <cstdint>

/// The current and previous state of one key or button. A press or release seen between two steps shows
/// as JUST_PRESSED / JUST_RELEASED through the next step and turns steady at the update after it.
class QdrInput : public QdrRefCounted, public IQdrInput {
public:
    QdrInput() = default;
    void construct(std::int32_t id) { ID = id; }
    const QdrClass* get_qdrClass() const override;

    std::int32_t ID = 0;
    std::int32_t current = QdrInputState::RELEASED;
    std::int32_t last = QdrInputState::RELEASED;

    virtual void press();
    virtual void release();
    virtual void update();
    virtual void reset();
    virtual bool hasState(std::int32_t state) const;

    bool get_justReleased() const override { return hasState(QdrInputState::JUST_RELEASED); }
    bool get_released() const override { return hasState(QdrInputState::RELEASED); }
    bool get_pressed() const override { return hasState(QdrInputState::PRESSED); }
    bool get_justPressed() const override { return hasState(QdrInputState::JUST_PRESSED); }
};
