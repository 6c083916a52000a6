#pragma once

#include "engine/input/gamepad/QdrGamepadInputID.h"
#include "engine/input/gamepad/mappings/QdrGamepadIdTable.h"
#include "engine/input/gamepad/mappings/QdrGamepadMapping.h"

#include <initializer_list>
#include <vector>

/// A Wii remote whose sticks, tables and stick axes follow the attachment: the remote alone (its direction
/// pad as a digital-only stick), with a nunchuk or with a classic controller. A model gives its numbers
/// through `layout`.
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
    using Row = QdrGamepadIdTable::Row;

    // The tables every model shares, over the model's raw ids R, followed by the model's own rows.
    template <class R> static QdrGamepadIdTable remoteTableWith(std::initializer_list<Row> own);
    template <class R> static QdrGamepadIdTable nunchukTableWith(std::initializer_list<Row> own);
    template <class R> static QdrGamepadIdTable classicTableWith(std::initializer_list<Row> own);

    /// A model's numbers: its table for each attachment, its sticks and the fake raw ids their axes drive.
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

    // A model's layout: its three tables, the sticks of its raw ids R, the fake stick axes of its mapping
    // M, and the fake raw ids its remote's direction pad drives.
    template <class R, class M>
    static Layout layoutWith(const QdrGamepadIdTable& classic, const QdrGamepadIdTable& nunchuk,
                             const QdrGamepadIdTable& remote, std::int32_t remoteDpadX,
                             std::int32_t remoteDpadY) {
        return {classic,
                nunchuk,
                remote,
                R::REMOTE_DPAD(),
                R::LEFT_ANALOG_STICK(),
                R::RIGHT_ANALOG_STICK(),
                remoteDpadX,
                remoteDpadY,
                M::LEFT_ANALOG_STICK_FAKE_X,
                M::LEFT_ANALOG_STICK_FAKE_Y,
                M::RIGHT_ANALOG_STICK_FAKE_X,
                M::RIGHT_ANALOG_STICK_FAKE_Y};
    }

private:
    static std::vector<Row> joined(std::vector<Row> rows, std::initializer_list<Row> own);
};

template <class R>
QdrGamepadIdTable QdrWiiAttachmentMapping::remoteTableWith(std::initializer_list<Row> own) {
    using ID = QdrGamepadInputID;
    return {joined({{ID::X, R::REMOTE_ONE},
                    {ID::Y, R::REMOTE_TWO},
                    {ID::A, R::REMOTE_A},
                    {ID::B, R::REMOTE_B},
                    {ID::BACK, R::REMOTE_MINUS},
                    {ID::START, R::REMOTE_PLUS},
                    {ID::GUIDE, R::REMOTE_HOME},
                    {ID::DPAD_UP, R::REMOTE_DPAD_UP},
                    {ID::DPAD_DOWN, R::REMOTE_DPAD_DOWN},
                    {ID::DPAD_LEFT, R::REMOTE_DPAD_LEFT},
                    {ID::DPAD_RIGHT, R::REMOTE_DPAD_RIGHT}},
                   own),
            nullptr, nullptr};
}

// The nunchuk's stick directions have no input id: the table lists them one way only.
template <class R>
QdrGamepadIdTable QdrWiiAttachmentMapping::nunchukTableWith(std::initializer_list<Row> own) {
    using ID = QdrGamepadInputID;
    return {joined({{ID::X, R::NUNCHUK_ONE},
                    {ID::Y, R::NUNCHUK_TWO},
                    {ID::A, R::NUNCHUK_A},
                    {ID::B, R::NUNCHUK_B},
                    {ID::BACK, R::NUNCHUK_MINUS},
                    {ID::START, R::NUNCHUK_PLUS},
                    {ID::LEFT_TRIGGER, R::NUNCHUK_Z},
                    {ID::LEFT_SHOULDER, R::NUNCHUK_C},
                    {ID::GUIDE, R::NUNCHUK_HOME},
                    {ID::DPAD_DOWN, R::NUNCHUK_DPAD_DOWN},
                    {ID::DPAD_UP, R::NUNCHUK_DPAD_UP},
                    {ID::DPAD_LEFT, R::NUNCHUK_DPAD_LEFT},
                    {ID::DPAD_RIGHT, R::NUNCHUK_DPAD_RIGHT}},
                   own),
            &R::LEFT_ANALOG_STICK(), nullptr};
}

template <class R>
QdrGamepadIdTable QdrWiiAttachmentMapping::classicTableWith(std::initializer_list<Row> own) {
    using ID = QdrGamepadInputID;
    return {joined({{ID::X, R::CLASSIC_Y},
                    {ID::Y, R::CLASSIC_X},
                    {ID::A, R::CLASSIC_B},
                    {ID::B, R::CLASSIC_A},
                    {ID::LEFT_TRIGGER, R::CLASSIC_L},
                    {ID::RIGHT_TRIGGER, R::CLASSIC_R},
                    {ID::LEFT_SHOULDER, R::CLASSIC_ZL},
                    {ID::RIGHT_SHOULDER, R::CLASSIC_ZR},
                    {ID::BACK, R::CLASSIC_SELECT},
                    {ID::START, R::CLASSIC_START},
                    {ID::GUIDE, R::CLASSIC_HOME},
                    {ID::DPAD_DOWN, R::CLASSIC_DPAD_DOWN},
                    {ID::DPAD_UP, R::CLASSIC_DPAD_UP},
                    {ID::DPAD_LEFT, R::CLASSIC_DPAD_LEFT},
                    {ID::DPAD_RIGHT, R::CLASSIC_DPAD_RIGHT}},
                   own),
            &R::LEFT_ANALOG_STICK(), &R::RIGHT_ANALOG_STICK()};
}
