#pragma once

#include "engine/input/gamepad/mappings/QdrGamepadIdTable.h"
#include "engine/input/gamepad/mappings/QdrGamepadMapping.h"

// A Wii remote reported directly. Its sticks, tables and axes follow the attachment: the remote alone
// (its direction pad as a digital-only stick), with a nunchuk or with a classic controller.
class WiiRemoteMapping : public QdrGamepadMapping {
public:
    static constexpr std::int32_t LEFT_ANALOG_STICK_FAKE_X = 20;
    static constexpr std::int32_t LEFT_ANALOG_STICK_FAKE_Y = 21;
    static constexpr std::int32_t RIGHT_ANALOG_STICK_FAKE_X = 22;
    static constexpr std::int32_t RIGHT_ANALOG_STICK_FAKE_Y = 23;

    void initValues() override;
    std::int32_t getID(std::int32_t rawID) const override;
    std::int32_t getRawID(std::int32_t ID) const override;
    bool isAxisForMotion(std::int32_t axisID) const override;
    bool isAxisFlipped(std::int32_t axisID) const override { return axisID == 4; }
    std::int32_t axisIndexToRawID(std::int32_t axisID) const override;
    std::int32_t checkForFakeAxis(std::int32_t ID) const override;
    QdrGamepadAttachment set_attachment(QdrGamepadAttachment value) override;

    virtual std::int32_t getIDClassicController(std::int32_t rawID) const;
    virtual std::int32_t getIDNunchuk(std::int32_t rawID) const;
    virtual std::int32_t getIDDefault(std::int32_t rawID) const;
    virtual std::int32_t getRawClassicController(std::int32_t ID) const;
    virtual std::int32_t getRawNunchuk(std::int32_t ID) const;
    virtual std::int32_t getRawDefault(std::int32_t ID) const;

    // One table per attachment.
    static const QdrGamepadIdTable& classicTable();
    static const QdrGamepadIdTable& nunchukTable();
    static const QdrGamepadIdTable& defaultTable();
};
