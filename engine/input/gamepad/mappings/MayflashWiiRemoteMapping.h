/*
 * Declares a Wii remote model that hands its own tables and fake axis ids to the attachment-driven
 * base class. The sticks stay null until set_attachment runs, and until then an axis translates to
 * its own index.
 */
#pragma once

#include "engine/input/gamepad/mappings/QdrWiiAttachmentMapping.h"

namespace qdr {

/// A Wii remote reported through a Mayflash adapter, with numbers of its own.
class MayflashWiiRemoteMapping : public QdrWiiAttachmentMapping {
public:
    // Used while the remote is alone; with a nunchuk or classic controller the left stick drives
    // 18 and 19 instead.
    static constexpr std::int32_t REMOTE_DPAD_X = 16;
    static constexpr std::int32_t REMOTE_DPAD_Y = 17;
    static constexpr std::int32_t LEFT_ANALOG_STICK_FAKE_X = 18;
    static constexpr std::int32_t LEFT_ANALOG_STICK_FAKE_Y = 19;
    // Reached only with a classic controller, the one attachment that sets a right stick.
    static constexpr std::int32_t RIGHT_ANALOG_STICK_FAKE_X = 20;
    static constexpr std::int32_t RIGHT_ANALOG_STICK_FAKE_Y = 21;

    void initValues() override;
    std::int32_t checkForFakeAxis(std::int32_t ID) const override;
    std::int32_t getRawClassicController(std::int32_t ID) const override;

    static const QdrGamepadIdTable& classicTable();
    static const QdrGamepadIdTable& nunchukTable();
    static const QdrGamepadIdTable& defaultTable();

protected:
    const Layout& layout() const override;
};

} // namespace qdr
