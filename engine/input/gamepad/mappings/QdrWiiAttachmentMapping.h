#pragma once

#include "engine/input/gamepad/mappings/QdrGamepadIdTable.h"
#include "engine/input/gamepad/mappings/QdrGamepadMapping.h"

// A Wii remote whose sticks, tables and stick axes follow the attachment: the remote alone (its direction
// pad as a digital-only stick), with a nunchuk or with a classic controller. A model gives its numbers
// through `layout`.
class QdrWiiAttachmentMapping : public QdrGamepadMapping {
public:
    std::int32_t getID(std::int32_t rawID) const override;
    std::int32_t getRawID(std::int32_t ID) const override;
    std::int32_t axisIndexToRawID(std::int32_t axisID) const override;
    QdrGamepadAttachment set_attachment(QdrGamepadAttachment value) override;

    virtual std::int32_t getIDClassicController(std::int32_t rawID) const;
    virtual std::int32_t getIDNunchuk(std::int32_t rawID) const;
    virtual std::int32_t getIDDefault(std::int32_t rawID) const;
    virtual std::int32_t getRawClassicController(std::int32_t ID) const;
    virtual std::int32_t getRawNunchuk(std::int32_t ID) const;
    virtual std::int32_t getRawDefault(std::int32_t ID) const;

protected:
    struct Layout {
        // One table per attachment.
        const QdrGamepadIdTable& classic;
        const QdrGamepadIdTable& nunchuk;
        const QdrGamepadIdTable& remote;
        const QdrGamepadAnalogStick& remoteDpad;
        const QdrGamepadAnalogStick& left;
        const QdrGamepadAnalogStick& right;
        // The fake raw ids the stick axes drive.
        std::int32_t remoteDpadX;
        std::int32_t remoteDpadY;
        std::int32_t leftFakeX;
        std::int32_t leftFakeY;
        std::int32_t rightFakeX;
        std::int32_t rightFakeY;
    };

    virtual const Layout& layout() const = 0;
};
