#pragma once

#include "engine/input/gamepad/QdrGamepadAnalogStick.h"
#include "engine/input/gamepad/QdrGamepadAttachment.h"
#include "engine/input/gamepad/mappings/Manufacturer.h"

#include <cstdint>
#include <memory>
#include <optional>

/// Translates between the engine's input ids and one controller model's raw button ids and axis
/// indices. A mapping points at its model's shared sticks and owns nothing. Build one with `create`, which
/// runs the model's attachment and value set-up after construction (so the model's overrides run).
class QdrGamepadMapping {
public:
    QdrGamepadMapping() = default;
    virtual ~QdrGamepadMapping() = default;
    QdrGamepadMapping(const QdrGamepadMapping&) = delete;
    QdrGamepadMapping& operator=(const QdrGamepadMapping&) = delete;

    template <class T>
    static std::unique_ptr<QdrGamepadMapping> create(std::optional<QdrGamepadAttachment> attachment_ = {}) {
        std::unique_ptr<QdrGamepadMapping> m = std::make_unique<T>();
        m->init(attachment_);
        return m;
    }

    bool supportsMotion = false;
    bool supportsPointer = false;
    // Null when the model (or its attachment) has no such stick.
    const QdrGamepadAnalogStick* leftStick = nullptr;
    const QdrGamepadAnalogStick* rightStick = nullptr;
    QdrGamepadAttachment attachment = QdrGamepadAttachment::NONE;
    std::optional<qdr::Manufacturer> manufacturer;

    virtual void initValues() {}
    virtual const QdrGamepadAnalogStick* getAnalogStick(std::int32_t ID) const;
    virtual std::int32_t getID(std::int32_t rawID) const;
    virtual std::int32_t getRawID(std::int32_t ID) const;
    virtual bool isAxisForMotion(std::int32_t axisID) const;
    virtual bool isAxisFlipped(std::int32_t axisID) const;
    virtual std::int32_t axisIndexToRawID(std::int32_t axisID) const;
    virtual std::int32_t checkForFakeAxis(std::int32_t ID) const;
    virtual QdrGamepadAttachment set_attachment(QdrGamepadAttachment value);

protected:
    // The input id of a stick direction button of this mapping's sticks, left stick first; NONE when none.
    std::int32_t getStickDirectionID(std::int32_t rawID) const;
    // The fake-button raw id of a stick axis: fakeX / fakeY for the stick's x / y, none when the axis is
    // not the stick's (or there is no stick).
    static std::optional<std::int32_t> stickAxisToRawID(const QdrGamepadAnalogStick* stick,
                                                        std::int32_t axisID, std::int32_t fakeX,
                                                        std::int32_t fakeY);

private:
    void init(std::optional<QdrGamepadAttachment> attachment_);
};
