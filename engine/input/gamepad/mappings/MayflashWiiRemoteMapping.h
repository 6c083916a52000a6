#pragma once

#include "engine/input/gamepad/mappings/QdrGamepadIdTable.h"
#include "engine/input/gamepad/mappings/QdrGamepadMapping.h"

// A Wii remote reported through a Mayflash adapter, with numbers of its own; like WiiRemoteMapping its
// sticks and tables follow the attachment.
class MayflashWiiRemoteMapping : public QdrGamepadMapping {
public:
    static constexpr std::int32_t REMOTE_DPAD_X = 16;
    static constexpr std::int32_t REMOTE_DPAD_Y = 17;
    static constexpr std::int32_t LEFT_ANALOG_STICK_FAKE_X = 18;
    static constexpr std::int32_t LEFT_ANALOG_STICK_FAKE_Y = 19;
    static constexpr std::int32_t RIGHT_ANALOG_STICK_FAKE_X = 20;
    static constexpr std::int32_t RIGHT_ANALOG_STICK_FAKE_Y = 21;

    void initValues() override;
    std::int32_t getID(std::int32_t rawID) const override;
    std::int32_t getRawID(std::int32_t ID) const override;
    std::int32_t axisIndexToRawID(std::int32_t axisID) const override;
    std::int32_t checkForFakeAxis(std::int32_t ID) const override;
    QdrGamepadAttachment set_attachment(QdrGamepadAttachment value) override;

    virtual std::int32_t getIDClassicController(std::int32_t rawID) const;
    virtual std::int32_t getIDNunchuk(std::int32_t rawID) const;
    virtual std::int32_t getIDDefault(std::int32_t rawID) const;
    virtual std::int32_t getRawClassicController(std::int32_t ID) const;
    virtual std::int32_t getRawNunchuk(std::int32_t ID) const;
    virtual std::int32_t getRawDefault(std::int32_t ID) const;

    static const QdrGamepadIdTable& classicTable();
    static const QdrGamepadIdTable& nunchukTable();
    static const QdrGamepadIdTable& defaultTable();
};
